// ecpp-sem options: --inline
// A call of a simple inline function becomes a block: the result variable,
// the parameter as a local set from the argument, the body whose return
// stores the result and jumps to the exit label; the call becomes the
// result. A function whose body defines a label stays a call.
inline int square(int x) { return x * x; }
inline int steps(int n) {
again:
  if (--n > 0) goto again;
  return n;
}
int main() {
  int v = 3, s;
  s = square(v);
  s = s + steps(2);
  return s;
}
