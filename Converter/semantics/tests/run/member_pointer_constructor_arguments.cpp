// A constructor given a member's address directly, in each form of object.
// sdcc cannot build: member-pointer records are passed by value.
extern "C" int printf(const char *, ...);
struct M {
  int v;
  void f() { printf("f %d\n", v); }
  virtual void g() { printf("g %d\n", v + 1); }
};
typedef void (M::*Act)();
struct W {
  W(Act a) : act(a) {}
  void run(M &m) { (m.*act)(); }
  Act act;
};
struct R { R(const Act &a) : act(a) {} Act act; };
struct D { D(int M::*p) : at(p) {} int M::*at; };
W file(&M::g);
int main() {
  M m; m.v = 7;
  W v(&M::f);
  W u = &M::g;
  static W s(&M::f);
  W ws[2] = { &M::g, &M::f };
  R r(&M::g);
  D d = &M::v;
  v.run(m); u.run(m); s.run(m); file.run(m); ws[0].run(m); ws[1].run(m);
  (m.*r.act)();
  printf("%d\n", m.*d.at); return 0;
}
