// ec++ only: C++ has templates; Embedded C++ refuses them, naming them.
unsigned char level;

template <class T> T clamp(T v, T hi) { return v > hi ? hi : v;   // expect error
}

int main() { return level; }
