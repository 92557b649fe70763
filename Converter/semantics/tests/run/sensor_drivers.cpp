// Sensor drivers behind one interface.  The board id read at start-up
// picks which implementation runs; both keep their own state and the
// monitor only talks through the base.
extern "C" int printf(const char *, ...);

typedef unsigned char u8;
typedef unsigned int u16;
typedef int s16;

class Bus {
public:
    Bus() : reads(0), writes(0) { for (u8 i = 0; i < 16; i++) regs[i] = 0; }
    // The mask keeps the index inside the 16 registers, so register 16 reads register 0. Reads are
    // counted, which is why this is not const.
    u8 read(u8 reg) { ++reads; return regs[reg & 15]; }
    void write(u8 reg, u8 v) { ++writes; regs[reg & 15] = v; }
    u16 reads;
    u16 writes;
private:
    u8 regs[16];
};

// Holds a reference to a bus it does not own, so the bus must outlive the sensor. Derived classes
// supply init and sample, while callers take readings through poll.
class Sensor {
public:
    Sensor(Bus &b, const char *n) : bus(b), name(n), samples(0), errors(0)
    {
        printf("  Sensor(%s)\n", name);
    }
    // Virtual so that run_board can delete any driver through a Sensor pointer.
    virtual ~Sensor() { printf("  ~Sensor(%s) samples=%u\n", name, samples); }

    virtual bool init() = 0;
    virtual s16 sample() = 0;
    virtual const char *unit() const { return "raw"; }
    virtual void shutdown() { printf("  %s: default shutdown\n", name); }

    // Non-virtual wrapper: counts and range-checks every sample.
    s16 poll()
    {
        // The call is virtual, so the limits below are applied to whatever the driver returns, for
        // SmoothTemp its average. A value outside them is counted and printed but still returned.
        s16 v = sample();
        ++samples;
        if (v < lo() || v > hi()) {
            ++errors;
            printf("  %s: out of range %d\n", name, v);
        }
        return v;
    }
    const char *id() const { return name; }
    u16 error_count() const { return errors; }

protected:
    // Both limits are inclusive: a reading of exactly 100 is accepted.
    virtual s16 lo() const { return -100; }
    virtual s16 hi() const { return 100; }
    Bus &bus;

private:
    const char *name;
    u16 samples;
    u16 errors;
};

// Temperature chip: 12-bit, two registers.
class TempSensor : public Sensor {
public:
    TempSensor(Bus &b) : Sensor(b, "temp"), offset(0) {}
    ~TempSensor() { printf("  ~TempSensor\n"); }
    bool init()
    {
        bus.write(0, 0x80);
        // The correction applies only after init; until then offset is zero.
        offset = -3;
        return bus.read(0) == 0x80;
    }
    s16 sample()
    {
        u8 hi8 = bus.read(1);
        u8 lo8 = bus.read(2);
        // Joins eight high bits with the top four of the second register: 0x1a and 0x80 give
        // 0x1a8, or 424.
        s16 raw = (s16)(((u16)hi8 << 4) | (lo8 >> 4));
        // Integer division drops the fraction: 424 / 16 is 26, and the offset makes it 23.
        return (s16)(raw / 16 + offset);
    }
    const char *unit() const { return "degC"; }

protected:
    s16 lo() const { return -40; }
    s16 hi() const { return 85; }

private:
    s16 offset;
};

// Pressure chip: 8-bit ratio, no unit override, custom shutdown.
class PressureSensor : public Sensor {
public:
    PressureSensor(Bus &b, u8 gain) : Sensor(b, "press"), gain(gain), last(0) {}
    ~PressureSensor() { printf("  ~PressureSensor last=%d\n", last); }
    bool init()
    {
        bus.write(4, gain);
        // A zero gain has already been written when this reports failure, as happens for board 4.
        return gain != 0;
    }
    s16 sample()
    {
        // The product is formed as int before the division, so it does not wrap at 8 bits: 200 * 4
        // / 4 stays 200.
        last = (s16)(bus.read(5) * gain / 4);
        return last;
    }
    void shutdown()
    {
        bus.write(4, 0);
        printf("  press: gain off\n");
    }

private:
    u8 gain;
    s16 last;
};

// Filtered temperature: a third level that calls its base's sample.
class SmoothTemp : public TempSensor {
public:
    SmoothTemp(Bus &b) : TempSensor(b), acc(0), n(0) {}
    ~SmoothTemp() { printf("  ~SmoothTemp n=%u\n", n); }
    s16 sample()
    {
        // The qualified name bypasses virtual dispatch; a plain sample() would call this method
        // again without end.
        s16 v = TempSensor::sample();
        acc += v;
        ++n;
        // The cast keeps the division signed; with an unsigned n, a negative total would turn into
        // a huge positive one. The trace gives 22, 22, 47 and 40, so the raw 97 never trips the
        // range check.
        return (s16)(acc / (s16)n);
    }

private:
    s16 acc;
    u16 n;
};

// The caller owns the returned driver and must delete it; an unknown board gives null.
static Sensor *probe(Bus &bus, u8 board)
{
    switch (board) {
    case 1:
        return new TempSensor(bus);
    case 2:
        return new PressureSensor(bus, 8);
    case 3:
        return new SmoothTemp(bus);
    case 4:
        return new PressureSensor(bus, 0);
    default:
        return 0;
    }
}

static void report(const Sensor &s, s16 v)
{
    printf("  %s = %d %s\n", s.id(), v, s.unit());
}

static const u8 temp_trace[][2] = {
    { 0x19, 0x00 }, { 0x1a, 0x80 }, { 0x64, 0x00 }, { 0x18, 0x40 },
};

static const u8 press_trace[] = { 10, 50, 49, 3 };

static void run_board(u8 board)
{
    Bus bus;
    printf("board %u\n", (unsigned)board);
    Sensor *s = probe(bus, board);
    if (!s) {
        printf("  no driver\n");
        return;
    }
    if (!s->init()) {
        printf("  %s: init failed\n", s->id());
        delete s;
        return;
    }
    // Every round sets both the temperature and the pressure registers, so one loop feeds any
    // driver and each board sees 12 writes here besides those of init.
    for (u8 i = 0; i < 4; i++) {
        bus.write(1, temp_trace[i][0]);
        bus.write(2, temp_trace[i][1]);
        bus.write(5, press_trace[i]);
        s16 v = s->poll();
        report(*s, v);
    }
    // Printed before shutdown, so the pressure driver's final write is not in the count.
    printf("  errors %u bus r%u w%u\n", s->error_count(), bus.reads, bus.writes);
    s->shutdown();
    delete s;
}

int main()
{
    for (u8 b = 0; b <= 4; b++)
        run_board(b);

    // Two drivers side by side on one bus, through references.
    Bus shared;
    // Declared after the bus, so both drivers are destroyed before it, the pressure one first.
    TempSensor t(shared);
    PressureSensor p(shared, 4);
    Sensor *all[2] = { &t, &p };
    for (u8 i = 0; i < 2; i++)
        printf("%s init %d\n", all[i]->id(), (int)all[i]->init());
    shared.write(1, 0x20);
    shared.write(2, 0);
    shared.write(5, 200);
    for (u8 i = 0; i < 2; i++) {
        Sensor &r = *all[i];
        // The temperature comes to 512 / 16 - 3 = 29, while the pressure of 200 exceeds 100 and is
        // reported as out of range first.
        report(r, r.poll());
    }
    return 0;
}
