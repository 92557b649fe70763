// Virtual functions called through a class that inherits them without
// overriding: by the implicit this of a derived member, through a
// reference and a pointer of the derived type, and two levels down.
extern "C" int printf(const char *, ...);

class Sensor {
public:
  Sensor(int raw) : raw_(raw) {}
  virtual ~Sensor() {}
  virtual int read() { return raw_; }
  virtual const char *unit() { return "raw"; }

protected:
  int raw_;
};

// Inherits both virtuals as they are.
class Filtered : public Sensor {
public:
  Filtered(int raw) : Sensor(raw) {}
  int twice() { return 2 * read(); }
  const char *label() { return this->unit(); }
};

// Overrides one of them two levels down.
class Scaled : public Filtered {
public:
  Scaled(int raw) : Filtered(raw) {}
  int read() { return raw_ * 10; }
  int sum() { return read() + Filtered::read() + twice(); }
};

int throughReference(Filtered &f) { return f.read(); }
int throughPointer(Scaled *s) { return s->twice() + s->read(); }
const char *unitOf(Scaled &s) { return s.unit(); }

int main() {
  Filtered f(3);
  Scaled s(4);
  printf("%d %s %d\n", f.twice(), f.label(), throughReference(f));
  printf("%d %s %d\n", s.twice(), s.label(), throughReference(s));
  printf("%d %d %s\n", s.sum(), throughPointer(&s), unitOf(s));
  Filtered *asFiltered = &s;
  printf("%d %d\n", asFiltered->read(), asFiltered->twice());
  return 0;
}
