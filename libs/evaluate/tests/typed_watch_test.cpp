// Watches on a program with struct, array, bit field, long, float, xdata
// and generic pointer types, whose bytes the test writes into target
// memory with the block write: every value text against those bytes, and
// the texts the evaluator refuses.
#include <gtest/gtest.h>

#include <cstring>

#include "libs/evaluate/tests/TypedProgram.h"
#include "libs/evaluate/tests/WatchSession.h"

namespace {

// Checks what the evaluator shows for a watch text when the target bytes are known. SetUp writes
// the program file, starts the session on it and then fills external RAM through Put, so each test
// begins from the same memory. The tests then hand texts to Watch and compare the shown text, the
// result code, and the set and change flags. The session must be running before Put or Watch is
// used, and a new row's expected value has to be worked out from the bytes in SetUp.
class TypedWatches : public ::testing::Test {
 protected:
  // A failed assertion inside Put ends only that Put, so the later writes still run, but
  // googletest then skips the test body.
  void SetUp() override {
    path = WriteTypedProgram(folder);
    ASSERT_FALSE(path.empty());
    ASSERT_TRUE(session.Start(path, false));
    // pts = {{1, 2}, {0x1234, 0x5678}, {-3, 4}}, pp = &pts[1], counts = {0x123, 4, 5, -2},
    // total = 0x12345678, ratio = 1.5, bits: f = 3 and g = 'g', gp = generic to X:0x26, sc = -1;
    // X:0x12 holds 0x0BEE for the cast below. High byte first.
    Put(0x20, {0x00, 0x01, 0x00, 0x02, 0x12, 0x34, 0x56, 0x78, 0xFF, 0xFD, 0x00, 0x04});
    // 0x24 is 0x20 + 4, one struct of two 2-byte ints past the start of pts.
    Put(0x30, {0x00, 0x24});
    Put(0x40, {0x01, 0x23, 0x00, 0x04, 0x00, 0x05, 0xFF, 0xFE});
    Put(0x50, {0x12, 0x34, 0x56, 0x78});
    // 0x3FC00000 is 1.5 as an IEEE single: exponent field 127, fraction one half.
    Put(0x54, {0x3F, 0xC0, 0x00, 0x00});
    // 0x18 is 3 << 3, so the expected f = 3 holds only if the field is read from bit 3 upwards.
    Put(0x58, {0x18, 'g'});
    // The first byte selects the space and the other two are the address. X:0x26 is the high byte
    // of pts[1].y, hence 0x56 for *gp and 0x78 for gp[1].
    Put(0x5C, {0x02, 0x00, 0x26});
    Put(0x60, {0xFF});
    Put(0x12, {0x0B, 0xEE});
  }
  // Returns void because ASSERT_EQ leaves the function with a plain return.
  void Put(uint32_t address, std::vector<unsigned char> bytes) {
    ASSERT_EQ(session.debug.WriteBlock(LOC_XDATA, address, static_cast<int32_t>(bytes.size()), bytes.data(), -1),
              EC_OK);
  }

