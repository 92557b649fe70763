// ec++ only: C++ has typeid and wchar_t; Embedded C++ refuses them, naming them.
int kind;

wchar_t wide = 0;   // expect error

int main() {
  return typeid(kind) == typeid(int);   // expect error
}
