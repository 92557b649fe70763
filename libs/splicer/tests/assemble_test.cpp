/*
 * Runs source lines through the assembler's two entry points and compares the exact bytes, or the
 * exact error and its position. Most tests are tables walked by a loop, and each failure message
 * carries the source text, since the row number is not shown. Names come from the built-in table
 * or from ProgramSymbols, which stands in for the debugger on the AssembleLine side; EngineSymbols
 * does the same through the C signature. The last test reuses one buffer, length and position for
 * several calls, so the order of its steps matters.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "libs/splicer/Splicer.h"

namespace {

using splicer::AsmError;
using splicer::AssembleLine;

// Takes only the first `length` of the three bytes in the result, so a one-byte instruction
// compares equal to a one-element list. A failed result, with length 0, gives an empty vector.
std::vector<uint8_t> Bytes(const splicer::AsmResult& r) { return {r.bytes, r.bytes + r.length}; }

// The program's symbols as the debugger engine would answer them.
unsigned char ProgramSymbols(const std::string& name, uint32_t& value) {
  // Built on the first call and kept. The lookup is case-sensitive, so names in the test lines
  // must be spelled as here. Every named kind but AOK_NOTFOUND has a symbol, and "stack" lies
  // above 7FH so that direct use of it can be refused.
  static const std::map<std::string, std::pair<uint32_t, unsigned char>> table = {
      {"main", {0x0123, AOK_CODE}},   {"loop", {0x0210, AOK_CODE}},    {"counter", {0x30, AOK_DATA}},
      {"flag", {0x05, AOK_BIT}},      {"buffer", {0x8000, AOK_XDATA}}, {"LIMIT", {10, AOK_NUMBER}},
      {"stack", {0x90, AOK_IDATA}},   {"far", {0x1234, AOK_CODE}},
  };
  auto it = table.find(name);
  // `value` stays unset here; kind 0 alone makes the assembler report UnknownSymbol.
  if (it == table.end()) return AOK_NOTFOUND;
  value = it->second.first;
  return it->second.second;
}

// `address` is where the instruction itself starts. It affects the bytes only for relative and
// page destinations and "$".
struct FormCase {
  const char* text;
  uint32_t address;
  std::vector<uint8_t> bytes;
};

TEST(Assemble, EveryAddressingForm) {
  // Relative offsets count from the next instruction: "SJMP 0082H" at 0100H gives 0082H - 0102H =
  // -128 = 80H, the lowest reach, and 0181H gives 7FH, the highest. At FFF0H the target 0005H
  // wraps past 64K: 10005H - FFF2H = 13H. AJMP puts target bits 8 to 10 into the opcode's top
  // three bits, so 0F23H gives E1 23. Bits in RAM are numbered from 20H, so 2FH.7 is 15 * 8 + 7 =
  // 7FH. "MOV 30H,40H" encodes the source byte before the destination.
  const FormCase cases[] = {
      {"NOP", 0, {0x00}},
      {"mov a,r0", 0, {0xE8}},
      {"MOV A,@R1", 0, {0xE7}},
      {"MOV A,#12H", 0, {0x74, 0x12}},
      {"MOV A,30H", 0, {0xE5, 0x30}},
      {"MOV 30H,40H", 0, {0x85, 0x40, 0x30}},
      {"MOV 30H,#0FFH", 0, {0x75, 0x30, 0xFF}},
      {"MOV @R0,#-1", 0, {0x76, 0xFF}},
      {"MOV R7,P1", 0, {0xAF, 0x90}},
      {"MOV DPTR,#0ABCDH", 0, {0x90, 0xAB, 0xCD}},
      {"MOV C,P1.0", 0, {0xA2, 0x90}},
      {"MOV ACC.7,C", 0, {0x92, 0xE7}},
      {"SETB C", 0, {0xD3}},
      {"SETB CY", 0, {0xD2, 0xD7}},
      {"SETB 20H.0", 0, {0xD2, 0x00}},
      {"CLR 2FH.7", 0, {0xC2, 0x7F}},
      {"CPL 7FH", 0, {0xB2, 0x7F}},
      {"ORL C,/ACC.7", 0, {0xA0, 0xE7}},
      {"ANL C, / TR0", 0, {0xB0, 0x8C}},
      {"ANL 30H,#0FH", 0, {0x53, 0x30, 0x0F}},
      {"XRL A,@R0", 0, {0x66}},
      {"MOVX @DPTR,A", 0, {0xF0}},
      {"MOVX A,@R1", 0, {0xE3}},
      {"MOVC A,@A+DPTR", 0, {0x93}},
      {"MOVC A, @A + PC", 0, {0x83}},
      {"JMP @A+DPTR", 0, {0x73}},
      {"MUL AB", 0, {0xA4}},
      {"DIV AB", 0, {0x84}},
      {"PUSH ACC", 0, {0xC0, 0xE0}},
      {"PUSH A", 0, {0xC0, 0xE0}},
      {"POP PSW", 0, {0xD0, 0xD0}},
      {"INC DPTR", 0, {0xA3}},
      {"XCHD A,@R1", 0, {0xD7}},
      {"LJMP 1234H", 0, {0x02, 0x12, 0x34}},
      {"LCALL 0", 0, {0x12, 0x00, 0x00}},
      {"SJMP $", 0x0100, {0x80, 0xFE}},
      {"SJMP 0105H", 0x0100, {0x80, 0x03}},
      {"SJMP 0082H", 0x0100, {0x80, 0x80}},
      {"SJMP 0181H", 0x0100, {0x80, 0x7F}},
      {"SJMP 0005H", 0xFFF0, {0x80, 0x13}},
      {"JC $+5", 0x0200, {0x40, 0x03}},
      {"AJMP 0F23H", 0x07FE, {0xE1, 0x23}},
      {"ACALL 1000H", 0x1234, {0x11, 0x00}},
      {"CJNE A,#10,0040H", 0x0040, {0xB4, 0x0A, 0xFD}},
      {"CJNE @R1,#'A',$", 0x0040, {0xB7, 0x41, 0xFD}},
      {"CJNE R5,#1,0050H", 0x0040, {0xBD, 0x01, 0x0D}},
      {"DJNZ R7,$", 0x0300, {0xDF, 0xFE}},
      {"DJNZ 30H,$", 0x0300, {0xD5, 0x30, 0xFD}},
      {"JBC TF0,0003H", 0, {0x10, 0x8D, 0x00}},
      {"JNB P3.2,$", 0x10, {0x30, 0xB2, 0xFD}},
      {"CALL 2000H", 0, {0x12, 0x20, 0x00}},
      {"JMP 2000H", 0, {0x02, 0x20, 0x00}},
      {"DB 1,2,3", 0, {0x01, 0x02, 0x03}},
      {"DB 0A5H", 0, {0xA5}},
      {"  RET   ; back to the caller", 0, {0x22}},
      {"RETI", 0, {0x32}},
  };
  // No resolver is passed, so names such as TR0 and ACC must be built in. EXPECT lets the
  // remaining rows run after a failure.
  for (const FormCase& c : cases) {
    const splicer::AsmResult r = AssembleLine(c.text, c.address);
    EXPECT_TRUE(r.ok) << c.text << ": " << splicer::AsmErrorText(r.error) << " at " << r.errorPosition;
    EXPECT_EQ(Bytes(r), c.bytes) << c.text;
  }
}

// The last letter decides the base where digits could be read two ways: "0BH" is hexadecimal 0BH,
// while "1010B" is binary. A negative immediate is stored in two's complement, so -128 becomes
// 80H. "#counter" yields the symbol's address 30H, not the content of that byte.
TEST(Assemble, NumberForms) {
  struct Case {
    const char* text;
    uint8_t value;
  } cases[] = {{"MOV A,#10", 10},      {"MOV A,#10D", 10},     {"MOV A,#0x1f", 0x1F}, {"MOV A,#1FH", 0x1F},
               {"MOV A,#0FFh", 0xFF},  {"MOV A,#1010B", 10},   {"MOV A,#0b1010", 10}, {"MOV A,#17O", 15},
               {"MOV A,#17Q", 15},     {"MOV A,#0BH", 0x0B},   {"MOV A,#'z'", 'z'},   {"MOV A,#(2+3)-1", 4},
               {"MOV A,#-128", 0x80},  {"MOV A,#LIMIT+1", 11}, {"MOV A,#counter", 0x30}};
  for (const Case& c : cases) {
    const splicer::AsmResult r = AssembleLine(c.text, 0, ProgramSymbols);
    ASSERT_TRUE(r.ok) << c.text << ": " << splicer::AsmErrorText(r.error);
    // "MOV A,#data" is opcode 74H followed by the data, so the evaluated number is the second
    // byte.
    EXPECT_EQ(r.bytes[1], c.value) << c.text;
  }
}

TEST(Assemble, SymbolsThroughTheResolver) {
  // A sum keeps the kind of its symbol: "counter+1" is still a data byte, 31H, and "main+3" still
  // a code address, 0126H. After "#" the kind does not matter, so external and indirect addresses
  // are accepted as plain values. "SJMP loop" gives 0210H - 0202H = 0EH.
  const FormCase cases[] = {
      {"LCALL main", 0, {0x12, 0x01, 0x23}},
      {"SJMP loop", 0x0200, {0x80, 0x0E}},
      {"MOV A,counter", 0, {0xE5, 0x30}},
      {"INC counter+1", 0, {0x05, 0x31}},
      {"SETB flag", 0, {0xD2, 0x05}},
      {"MOV DPTR,#buffer", 0, {0x90, 0x80, 0x00}},
      {"MOV R0,#stack", 0, {0x78, 0x90}},
      {"LJMP main+3", 0, {0x02, 0x01, 0x26}},
  };
  for (const FormCase& c : cases) {
    const splicer::AsmResult r = AssembleLine(c.text, c.address, ProgramSymbols);
    ASSERT_TRUE(r.ok) << c.text << ": " << splicer::AsmErrorText(r.error) << " at " << r.errorPosition;
    EXPECT_EQ(Bytes(r), c.bytes) << c.text;
  }
}

// `position` is the 0-based offset expected in errorPosition; it may equal the text length when
// something is missing at the end.
struct ErrorCase {
  const char* text;
  uint32_t address;
  AsmError error;
  uint16_t position;
};

TEST(Assemble, ErrorsAndTheirPositions) {
  // The position names the smallest culprit: in "MOV A,counter+nothing" it is 14, the unknown
  // term, not 6, where the expression starts. A missing operand is reported at the end of the
  // text, a surplus one where it begins. Some rows sit just past a limit: "SJMP 0081H" at 0100H
  // needs -129, and "AJMP 0800H" at 07FDH is followed by 07FFH, still in the 2K page below the
  // target. "SETB 81H.1" fails because only SFRs at multiples of 8 have bit addresses.
  const ErrorCase cases[] = {
      {"", 0, AsmError::Empty, 0},
      {"   ; only a comment", 0, AsmError::Empty, 3},
      {"MOVE A,R0", 0, AsmError::UnknownMnemonic, 0},
      {"  FOO", 0, AsmError::UnknownMnemonic, 2},
      {"MOV,A", 0, AsmError::UnknownMnemonic, 0},
      {"MOV A,R8", 0, AsmError::UnknownSymbol, 6},
      {"MOV A,@R2", 0, AsmError::BadOperand, 6},
      {"MOV A,", 0, AsmError::BadOperand, 6},
      {"MOV A,#12G", 0, AsmError::BadNumber, 7},
      {"MOV A,#0x", 0, AsmError::BadNumber, 7},
      {"MOV A,#102B", 0, AsmError::BadNumber, 7},
      {"MOV A,#99999999999", 0, AsmError::BadNumber, 7},
      {"MOV A,#256", 0, AsmError::OutOfRange, 7},
      {"MOV A,#-129", 0, AsmError::OutOfRange, 7},
      {"MOV A,100H", 0, AsmError::OutOfRange, 6},
      {"MOV DPTR,#10000H", 0, AsmError::OutOfRange, 10},
      {"MOV A,nothing", 0, AsmError::UnknownSymbol, 6},
      {"MOV A,counter+nothing", 0, AsmError::UnknownSymbol, 14},
      {"MOV A,flag", 0, AsmError::WrongSymbolKind, 6},
      {"MOV A,main", 0, AsmError::WrongSymbolKind, 6},
      {"SETB counter", 0, AsmError::WrongSymbolKind, 5},
      {"SETB P1", 0, AsmError::WrongSymbolKind, 5},
      {"LJMP counter", 0, AsmError::WrongSymbolKind, 5},
      {"MOV A,stack", 0, AsmError::OutOfRange, 6},
      {"MOV C,counter.3", 0, AsmError::OutOfRange, 6},
      {"SETB 30H.1", 0, AsmError::OutOfRange, 5},
      {"SETB 81H.1", 0, AsmError::OutOfRange, 5},
      {"SJMP 0200H", 0x0100, AsmError::TargetOutOfReach, 5},
      {"SJMP 0081H", 0x0100, AsmError::TargetOutOfReach, 5},
      {"AJMP 0800H", 0x07FD, AsmError::TargetOutOfReach, 5},
      {"MOV A", 0, AsmError::OperandCount, 5},
      {"NOP A", 0, AsmError::OperandCount, 4},
      {"CJNE A,#1,2,3", 0, AsmError::OperandCount, 12},
      {"MOV R0,R1", 0, AsmError::NoSuchForm, 7},
      {"MOV DPTR,A", 0, AsmError::NoSuchForm, 9},
      {"MUL A", 0, AsmError::NoSuchForm, 4},
      {"INC #1", 0, AsmError::NoSuchForm, 4},
      {"PUSH R0", 0, AsmError::NoSuchForm, 5},
      {"MOV A,#(1+2", 0, AsmError::BadOperand, 11},
      {"MOV A,#1 2", 0, AsmError::BadOperand, 9},
      {"MOV A,#A", 0, AsmError::BadOperand, 7},
      {"DB 1,2,3,4", 0, AsmError::TooManyBytes, 9},
      {"DB", 0, AsmError::OperandCount, 2},
      {"DB #1", 0, AsmError::BadOperand, 3},
      {"DB 300", 0, AsmError::OutOfRange, 3},
  };
  for (const ErrorCase& c : cases) {
    const splicer::AsmResult r = AssembleLine(c.text, c.address, ProgramSymbols);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.error, c.error) << c.text << ": " << splicer::AsmErrorText(r.error);
    EXPECT_EQ(r.errorPosition, c.position) << c.text;
    // An error must leave no length behind, or a caller could take stale bytes for an instruction.
    EXPECT_EQ(r.length, 0) << c.text;
  }
}

TEST(Assemble, WithoutAResolverOnlyBuiltInNamesAreKnown) {
  EXPECT_TRUE(AssembleLine("MOV A,P1", 0).ok);
  // ProgramSymbols knows this name, so the failure comes from the absent resolver alone.
  const splicer::AsmResult r = AssembleLine("MOV A,counter", 0);
  EXPECT_EQ(r.error, AsmError::UnknownSymbol);
  EXPECT_STREQ(splicer::AsmErrorText(r.error), "unknown symbol");
}

// The exported entry point, with a C call-back as the debugger engine hands it.
unsigned char EngineSymbols(char* name, uint32_t& value) {
  // Converted to std::string because == on two char pointers would compare addresses, not text.
  if (std::string(name) == "main") {
    value = 0x0123;
    return AOK_CODE;
  }
  return AOK_NOTFOUND;
}

TEST(TranslateStringToAsm, SuccessAndFailureThroughTheCEntryPoint) {
  // One byte more than the three the call may write; the fourth holds EEH as a guard. The 99s
  // below likewise show whether length and position were really set.
  unsigned char buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  unsigned short length = 99, position = 99;
  uint32_t address = 0x0100;
  // The entry point takes a non-const char*, so the lines are writable arrays instead of literals.
  char call[] = "LCALL main";
  EXPECT_NE(TranslateStringToAsm(call, buffer, &length, &position, EngineSymbols, &address), 0);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(buffer[0], 0x12);
  EXPECT_EQ(buffer[1], 0x01);
  EXPECT_EQ(buffer[2], 0x23);
  EXPECT_EQ(buffer[3], 0xEE) << "nothing past the instruction";

  char rel[] = "SJMP $";
  EXPECT_NE(TranslateStringToAsm(rel, buffer, &length, &position, EngineSymbols, &address), 0);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(buffer[1], 0xFE) << "relative to the given address";

  char unknown[] = "LCALL helper";
  // Overwrites the opcode left by the SJMP above, so that a write by the failing call would show.
  buffer[0] = 0x55;
  EXPECT_EQ(TranslateStringToAsm(unknown, buffer, &length, &position, EngineSymbols, &address), 0);
  EXPECT_EQ(position, 6) << "the failing symbol";
  EXPECT_EQ(length, 0);
  EXPECT_EQ(buffer[0], 0x55) << "the buffer is untouched on failure";

  EXPECT_EQ(TranslateStringToAsm(unknown, buffer, &length, &position, nullptr, &address), 0);
  EXPECT_EQ(position, 6) << "no call-back: the symbol is unknown";
  char nop[] = "NOP";
  // A null address counts as 0. The calls below show that text and buffer are required, while
  // length and errorPosition may be null.
  EXPECT_NE(TranslateStringToAsm(nop, buffer, &length, &position, nullptr, nullptr), 0);
  EXPECT_EQ(TranslateStringToAsm(nullptr, buffer, &length, &position, nullptr, nullptr), 0);
  EXPECT_EQ(TranslateStringToAsm(nop, nullptr, &length, &position, nullptr, nullptr), 0);
  EXPECT_NE(TranslateStringToAsm(nop, buffer, nullptr, nullptr, nullptr, nullptr), 0);
}

}  // namespace
