// The reserved-word and pragma-word tables; entered into the identifier
// table when the library loads.
#include "Converter/frontend/Ident.h"
#include "Converter/frontend/TokenCodes.h"

// Supplies the words that the scanner's identifier lookups answer with a token code instead of a
// plain name. enterReservedWords marks each table entry in the identifier table, so it has to run
// before the first scan; until then "while" would come back as an ordinary identifier. The codes
// are what the scanner hands to the parser, so they must agree with the grammar's numbering. An
// entry starting with an underscore needs one more than the source spelling: _at_ is looked up as
// "__at_".
const CpppWordCode kReservedWords[71] = {
    {"asm", 257},       {"auto", 258},      {"break", 259},     {"case", 260},
    {"catch", 261},     {"char", 262},      {"const", 264},     {"continue", 265},
    {"default", 266},   {"delete", 267},    {"do", 268},        {"double", 269},
    {"enum", 270},      {"extern", 271},    {"alien", 272},     {"__at_", 273},
    {"small", 274},     {"compact", 275},   {"large", 276},     {"reentrant", 277},
    {"float", 278},     {"for", 279},       {"friend", 280},    {"goto", 281},
    {"bdata", 282},     {"code", 283},      {"data", 284},      {"far", 285},
    {"idata", 286},     {"near", 287},      {"pdata", 288},     {"xdata", 289},
    {"inline", 290},    {"int", 291},       {"long", 292},      {"bool", 293},
    {"bit", 294},       {"sbit", 295},      {"sfr", 296},       {"sfr16", 297},
    {"new", 298},       {"operator", 299},  {"private", 300},   {"protected", 301},
    {"public", 302},    {"register", 303},  {"return", 304},    {"short", 305},
    {"signed", 306},    {"static", 307},    {"switch", 309},    {"template", 310},
    {"this", 311},      {"throw", 312},     {"__task_", 313},   {"using", 314},
    {"interrupt", 316}, {"try", 317},       {"typedef", 318},   {"unsigned", 320},
    {"virtual", 321},   {"void", 322},      {"volatile", 323},  {"while", 324},
    {"explicit", 325},  {"sizeof", 349},    {"if", 382},        {"else", 383},
    {"class", 385},     {"struct", 386},    {"union", 387},
};

const CpppWordCode kPragmaWords[33] = {
    {"CODE", 397},    {"COMPACT", 398},  {"DB", 399},          {"DISABLE", 400},
    {"EJECT", 401},   {"FF", 402},       {"I2", 403},          {"IV", 404},
    {"NOIV", 405},    {"LARGE", 406},    {"LISTINCLUDE", 407}, {"MAXARGS", 408},
    {"NOAM", 409},    {"NOEXTEND", 410}, {"OJ", 411},          {"NOOJ", 412},
    {"OT", 413},      {"OR", 414},       {"PL", 415},          {"PW", 416},
    {"PARM51", 417},  {"PARM251", 418},  {"PR", 419},          {"NOPR", 420},
    {"REGFILE", 421}, {"ROM", 422},      {"SAVE", 423},        {"RESTORE", 424},
    {"SMALL", 425},   {"SYMBOLS", 426},  {"WARNINGLEVEL", 427}, {"REGPARMS", 428},
    {"NOREGPARMS", 429},
};

void enterReservedWords() {
  for (const CpppWordCode& w : kReservedWords) CpppIdent::makeKeyword(w.word, w.code);
  for (const CpppWordCode& w : kPragmaWords) CpppIdent::makePragmaWord(w.word, w.code);
}
