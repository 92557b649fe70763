// A class value as a condition: a conversion function that gives a pointer
// is tested through it; a conversion to bool or to an integer is preferred
// to it, two pointer routes are ambiguous, and a class without a
// conversion cannot be tested.
struct Node { int v; };
class Text { public: operator const char *() const; };
class Link { public: operator Node *(); };
class Flag { public: operator bool() const; operator const char *() const; };
class Both { public: operator const char *() const; operator Node *() const; };
class Mixed { public: operator int() const; operator Node *() const; };
class Bare { public: int v; };
int tests(Text t, Link l, Flag f, Both b, Mixed m, Bare r, const Text &c) {
  int n = 0;
  if (t) n = n + 1;
  while (l) break;
  for (; c; ) break;
  do { } while (f);
  n = n + (t ? 1 : 0) + !l + (c && n) + (n || t);
  if (b) n = n + 1;   // expect T301
  if (m) n = n + 1;
  if (r) n = n + 1;   // expect T302
  return n;
}
