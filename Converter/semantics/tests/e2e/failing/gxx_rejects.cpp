// EC++ with an 8051 register that C++ does not know: g++ refuses it.
sfr P1 = 0x90;
int main() { return 0; }
