// A destructor called by name: the class's own, through an object, a
// pointer, a qualified name or a typedef of the class, and the scalar
// form on a typedef of the object's own type, are taken; a name of
// another class or type, arguments, or a destructor named without a call
// are refused, the name shown as written.
class P { public: P() {} ~P() {} };
class Q { public: ~Q() {} };
typedef P Alias;
typedef int Count;
typedef long Wide;
void f() {
  P q;
  P *p = &q;
  Count n = 1;
  q.~P();
  p->~P();
  q.P::~P();
  p->P::~P();
  q.~Alias();
  n.~Count();
  (&n)->~Count();
  q.P::~Q();   // expect T201
  p->~Q();   // expect T201
  q.~Count();   // expect T201
  n.~Wide();   // expect T384
  n.~P();   // expect T384
  p->~Count();   // expect T201
  n.~Count(1);   // expect T216
  q.~P;   // expect T318
  n.~Count;   // expect T297
}
