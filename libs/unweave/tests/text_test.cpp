/*
 * Checks the 8051 disassembler of TAsmClass by comparing the text and the byte count it returns
 * for known machine code. Many cases pass through Text, which hands a byte vector to AsmCommand
 * and returns the filled buffer as a string; the others call AsmCommand, AsmCommandAt or
 * GetBranchAddr directly. A bare TAsmClass shows the output without symbols or code memory, while
 * TestHost adds symbols, source lines, code bytes and a switchable read failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "libs/unweave/tests/TestHost.h"

namespace {

// The vector is the whole block and the instruction starts at position 0, so address is that of
// its first byte. length receives AsmCommand's byte count.
std::string Text(TAsmClass& asmClass, std::vector<unsigned char> code, uint32_t address, int mixed = 0,
                 int* length = nullptr) {
  char text[255];
  int n = asmClass.AsmCommand(0, code.data(), text, mixed, address, static_cast<unsigned short>(code.size()));
  if (length) *length = n;
  return text;
}

// Relative targets count from the next instruction and wrap at 64 KB: SJMP 7FH at FFF0H gives
// FFF0H + 2 + 7FH = 0071H. AJMP takes its upper five bits from the next instruction: E1 23 at
// 07FEH lands in the block at 0800H, plus 0723H, so 0F23H. For 85H the code holds the source
// first, the text the destination.
TEST(AsmText, PlainInstructionTexts) {
  struct Case {
    std::vector<unsigned char> code;
    uint32_t address;
    const char* text;
  } cases[] = {
      {{0xE8}, 0, "MOV A,R0"},
      {{0x02, 0x12, 0x34}, 0, "LJMP 1234H"},
      {{0x02, 0xAB, 0xCD}, 0, "LJMP 0ABCDH"},
      {{0xD2, 0x90}, 0, "SETB P1.0"},
      {{0xD2, 0xD7}, 0, "SETB CY"},
      {{0xD3}, 0, "SETB C"},
      {{0xD2, 0x00}, 0, "SETB 20H.0"},
      {{0xC2, 0x7F}, 0, "CLR 2FH.7"},
      {{0xA2, 0xD1}, 0, "MOV C,PSW.1"},
      {{0xA2, 0xC3}, 0, "MOV C,0C0H.3"},
      {{0xB0, 0xE7}, 0, "ANL C,/ACC.7"},
      {{0x85, 0x40, 0x30}, 0, "MOV 30H,40H"},
      {{0x85, 0xE0, 0x90}, 0, "MOV P1,ACC"},
      {{0x75, 0x81, 0x07}, 0, "MOV SP,#07H"},
      {{0x74, 0xFF}, 0, "MOV A,#0FFH"},
      {{0x90, 0xAB, 0xCD}, 0, "MOV DPTR,#0ABCDH"},
      {{0x80, 0xFE}, 0x0100, "SJMP 0100H"},
      {{0x80, 0x7F}, 0xFFF0, "SJMP 0071H"},
      {{0xE1, 0x23}, 0x07FE, "AJMP 0F23H"},
      {{0x11, 0x00}, 0x1234, "ACALL 1000H"},
      {{0xB7, 0x12, 0xFD}, 0x0040, "CJNE @R1,#12H,0040H"},
      {{0xB5, 0xF0, 0x00}, 0x0040, "CJNE A,B,0043H"},
      {{0xDF, 0xFE}, 0x0300, "DJNZ R7,0300H"},
      {{0xD5, 0x30, 0x02}, 0x0300, "DJNZ 30H,0305H"},
      {{0x10, 0x8D, 0x00}, 0x0000, "JBC TF0,0003H"},
      {{0x73}, 0, "JMP @A+DPTR"},
      {{0x83}, 0, "MOVC A,@A+PC"},
      {{0xF0}, 0, "MOVX @DPTR,A"},
      {{0xE2}, 0, "MOVX A,@R0"},
      {{0x84}, 0, "DIV AB"},
      {{0xC0, 0xE0}, 0, "PUSH ACC"},
      {{0xD0, 0x84}, 0, "POP 84H"},
      {{0x22}, 0, "RET"},
      {{0x00}, 0, "NOP"},
      {{0xA5}, 0, "DB 0A5H"},
  };
  TAsmClass asmClass;
  for (const Case& c : cases) {
    int length = 0;
    EXPECT_EQ(Text(asmClass, c.code, c.address, 0, &length), c.text);
    // Each row holds exactly one instruction, so the vector's size is the expected length.
    EXPECT_EQ(length, static_cast<int>(c.code.size())) << c.text;
  }
}

TEST(AsmText, BlockPositionsAndCutOffInstructions) {
  TAsmClass asmClass;
  // MOV A,#12H; LJMP 0200H, at 1000H
  unsigned char block[] = {0x74, 0x12, 0x02, 0x02, 0x00};
  char text[255];
  // The address belongs to the instruction at the given position, not to the block's start:
  // position 2 goes with 1002H.
  EXPECT_EQ(asmClass.AsmCommand(2, block, text, 0, 0x1002, sizeof block), 3);
  EXPECT_STREQ(text, "LJMP 0200H");
  // With a block size of 4 only two bytes of the LJMP remain; they come out as DB data and the
  // count is 2, so a caller can still step to the block's end.
  EXPECT_EQ(asmClass.AsmCommand(2, block, text, 0, 0x1002, 4), 2) << "the block ends inside the LJMP";
  EXPECT_STREQ(text, "DB 02H,02H");
  EXPECT_EQ(asmClass.AsmCommand(5, block, text, 0, 0x1005, sizeof block), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(asmClass.AsmCommand(0, nullptr, text, 0, 0, 3), 0);
  EXPECT_EQ(asmClass.AsmCommand(0, block, nullptr, 0, 0, 3), 0);
}

TEST(AsmText, BankedAddressesKeepTheirBank) {
  TAsmClass asmClass;
  // The text shows the low 16 bits only, while GetBranchAddr keeps the bank: 3'4000H + 2 + 2 =
  // 3'4004H.
  EXPECT_EQ(Text(asmClass, {0x80, 0x02}, 0x03'4000), "SJMP 4004H");
  uint32_t target = 0;
  unsigned char sjmp[] = {0x80, 0x02};
  EXPECT_EQ(asmClass.GetBranchAddr(sjmp, 0x03'4000, target), 1);
  EXPECT_EQ(target, 0x03'4004u);
}

TEST(AsmText, HostSymbolsAlwaysAndSourceLinesInTheMixedForm) {
  TestHost host;
  host.symbols[{LOC_CODE, 0x0123}] = "main";
  host.symbols[{LOC_DATA, 0x30}] = "counter";
  host.symbols[{LOC_BIT, 0x05}] = "flag";
  host.lines[0x0200] = {"MAIN", 31};
  // Shares its address with the symbol main, so that the LCALL row can show which of the two is
  // printed.
  host.lines[0x0123] = {"MAIN", 20};
  struct Case {
    std::vector<unsigned char> code;
    uint32_t address;
    const char* mixed;
    const char* plain;
  } cases[] = {
      {{0x12, 0x01, 0x23}, 0, "LCALL main", "LCALL main"},  // a symbol wins over the line
      {{0xE5, 0x30}, 0, "MOV A,counter", "MOV A,counter"},
      {{0x85, 0x90, 0x30}, 0, "MOV counter,P1", "MOV counter,P1"},
      {{0xD2, 0x05}, 0, "SETB flag", "SETB flag"},
      {{0x80, 0xFE}, 0x0200, "SJMP 0200H ; #MAIN#31", "SJMP 0200H"},
      {{0x75, 0x30, 0x30}, 0, "MOV counter,#30H", "MOV counter,#30H"},  // an immediate is never a symbol
      {{0xE5, 0x31}, 0, "MOV A,31H", "MOV A,31H"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(host, c.code, c.address, 1), c.mixed);
    EXPECT_EQ(Text(host, c.code, c.address, 0), c.plain);
  }
}

TEST(AsmText, LongSymbolNamesAreCutToTheTextBuffer) {
  TestHost host;
  host.symbols[{LOC_CODE, 0x0123}] = std::string(300, 'x');
  // The 16 extra bytes filled with '#' reveal a write past the 255 the buffer is meant to have.
  char text[255 + 16];
  std::memset(text, '#', sizeof text);
  unsigned char lcall[] = {0x12, 0x01, 0x23};
  EXPECT_EQ(host.AsmCommand(0, lcall, text, 1, 0, 3), 3);
  // 254 characters plus the terminating zero fill the 255 bytes: "LCALL " takes 6, which leaves
  // 248 of the 300 x.
  EXPECT_EQ(std::strlen(text), 254u);
  EXPECT_EQ(text[255], '#') << "nothing written beyond the 255 bytes";
  EXPECT_EQ(std::string(text, 6), "LCALL ");
}

TEST(AsmText, AsmCommandAtReadsThroughTheHost) {
  TestHost host;
  host.code[0x0400] = 0x90;
  host.code[0x0401] = 0x12;
  host.code[0x0402] = 0x34;
  char text[255];
  EXPECT_EQ(host.AsmCommandAt(0x0400, text, 0), 3);
  EXPECT_STREQ(text, "MOV DPTR,#1234H");
  // The buffer still holds the MOV text here, so the empty string below proves that a failed read
  // clears it.
  host.memoryFails = true;
  EXPECT_EQ(host.AsmCommandAt(0x0400, text, 0), 0);
  EXPECT_STREQ(text, "");
  TAsmClass bare;
  EXPECT_EQ(bare.AsmCommandAt(0, text, 0), 0) << "the base host reads no code";
}

}  // namespace
