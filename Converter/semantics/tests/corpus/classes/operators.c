// Operator functions: the number of operands, a class operand, members only
// for assignment, subscript, call and arrow, no static members.
class Value {
  int v;
public:
  Value operator+(const Value &a, const Value &b);   // expect T229
  Value operator-(const Value &a) const;
  int operator[](int i);
  int operator()(int a, int b, int c);
  Value &operator=(const Value &a);
  Value operator++(int);
  Value operator--(long);   // expect T228
  int operator!(int extra);   // expect T230
  static int operator==(const Value &a);   // expect T233
  int operator<(const Value &a, int b);   // expect T227
};
Value operator*(const Value &a, const Value &b);
Value operator-(const Value &a);
Value operator/(const Value &a);   // expect T227
int operator%(int a, int b);   // expect T231
Value &operator=(Value &a, const Value &b);   // expect T232
int operator~(const Value &a, const Value &b);   // expect T230
