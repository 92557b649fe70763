// ec++ only: lines passed to the C file stand only in the file scope
void f(void) {
#pragma C  // expect error
int raw;
#pragma END_C
}
