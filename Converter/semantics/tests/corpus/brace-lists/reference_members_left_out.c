// A brace list binds each reference member it gives; one it leaves out
// has nothing to bind: 245 for the member, also for a reference inside an
// aggregate member left out, and for each one of an empty list; at file
// scope, in a function, as a static local and as an array's element.
struct Gauge {
  int &value;
  const int &limit;
};
struct Panel {
  Gauge gauge;
  int id;
};
struct Tail {
  int id;
  Gauge gauge;
};
int level = 3, top = 10;
Gauge full = { level, top };
Gauge half = { level };                 // expect T245
Gauge none = { };                       // expect T245 T245
Panel inner = { { level }, 1 };         // expect T245
Panel whole = { { level, top } };
Tail tail = { 1 };                      // expect T245
Gauge row[2] = { { level, top }, { level, } };  // expect T245
int main() {
  int local = 5;
  Gauge g = { local };                  // expect T245
  static Gauge s = { local };           // expect T245
  return full.value + whole.id + g.value + s.value;
}
