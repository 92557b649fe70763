// Three files share their globals through extern declarations.
extern int total;
extern const int step;
extern int history[4];
int main() {
  for (int i = 0; i < 4; i++) {
    history[i] = total;
    total += step;
  }
  int result;
  result = total + history[2];
  return result;
}
