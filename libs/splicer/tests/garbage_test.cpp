// Random lines, of assembler-like characters or of a mnemonic with operands
// of the usual forms: every one gives either bytes that disassemble and
// assemble back to themselves, or an error whose position lies within the
// line.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "libs/splicer/Splicer.h"
#include "libs/unweave/Unweave.h"

namespace {

TEST(Garbage, RandomLinesFailCleanlyOrAssembleConsistently) {
  static const char kAlphabet[] = "MOVACDJNZLRSETBP1.0#@/+-,()$' ;xXhHbB0123456789FFdptrDPTR";
  static const char* const kWords[] = {"MOV ", "SJMP ", "CJNE ", "A,", "#", "@R0", "R7", ",", "P1.", "ACC",
                                       "DPTR", "@A+", "0FFH", "$", "(", ")", "+", "-", "'", "DB ", "C", "/"};
  std::mt19937 random(51);
  TAsmClass disassembler;
  int assembled = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string line;
    if (round % 2) {
      // A mnemonic of the table and operands from a pool of usual forms.
      static const char* const kOperands[] = {"A", "C", "AB", "DPTR", "@DPTR", "@A+DPTR", "@A+PC", "R3", "@R1",
                                              "#12H", "#0ABCDH", "#-1", "30H", "P1", "P1.4", "/ACC.7", "CY",
                                              "20H.3", "$", "$+4", "0410H", "0", "'x'", "(5)"};
      line = i8051::kOpcodes[random() % 256].mnemonic;
      const int operands = static_cast<int>(random() % 4);
      for (int i = 0; i < operands; ++i)
        line += std::string(i ? "," : " ") + kOperands[random() % (sizeof kOperands / sizeof kOperands[0])];
    } else {
      const int pieces = static_cast<int>(random() % 8);
      for (int i = 0; i < pieces; ++i) {
        if (random() % 2) line += kWords[random() % (sizeof kWords / sizeof kWords[0])];
        else line += kAlphabet[random() % (sizeof kAlphabet - 1)];
      }
    }
    const splicer::AsmResult r = splicer::AssembleLine(line, 0x0400);
    if (!r.ok) {
      EXPECT_LE(r.errorPosition, line.size()) << line;
      EXPECT_NE(r.error, splicer::AsmError::None) << line;
      continue;
    }
    ++assembled;
    ASSERT_GE(r.length, 1) << line;
    ASSERT_LE(r.length, 3) << line;
    if (i8051::kOpcodes[r.bytes[0]].length != r.length) continue;  // DB data
    unsigned char bytes[3] = {r.bytes[0], r.bytes[1], r.bytes[2]};
    char text[255];
    disassembler.AsmCommand(0, bytes, text, 0, 0x0400, r.length);
    const splicer::AsmResult again = splicer::AssembleLine(text, 0x0400);
    ASSERT_TRUE(again.ok) << line << " -> " << text;
    EXPECT_EQ(std::string(again.bytes, again.bytes + again.length), std::string(r.bytes, r.bytes + r.length))
        << line << " -> " << text;
  }
  EXPECT_GT(assembled, 200) << "some random lines are instructions";
}

}  // namespace
