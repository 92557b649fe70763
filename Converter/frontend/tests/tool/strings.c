/* String literals joined after macro expansion and across lines. */
#define VERSION "1.2"
#define NAME(x) "unit-" #x
const char* version = "v" VERSION "\n";
const char* unit = NAME(7)
    " ready";
