// sdcc's relocated assembler listings (NAME.rst, written by its linker): the
// bit variables of one module with their linked bit addresses, and the
// module's code labels with theirs.
//
// sdcc's OMF and .cdb leave the addresses of `__bit` variables out; its
// listing holds them. Each line is fixed columns: the relocated location
// (columns 6-11), an equate's value (27-32), the listing line number
// (34-38) and the source from column 40. In an area of bits
// (`.area BSEG (BIT)`) the compiler writes `G$flag$0_0$0==.` (the offset in
// the module, not relocated) and then the label line `_flag::`, whose
// location is the relocated bit address. The debug name tells the scope:
// G$name global, F<module>$name static in the module,
// L<module>.<function>$name local to the function.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class ListedScope : char {
  Global,    // G$name
  Module,    // F<module>$name
  Function,  // L<module>.<function>$name
};

struct ListedBit {
  ListedScope scope;
  std::string function;  // the function of a local, empty otherwise
  std::string name;
  uint32_t address;      // bit address, 0x00-0x7F
};

struct ListedLabel {
  std::string name;  // without the compiler's leading '_'
  uint32_t address;  // relocated code address
};

struct SdccListing {
  std::string module;                   // of the .module line
  std::vector<ListedBit> bits;          // in the listing's order
  std::vector<ListedLabel> codeLabels;  // labels _NAME: and _NAME:: of code areas
};

// Reads one listing. False, with error "line N: ..." (N from 1), when the
// text is no sdcc listing or its bits contradict each other; out then holds
// what was read before. Linear in the text; names over 255 characters are
// refused.
bool ReadSdccListing(std::string_view text, SdccListing& out, std::string& error);

// A debug name as sdcc writes it for a variable: G$name$... (global),
// F<module>$name$... (static in the module), L<module>.<function>$name$...
// (local to the function). Bit fills `bit`'s scope, function and name (its
// address is left 0) and `module` the owner's module (empty for a global);
// None for a name of another form; Bad, with `problem`, for one that starts
// as a debug name but lacks a part.
enum class DebugNameForm : char { None, Bit, Bad };
DebugNameForm SplitDebugName(std::string_view name, ListedBit& bit, std::string_view& module, std::string& problem);
