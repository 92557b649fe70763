// ec++ only: C++ has the new-style casts; Embedded C++ refuses them, naming them.
struct Base { virtual ~Base() {} };
struct Port : Base { int address; };

int main() {
  long wide = 3;
  int narrow = static_cast<int>(wide);   // expect error
  int *raw = reinterpret_cast<int *>(wide);   // expect error
  const int *fixed = raw;
  int *loose = const_cast<int *>(fixed);   // expect error
  Base *b = 0;
  Port *p = dynamic_cast<Port *>(b);   // expect error
  return narrow + (int)(long)(loose != 0) + (int)(long)(p != 0);
}
