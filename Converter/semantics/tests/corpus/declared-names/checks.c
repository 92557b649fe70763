// Declaration checks of names that g++ refuses as well.
int missingDefault(int a = 1, int b, int c = 2);       // expect T220
int twoMissing(int a, int b = 1, int c, int d);        // expect T220 T220
inline int inlineVariable;                             // expect T398
int constFunction(void) const;                         // expect T401
explicit int explicitFunction(void);                   // expect T405
int voidParameter(void x);                             // expect T408
void localVoid(void) {
  void nothing;                                        // expect T242
}
void nothingAtAll;                                     // expect T242
int laterStatic(int);                                  // expect T221
static int laterStatic(int a) { return a; }
inline int inlineThenStatic(int);                      // expect T221
static int inlineThenStatic(int a) { return a; }
