// Conversion functions: no return type, no parameters, non-static members.
class Number {
  int v;
public:
  operator int() const;
  int operator long();   // expect T255
  operator char(int base);   // expect T254
  static operator short();   // expect T256
};
