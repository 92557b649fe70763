// Q8.8 fixed point for the motor controller's PI loop.  No float on
// the target, so everything goes through this class; printing shows
// the raw value and a two-digit decimal.
// sdcc cannot build: class objects passed and returned by value ("SDCC
// cannot pass structure as function argument", "Function cannot return
// aggregate")
extern "C" int printf(const char *, ...);

typedef int s16;
typedef long s32;
typedef unsigned int u16;

class Fix {
public:
    Fix() : raw(0) {}
    Fix(int whole) : raw((s16)(whole << 8)) {}
    // Adding 50 rounds the hundredths to the nearest 1/256: 25 gives 6450 / 100 = 64. The fraction
    // is added upwards even to a negative whole, so Fix(-1, 25) is -256 + 64 = -192, or -0.75.
    Fix(int whole, u16 hundredths) : raw((s16)((whole << 8) + (s16)(((s32)hundredths * 256 + 50) / 100))) {}

    static Fix from_raw(s16 r) { Fix f; f.raw = r; return f; }

    s16 bits() const { return raw; }
    int whole() const { return raw >> 8; }
    // With the int constructor this makes conversion implicit both ways, so a mixed test such as f
    // < 0 would be ambiguous; callers write Fix(0).
    operator int() const { return raw >> 8; }

    // The sum is formed in s32 so that sat sees the full result before it is narrowed.
    Fix &operator+=(const Fix &o) { raw = sat((s32)raw + o.raw); return *this; }
    Fix &operator-=(const Fix &o) { raw = sat((s32)raw - o.raw); return *this; }
    // The raw product carries 16 fraction bits and the shift brings it back to 8: 3.5 * -0.75 is
    // 896 * -192 = -172032, which becomes -672, or -2.625.
    Fix &operator*=(const Fix &o) { raw = sat(((s32)raw * o.raw) >> 8); return *this; }
    Fix operator-() const { return from_raw((s16)-raw); }

    // a is passed by value, so the caller's object stays unchanged while the copy collects the
    // result.
    friend Fix operator+(Fix a, const Fix &b) { a += b; return a; }
    friend Fix operator-(Fix a, const Fix &b) { a -= b; return a; }
    friend Fix operator*(const Fix &a, const Fix &b);
    friend Fix operator/(const Fix &a, const Fix &b);
    friend bool operator<(const Fix &a, const Fix &b) { return a.raw < b.raw; }
    friend bool operator==(const Fix &a, const Fix &b) { return a.raw == b.raw; }

    void print(const char *tag) const
    {
        s32 r = raw;
        const char *sign = "";
        // The sign comes off before the split because shifting a negative value rounds down: -192
        // would split into -1 and 64 instead of 0 and 192.
        if (r < 0) {
            sign = "-";
            r = -r;
        }
        s32 frac = ((r & 0xff) * 100 + 128) >> 8;
        printf("%s=%s%ld.%02ld (0x%04x)\n", tag, sign, r >> 8, frac, (unsigned)(u16)raw);
    }

    // Clips to the signed 16-bit range and counts each clip in the counter shared by all Fix
    // values.
    static s16 sat(s32 v)
    {
        if (v > 32767L) {
            ++saturations;
            return 32767;
        }
        if (v < -32768L) {
            ++saturations;
            return (s16)-32768L;
        }
        return (s16)v;
    }
    static int saturations;

private:
    s16 raw;
};

int Fix::saturations = 0;

Fix operator*(const Fix &a, const Fix &b)
{
    Fix r(a);
    r *= b;
    return r;
}

Fix operator/(const Fix &a, const Fix &b)
{
    // Picks the limit by the sign of the dividend, with 0/0 giving the upper one; this bypasses
    // sat, so saturations does not change.
    if (b.raw == 0)
        return Fix::from_raw(a.raw < 0 ? (s16)-32768L : 32767);
    // Scaling the dividend first keeps the fraction bits: 896 * 256 / -192 gives -1194, about
    // -4.66.
    return Fix::from_raw(Fix::sat(((s32)a.raw << 8) / b.raw));
}

bool operator>(const Fix &a, const Fix &b) { return b < a; }
bool operator!=(const Fix &a, const Fix &b) { return !(a == b); }

Fix abs(const Fix &f)
{
    if (f < Fix(0))
        return -f;
    return f;
}

Fix clamp(const Fix &v, const Fix &lo, const Fix &hi)
{
    if (v < lo)
        return lo;
    if (v > hi)
        return hi;
    return v;
}

// Proportional-integral loop with anti-windup.
class PiLoop {
public:
    // In the initializers the outer name is the member and the inner one the parameter; the gains
    // are copied, so temporaries may be passed.
    PiLoop(const Fix &kp, const Fix &ki, const Fix &limit)
        : kp(kp), ki(ki), limit(limit), integ(), steps(0) {}

    Fix step(const Fix &setpoint, const Fix &measured)
    {
        Fix err = setpoint - measured;
        integ += err * ki;
        // Limited before it is used in out, so a lasting error cannot wind the integral up beyond
        // what the output can deliver.
        integ = clamp(integ, -limit, limit);
        Fix out = err * kp + integ;
        ++steps;
        return clamp(out, -limit, limit);
    }
    int count() const { return steps; }
    const Fix &integral() const { return integ; }

private:
    Fix kp;
    Fix ki;
    Fix limit;
    Fix integ;
    int steps;
};

// A toy plant: speed follows drive with a lag.
static Fix plant(const Fix &speed, const Fix &drive)
{
    // Closes a quarter of the gap per call: from rest, a drive of raw 1540 gives a speed of raw
    // 385.
    return speed + (drive - speed) * Fix(0, 25);
}

static const s16 table_raw[] = { 0x0100, 0x0180, -0x0040, 0x7f00, 0 };

int main()
{
    Fix a(3, 50);
    Fix b(-1, 25);
    a.print("a");
    b.print("b");
    (a + b).print("a+b");
    (a - b).print("a-b");
    (a * b).print("a*b");
    (a / b).print("a/b");
    (a / Fix(0)).print("a/0");
    (-a).print("-a");
    abs(b).print("|b|");
    printf("int(a)=%d whole(b)=%d\n", (int)a, b.whole());
    printf("a<b %d a>b %d a==a %d a!=b %d\n", (int)(a < b), (int)(a > b), (int)(a == a), (int)(a != b));

    int n = a;
    printf("n=%d\n", n);
    Fix c = 2;
    // The 1 becomes a Fix through the int constructor, so this adds a whole unit, not one raw
    // step.
    c += 1;
    c.print("c");
    (c * Fix(4) + Fix(1)).print("c*4+1");

    Fix big(100);
    (big * big).print("sat");
    (-big * big).print("-sat");
    printf("saturations %d\n", Fix::saturations);

    Fix tbl[5];
    for (int i = 0; i < 5; i++)
        tbl[i] = Fix::from_raw(table_raw[i]);
    Fix sum;
    // The first three entries add up to 576; adding 0x7f00 gives 33088, which clips to 32767 and
    // raises saturations to 3.
    for (int i = 0; i < 5; i++)
        sum += tbl[i];
    sum.print("sum");

    PiLoop loop(Fix(0, 50), Fix(0, 10), Fix(20));
    Fix speed;
    Fix target(10);
    for (int t = 0; t < 12; t++) {
        Fix drive = loop.step(target, speed);
        speed = plant(speed, drive);
        if (t % 3 == 2) {
            printf("t=%d ", t);
            speed.print("speed");
        }
    }
    loop.integral().print("integral");
    printf("steps %d saturations %d\n", loop.count(), Fix::saturations);
    return 0;
}
