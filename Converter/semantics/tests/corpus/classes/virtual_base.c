// ec++ only: EC++ has no virtual bases; C++ shares one base object among its paths.
// A virtual base is refused as a second base is, in each spelling, and a
// driver that names its base without "virtual" is accepted.
class Base { public: int b; };
class Derived : virtual public Base { int m; };   // expect T106
class Other : public virtual Base { int m; };     // expect T106
struct Plain : virtual Base { int m; };           // expect T106
class Uart { public: Uart(int baud) : rate(baud) {} int rate; };
class FastUart : public Uart { public: FastUart() : Uart(115) {} };
// The case that went wrong: a most-derived constructor that does not name
// the virtual base would have had the middle class's initialisation of it.
class Counter { public: Counter(int v = 1) : a(v) {} int a; };
class Timer : virtual public Counter { public: Timer() : Counter(5) {} };   // expect T106
class Watchdog : public Timer { public: Watchdog() {} };
