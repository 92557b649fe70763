// A filter chain: functors with operator(), a chain of filters by base
// reference, const and non-const operator[] overloads, default arguments,
// a reference to a pointer advanced by a helper, and enum constants in a
// class as array bounds.
extern "C" int printf(const char *format, ...);

class Filter {
public:
  virtual ~Filter() {}
  virtual int operator()(int x) = 0;
};

class Scale : public Filter {
  int num, den;
public:
  Scale(int n, int d = 1) : num(n), den(d) {}
  int operator()(int x) { return x * num / den; }
};

class Average : public Filter {
public:
  enum { kTaps = 4 };
private:
  int taps[kTaps];
  int at;
public:
  Average() : at(0) { for (int i = 0; i < kTaps; ++i) taps[i] = 0; }
  int &operator[](int i) { return taps[i % kTaps]; }
  int operator[](int i) const { return taps[i % kTaps] + 1000; }
  int operator()(int x) {
    (*this)[at++] = x;
    int s = 0;
    for (int i = 0; i < kTaps; ++i) s += taps[i];
    return s / kTaps;
  }
};

class Chain : public Filter {
  Filter *stages[3];
  int n;
public:
  Chain() : n(0) {}
  Chain &then(Filter &f) { if (n < 3) stages[n++] = &f; return *this; }
  int operator()(int x) {
    for (int i = 0; i < n; ++i) x = (*stages[i])(x);
    return x;
  }
};

int next(const int *&p, int step = 1) {
  int v = *p;
  p += step;
  return v;
}

int main() {
  Scale gain(3, 2);
  Average avg;
  Scale offset(1);
  Chain c;
  c.then(gain).then(avg).then(offset);
  const int samples[8] = { 10, 20, 30, 40, 50, 40, 30, 20 };
  const int *p = samples;
  for (int i = 0; i < 4; ++i) {
    int s = next(p, 2);
    printf("%d -> %d\n", s, c(s));
  }
  const Average &view = avg;
  avg[5] = 7;
  printf("%d %d %d\n", avg[1], view[1], view[2]);
  int tab[Average::kTaps * 2];
  printf("%d\n", (int)(sizeof tab / sizeof tab[0]));
  return 0;
}
