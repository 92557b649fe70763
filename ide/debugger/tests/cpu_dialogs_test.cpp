// The plain rules of the CPU window's dialogs: the Goto filter, its
// address, the listing's range and the instruction's length limit.
#include <gtest/gtest.h>

#include "ide/debugger/CpuDialogsCore.h"

namespace ide {
namespace {

// Checks the dialogs' rules as plain functions, with no widget involved. Change runs the Goto
// filter once and keeps both its result and the messages it sent, so that a test can compare the
// two. The filter also reads and writes a remembered caret that outlives the call, which makes the
// order of calls matter in the caret test. The other tests feed texts to the address, range and
// instruction functions, which need no such setup.
struct Typed {
  GotoFilterResult result;
  std::vector<std::string> messages;
};

Typed Change(const std::string& text, int caret) {
  Typed t;
  t.result = FilterGotoText(text, caret, [&](const std::string& m) { t.messages.push_back(m); });
  return t;
}

TEST(GotoFilter, NonHexCharactersAreRemovedEachWithOneMessage) {
  GotoRememberedCaret() = 0;
  const struct {
    const char* text;
    const char* kept;
    int messages;
  } cases[] = {
      {"1", "1", 0}, {"1g", "1", 1}, {"x1y2", "12", 2}, {"", "", 0}, {"FFFF", "FFFF", 0},
      {"ffff", "ffff", 0}, {"0x10", "010", 1}, {"-1", "1", 1}, {"\xC3\xA4", "", 2},
  };
  // The filter works on bytes: the two-byte UTF-8 letter "\xC3\xA4" costs two messages. In "0x10"
  // the x alone goes, leaving "010", and lower-case digits pass unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Typed t = Change(c.text, 1);
    EXPECT_EQ(t.result.text, c.kept);
    EXPECT_EQ(t.result.removed, c.messages);
    ASSERT_EQ(static_cast<int>(t.messages.size()), c.messages);
    for (const std::string& m : t.messages) EXPECT_EQ(m, "The only next symbols should be used here: 0123456789ABCDEF!");
  }
}

TEST(GotoFilter, TheCaretGoesBackToTheLastAcceptedPosition) {
  GotoRememberedCaret() = 0;
  Typed t = Change("12", 2);
  EXPECT_EQ(t.result.caret, 2);
  EXPECT_EQ(GotoRememberedCaret(), 2);
  // The three caret values build on each other: 2 is remembered from "12", and the refused g
  // brings the caret back from 3 to 2.
  t = Change("12g", 3);  // the g refused: back to 2
  EXPECT_EQ(t.result.text, "12");
  EXPECT_EQ(t.result.caret, 2);
  EXPECT_EQ(GotoRememberedCaret(), 2) << "a refused text is not remembered";
  t = Change("", 0);
  EXPECT_EQ(t.result.caret, 0);
  // The position survives into the next use of the dialog.
  t = Change("9q", 2);
  // A remembered 2 doesn't fit the one character left of "9q", so it is cut to 1.
  EXPECT_EQ(t.result.caret, 1) << "kept inside the text";
}

TEST(GotoAddress, TheTextIsReadAsHexadecimal) {
  const struct {
    const char* text;
    unsigned long value;
  } cases[] = {{"", 0}, {"1", 0x1}, {"12", 0x12}, {"FFFF", 0xFFFF}, {"ffff", 0xFFFF}, {"FFFFFF", 0xFFFFFF},
               {"zz", 0}};
  for (const auto& c : cases) EXPECT_EQ(GotoAddressValue(c.text), c.value) << c.text;
}

TEST(CpuSaveRange, FieldsAreReadWithStrtolBase16) {
  // Starting at 1 makes the zeros below prove that both values were written.
  unsigned long start = 1, stop = 1;
  EXPECT_TRUE(GetRange(kCpuSaveStartDefault, kCpuSaveStopDefault, start, stop));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(stop, 0xFFFFu);
  EXPECT_TRUE(GetRange("0x0200", "0100", start, stop)) << "a stop below the start is accepted";
  EXPECT_EQ(start, 0x200u);
  EXPECT_EQ(stop, 0x100u);
  // Neither text starts with a hex digit, so both read as 0 and the call still succeeds.
  EXPECT_TRUE(GetRange("garbage", "", start, stop));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(stop, 0u);
  // A negative number becomes 0 and doesn't wrap to a huge unsigned address.
  EXPECT_EQ(RangeAddressValue("-5"), 0u);
  EXPECT_STREQ(kCpuSaveFilter, "LOG File (*.log)|*.log||");
  EXPECT_STREQ(kCpuSaveExtension, ".log");
}

TEST(WriteInstruction, TwentyCharactersAreTaken) {
  EXPECT_EQ(InstructionText(std::string(21, 'A')), std::string(20, 'A'));
  EXPECT_EQ(InstructionText("NOP"), "NOP");
  EXPECT_EQ(InstructionText(""), "");
}

}  // namespace
}  // namespace ide
