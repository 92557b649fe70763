// The one-line 8051 assembler: `TranslateStringToAsm` turns one line of
// assembler text into the bytes of one instruction, for the debugger's
// "assemble in place". Every mnemonic and addressing mode of the 8051 is
// accepted in the usual syntax ("MOV A,@R0", "CJNE A,#10,LOOP", "SETB P1.0",
// "ORL C,/ACC.7", "MOVX @DPTR,A"), case-insensitive, with a trailing ";"
// comment; "DB" gives one to three data bytes; "CALL" and "JMP" (to an
// address) mean LCALL and LJMP.
//
// Numbers: decimal ("12", "12D"), hexadecimal ("0x1F", "1FH", "0FFH"), binary
// ("1010B", "0b1010"), octal ("17O", "17Q") and characters ('A'). Operands
// may be sums and differences of numbers, names, "$" (the address of the
// instruction) and parenthesised terms. A bit is a bit address, a bit name
// ("CY", "TR0"), or a bit-addressable byte with a bit number ("P1.3",
// "20H.7", "ACC.0"). Jump and call operands are destinations; the assembler
// computes the relative offset or page from the instruction's address.
//
// Names are first the standard SFR and bit names of the 8051/8052, then the
// caller's symbol call-back, which answers the symbol's value and its
// operand kind (AsmOperandKind): a code address cannot stand where a data
// byte is meant, a byte where a bit is meant.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Operand kind of a symbol, as the symbol call-back returns it.
enum AsmOperandKind : unsigned char {
  AOK_NOTFOUND = 0,  // no such symbol
  AOK_NUMBER = 1,    // a plain value: constant, equate
  AOK_CODE = 2,      // code address
  AOK_DATA = 3,      // directly addressable byte: internal RAM 00H-7FH or an SFR
  AOK_BIT = 4,       // bit address 00H-0FFH
  AOK_IDATA = 5,     // internal RAM reached indirectly
  AOK_XDATA = 6,     // external data address
  // any other non-zero kind is taken as a plain value
};

// The symbol call-back: the value of the named symbol and its kind, or 0.
using AsmSymbolCallback = unsigned char (*)(char* name, uint32_t& value);

// Assembles text for the code address *address (0 without one) into buffer
// (at least 3 bytes). Non-zero on success with the byte count in *length;
// 0 on error with the 0-based position of the first error in the text in
// *errorPosition. Nothing is written past three bytes of buffer.
int TranslateStringToAsm(char* text, unsigned char* buffer, unsigned short* length,
                         unsigned short* errorPosition, AsmSymbolCallback symbols, uint32_t* address);

namespace splicer {

enum class AsmError {
  None,
  Empty,             // nothing to assemble
  UnknownMnemonic,
  BadOperand,        // an operand that is not understood
  BadNumber,         // a malformed number
  UnknownSymbol,     // a name neither built in nor known to the call-back
  WrongSymbolKind,   // a name of another memory kind than the operand needs
  OperandCount,      // more or fewer operands than the mnemonic takes
  NoSuchForm,        // the mnemonic has no form with these operands
  OutOfRange,        // a value that does not fit its operand
  TargetOutOfReach,  // a relative or page destination too far away
  TooManyBytes,      // more than three data bytes
};

// The message of an error, for the caller to show ("unknown mnemonic").
const char* AsmErrorText(AsmError error);

struct AsmResult {
  bool ok = false;
  uint8_t bytes[3] = {};
  uint8_t length = 0;
  uint16_t errorPosition = 0;  // 0-based, into the text
  AsmError error = AsmError::None;
};

// The symbol resolver of AssembleLine: value and AsmOperandKind, 0 unknown.
using SymbolResolver = std::function<unsigned char(const std::string& name, uint32_t& value)>;

AsmResult AssembleLine(std::string_view text, uint32_t address, const SymbolResolver& symbols = nullptr);

}  // namespace splicer
