// ec++ only: the numbers of interrupt, using and _task_ are literals: a sign or a name does not parse.
void interruptNegative(void) interrupt -1;  // expect error
void bankUnknown(void) using bank;          // expect error
void taskNegative(void) _task_ -1;          // expect error
