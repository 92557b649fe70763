// Declarations after statements of their block and inner names that shadow
// outer ones: every statement line keeps its code (marked "// @"), the
// lines before a later declaration included, and the constant initialiser
// of a later declaration is on its own line too.
volatile unsigned char port;
volatile int trace;

int sample(int a) {
  volatile int t = a;                           // @
  port = 1;                                     // @
  port = 2;                                     // @
  volatile int b = a + t;                       // @
  trace = b;                                    // @
  {
    t = b;                                      // @
    volatile int b = 2;                         // @
    t += b;                                     // @
  }
  port = 3;                                     // @
  volatile int late = t * 2;                    // @
  trace == late;                                // @warning
  return late;                                  // @
}

void pulse(int a) {
  port = 1;                                     // @
  port = 2;                                     // @
  volatile int b = a;                           // @
  trace = b;                                    // @
}

int main() {
  port = 0;                                     // @
  pulse(1);                                     // @
  volatile int r = sample(3);                   // @
  trace += r;                                   // @
  return trace == 22 ? 0 : 1;                   // @
}
