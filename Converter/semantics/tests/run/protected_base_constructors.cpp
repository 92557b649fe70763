// A derived class's constructors make their base part with the base's
// protected constructors, its copy constructor among them, and its
// destructor ends the part with the base's protected destructor; the
// generated copy and destructor of a derived class use them too.
extern "C" int printf(const char *, ...);

class Counted {
 public:
  int value;

 protected:
  Counted(int v) : value(v) { printf("Counted %d\n", v); }
  Counted(const Counted &o) : value(o.value + 100) { printf("Counted copy\n"); }
  ~Counted() { printf("~Counted %d\n", value); }
};

class Derived : public Counted {
 public:
  Derived(int v) : Counted(v) {}
  Derived(const Derived &o) : Counted(o) { value += 1; }
  ~Derived() { printf("~Derived\n"); }
};

class Plain : public Counted {
 public:
  Plain() : Counted(7) {}
};

int main() {
  Derived a(1);
  Derived b(a);
  Plain p;
  Plain q(p);
  printf("%d %d %d %d\n", a.value, b.value, p.value, q.value);
  return 0;
}
