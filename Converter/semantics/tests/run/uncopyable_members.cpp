// A class that holds or derives from a class whose copy constructor and
// assignment are private and never defined gets no copy of its own: the
// program builds and links as long as nothing copies it. A protected copy
// in a base is still used by the derived class's generated copy, and a
// friend of the part may copy it.
extern "C" int printf(const char *, ...);

class Lock {
public:
  Lock() : held(0) { printf("Lock\n"); }
  ~Lock() { printf("~Lock %d\n", held); }
  void take() { ++held; }
private:
  Lock(const Lock &);
  Lock &operator=(const Lock &);
  int held;
};

class Device {
public:
  Device(int n) : id(n) {}
  void use() { lock.take(); printf("device %d used\n", id); }
private:
  Lock lock;
  int id;
};

class Guarded : public Lock {
public:
  Guarded() : count(0) {}
  int count;
};

class Counted {
public:
  Counted(int v) : value(v) {}
  int value;
protected:
  Counted(const Counted &o) : value(o.value + 100) { printf("Counted copy\n"); }
  Counted &operator=(const Counted &o) { value = o.value + 1000; printf("Counted assign\n"); return *this; }
};

class Derived : public Counted {
public:
  Derived(int v) : Counted(v) {}
};

class Token {
  friend class Wallet;
  Token(const Token &o) : serial(o.serial + 1) { printf("Token copy\n"); }
public:
  Token(int s) : serial(s) {}
  int serial;
};

class Wallet {
public:
  Wallet(int s) : token(s) {}
  Token token;
};

int main() {
  Device d(3);
  d.use();
  d.use();
  Guarded g;
  g.take();
  Derived a(1);
  Derived b(a);
  printf("b %d\n", b.value);
  b = a;
  printf("b %d\n", b.value);
  Wallet w(7);
  Wallet v(w);
  printf("v %d\n", v.token.serial);
  return 0;
}
