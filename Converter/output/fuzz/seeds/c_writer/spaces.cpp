// Variables placed in different memory spaces, two at fixed addresses, are combined in main's
// expressions.
xdata unsigned char frame[32] _at_ 0x100;
xdata unsigned int counter _at_ 0x200;
code unsigned char segments[4] = {0x3F, 0x06, 0x5B, 0x4F};
idata unsigned char scratch[8];
pdata unsigned char page[4];
data int fast;
bit ready;

int main()
{
    unsigned char i;
    // Masking with 3 repeats the four segments across all 32 frame bytes.
    for (i = 0; i < 32; i++)
        frame[i] = segments[i & 3];
    counter = fast + page[0] + scratch[1];
    ready = counter > 10;
    return 0;
}
