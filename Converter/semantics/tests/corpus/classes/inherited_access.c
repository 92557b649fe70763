// A member inherited through two derivations has the most restrictive
// access along the path: a private or protected base two levels up keeps
// its members from the further derived class and from its users; an
// access declaration in the middle class makes one public again.
class Register {
 public:
  int value;
  void clear() { value = 0; }
 protected:
  int shadow;
};

class Hidden : private Register {
 public:
  int id;
};

class Device : public Hidden {
 public:
  int read() { return value; }   // expect T202
};

class Guarded : protected Register {};

class Driver : public Guarded {
 public:
  int peek() { return value + shadow; }
};

class Opened : private Register {
 public:
  Register::value;
};

class Port : public Opened {
 public:
  int get() { return value; }
};

int use(Device &d, Driver &r, Port &p) {
  d.clear();               // expect T202
  r.value = 2;             // expect T202
  return d.id + p.value + p.get() + r.peek();
}
