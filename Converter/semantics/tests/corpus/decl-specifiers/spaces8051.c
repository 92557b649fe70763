// ec++ only: memory spaces, models and the 8051 function attributes, each
// given once per declaration.
unsigned char xdata code twoSpaces;                   // expect T379
unsigned char xdata idata pdata threeSpaces;          // expect T379 T379
void twoModels(void) small large;                     // expect T378
int twiceReentrant(int a) reentrant reentrant;        // expect T374
void twoTasks(void) _task_ 1 _task_ 2;                // expect T377
void twoBanks(void) using 1 using 2;                  // expect T376
void twoInterrupts(void) interrupt 1 interrupt 2;     // expect T375

// One of each is accepted.
unsigned char xdata oneSpace;
void oneModel(void) large;
void isr(void) interrupt 3 using 1;
