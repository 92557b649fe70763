// UART receive/transmit rings for the console port.  The ISR side pushes
// with <<, the main loop pops with >>; a full ring drops and counts.
// sdcc cannot build: class objects passed and returned by value ("SDCC
// cannot pass structure as function argument", "Function cannot return
// aggregate")
extern "C" int printf(const char *, ...);

typedef unsigned char u8;
typedef unsigned int u16;

#define RING_SIZE 8

// head is the next slot to write and tail the oldest byte. They are equal both when the ring is
// empty and when it is full, so count tells the two apart.
class Ring {
public:
    Ring() : head(0), tail(0), count(0), dropped(0) {}
    // Slots are copied in place together with head and tail, so the order survives. The loss
    // counter starts again at zero in the copy.
    Ring(const Ring &o) : head(o.head), tail(o.tail), count(o.count), dropped(0)
    {
        for (u8 i = 0; i < RING_SIZE; i++)
            buf[i] = o.buf[i];
        ++copies;
    }
    Ring &operator=(const Ring &o)
    {
        // Self-assignment returns before the counter, so d = d is not counted. A real assignment
        // leaves the target's own loss count as it was.
        if (this == &o)
            return *this;
        for (u8 i = 0; i < RING_SIZE; i++)
            buf[i] = o.buf[i];
        head = o.head;
        tail = o.tail;
        count = o.count;
        ++assigns;
        return *this;
    }

    bool full() const { return count == RING_SIZE; }
    bool empty() const { return count == 0; }
    u8 size() const { return count; }
    u16 lost() const { return dropped; }

    Ring &operator<<(u8 c)
    {
        // A full ring keeps its old bytes and refuses the new one. After three bytes, "overflow!"
        // stores "overf" and loses four.
        if (full()) {
            ++dropped;
            return *this;
        }
        buf[head] = c;
        // Wraps after the last slot: (7 + 1) % 8 is 0.
        head = (u8)((head + 1) % RING_SIZE);
        ++count;
        return *this;
    }
    Ring &operator<<(const char *s)
    {
        // The cast selects the single-byte overload, so a string longer than the free space is
        // dropped and counted byte by byte.
        while (*s)
            *this << (u8)*s++;
        return *this;
    }
    Ring &operator>>(u8 &c)
    {
        if (empty()) {
            // An empty ring yields zero, which a stored zero byte also gives, so callers test the
            // ring first.
            c = 0;
            return *this;
        }
        c = buf[tail];
        tail = (u8)((tail + 1) % RING_SIZE);
        --count;
        return *this;
    }
    // Peek at the n-th oldest byte without taking it.
    u8 operator[](u8 n) const
    {
        if (n >= count)
            return 0;
        // The index counts from the oldest byte and wraps: with tail 6, n = 3 reads slot 1.
        return buf[(tail + n) % RING_SIZE];
    }
    operator bool() const { return !empty(); }
    bool operator!() const { return empty(); }

    Ring &operator+=(const Ring &o)
    {
        for (u8 i = 0; i < o.size(); i++)
            *this << o[i];
        return *this;
    }

    // Leaves the loss count and the old slot contents in place.
    void clear() { head = tail = count = 0; }

    static int copies;
    static int assigns;

private:
    u8 buf[RING_SIZE];
    u8 head;
    u8 tail;
    u8 count;
    u16 dropped;
};

int Ring::copies = 0;
int Ring::assigns = 0;

bool operator==(const Ring &a, const Ring &b)
{
    // Compares by age through operator[], so rings with equal contents match even when their tail
    // positions or loss counts differ.
    if (a.size() != b.size())
        return false;
    for (u8 i = 0; i < a.size(); i++)
        if (a[i] != b[i])
            return false;
    return true;
}

bool operator!=(const Ring &a, const Ring &b) { return !(a == b); }

Ring operator+(const Ring &a, const Ring &b)
{
    Ring r(a);
    r += b;
    // The copy made when returning a named local may be elided, so the printed copies total can
    // depend on the compiler.
    return r;
}

static void dump(const char *tag, const Ring &r)
{
    printf("%s [%u]:", tag, (unsigned)r.size());
    for (u8 i = 0; i < r.size(); i++)
        printf(" %02x", (unsigned)r[i]);
    printf(" lost=%u\n", r.lost());
}

// Drain everything into a line buffer; returns the byte count.
static u8 drain(Ring &r, char *line, u8 max)
{
    u8 n = 0;
    u8 c;
    // Keeps one place for the terminator, so max must be at least 1. Bytes that do not fit stay in
    // the ring.
    while (r && n < max - 1) {
        r >> c;
        line[n++] = (char)c;
    }
    line[n] = 0;
    return n;
}

// A checksum over the ring contents, taken by value like the old
// diagnostics code did.
static u8 checksum(Ring r)
{
    u8 sum = 0;
    u8 c;
    // The double negation goes through operator! rather than operator bool. Popping empties only
    // the parameter, so the caller's ring keeps its bytes.
    while (!!r) {
        r >> c;
        // Wraps modulo 256: the seven bytes "abcabcd" add up to 688, giving 176.
        sum = (u8)(sum + c);
    }
    return sum;
}

struct Port {
    Ring rx;
    Ring tx;
    u8 id;
    Port(u8 n) : id(n) {}
    void echo()
    {
        u8 c;
        // Moves each byte from rx to tx, so rx ends empty; only lower-case ASCII letters are
        // changed.
        while (rx) {
            rx >> c;
            if (c >= 'a' && c <= 'z')
                c = (u8)(c - 'a' + 'A');
            tx << c;
        }
    }
};

int main()
{
    Ring a;
    dump("empty", a);
    printf("bool %d not %d\n", (int)(bool)a, (int)!a);

    a << 'h' << 'i' << (u8)0x7f;
    dump("a", a);

    a << "overflow!";
    dump("a full", a);

    char line[16];
    u8 n = drain(a, line, sizeof line);
    printf("drained %u '%s'\n", (unsigned)n, line);
    dump("a after", a);

    Ring b;
    b << "abc";
    Ring c(b);
    dump("c copy", c);
    printf("b==c %d b!=c %d\n", (int)(b == c), (int)(b != c));
    c << 'd';
    printf("b==c %d b!=c %d\n", (int)(b == c), (int)(b != c));

    Ring d;
    d = c;
    d = d;
    dump("d", d);

    Ring e = b + c;
    dump("e", e);
    printf("sum %u\n", (unsigned)checksum(e));
    dump("e kept", e);

    Port p(1);
    p.rx << "ok go";
    p.echo();
    n = drain(p.tx, line, sizeof line);
    printf("port %u echo '%s' %u\n", (unsigned)p.id, line, (unsigned)n);

    Ring rings[3];
    for (u8 i = 0; i < 3; i++)
        for (u8 j = 0; j <= i; j++)
            rings[i] << (u8)('0' + i);
    for (u8 i = 0; i < 3; i++)
        dump("rings", rings[i]);
    // Appends three '2' bytes to the single '0', which leaves rings[2] unchanged.
    rings[0] += rings[2];
    dump("rings0", rings[0]);

    printf("peek past end %u\n", (unsigned)rings[1][5]);
    printf("copies %d assigns %d\n", Ring::copies, Ring::assigns);
    return 0;
}
