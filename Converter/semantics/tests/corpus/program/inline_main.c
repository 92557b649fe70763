// The program's main is neither static nor inline, declared or defined.
inline int main() { return 0; }  // expect error
