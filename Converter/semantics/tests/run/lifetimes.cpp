// Construction and destruction order of local objects across nested
// blocks, loops left by break and continue, a switch, and an early return;
// each object prints its id when it is made and when it ends.
extern "C" int printf(const char *, ...);
struct Obj {
  int id;
  Obj(int v) : id(v) { printf("make %d\n", id); }
  ~Obj() { printf("end %d\n", id); }
};
int early(int n) {
  Obj a(100 + n);
  if (n > 1) {
    Obj b(200 + n);
    return n;
  }
  Obj c(300 + n);
  return 0;
}
int main() {
  Obj outer(0);
  for (int i = 0; i < 4; i++) {
    Obj a(10 + i);
    if (i == 1) continue;
    {
      Obj b(20 + i);
      Obj c(25 + i);
      if (i == 2) break;
    }
  }
  int n = 0;
  while (n < 3) {
    Obj c(30 + n);
    n++;
    if (n == 2) continue;
    Obj d(40 + n);
  }
  switch (n) {
    case 3: {
      Obj e(50);
      break;
    }
  }
  do {
    Obj f(60);
    break;
  } while (1);
  { Obj g(70); { Obj h(71); } Obj i(72); }
  printf("early %d %d\n", early(1), early(2));
  return 0;
}
