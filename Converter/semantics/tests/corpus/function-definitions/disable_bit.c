// ec++ only: a function with interrupts disabled cannot return a bit
#pragma disable
bit first(void) { return 0; }  // expect T424
bit second(void) { return 1; }
