// Bools stepped up: each becomes true; the postfix form yields the old value, the prefix form the new.
extern "C" int printf(const char *, ...);
struct Flags { bool on; bool mark : 1; bool pair[2]; };
int calls = 0;
Flags *pick(Flags *f) { ++calls; return f; }
bool lift(bool &r) { return r++; }
int main() {
  bool b = false, c;
  b++;
  ++b;
  c = b++;
  printf("%d %d\n", b, c);
  bool d = false;
  // The postfix step contributes the old 0 and the prefix step the new 1, so sum is 0 + 2 * 1 = 2.
  int sum = d++ + 2 * ++c;
  printf("%d %d\n", d, sum);
  Flags f = { false, false, { false, false } };
  Flags *p = &f;
  bool old = p->on++;
  bool was = f.mark++;
  f.mark++;
  bool elem = f.pair[1]++;
  bool fresh = ++f.pair[0];
  printf("%d %d %d %d %d %d %d %d\n", old, f.on, was, f.mark, elem, f.pair[1], fresh, f.pair[0]);
  bool e = false;
  bool &r = e;
  // Both calls step e, in declarator order, so first is false and second is true.
  bool first = lift(r), second = lift(e);
  bool *q = &e;
  (*q)++;
  printf("%d %d %d\n", first, second, e);
  Flags g = { false, false, { false, false } };
  int i = 0;
  bool side = pick(&g)->pair[i++]++;
  bool side2 = ++pick(&g)->on;
  pick(&g)->pair[i++]++;
  // With i now 2, this steps pair[1] again, and it stays true; calls ends at 4, one per pick.
  pick(&g)->pair[i - 1]++;
  printf("%d %d %d %d %d %d %d\n", side, side2, g.pair[0], g.pair[1], g.on, i, calls);
  bool table[3] = { false, true, false };
  for (int k = 0; k < 3; ++k) table[k]++;
  // b is already true, so its old value selects "yes".
  printf("%d %d %d %s\n", table[0], table[1], table[2], b++ ? "yes" : "no");
  return 0;
}
