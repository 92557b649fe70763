// A returned value goes through _Return_Var.
long widen(int x) {
  return x + 1;
}
