// ec++ only: the 8051 specifiers checked on variables and functions.
typedef int Function(int);                             // expect T400
extern alien long alienLong(long x);                   // expect T357
extern alien int alienInt(int x);
extern alien int alienVariable;                        // expect T365
void located(void) _at_ 0x100;                         // expect T356
int taskWithResult(void) _task_ 1;                     // expect T358
void taskWithParameter(int a) _task_ 2;                // expect T358
void task256(void) _task_ 256;                         // expect T359
void task255(void) _task_ 255;
void bank4(void) using 4;                              // expect T360
void bank3(void) using 3;
bit bitFromBank(void) using 1;                         // expect T361
void interrupt32(void) interrupt 32;                   // expect T362
void interrupt31(void) interrupt 31;
void interruptParameter(int a) interrupt 1;            // expect T363
int interruptResult(void) interrupt 2;                 // expect T363
int bitParameter(bit b) reentrant;                     // expect T364
void (*taskPointer)(void) _task_ 1;                    // expect T366
void (*bankPointer)(void) using 1;                     // expect T367
void (*bankAndInterrupt)(void) using 1 interrupt 2;    // expect T367
void (*interruptPointer)(void) interrupt 1;            // expect T368
void (*modelPointer)(void) small;                      // expect T369
bit locatedBit _at_ 0x20;                              // expect T371
int far farLocated _at_ 0x10;                          // expect T373
bit idata idataBit;                                    // expect T417
bit data dataBit;
int xdata located2 _at_ 0x100;
void localLocated(void) {
  int here _at_ 0x30;                                  // expect T372
}
int xdata spaceOnDefinition(void) { return 0; }        // expect T416
int xdata spaceOnPrototype(void);
int code inCode(void) { return 1; }
