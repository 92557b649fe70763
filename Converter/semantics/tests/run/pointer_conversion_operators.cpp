// Handles of a buffer driver that convert to the pointer they wrap: the
// built-in operators take them through the conversion function, as for a
// plain pointer: read through "*", indexed, moved by "+" and "-",
// compared with null and with another pointer, tested by "!" and "&&", a
// condition, and written through an index; a const handle converts to a
// pointer to const.
extern "C" int printf(const char *, ...);

static int store[4] = { 4, 5, 6, 7 };
static int conversions = 0;

class Handle {
 public:
  Handle(int *p) : target(p) {}
  operator int *() {
    ++conversions;
    return target;
  }
 private:
  int *target;
};

class Reader {
 public:
  Reader(const char *t) : text(t) {}
  operator const char *() const { return text; }
 private:
  const char *text;
};

static int sum(const int *from, int n) {
  int total = 0;
  for (int i = 0; i < n; ++i) total += from[i];
  return total;
}

int main() {
  Handle h(store);
  Handle none(0);
  int first = *h;
  int second = h[1];
  int *third = h + 2;
  int *back = (h + 3) - 1;
  int *front = 1 + h;
  printf("read %d %d %d %d %d\n", first, second, *third, *back, *front);
  int isNull = h == 0;
  int noneNull = none == 0;
  int notNone = !none;
  int same = h == store;
  int different = h != store + 1;
  printf("null %d %d %d same %d %d\n", isNull, noneNull, notNone, same, different);
  h[3] = 70;
  *h = 40;
  if (h && !none) printf("written %d %d sum %d\n", store[0], store[3], sum(h, 4));
  const Reader name("pump");
  printf("name %c%c len-ish %d\n", *name, name[3], name[4] == 0);
  printf("conversions %d\n", conversions);
  return 0;
}
