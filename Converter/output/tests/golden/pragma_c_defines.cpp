// A C region whose lines define and use a macro of their own: they reach
// the C file as written, for the C compiler to expand.
unsigned char state;
#pragma C
#define TWICE(x) ((x) + (x))
static unsigned char twice(unsigned char x) { return TWICE(x); }
#undef TWICE
#pragma END_C
int main()
{
    return state;
}
