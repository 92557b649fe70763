// ecpp-sem options: --library lib
// A library keeps main as it is.
int main() {
  return 0;
}
