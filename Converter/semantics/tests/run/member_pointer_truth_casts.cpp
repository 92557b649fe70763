// A member pointer cast to bool is its test: set to a member (virtual or
// not, data or function) it is true, null false, as in a condition.
extern "C" int printf(const char *, ...);
struct Reg {
  int level;
  int spare;
  int read() { return level; }
  virtual int kind() { return 1; }
};
int main() {
  int Reg::*field = &Reg::spare;
  int Reg::*noField = 0;
  int (Reg::*reader)() = &Reg::read;
  int (Reg::*virt)() = &Reg::kind;
  int (Reg::*noReader)() = 0;
  printf("%d %d %d\n", (bool)field, (bool)noField, bool(reader));
  printf("%d %d\n", (bool)virt, (bool)noReader);
  bool both = (bool)field && (bool)reader;
  printf("%d\n", both);
  return 0;
}
