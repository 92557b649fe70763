// ec++ only: g++ rejects a static operator new and delete outright but
// keeps going otherwise; the rules of their signatures.
void *operator new(unsigned int size);
int *operator new(unsigned int size, int place);   // expect T236
void *operator new(int size, char *where);   // expect T237
void operator delete(void *p, int size);
int operator delete(void *p, char *size);   // expect T234
void operator delete(int *p, char *q);   // expect T235
static void *operator new(unsigned int size, char where);   // expect T238
