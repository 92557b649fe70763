// A redeclaration that differs from the first only by its result (218), or
// gives a default argument again (219), is refused on its own line, the
// later one, as where a definition repeats the default; defaults added by
// a later declaration are taken.
int f(int);
long f(int);                     // expect T218
void g(int = 1);
void g(int = 1) {}               // expect T219
void h(int, int = 2);
void h(int = 1, int);
int main() {
  h();
  return 0;
}
