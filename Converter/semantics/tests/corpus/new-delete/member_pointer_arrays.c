// Pointers to members in a new-type-id: written plainly after new and in
// parentheses, through a typedef, for data members and member functions,
// one pointer and arrays of them, released by delete and delete []. The
// address of an array member and of an array.
class Gauge {
public:
  int low, high;
  int marks[3];
  void rise();
};
typedef void (Gauge::*Action)();
int table[4];
void f() {
  int Gauge::**plain = new int Gauge::*[3];
  int Gauge::**bracketed = new (int Gauge::*[2]);
  Action *actions = new Action[4];
  void (Gauge::**spelled)() = new (void (Gauge::*[2])());
  Action *one = new Action(&Gauge::rise);
  int (Gauge::*row)[3] = &Gauge::marks;
  int (*whole)[4] = &table;
  plain[0] = &Gauge::low;
  actions[0] = &Gauge::rise;
  delete [] plain;
  delete [] bracketed;
  delete [] actions;
  delete [] spelled;
  delete one;
}
