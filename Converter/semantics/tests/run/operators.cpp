// References, the conditional and comma operators, shifts and unsigned
// arithmetic within 16-bit ranges, floats converted to int.
int main() {
  int a = 9;
  int &r = a;
  r += 3;
  int b, c;
  b = a > 10 ? a - 10 : a + 10;
  c = (b++, b + 1);
  unsigned int u = 40000u;
  u = u >> 3;
  unsigned int v;
  v = (u << 2) & 0x7fff;
  float f = 7.75f;
  double g = 2.0;
  int fromFloat;
  fromFloat = (int)(f * 2.0f) + (int)(1 / g * 10);
  int shifted;
  shifted = (a << 2) >> 1;
  int result;
  result = (a + b + c + (int)(v % 200) + fromFloat + shifted) & 255;
  return result;
}
