// The register database (libsigilbook.so): the special-function registers,
// register bits and register categories of every chip of the chip database,
// by chip type code.
//
// The data is data/registers.txt, turned into tables at build time by
// sigilbook-gen together with the chip database's source (which chips have
// three timers or a second data pointer). A chip's registers are the 8051
// core, timer 2 when it has three timers, and the peripheral sets that list
// its type code. The queries hand out index lists in movable memory blocks
// (platform::GlobalAlloc) that the caller unlocks and frees; records are
// copied into the caller's buffers in the fixed layouts below.
//
// The library remembers the chip of the last chip query (QueryCategories,
// QueryRegsIndex, QueryBitsIndex): FillCatts names only the categories that
// chip has. ResetSigilbook forgets it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sigilbook {

// The 28-byte register record that FillRegs fills.
struct RegisterRecord {
  char name[12];          // zero-terminated
  uint16_t address;       // SFR address, register number or 0
  uint16_t categories;    // bit i: category i (bit 5 the CPU category)
  uint16_t flags;         // kHidden, kNotCounted
  uint16_t reserved18;
  uint32_t reset;         // the data sheet's value after a reset
  uint8_t sizeCode;       // 2: two bytes, 4: four bytes, else one
  uint8_t spaceCode;      // see kSpace*
  uint16_t display;       // display word, carried unchanged
};
static_assert(sizeof(RegisterRecord) == 28, "a register record has 28 bytes");
static_assert(offsetof(RegisterRecord, address) == 12 && offsetof(RegisterRecord, categories) == 14);
static_assert(offsetof(RegisterRecord, flags) == 16 && offsetof(RegisterRecord, reset) == 20);
static_assert(offsetof(RegisterRecord, sizeCode) == 24 && offsetof(RegisterRecord, spaceCode) == 25);
static_assert(offsetof(RegisterRecord, display) == 26);

// The 22-byte bit record that FillBits fills.
struct BitRecord {
  char name[12];          // zero-terminated
  uint16_t address;       // bit address
  uint16_t categories;    // bit i: category i (bit 5 the CPU flags)
  uint16_t flags;         // kHidden, kNotCounted
  uint16_t display;       // display word, carried unchanged
  uint8_t spaceCode;      // 4: bit space, else SFR bit
  uint8_t reserved21;
};
static_assert(sizeof(BitRecord) == 22, "a bit record has 22 bytes");
static_assert(offsetof(BitRecord, address) == 12 && offsetof(BitRecord, categories) == 14);
static_assert(offsetof(BitRecord, flags) == 16 && offsetof(BitRecord, display) == 18);
static_assert(offsetof(BitRecord, spaceCode) == 20);

inline constexpr uint16_t kHidden = 0x40;      // neither a CPU register nor a CPU flag
inline constexpr uint16_t kNotCounted = 0x08;  // not counted in its categories

// Space codes of register records.
inline constexpr uint8_t kSpaceSfr = 1;       // an SFR
inline constexpr uint8_t kSpaceBank = 2;      // R0-R7 of the current bank
inline constexpr uint8_t kSpacePc = 6;        // the program counter
inline constexpr uint8_t kSpaceDptr = 8;      // DPTR as one 16-bit value
// Space codes of bit records.
inline constexpr uint8_t kBitSpaceSfr = 1;    // a bit of a bit-addressable SFR
inline constexpr uint8_t kBitSpaceData = 4;   // a bit of data 0x20-0x2F

inline constexpr unsigned kCategoryCount = 16;
inline constexpr unsigned kCategoryNameSize = 50;  // 49 characters and the zero

// The generated tables.
struct ChipEntry {
  uint16_t chipType;
  uint16_t categoryMask;
  uint16_t firstRegister, registerCount;  // into kChipRegisterIndexes
  uint16_t firstBit, bitCount;            // into kChipBitIndexes
};
extern const RegisterRecord kRegisters[];  // register index i is kRegisters[i - 1]
extern const unsigned kRegisterCount;
extern const BitRecord kBits[];            // bit index i is kBits[i - 1]
extern const unsigned kBitCount;
extern const char* const kCategoryNames[kCategoryCount];  // null: no such category
extern const ChipEntry kChips[];           // sorted by chip type code
extern const unsigned kChipCount;
extern const uint16_t kChipRegisterIndexes[];
extern const uint16_t kChipBitIndexes[];

// The entry of a chip type code, null when the database does not know it.
const ChipEntry* FindChip(uint16_t chipType);

}  // namespace sigilbook

// The exported queries; 1 for success, 0 for failure.
// Category mask of the chip (bit i: the chip has registers of category i).
// `size` is the caller's size of the mask in bits; at least 8 is needed.
int QueryCategories(unsigned short chipType, unsigned short* mask, int size);
// A block of unsigned short register (bit) indexes for FillRegs (FillBits)
// and its size in bytes; the caller frees the block.
int QueryRegsIndex(unsigned short chipType, void** block, unsigned short* bytes);
int QueryBitsIndex(unsigned short chipType, void** block, unsigned short* bytes);
// The record of a register or bit index; 0 and nothing written for an index
// out of range or a null buffer.
int FillRegs(unsigned short index, void* record);
int FillBits(unsigned short index, void* record);
// The name of category n - 1 (at most 49 characters and a zero); 0 and
// nothing written when the index is out of range or the last queried chip
// has no register of that category.
int FillCatts(unsigned short n, char* buffer);

// Forgets the chip of the last query (tests).
void ResetSigilbook();
