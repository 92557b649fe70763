// Name tables of the standard SFRs and bits, searched linearly: they hold a
// few dozen entries and are asked once per operand.
#include "libs/unweave/RegisterNames.h"

#include <cctype>

namespace unweave {

namespace {

// clang-format off
constexpr RegisterName kSfrs[] = {
  {"P0", 0x80, false},   {"SP", 0x81, false},   {"DPL", 0x82, false},  {"DPH", 0x83, false},
  {"PCON", 0x87, false}, {"TCON", 0x88, false}, {"TMOD", 0x89, false}, {"TL0", 0x8A, false},
  {"TL1", 0x8B, false},  {"TH0", 0x8C, false},  {"TH1", 0x8D, false},  {"P1", 0x90, false},
  {"SCON", 0x98, false}, {"SBUF", 0x99, false}, {"P2", 0xA0, false},   {"IE", 0xA8, false},
  {"P3", 0xB0, false},   {"IP", 0xB8, false},   {"T2CON", 0xC8, true}, {"RCAP2L", 0xCA, true},
  {"RCAP2H", 0xCB, true}, {"TL2", 0xCC, true},  {"TH2", 0xCD, true},   {"PSW", 0xD0, false},
  {"ACC", 0xE0, false},  {"B", 0xF0, false},
};

// Entries must be upper case, since SameName folds only the text it is given. Addresses left out,
// such as 0xD1 or the bits of P1, give null from BitName, and RetFindBitRegister then builds the
// dotted form: 0xD1 becomes PSW.1, 0x90 becomes P1.0.
constexpr RegisterName kBits[] = {
  // TCON
  {"IT0", 0x88, false}, {"IE0", 0x89, false}, {"IT1", 0x8A, false}, {"IE1", 0x8B, false},
  {"TR0", 0x8C, false}, {"TF0", 0x8D, false}, {"TR1", 0x8E, false}, {"TF1", 0x8F, false},
  // SCON
  {"RI", 0x98, false},  {"TI", 0x99, false},  {"RB8", 0x9A, false}, {"TB8", 0x9B, false},
  {"REN", 0x9C, false}, {"SM2", 0x9D, false}, {"SM1", 0x9E, false}, {"SM0", 0x9F, false},
  // IE
  {"EX0", 0xA8, false}, {"ET0", 0xA9, false}, {"EX1", 0xAA, false}, {"ET1", 0xAB, false},
  {"ES", 0xAC, false},  {"ET2", 0xAD, true},  {"EA", 0xAF, false},
  // P3
  {"RXD", 0xB0, false}, {"TXD", 0xB1, false}, {"INT0", 0xB2, false}, {"INT1", 0xB3, false},
  {"T0", 0xB4, false},  {"T1", 0xB5, false},  {"WR", 0xB6, false},  {"RD", 0xB7, false},
  // IP
  {"PX0", 0xB8, false}, {"PT0", 0xB9, false}, {"PX1", 0xBA, false}, {"PT1", 0xBB, false},
  {"PS", 0xBC, false},  {"PT2", 0xBD, true},
  // T2CON
  {"CPRL2", 0xC8, true}, {"CT2", 0xC9, true}, {"TR2", 0xCA, true},  {"EXEN2", 0xCB, true},
  {"TCLK", 0xCC, true}, {"RCLK", 0xCD, true}, {"EXF2", 0xCE, true}, {"TF2", 0xCF, true},
  // PSW
  {"P", 0xD0, false},   {"OV", 0xD2, false},  {"RS0", 0xD3, false}, {"RS1", 0xD4, false},
  {"F0", 0xD5, false},  {"AC", 0xD6, false},  {"CY", 0xD7, false},
};
// clang-format on

template <std::size_t N>
const char* NameAt(const RegisterName (&table)[N], uint8_t address, bool withTimer2) {
  // A timer 2 entry is passed over when withTimer2 is false, so 0xC8 gives T2CON or null. The name
  // returned is a string literal and stays valid.
  for (const RegisterName& entry : table)
    if (entry.address == address && (withTimer2 || !entry.timer2)) return entry.name;
  return nullptr;
}

// Compares without regard to case by raising only a; b must already be upper case. The view a need
// not end in a zero, so its size bounds the loop.
bool SameName(std::string_view a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) return false;
  // Both must end together, or "TL" would match TL0 and "P10" would match P1. An empty name
  // matches no entry for the same reason.
  return i == a.size() && b[i] == '\0';
}

// Writes address only on a match, so the caller's value survives a failed lookup.
template <std::size_t N>
bool AddressOf(const RegisterName (&table)[N], std::string_view name, uint8_t& address, bool withTimer2) {
  for (const RegisterName& entry : table) {
    if ((withTimer2 || !entry.timer2) && SameName(name, entry.name)) {
      address = entry.address;
      return true;
    }
  }
  return false;
}

}  // namespace

const char* SfrName(uint8_t address, bool withTimer2) { return NameAt(kSfrs, address, withTimer2); }

// Bits need a table of their own because the two address ranges overlap: 0x88 is TCON as an SFR
// but IT0 as a bit.
const char* BitName(uint8_t bitAddress, bool withTimer2) { return NameAt(kBits, bitAddress, withTimer2); }

bool FindSfr(std::string_view name, uint8_t& address, bool withTimer2) {
  return AddressOf(kSfrs, name, address, withTimer2);
}

// Knows only the names in kBits. A dotted form such as "P1.0" returns false here, even though
// RetFindBitRegister writes it.
bool FindBit(std::string_view name, uint8_t& bitAddress, bool withTimer2) {
  return AddressOf(kBits, name, bitAddress, withTimer2);
}

}  // namespace unweave
