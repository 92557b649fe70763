// Names declared after statements of their block, and inner names that
// shadow outer ones, in a firmware's sampling loop: every use reads the
// object C++ names there (the outer one before the inner declaration, the
// inner one after it), a declaration with an initialiser that names the
// outer object reads that one, and so does a use of a global of C linkage
// before a local of its name.
extern "C" int printf(const char *, ...);

int readings[4] = {12, 7, 30, 5};
int status = 1;
extern "C" {
int mode = 5;                       // its C name is its name
}

struct Channel {
  Channel(int id) : id(id) { printf("open %d\n", id); }
  ~Channel() { printf("close %d\n", id); }
  int id;
};

int sample(int count) {
  int total = 0;
  int limit = 20;
  for (int i = 0; i < count; i++) {
    int value = readings[i];
    if (value > limit) {
      int clipped = limit;          // the outer limit
      int limit = value / 2;        // an inner limit from here on
      total += clipped + limit;
    } else {
      total += value;
    }
  }
  {
    int seen = status;              // the global status
    int status = seen + 10;         // shadows it from here
    total += status;
    {
      total += status;              // the inner status
      int status = 100;             // and now a third one
      total += status;
    }
    total += status;                // the middle one again
  }
  return total;
}

int report(int a) {
  int t = a;
  printf("one %d\n", t);
  printf("two %d\n", t + 1);
  int b = a + t;
  printf("b %d\n", b);
  Channel c(b);
  {
    t = b;
    int b = 2;
    t += b;
    Channel c(t);
    printf("inner t %d b %d c %d\n", t, b, c.id);
  }
  printf("outer b %d c %d\n", b, c.id);
  return t;
}

int modeSum() {
  int sum = 0;
  {
    sum += mode;                    // the C-linkage global
    int mode = 40;                  // a local from here
    sum += mode;
  }
  return sum + mode;
}

int main() {
  printf("modes %d\n", modeSum());
  int first = sample(4);
  printf("sample %d\n", first);
  int second = report(3);
  printf("report %d\n", second);
  int status = first + second;      // shadows the global after a use of it above
  printf("status %d global %d\n", status, ::status);
  return 0;
}
