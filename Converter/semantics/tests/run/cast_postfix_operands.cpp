// A source's cast as the operand of ->, ., [] and a call: the C keeps it
// in parentheses of its own, so the operator applies to the cast value
// ((char *)ip)[1] read a byte of the int, not the second int cast.
extern "C" int printf(const char *, ...);
struct Item { int v; int a[2]; };
struct Pair { Item first; };
typedef int (*Fn)(int);
static int twice(int x) { return 2 * x; }
static int compare(const void *l, const void *r) { return ((const Item *)l)->v - ((const Item *)r)->v; }
int main() {
  Item items[2] = { { 7, { 8, 9 } }, { 5, { 6, 4 } } };
  void *p = items;
  int words[2] = { 0x0102, 0x0304 };
  int *ip = words;
  Fn f = twice;
  void *pp = &f;
  Pair pair = { { 1, { 2, 3 } } };
  void *pv = &pair;
  printf("%d %d %d\n", ((Item *)p)->v, ((Item *)p)->a[1], ((const Item *)p + 1)->a[0]);
  printf("%d %d\n", ((unsigned char *)ip)[2] + ((unsigned char *)ip)[3], (int)((char *)ip)[0] - (int)((char *)ip)[1]);
  printf("%d %d\n", (*(Fn *)pp)(4), ((Fn)f)(5));
  printf("%d %d\n", ((Pair *)pv)->first.a[1], (*(Pair *)pv).first.v);
  printf("%d\n", compare(&items[0], &items[1]));
  return 0;
}
