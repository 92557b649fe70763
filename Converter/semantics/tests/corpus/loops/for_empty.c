// A for with empty parts is a while (true) without a step.
void f() {
  for (;;) { break; }
}
