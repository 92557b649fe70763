// ec++ only: C++ has namespaces and using; Embedded C++ refuses them, naming them.
namespace uart {   // expect error
int baud;
}   // expect error

int rate;
using ::rate;   // expect error

void isr(void) using 1 { rate = 0; }
