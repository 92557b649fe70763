// Frames holding an array of samples (a class with a constructor, copy
// constructor and assignment) returned by value through several levels of
// calls, a packet holding an array of frames and a character array copied
// and assigned whole, and objects returned through three levels.
// sdcc cannot build: class objects returned by value ("Function cannot
// return aggregate")
extern "C" int printf(const char *, ...);

struct Sample {
  int v;
  Sample(int x = 0) : v(x) { printf("Sample(%d)\n", v); }
  Sample(const Sample &o) : v(o.v) { printf("copy Sample %d\n", v); }
  ~Sample() { printf("~Sample %d\n", v); }
  Sample &operator=(const Sample &o) { v = o.v; printf("assign Sample %d\n", v); return *this; }
};

struct Frame {
  Sample samples[3];
  int seq;
  Frame() : seq(0) { printf("Frame()\n"); }
};

struct Packet {
  Frame frames[2];
  char tag[4];
};

static Frame makeFrame(int base) {
  Frame f;
  f.seq = base;
  for (int i = 0; i < 3; ++i) f.samples[i] = Sample(base + i);
  return f;
}

static Frame level2(int b) { return makeFrame(b * 10); }
static Frame level1(int b) { Frame f = level2(b); f.seq++; return f; }

static int sum(const Frame &f) {
  int s = f.seq;
  for (int i = 0; i < 3; ++i) s += f.samples[i].v;
  return s;
}

static Packet pack(const Frame &a, const Frame &b) {
  Packet p;
  p.frames[0] = a;
  p.frames[1] = b;
  p.tag[0] = 'P'; p.tag[1] = 'K'; p.tag[2] = 'T'; p.tag[3] = 0;
  return p;
}

static Sample deepest(int n) { return Sample(n); }
static Sample deeper(int n) { return deepest(n + 1); }
static Sample deep(int n) { Sample s = deeper(n + 1); return s; }

int main() {
  printf("-- level1\n");
  Frame f = level1(2);
  printf("seq %d s0 %d s2 %d\n", f.seq, f.samples[0].v, f.samples[2].v);
  printf("-- sum\n");
  printf("sum %d\n", sum(level1(1)));
  printf("-- pack\n");
  Packet p = pack(f, makeFrame(5));
  printf("pack %s %d %d\n", p.tag, p.frames[0].samples[1].v, p.frames[1].samples[2].v);
  printf("-- copy packet\n");
  Packet q = p;
  q.tag[0] = 'Q';
  q.frames[1].samples[0].v = 77;
  printf("%s %s %d %d\n", p.tag, q.tag, p.frames[1].samples[0].v, q.frames[1].samples[0].v);
  printf("-- assign packet\n");
  p = q;
  printf("%s %d\n", p.tag, p.frames[1].samples[0].v);
  printf("-- deep\n");
  printf("deep %d\n", deep(1).v);
  Sample s;
  s = deep(5);
  printf("s %d\n", s.v);
  printf("-- end\n");
  return 0;
}
