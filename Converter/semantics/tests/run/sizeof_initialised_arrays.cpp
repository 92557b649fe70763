// Arrays declared without a bound take the one their initializer gives
// (a string, a brace list, a later definition of an extern array), and
// sizeof measures it, at file scope, as locals and as a static local.
extern "C" int printf(const char *, ...);
char word[] = "ec++";
int table[] = { 1, 2, 3 };
extern int later[];
int later[] = { 4, 5 };
int main() {
  char local[] = "abcdef";
  int nums[] = { 1, 2, 3, 4 };
  static int kept[] = { 9 };
  printf("%d %d %d\n", (int)sizeof(word), (int)(sizeof(table) / sizeof(table[0])),
         (int)(sizeof(later) / sizeof(later[0])));
  printf("%d %d %d\n", (int)sizeof(local), (int)(sizeof(nums) / sizeof(nums[0])), (int)(sizeof(kept) / sizeof(kept[0])));
  return 0;
}
