// Class objects in the memory spaces: a receive queue object in xdata and
// one in idata, a pointer to an xdata object kept in data, a table of
// plain structs in code read by a member function, and assembler and a
// pragma beside the class.
struct Limit {
    int low;
    int high;
};

code const Limit limits[3] = { { 0, 10 }, { 5, 50 }, { -3, 3 } };

class Queue {
public:
    Queue() : head(0), tail(0) {}
    void put(unsigned char b) { buf[tail++ & 7] = b; }
    unsigned char get() { return buf[head++ & 7]; }
    int clamp(int i, int v) const
    {
        if (v < limits[i].low) return limits[i].low;
        if (v > limits[i].high) return limits[i].high;
        return v;
    }
private:
    unsigned char buf[8];
    unsigned char head;
    unsigned char tail;
};

#pragma OT(3)
xdata Queue rx;
idata Queue fast;
Queue xdata * data active = &rx;

void pulse()
{
    asm nop
}

int main()
{
    rx.put(3);
    active->put(4);
    fast.put(rx.get());
    pulse();
    return fast.get() + active->get() + rx.clamp(1, 60);
}
