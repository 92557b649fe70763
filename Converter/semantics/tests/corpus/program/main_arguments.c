// main with argc and argv: the new main passes them to _main and returns
// its result through ret_val.
int main(int argc, char **argv) {
  return argc;
}
