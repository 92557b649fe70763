// ec++ only: interrupt, using, _task_ and reentrant on functions that cannot take them.
void bankFourInterrupt(void) interrupt 1 using 4;      // expect T360
void parameterAndNumber(int a) interrupt 40;           // expect T362 T363
bit bitInterrupt(void) interrupt 2;                    // expect T363
bit bitBankInterrupt(void) interrupt 3 using 1;        // expect T361 T363
void reentrantBits(int a, bit b, bit c) reentrant;     // expect T364
void definedWithParameter(int a) interrupt 5 { }       // expect T363
void definedTask(int a) _task_ 3 { }                   // expect T358

// The lowest numbers are accepted.
void interruptZero(void) interrupt 0;
void bankZero(void) using 0;
void taskZero(void) _task_ 0;
