// Declarations of one array that disagree: two bounds, two element
// types, two definitions, and an array whose bound no declaration gives.
extern int t[2];
int t[3];   // expect T205
extern long w[];
int w[3];   // expect T205
int d[2];
int d[];   // expect T205
extern const int c[];
int c[4];   // expect T205
int v[2];
int v[3];   // expect T205
extern int open[];
int open[];   // expect T409
