// The front half of the one-line assembler: splits a line into mnemonic and
// operands, classifies each operand by its addressing form and evaluates its
// expression (numbers, names through the resolver, "$", + and -). Positions
// are 0-based offsets into the whole line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "libs/splicer/Splicer.h"

namespace splicer {

enum class OperandClass : uint8_t {
  A, AB, C, DPTR, AtDPTR, AtA_DPTR, AtA_PC,
  Rn,          // reg = 0..7
  AtRi,        // reg = 0..1
  Immediate,   // #expression
  NotBit,      // /expression
  Expression,  // an address, a destination or a bit
};

struct Value {
  int64_t value = 0;
  unsigned char kind = AOK_NUMBER;  // AsmOperandKind of the expression
  bool hasBit = false;              // written as byte.bit
  uint8_t bit = 0;
  uint16_t position = 0;            // where the expression begins
};

struct ParsedOperand {
  OperandClass cls = OperandClass::Expression;
  int reg = 0;
  Value value;
  uint16_t position = 0;  // where the operand begins
};

struct ParsedLine {
  std::string mnemonic;  // upper case
  uint16_t mnemonicPosition = 0;
  std::vector<ParsedOperand> operands;
  uint16_t end = 0;      // where the instruction text ends (comment or end of line)
};

// Fills `line`; on error returns false with error and position set.
bool ParseLine(std::string_view text, uint32_t address, const SymbolResolver& symbols, ParsedLine& line,
               AsmError& error, uint16_t& position);

}  // namespace splicer
