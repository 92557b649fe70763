// Globals, local statics, enums and a const global.
enum Colour { red, green = 4, blue };
int counter = 3;
const int limit = 12;
int main() {
  static int calls = 0;
  calls++;
  Colour c;
  c = blue;
  counter += 12;
  if (c == blue) counter += green;
  int result;
  result = counter + calls + c + sizeof(limit);
  return result;
}
