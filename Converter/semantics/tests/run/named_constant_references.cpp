// A reference bound to a named constant binds the constant's object, as
// its address does: a copy of the folded value would give another address
// (a table of limits compared by address, a cast that drops the const),
// an argument for a reference parameter included.
// Where the constant's value is wanted it still folds. A constant member
// named through its class (Port::rate) keeps its object the same way, under
// `&` too.
extern "C" int printf(const char *, ...);

const int limit = 5;
const unsigned char masks[3] = {1, 2, 4};
enum Level { Low = 3, High = 9 };

struct Port {
  static const int rate = 96;
  static const unsigned char id;
};
const int Port::rate;
const unsigned char Port::id = 7;

const int &largest() { return limit; }
int isLimit(const int &value) { return &value == &limit; }
int twice(const int &value) { return 2 * value; }

int main() {
  const int &bound = limit;
  const int &cast = (const int &)limit;
  int &dropped = (int &)limit;
  const int &parenthesised = (limit);
  const long &widened = limit;    // another type: a temporary
  const int &sum = limit + 1;     // a value: a temporary
  const Level &level = High;      // an enumerator: a temporary
  const unsigned char &mask = masks[2];
  int folded[limit];
  printf("%d %d %d %d\n", &bound == &limit, &cast == &limit, &dropped == &limit, &parenthesised == &limit);
  printf("%d %d %d %d %d\n", &largest() == &limit, isLimit(bound), isLimit(limit), isLimit(Port::rate),
         &mask == &masks[2]);
  printf("%d %d %d %d %d\n", dropped, (int)widened, sum, level, twice(limit));
  printf("%d %d\n", (int)(sizeof folded / sizeof folded[0]), twice(Low));
  const int &rate = Port::rate;
  const unsigned char *id = &Port::id;
  int rates[Port::rate / 32];
  printf("%d %d %d %d\n", &rate == &Port::rate, *id, id == &Port::id, (int)(sizeof rates / sizeof rates[0]));
  return 0;
}
