// A conditional is an object only when both its branches are objects of
// one type: a value branch, a constant or a const object chosen for a
// change is refused, as g++ refuses them; a plain reference bound to a
// choice that holds a const object too.
const int limit = 5;
int main() {
  bool flag = true;
  int a = 1, b = 2;
  long l = 3;
  (flag ? a : 3) = 1;                  // expect T310
  (flag ? a : l) = 2;                  // expect T310
  int *p = &(flag ? a : b + 1);        // expect T304
  (flag ? a : limit) = 4;              // expect T310
  int &r = flag ? a : limit;           // expect T310
  const int n = a;
  int &m = flag ? n : n;               // expect T310
  ++(flag ? limit : limit);            // expect T310
  const int &c = flag ? a : l;
  return a + b + *p + r + m + c;
}
