// Service-port command interpreter.  Each line is "name arg"; the
// handler table maps names to member functions of the Console so the
// handlers can reach the device state directly.
extern "C" int printf(const char *, ...);
extern "C" int strcmp(const char *, const char *);

typedef unsigned char u8;
typedef unsigned int u16;

class Console;

// The forward declaration is enough to form this pointer type, which Command needs before Console
// is defined.
typedef int (Console::*Handler)(int);

struct Command {
    const char *name;
    Handler run;
    u8 needs_arg;
    const char *help;
};

class Console {
public:
    Console() : level(0), mode(0), errors(0), led_mask(0), history_len(0) {}

    int set_level(int v)
    {
        if (v < 0 || v > 10)
            return -1;
        level = v;
        printf("  level %d\n", level);
        return 0;
    }
    int get_level(int) { printf("  level is %d\n", level); return level; }
    int led_on(int n)
    {
        if (n < 0 || n > 7)
            return -1;
        // The range check above keeps the shift within the eight bits of led_mask, so the cast
        // back to u8 drops no set bit.
        led_mask = (u8)(led_mask | (1 << n));
        printf("  leds %02x\n", (unsigned)led_mask);
        return 0;
    }
    int led_off(int n)
    {
        if (n < 0 || n > 7)
            return -1;
        led_mask = (u8)(led_mask & ~(1 << n));
        printf("  leds %02x\n", (unsigned)led_mask);
        return 0;
    }
    int set_mode(int m)
    {
        static const char *const names[] = { "idle", "run", "test" };
        // Must come before the names lookup, since mode is used there as an index into three
        // entries.
        if (m < 0 || m > 2)
            return -2;
        mode = m;
        printf("  mode %s\n", names[mode]);
        return 0;
    }
    int help(int);
    int stats(int)
    {
        printf("  level=%d mode=%d leds=%02x errors=%u history=%u\n", level, mode, (unsigned)led_mask, errors,
               (unsigned)history_len);
        return 0;
    }
    int repeat(int n);

    int execute(const char *name, int arg, bool has_arg);
    u16 error_count() const { return errors; }

private:
    const Command *find(const char *name) const;
    int level;
    int mode;
    u16 errors;
    u8 led_mask;
    u8 history_len;
    // Set together with last_arg by execute after a successful command; meaningful only once
    // history_len is nonzero, which repeat checks first.
    Handler last;
    int last_arg;
};

static const Command commands[] = {
    { "level", &Console::set_level, 1, "set output level 0..10" },
    { "level?", &Console::get_level, 0, "show output level" },
    { "on", &Console::led_on, 1, "led on" },
    { "off", &Console::led_off, 1, "led off" },
    { "mode", &Console::set_mode, 1, "0 idle 1 run 2 test" },
    { "stats", &Console::stats, 0, "counters" },
    { "again", &Console::repeat, 1, "repeat last command n times" },
    { "help", &Console::help, 0, "this list" },
};

// Derived from the table, so a new row is picked up by find and help without further edits; the u8
// type and index limit it to 255 rows.
static const u8 command_count = sizeof commands / sizeof commands[0];

// Compares whole names, so "level" and "level?" stay distinct; returns null when no row matches.
const Command *Console::find(const char *name) const
{
    for (u8 i = 0; i < command_count; i++)
        if (strcmp(commands[i].name, name) == 0)
            return &commands[i];
    return 0;
}

int Console::help(int)
{
    for (u8 i = 0; i < command_count; i++)
        printf("  %-7s %s\n", commands[i].name, commands[i].help);
    return 0;
}

// Calls the recorded handler directly with an argument that grows by one each time, stopping at
// the first nonzero result. After "on 5", "again 2" runs led_on with 5 and then 6. The inner calls
// bypass execute, so they leave last, last_arg and history_len alone, and a failure is counted
// once, by the execute that ran repeat.
int Console::repeat(int n)
{
    if (history_len == 0)
        return -3;
    int rc = 0;
    Handler h = last;
    for (int i = 0; i < n && rc == 0; i++)
        rc = (this->*h)(last_arg + i);
    return rc;
}

// Returns -9 for an unknown name, -8 for a missing argument, and otherwise the handler's own
// result. Each nonzero outcome adds one to errors and leaves the recorded command as it was.
int Console::execute(const char *name, int arg, bool has_arg)
{
    const Command *c = find(name);
    if (!c) {
        ++errors;
        printf("  unknown '%s'\n", name);
        return -9;
    }
    if (c->needs_arg && !has_arg) {
        ++errors;
        printf("  '%s' needs an argument\n", name);
        return -8;
    }
    int rc = (this->*(c->run))(arg);
    if (rc != 0) {
        ++errors;
        printf("  '%s' failed %d\n", name, rc);
    } else if (c->run != &Console::repeat) {
        // Repeat itself is kept out of the record; if last pointed to it, the next "again" would
        // make repeat call itself.
        last = c->run;
        last_arg = arg;
        // Stops at 255 because wrapping to 0 would make repeat act as if nothing had been
        // recorded.
        if (history_len < 255)
            ++history_len;
    }
    return rc;
}

// Splits "word 123" in place; returns whether a number followed.
static bool split(char *line, char *&word, int &arg)
{
    while (*line == ' ')
        ++line;
    // Points into the caller's buffer, so word lasts only as long as that buffer keeps its
    // contents.
    word = line;
    while (*line && *line != ' ')
        ++line;
    // With no space after the word, the line's own terminator already ends it; arg keeps the value
    // the caller gave it.
    if (!*line)
        return false;
    *line++ = 0;
    while (*line == ' ')
        ++line;
    if (!*line)
        return false;
    bool neg = false;
    if (*line == '-') {
        neg = true;
        ++line;
    }
    arg = 0;
    while (*line >= '0' && *line <= '9')
        arg = arg * 10 + (*line++ - '0');
    if (neg)
        arg = -arg;
    return true;
}

static const char *const script[] = {
    "help", "level 4", "level?", "level 11", "on 3", "on 5", "again 2", "off 5",
    "mode 1", "mode 7", "bogus 1", "on", "  stats", "level -1", "again 3", "stats",
};

int main()
{
    Console con;
    char buf[32];
    printf("again first: %d\n", con.execute("again", 1, true));
    for (u8 i = 0; i < sizeof script / sizeof script[0]; i++) {
        const char *s = script[i];
        u8 n = 0;
        // Works on a copy because split writes a terminator into the line and the script strings
        // are constant; the limit leaves room for the final zero.
        while (s[n] && n < sizeof buf - 1) {
            buf[n] = s[n];
            ++n;
        }
        buf[n] = 0;
        char *word;
        int arg = 0;
        bool has = split(buf, word, arg);
        printf("> %s\n", s);
        int rc = con.execute(word, arg, has);
        if (rc)
            printf("  rc %d\n", rc);
    }
    // Called without execute, so this last report changes neither the error count nor the history.
    Handler h = &Console::stats;
    Console *p = &con;
    (p->*h)(0);
    printf("errors %u\n", con.error_count());
    return 0;
}
