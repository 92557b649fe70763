// Classes whose reference members a brace list binds: at file scope, in a
// function, as a static local, nested in another aggregate and in an
// array; a const reference member takes a literal, a named constant or a
// computed value (bound to a temporary, or to the constant's object), and
// a member referring to a class object. Copies refer to the same objects,
// and writes through them reach those objects.
extern "C" int printf(const char *, ...);
struct Gauge { int &value; const int &limit; };
struct Panel { Gauge gauge; int id; };
struct View { const Gauge &shown; int scale; };
int level = 3, top = 10;
const int named = 40;
int twice(int v) { return v * 2; }
Gauge global = { level, top };
Gauge literal = { level, 7 };
Gauge computed = { level, named + level };
Panel panel = { { level, top }, 7 };
int sample(int v) {
  static Gauge kept = { level, 8 };
  kept.value += v;
  return kept.value * 100 + kept.limit;
}
int main() {
  int local = 5;
  Gauge g = { local, twice(local) };
  Gauge copy = g;
  Gauge row[2] = { { level, top }, { local, named } };
  View view = { g, 3 };
  copy.value += 2;
  row[0].value *= 4;
  panel.gauge.value += 1;
  printf("%d %d %d %d\n", local, level, global.value, panel.id);
  printf("%d %d %d %d\n", row[1].value, copy.limit, panel.gauge.limit - global.value, row[1].limit);
  printf("%d %d %d\n", literal.limit, computed.limit, &row[1].limit == &named);
  printf("%d %d %d\n", view.shown.value * view.scale, view.shown.limit, &view.shown == &g);
  int first = sample(1);
  printf("%d %d\n", first, sample(2));
  return 0;
}
