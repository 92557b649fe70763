// ecpp-sem options: --inline
// A recursive inline function: its own call stays a call; its call from
// main expands once, and the copied body keeps the inner call.
inline int fact(int n) { return n > 1 ? n * fact(n - 1) : 1; }
int main() { return fact(5); }
