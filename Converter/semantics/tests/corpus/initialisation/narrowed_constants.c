// A constant stored into a char, short or int (16 bits) that holds it in
// no reading keeps only that type's low bits in C: warned of where it is
// stored, with the value it becomes, also for a named constant (at the
// use), and a case label against its switch's promoted type. Values that
// fit a signed or an unsigned reading (0xFF, -1, 40000) and explicit casts
// stay quiet; so do long targets.
const long BIG = 100000;
int i = 100000;                 // expect T110
char c = 300;                   // expect T110
unsigned char full = 0xFF;
unsigned all = -1;
short wide = 40000;
long fits = 100000;
int cast = (int)100000;
int fromNamed = BIG;            // expect T110
int table[3] = { 1, 2, 123456 }; // expect T110
void takes(char x, int y = 99999); // expect T110
struct Held { int m; Held() : m(70000) {} }; // expect T110
int result() { return 70000; }  // expect T110
void stores(char d, long l, int n) {
  d = 1000;                     // expect T110
  takes(600);                   // expect T110
  takes(1, BIG);                // expect T110
  switch (d) { case 256: break; }
  switch (l) { case 100000L: break; }
  switch (n) { case 100000: break; } // expect T110
}
// A constant shift count outside 0 to 15 for an int, 0 to 31 for a long.
int shifts(int v, long w, unsigned u) {
  v = v << 16;                  // expect T111
  v >>= -1;                     // expect T111
  w = w << 20;
  return v + (u >> 15) + (int)(w >> 32); // expect T111
}
