// Event log kept as a singly linked list of heap records.  Logs are
// copied when a snapshot goes out over the link and assigned when the
// host asks for a reset-to-snapshot; every record is counted so a leak
// shows up in the final line.
// sdcc cannot build: class objects passed and returned by value ("SDCC
// cannot pass structure as function argument", "Function cannot return
// aggregate")
extern "C" int printf(const char *, ...);

typedef unsigned char u8;
typedef unsigned int u16;

class Event {
public:
    Event(u8 kind, u16 stamp) : kind(kind), stamp(stamp), next(0) { ++live; ++made; }
    // The copy starts unlinked: sharing o.next would tie two lists to the same events, and both
    // would delete them.
    Event(const Event &o) : kind(o.kind), stamp(o.stamp), next(0) { ++live; ++made; }
    ~Event() { --live; }
    u8 kind;
    u16 stamp;
    Event *next;
    static int live;
    static int made;
};

int Event::live = 0;
int Event::made = 0;

class Log {
public:
    Log(const char *name = "anon") : name(name), head(0), tail(0), count(0) {}
    Log(const Log &o) : name(o.name), head(0), tail(0), count(0)
    {
        copy_from(o);
        printf("copy %s (%u)\n", name, count);
    }
    ~Log()
    {
        printf("free %s (%u)\n", name, count);
        clear();
    }
    Log &operator=(const Log &o)
    {
        // Must come before clear(), which would otherwise delete the very events about to be
        // copied.
        if (&o == this) {
            printf("self-assign %s\n", name);
            return *this;
        }
        clear();
        copy_from(o);
        printf("assign %s <- %s (%u)\n", name, o.name, count);
        return *this;
    }

    void add(u8 kind, u16 stamp) { append(new Event(kind, stamp)); }

    // Drop every event with this kind; returns how many went.
    u16 remove(u8 kind)
    {
        u16 gone = 0;
        // link addresses whichever pointer leads to the current event, head or some next, so
        // removing the first event needs no special case.
        Event **link = &head;
        tail = 0;
        while (*link) {
            Event *e = *link;
            if (e->kind == kind) {
                *link = e->next;
                delete e;
                ++gone;
                --count;
            } else {
                // Each survivor becomes the tail in turn, so tail ends on the last one kept, or
                // stays null if none is.
                tail = e;
                link = &e->next;
            }
        }
        return gone;
    }

    // Keep only the newest n.
    void trim(u16 n)
    {
        // append() adds at the tail, so the oldest events sit at the head and go first; an n of
        // count or more removes nothing.
        while (count > n) {
            Event *e = head;
            head = e->next;
            delete e;
            --count;
        }
        if (!head)
            tail = 0;
    }

    void clear()
    {
        while (head) {
            Event *e = head;
            head = head->next;
            delete e;
        }
        tail = 0;
        count = 0;
    }

    void show() const
    {
        printf("%s[%u]:", name, count);
        for (const Event *e = head; e; e = e->next)
            printf(" %u@%u", (unsigned)e->kind, e->stamp);
        printf("\n");
    }

    u16 size() const { return count; }
    const Event *first() const { return head; }
    void rename(const char *n) { name = n; }

private:
    // Appends in the source's order without emptying this log first, so callers must start with
    // null head and tail and a zero count.
    void copy_from(const Log &o)
    {
        for (const Event *e = o.head; e; e = e->next)
            append(new Event(*e));
    }

    void append(Event *e)
    {
        // A null tail means an empty list, which is why remove, trim and clear must reset it when
        // the last event goes.
        if (tail)
            tail->next = e;
        else
            head = e;
        tail = e;
        ++count;
    }

    const char *name;
    Event *head;
    Event *tail;
    u16 count;
};

static Log snapshot(const Log &l)
{
    Log s(l);
    s.rename("snap");
    return s;
}

// The by-value parameter is a deep copy with its own events, freed when the parameter is
// destroyed; the caller's log is untouched.
static u16 total_codes(Log l)
{
    u16 sum = 0;
    for (const Event *e = l.first(); e; e = e->next)
        sum = (u16)(sum + e->kind);
    return sum;
}

// The inner block destroys every local log before the last printf, so live is back to 0 there and
// as the exit status.
int main()
{
    {
        Log log("main");
        for (u16 t = 1; t <= 6; t++)
            log.add((u8)(t % 3), (u16)(t * 100));
        log.show();

        Log copy(log);
        copy.rename("copy");
        // The kinds are 1, 2, 0, 1, 2, 0, so two events go and four stay; log still shows six.
        printf("removed %u\n", copy.remove(0));
        copy.show();
        log.show();

        Log other("other");
        other.add(9, 1);
        other = copy;
        other = other;
        other.rename("other");
        other.show();

        // Of the four copied events, those stamped 400 and 500 remain.
        other.trim(2);
        other.show();
        other.trim(0);
        other.show();
        other.add(7, 7);
        other.show();

        Log s = snapshot(log);
        s.show();
        u16 codes = total_codes(log);
        printf("codes %u\n", codes);

        Log *heap = new Log(log);
        heap->rename("heap");
        // Removing kinds 1 and 2 leaves the events stamped 300 and 600, which the later assignment
        // frees before copying other.
        heap->remove(1);
        heap->remove(2);
        heap->show();
        *heap = other;
        heap->rename("heap");
        heap->show();
        delete heap;

        Log logs[2];
        logs[0].rename("a");
        logs[0].add(1, 1);
        logs[1] = logs[0];
        logs[1].add(2, 2);
        logs[0].show();
        logs[1].show();
        printf("live %d\n", Event::live);
    }
    printf("live %d made %d\n", Event::live, Event::made);
    return Event::live;
}
