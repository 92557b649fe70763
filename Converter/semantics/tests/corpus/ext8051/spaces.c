// ec++ only: memory spaces where they do not belong.
void onParameter(unsigned char xdata c);               // expect T108
void onPointer(unsigned char * xdata p);               // expect T108
void onDefinition(int a, unsigned char idata c) { }    // expect T108
unsigned char xdata code * twoOnPointee;               // expect T379
unsigned char * xdata idata twoOnPointer;              // expect T379

// The space of what a parameter points to is kept.
void onPointee(unsigned char xdata * p);
