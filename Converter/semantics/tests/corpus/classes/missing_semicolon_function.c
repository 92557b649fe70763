// A class definition whose ';' was left out before a function definition:
// one 251 at the function's declarator, the function keeps its own return
// type, and the class belongs to the scope around the function, so later
// uses of it give nothing more.
class Gate {
 public:
  int open;
  int state() const;
}
int start(int v) { return v; }     // expect T251

int Gate::state() const { return open; }
Gate gate;
int twice(Gate &g) { return g.open * 2; }

struct Level {
  int raw;
}
unsigned
first(int raw) {                   // expect T251
  return raw;
}

int main() {
  gate.open = 1;
  Level levels[2];
  levels[0].raw = 3;
  return start(twice(gate)) + gate.state() + (int)first(levels[0].raw);
}
