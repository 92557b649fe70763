// sdcc's debug file PROGRAM.cdb (written by its linker beside the program):
// its symbol and struct records, which hold the C types the OMF file leaves
// out.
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
  std::string module;    // of the "M:<module>" record before it; empty before the first
};

// A struct or union of a module: "T:F<module>$<tag>[<member>...]", each
// member "({<offset>}S:S$<name>$<level>$<block>(<type>),Z,0,0)".
struct CdbMember {
  uint32_t offset;
  std::string name;
  std::string type;
};
struct CdbStruct {
  std::string module;
  std::string tag;
  std::vector<CdbMember> members;
};

// Reads the symbol and type records of a debug file. False, with error
// "line N: ..." (N from 1), for a line that is no record or a symbol or type
// record out of its form; the outs then hold the records before it. Linear
// in the text; names and types over 255 characters are refused.
bool ReadSdccDebugFile(std::string_view text, std::vector<CdbSymbol>& symbols, std::vector<CdbStruct>& structs,
                       std::string& error);

// A type text taken apart: its size, its declarators outermost first and
// its specifier.
struct CdbDeclarator {
  char kind;       // 'A' array; 'F' function; pointers: 'G' generic, 'C' code, 'X' xdata, 'D' data, 'I' idata, 'P' pdata
  uint16_t count;  // an array's elements
};
struct CdbType {
  uint32_t size = 0;
  std::vector<CdbDeclarator> declarators;
  char base = 0;  // 'C' char, 'S' short, 'I' int, 'L' long, 'F' float, 'V' void, 'B' bit field, 'T' struct, 'X' sbit
  bool isSigned = false;
  std::string tag;                      // of a struct
  uint8_t bitOffset = 0, bitWidth = 0;  // of a bit field
};
// False for a text out of the form above, an array of no elements or of a
// dimension past 0xFFFF.
bool ParseCdbType(std::string_view text, CdbType& out);
