// Overloads, default arguments, pointers to functions.
int pick(int a);
int pick(char c);
int pick(int a, int b = 2);
int (*handler)(int);
void visit(int *items, unsigned count, void (*each)(int));
char *copy(char *to, const char *from);

int pick(int a) { return a; }
