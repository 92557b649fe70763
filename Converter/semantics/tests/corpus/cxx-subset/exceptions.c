// ec++ only: C++ has exception handling; Embedded C++ refuses it, naming it.
int faults;

void check(int v) {
  if (v < 0) throw v;   // expect error
}

int main() {
  try { check(-1); }   // expect error
  catch (int code) { faults = code; }   // expect error
  return 0;
}
