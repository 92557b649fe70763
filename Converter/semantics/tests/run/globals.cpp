// Globals, local statics, enums and const.
enum Colour { red, green = 4, blue };
int counter = 3;
const int limit = 12;
int main() {
  static int calls = 0;
  calls++;
  Colour c = blue;
  counter += limit;
  if (c == blue) counter += green;
  return counter + calls + c;
}
