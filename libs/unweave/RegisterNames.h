// The standard names of the 8051's special function registers and of its
// named bits (with the 8052's timer 2 registers and bits), used by the
// disassembler for operand texts and by the one-line assembler to read them.
// Lookups by name ignore case.
#pragma once

#include <cstdint>
#include <string_view>

namespace unweave {

struct RegisterName {
  const char* name;
  uint8_t address;  // SFR address, or bit address for a bit
  bool timer2;      // only on chips with timer 2 (8052 family)
};

// SFR name at a direct address (0x80-0xFF); null when it has none.
const char* SfrName(uint8_t address, bool withTimer2 = true);

// Name of a named bit at a bit address (0x80-0xFF); null when it has none.
const char* BitName(uint8_t bitAddress, bool withTimer2 = true);

// Address of an SFR or of a named bit by its name; false when unknown.
bool FindSfr(std::string_view name, uint8_t& address, bool withTimer2 = true);
bool FindBit(std::string_view name, uint8_t& bitAddress, bool withTimer2 = true);

}  // namespace unweave
