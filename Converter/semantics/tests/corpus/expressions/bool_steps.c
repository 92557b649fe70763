// A bool is not stepped down: b-- is refused as --b is (313); b++ and ++b
// stay.
bool flag;
void f() {
  bool b = false;
  b++;
  ++flag;
  b--;         // expect T313
  --b;         // expect T313
  flag--;      // expect T313
}
