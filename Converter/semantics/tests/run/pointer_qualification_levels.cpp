// A pointer to pointers converts to one that adds const further in, as
// C++ allows (B ** to const B * const *): in an initialisation, an
// assignment, an argument and a return, walked to the end of the list.
extern "C" int printf(const char *, ...);
struct Node {
  int id;
};
int count(const Node *const *list) {
  int n = 0;
  while (*list) n += (*list++)->id;
  return n;
}
const char *const *names(char **words) { return words; }
int main() {
  Node a = { 1 }, b = { 2 };
  Node *nodes[] = { &a, &b, 0 };
  Node **start = nodes;
  const Node *const *walk = nodes;
  const Node *const *again;
  again = start;
  char first[] = "one", second[] = "two";
  char *words[] = { first, second };
  const char *const *shown = names(words);
  printf("%d %d %d %s %s\n", count(nodes), count(start), (*walk)->id + again[1]->id, shown[0], shown[1]);
  return 0;
}
