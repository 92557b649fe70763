// A typedef names a type, which takes no value: an initializer after it,
// with "=" or in parentheses, at file scope and in a block, is an error
// without a number, on its line; in a class it is 394, as for any member.
// The names declared beside it without one stay typedefs.
struct Obj {
  Obj(int) {}
};
typedef int Count = 3;                  // expect error
typedef int Plain, Other = 4;           // expect error
typedef int First = 5, Second;          // expect error
struct Box {
  typedef int Size = 2;                 // expect T394
  int n;
};
int main() {
  typedef Obj Held(71);                 // expect error
  typedef int Step(4);                  // expect error
  Plain p = 1;
  Second s = 2;
  return p + s;
}
