// A C-like program: overloads, references, defaults, enums, switch, goto
// (its functions are defined, not called).
enum Colour { red, green = 4, blue };
enum { limit = 12 };

int counter = 3;
unsigned long total;
const char banner[] = "clike \"demo\"\n";
char letters[8];

int twice(int x) { return x * 2; }
long twice(long x) { return x + x; }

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
        // No break follows, so green counts once and then shares blue's return of 2.
        counter++;
    case blue:
        return 2;
    default:
        break;
    }
    return 0;
}

int tally()
{
    // Set to 0 once and kept between calls, so successive results are 1, 2, 3.
    static int calls = 0;
    calls++;
    return calls;
}

int scan(const char *text)
{
    int n = 0;
    // Stops at the first space or at the terminator: "ab c" gives 2, an empty text 0.
    while (*text) {
        if (*text == ' ')
            goto done;
        n++;
        text++;
    }
done:
    return n;
}

int main()
{
    int value = counter * 2;
    Colour shade = blue;
    letters[0] = 'a';
    for (int i = 1; i < 8; i++)
        letters[i] = letters[i - 1] + 1;
    if (shade == blue)
        value += limit;
    // With counter still 3, value is 6 + 12 = 18; the banner takes 14 bytes with its terminator,
    // so total becomes 32.
    total = value + sizeof banner;
    return value;
}
