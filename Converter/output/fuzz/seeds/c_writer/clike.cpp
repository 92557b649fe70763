// A C-like program exercising enums, overloads, a reference with a default argument, switch, goto
// and loops; main calls none of the other functions.
enum Colour { red, green = 4, blue };
enum { limit = 12 };

int counter = 3;
unsigned long total;
const char banner[] = "clike \"demo\"\n";
char letters[8];
long wide;

void twice(int x) { counter = x * 2; }
void twice(long x) { wide = x + x; }

void bump(int &r, int by = 1)
{
    r = r + by;
}

int pick(Colour c)
{
    switch (c) {
    case red:
        return 1;
    case green:
        // Without a break, green increments counter and then returns 2 through blue's case.
        counter++;
    case blue:
        return 2;
    default:
        break;
    }
    return 0;
}

void tally()
{
    static int calls = 0;
    calls++;
    total = total + calls;
}

void scan(const char *text)
{
    counter = 0;
    while (*text) {
        if (*text == ' ')
            goto done;
        counter++;
        text++;
    }
done:
    letters[7] = 0;
}

int main()
{
    int value = 2;
    Colour shade;
    shade = blue;
    letters[0] = 'a';
    for (int i = 1; i < 8; i++)
        letters[i] = letters[i - 1] + 1;
    if (shade == blue)
        value += limit;
    // value is 2 + 12 = 14 and banner takes 14 bytes with its terminator, so total becomes 28.
    total = value + sizeof banner;
    return 0;
}