  // Declared before session, so it is destroyed after it.
  TempFolder folder;
  std::string path;
  WatchSession session;
};

// Pointer sums scale by the pointed-to type: pp + 1 is 0x24 + 4 = X:0x28, while gp + 1 moves one
// byte to X:0x27. Whole structs and arrays, cast results and computed values expect change 0; a
// cast pointer that is dereferenced names memory again and expects 1. A plain 'A' shows no
// character, but (char)'A' does.
TEST_F(TypedWatches, ValuesFollowTheTypesAndTheBytes) {
  struct Case {
    const char* watch;
    const char* text;
    int change;  // CanChange
  } cases[] = {
      {"pts[1].y", "0x5678", 1},
      {"pts[2].x", "0xFFFD (-3)", 1},
      {"pp->x", "0x1234", 1},
      {"(*pp).x", "0x1234", 1},
      {"pp[1]", "{x=0xFFFD (-3), y=0x4}", 0},
      {"pp", "X:0x24", 1},
      {"&pts[2]", "X:0x28", 0},
      {"&pts[2].y", "X:0x2A", 0},
      {"counts[3]", "0xFFFE (-2)", 1},
      {"counts", "{0x123, 0x4, 0x5, 0xFFFE (-2)}", 0},
      {"pts", "{{x=0x1, y=0x2}, {x=0x1234, y=0x5678}, {x=0xFFFD (-3), y=0x4}}", 0},
      {"(unsigned char)counts[0]", "0x23 '#'", 0},
      {"(int)sc", "0xFFFF (-1)", 0},
      {"((struct point xdata *)0x10)->y", "0xBEE", 1},
      {"*(int xdata *)0x12", "0xBEE", 1},
      {"bits.f", "0x3", 1},
      {"bits.g", "0x67 'g'", 1},
      {"bits", "{f=0x3, g=0x67 'g'}", 0},
      {"*gp", "0x56 'V'", 1},
      {"gp[1]", "0x78 'x'", 1},
      {"gp", "X:0x26", 0},
      {"gp + 1", "X:0x27", 0},
      {"pp + 1", "X:0x28", 0},
      {"&pts[0] + 2", "X:0x28", 0},
      {"total", "0x12345678", 1},
      {"total - 0x78", "0x12345600", 0},
      {"ratio", "1.5", 1},
      {"ratio + 1", "2.5", 0},
      {"-ratio", "-1.5", 0},
      {"sc", "0xFF (-1)", 1},
      {"~counts[1]", "0xFFFB (-5)", 0},
      {"func", "C:0x100", 0},
      {"12", "0xC", 0},
      {"0x1F", "0x1F", 0},
      {"017", "0xF", 0},
      {"40000", "0x9C40", 0},
      {"-1", "0xFFFF (-1)", 0},
      {"(unsigned char)-1", "0xFF", 0},
      {"'A'", "0x41", 0},
      {"(char)'A'", "0x41 'A'", 0},
      {"1.5", "1.5", 0},
      {"(long)70000 - 70001", "0xFFFFFFFF (-1)", 0},
      {"X:0x21", "0x1", 1},
      {"(byte)0x1FF", "0xFF", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.watch);
    const WatchText shown = Watch(c.watch);
    EXPECT_EQ(shown.text, c.text);
    EXPECT_EQ(shown.result, 0);
    EXPECT_EQ(shown.set, 1);
    EXPECT_EQ(shown.change, c.change);
  }
}

// The number in a syntax error is an offset into the text. A missing token is reported where the
// text ends, as 7 for "counts[", and a malformed number such as 08 at its first digit.
TEST_F(TypedWatches, BadTextsGiveTheirErrorTexts) {
  const std::string longText(300, 'a');
  const std::string deep = std::string(100, '(') + "1" + std::string(100, ')');
  // 32 and 33 levels sit on either side of the nesting limit: the first still evaluates, the
  // second is refused at offset 32, its 33rd parenthesis. Prefix operators meet the same limit.
  const std::string nested32 = std::string(32, '(') + "1" + std::string(32, ')');
  const std::string nested33 = std::string(33, '(') + "1" + std::string(33, ')');
  const std::string prefixes33 = std::string(33, '-') + "1";
  struct Case {
    std::string watch;
    std::string text;
  } cases[] = {
      {"", "<syntax error at 0>"},
      {"(", "<syntax error at 1>"},
      {"counts[", "<syntax error at 7>"},
      {"1 +", "<syntax error at 3>"},
      {"pts.", "<syntax error at 4>"},
      {"pts[0].3", "<syntax error at 6>"},
      {"pts[0].z", "<syntax error at 7>"},
      {"pp.x", "<syntax error at 2>"},
      {"**pp", "<syntax error at 0>"},
      {"*total", "<syntax error at 0>"},
      {"nosuch", "<no symbol nosuch>"},
      {"pts[nosuch]", "<no symbol nosuch>"},
      {"total * sc", "<syntax error at 6>"},
      {"total / 2", "<syntax error at 6>"},
      {"total)", "<syntax error at 5>"},
      {"0x", "<syntax error at 2>"},
      {"08", "<syntax error at 0>"},
      {"0x123456789", "<syntax error at 0>"},
      {"'", "<syntax error at 1>"},
      {"(struct nosuch *)0", "<syntax error at 8>"},
      {"(unsigned float)1", "<syntax error at 10>"},
      {"(int xdata)1", "<syntax error at 10>"},
      {"&1", "<syntax error at 0>"},
      {"&func + pp", "<syntax error at 6>"},
      {"func.3", "<syntax error at 4>"},
      {"total.3", "<syntax error at 5>"},
      {"#NOSUCH#1", "<no symbol #NOSUCH>"},
      {"Q:0x10", "<syntax error at 0>"},
      {"(int)2E42", "<syntax error at 0>"},  // beyond every integer: refused, not undefined
      {"(int)1e300", "<syntax error at 0>"},
      {longText, "<syntax error at 255>"},
      {deep, "<syntax error at 32>"},
      {nested32, "0x1"},
      {nested33, "<syntax error at 32>"},
      {prefixes33, "<syntax error at 32>"},
      {"--1", "0x1"},
  };
  for (const Case& c : cases) {
    // Cut to 40 characters because some of these texts run to hundreds.
    SCOPED_TRACE(c.watch.substr(0, 40));
    const WatchText shown = Watch(c.watch);
    EXPECT_EQ(shown.text, c.text);
    EXPECT_EQ(shown.change, 0);
    // Tests the expected text, not the shown one, so a wrong answer cannot skip these checks. The
    // accepted rows begin with 0.
    if (c.text[0] == '<') {
      EXPECT_EQ(shown.set, 0);
      EXPECT_NE(shown.result, 0);
    }
  }
}

TEST_F(TypedWatches, ReadsThatFailShowCannotRead) {
  // X:0x10000 lies past the external RAM.
  const WatchText shown = Watch("*(int xdata *)0xFFFF");
  EXPECT_EQ(shown.text, "<cannot read>");
  EXPECT_NE(shown.result, 0);
  // Unlike a refused text, a failed read leaves set at 1, so only the result code and the text
  // reveal it.
  EXPECT_EQ(shown.set, 1);
}

}  // namespace
