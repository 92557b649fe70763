// sdcc's debug file PROGRAM.cdb (written by its linker beside the program):
// its symbol records, which hold the C types the OMF file leaves out.
//
// Each line is one record "K:..." (K an upper-case letter). A symbol record
// is "S:<scope>$<name>$<level>$<block>(<type>),<space>,..." with <scope> "G"
// (global), "F<module>" (static in the module) or "L<module>.<function>" or
// "L<function>" (local); <type> is "{<size>}" and comma-separated
// declarators and a specifier: "DA<n>d" an array of n, "DC"/"DG"/... a
// pointer, "DF" a function, then "SC" char, "SS" short, "SI" int, "SL" long,
// "SF" float, "SV" void, "SB<o>$<w>" a bit, "ST<name>" a struct, with ":U"
// unsigned or ":S" signed. <space> is a letter: "D" code, "H" bit, "E" data,
// "F" xdata, "I" SFR, ...
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CdbSymbol {
  char scope;            // 'G', 'F' or 'L'
  std::string owner;     // the module of an F symbol, "module.function" or "function" of an L one
  std::string name;
  std::string type;      // between the parentheses: "{4}DA4d,SC:U"
  char space;            // the space letter
};

// Reads the symbol records of a debug file. False, with error "line N: ..."
// (N from 1), for a line that is no record or a symbol record out of its
// form; out then holds the symbols before it. Linear in the text; names
// and types over 255 characters are refused.
bool ReadSdccDebugFile(std::string_view text, std::vector<CdbSymbol>& out, std::string& error);

// An array of integers: its dimensions (outermost first) and its element's
// size in bytes (1, 2 or 4) and signedness, from a symbol's type. False for
// every other type, and for dimensions whose product disagrees with the
// type's size.
struct CdbIntegerArray {
  std::vector<uint16_t> dimensions;
  unsigned elementSize = 0;
  bool isSigned = false;
};
bool IntegerArrayOf(const std::string& type, CdbIntegerArray& out);
