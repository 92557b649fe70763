// Statements the semantic pass lowers, each on its own source line.
typedef unsigned char byte;
typedef byte* bytes;
int total;
byte last;

int sum(int n)
{
    int s = 0;
    for (int i = 0; i < n; i++) {
        // The continue still runs i++, so only 3 is left out: sum(5) is 0 + 1 + 2 + 4 = 7.
        if (i == 3)
            continue;
        s = s + i;
    }
    return s;
}

int firstOver(int a)
{
    // Only the return ends this loop: 1 climbs to 4, while 9 comes back unchanged.
    for (;;) {
        if (a > 3)
            return a;
        a++;
    }
}

int calls(void)
{
    static int count = 0;
    count++;
    return count;
}

void keep(bytes where)
{
    last = *where;
}

int main()
{
    int k = 0;
    while (k < 4) {
        k++;
        if (k == 2)
            continue;
        // Adds 1, 3 and 4, giving 8 from a zero total.
        total = total + k;
    }
    return total;
}
