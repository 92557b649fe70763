// The program's main is neither static nor inline, declared or defined.
static int main();  // expect error
int main() { return 0; }
