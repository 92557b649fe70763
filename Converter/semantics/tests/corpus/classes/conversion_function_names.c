// A conversion function is called by its name as any member function: a
// name the class does not declare is 201, written as the source writes it.
struct Level {
  int raw;
  operator int() const { return raw; }
  operator const char *() const { return "level"; }
};
int use(Level &a, const Level *p) {
  long wide = a.operator long();  // expect T201
  char *text = p->operator char *();  // expect T201
  return a.operator int() + (p->operator const char *() != 0) + (int)wide + (text != 0);
}
