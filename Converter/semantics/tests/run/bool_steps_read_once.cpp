// A bool stepped up by b++ whose operand has side effects: the operand is evaluated once.
extern "C" int printf(const char *, ...);
struct S { bool on; bool mark : 1; };
S items[3];
int calls = 0;
S *at(int k) { ++calls; return &items[k]; }
bool flags[6];
int main() {
  int i = 0;
  bool *p = flags;
  flags[0] = true;
  bool a = flags[i++]++;
  bool b = flags[i++]++;
  bool c = (*p++)++;
  bool d = at(2)->on++, e = at(2)->on++;
  bool f = at(1)->mark++, g = at(1)->mark++;
  S &r = *at(0);
  bool h = (calls++, r).mark++;
  int n = 0;
  if (i > 0 && flags[i++]++ == false) n = 1;
  flags[i++]++;
  for (int k = 0; k < 2; flags[i + k++]++) {}
  printf("%d %d %d %d %d %d %d %d %d\n", a, b, c, d, e, f, g, h, n);
  for (int k = 0; k < 6; ++k) printf("%d", flags[k]);
  printf(" %d %d %d %d %d %d\n", items[2].on, items[1].mark, items[0].mark, (int)(p - flags), i, calls);
  return 0;
}
