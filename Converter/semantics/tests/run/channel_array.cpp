// Arrays of objects with virtual functions: a file-scope array of a
// derived class, reached by index and through base pointers and base
// references; data member pointers choosing a field to sum; a derived
// object assigned to a base object.
// sdcc cannot build: a data member pointer is passed by value ("SDCC
// cannot pass structure as function argument")
extern "C" int printf(const char *, ...);

class Input {
 public:
  Input(int p = 0) : pin(p), raw(0) {}
  virtual ~Input() { printf("~Input(%d)\n", pin); }
  virtual int value() const { return raw; }
  virtual void sample(int v) { raw = v; }
  int pin;
  int raw;
};

class Debounced : public Input {
 public:
  Debounced(int p = 7) : Input(p), stable(0), count(0) {}
  ~Debounced() { printf("~Debounced(%d) %d\n", pin, stable); }
  int value() const { return stable; }
  void sample(int v) {
    Input::sample(v);
    if (++count >= 2) { stable = v; count = 0; }
  }
  int stable;
  int count;
};

Debounced keys[3];

static int total(const Input *const *all, int n, int Input::*field) {
  int t = 0;
  for (int i = 0; i < n; i++) t += all[i]->*field;
  return t;
}

int main() {
  for (int i = 0; i < 3; i++) keys[i].pin = 10 + i;
  for (int r = 0; r < 3; r++)
    for (int i = 0; i < 3; i++) {
      Input &in = keys[i];
      in.sample(r * 10 + i);
    }
  const Input *all[3] = { &keys[0], &keys[1], &keys[2] };
  for (int i = 0; i < 3; i++) printf("key %d value %d raw %d\n", keys[i].pin, all[i]->value(), keys[i].raw);
  printf("pins %d raws %d\n", total(all, 3, &Input::pin), total(all, 3, &Input::raw));
  Input plain(1);
  plain = keys[2];
  printf("plain %d %d\n", plain.pin, plain.value());
  return 0;
}
