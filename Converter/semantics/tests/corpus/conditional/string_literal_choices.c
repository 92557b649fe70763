// A choice of two string literals, or of one and a null constant or a
// plain char pointer, is a pointer to const characters: a literal alone
// still converts to a plain char pointer, the choice does not (in an
// initialisation, an assignment, an argument or a return).
struct Node { char *name; const char *label; };
void takes(char *text);
void reads(const char *text);
char *pick(int i) {
  return i ? "one" : "two";       // expect T300
}
void f(int i, Node *n) {
  char *plain = "lit";
  char *chosen = i ? "x" : "y";   // expect T300
  n->name = i % 2 ? "odd" : "even"; // expect T300
  n->label = i ? "on" : "off";
  takes(i ? "a" : "b");           // expect T208
  reads(i ? "a" : "bc");
  const char *same = i ? "ab" : "cd";
  char *orNull = i ? "on" : 0;      // expect T300
  n->name = i ? n->name : "none";   // expect T300
  const char *kept = i ? 0 : "off";
  n->label = i ? n->name : "name";
}
char *label(int on) {
  return on ? "on" : 0;           // expect T300
}
