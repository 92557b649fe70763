// The change parser on the typed program: which entries it takes for
// which element, the bytes a change writes (exactly the type's, in the
// program's order) and that a refused entry writes nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "libs/evaluate/tests/TypedProgram.h"
#include "libs/evaluate/tests/WatchSession.h"

namespace {

// Checks change entries in two stages on one loaded program: what the parser makes of an entry,
// then what reaches memory. SetUp gives each test its own session and fills the first 0x80 bytes
// of XDATA with a known pattern, which covers the typed program's variables. Two tests call
// Calculate directly and look at its answer and outputs. The last goes through Change, which also
// converts the byte order and writes, and compares XDATA before and after.
class Changes : public ::testing::Test {
 protected:
  void SetUp() override {
    path = WriteTypedProgram(folder);
    ASSERT_FALSE(path.empty());
    // Passing false only loads the program: its code is a single RET, so there is no main to run
    // to.
    ASSERT_TRUE(session.Start(path, false));
    std::vector<unsigned char> pattern(0x80);
    // Each byte is 0xA0 plus the low digit of its address, so 0x26 holds 0xA6. Apart from the
    // bits.f case, no value the write cases store lies in 0xA0 to 0xAF, so their writes show as
    // differences.
    for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<unsigned char>(0xA0 + (i & 0x0F));
    ASSERT_EQ(session.debug.WriteBlock(LOC_XDATA, 0, 0x80, pattern.data(), -1), EC_OK);
  }
  std::vector<unsigned char> Xdata() {
    std::vector<unsigned char> bytes(0x80);
    EXPECT_EQ(session.debug.ReadBlock(LOC_XDATA, 0, 0x80, bytes.data(), -1), EC_OK);
    return bytes;
  }

  // Declared before the session, so it is destroyed after it.
  TempFolder folder;
  std::string path;
  WatchSession session;
};

// An integer entry may lie anywhere in the signed or unsigned range of the type's size: an int
// takes -1 and 65535 but neither 65536 nor -32769. A cast in the entry is applied first, so
// (unsigned char)256 arrives as 0 and fits.
TEST_F(Changes, CalculateFillsTypeLengthBytesAndPlace) {
  struct Case {
    const char* watch;
    const char* entry;
    bool accepted;
    uint16_t length;
    std::vector<unsigned char> bytes;  // host order
    uint32_t address;
  } cases[] = {
      {"pts[1].y", "12", true, 2, {12, 0}, 0x26},
      {"pts[1].y", "0x1F", true, 2, {0x1F, 0}, 0x26},
      {"pts[1].y", "-1", true, 2, {0xFF, 0xFF}, 0x26},
      {"pts[1].y", "65535", true, 2, {0xFF, 0xFF}, 0x26},
      {"pts[1].y", "65536", false, 0, {}, 0},
      {"pts[1].y", "-32769", false, 0, {}, 0},
      {"pts[1].y", "'A'", true, 2, {0x41, 0}, 0x26},
      {"pts[1].y", "1.5", false, 0, {}, 0},
      {"pts[1].y", "abc", false, 0, {}, 0},
      {"pts[1].y", "pts[0].x", false, 0, {}, 0},
      {"pts[1].y", "", false, 0, {}, 0},
      {"pts[1].y", "1 +", false, 0, {}, 0},
      {"pts[1].y", "2 + 3 - 1", true, 2, {4, 0}, 0x26},
      {"bits.g", "-1", true, 1, {0xFF}, 0x59},
      {"bits.g", "256", false, 0, {}, 0},
      {"bits.g", "(unsigned char)256", true, 1, {0}, 0x59},
      {"sc", "-128", true, 1, {0x80}, 0x60},
      {"sc", "200", true, 1, {200}, 0x60},
      {"sc", "-129", false, 0, {}, 0},
      {"total", "-1", true, 4, {0xFF, 0xFF, 0xFF, 0xFF}, 0x50},
      {"total", "0x12345678", true, 4, {0x78, 0x56, 0x34, 0x12}, 0x50},
      {"ratio", "1.5", true, 4, {0x00, 0x00, 0xC0, 0x3F}, 0x54},
      {"ratio", "2", true, 4, {0x00, 0x00, 0x00, 0x40}, 0x54},
      {"ratio", "'A'", true, 4, {0x00, 0x00, 0x82, 0x42}, 0x54},
      {"pp", "0x28", true, 2, {0x28, 0}, 0x30},
      {"X:0x21", "0x7F", true, 1, {0x7F}, 0x21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.watch) + " = " + c.entry);
    EvalWatchInspectElement element;
    std::string watch = c.watch, entry = c.entry;
    ASSERT_EQ(element.SetWatchString(watch.data()), 1);
    ASSERT_EQ(element.CanChange(), 1);
    EvalValueStruct value;
    // The 0xEE fill and the 0xDEAD address are marks: a refused entry must leave both outputs as
    // they were.
    std::memset(&value, 0xEE, sizeof value);
    AddressInfo where{0xDEAD, LOC_NONE};
    const int ok = TChangeParserClass().Calculate(entry.data(), &value, &element, where);
    EXPECT_EQ(ok != 0, c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(value.typeIndex, 0xEEEE);  // nothing filled
      EXPECT_EQ(where.address, 0xDEADu);
      continue;
    }
    EXPECT_EQ(value.length, c.length);
    EXPECT_EQ(std::vector<unsigned char>(value.bytes, value.bytes + value.length), c.bytes);
    EXPECT_EQ(where.address, c.address);
    EXPECT_EQ(where.space, LOC_XDATA);
  }
}

// The entry "1" is accepted for scalar variables elsewhere, so each refusal here comes from the
// element. Calculate must refuse by itself, even when the caller has not asked CanChange.
TEST_F(Changes, OnlyScalarLvaluesCanChange) {
  for (const char* watch : {"12", "'A'", "1.5", "func", "counts", "pts", "pts[0]", "bits", "&pts[0]", "pp + 1",
                            "(int)sc", "gp", "-sc", "#TYPED#1", "nosuch", "pts[0].x +"}) {
    SCOPED_TRACE(watch);
    EvalWatchInspectElement element;
    std::string copy = watch;
    element.SetWatchString(copy.data());
    EXPECT_EQ(element.CanChange(), 0);
    std::string entry = "1";
    EvalValueStruct value{};
    AddressInfo where{};
    EXPECT_EQ(TChangeParserClass().Calculate(entry.data(), &value, &element, where), 0);
  }
}

// The cases share one memory and run in order: pp is set to 0x24 first, so pp->x then writes at
// 0x24 and 0x25.
TEST_F(Changes, AChangeWritesExactlyItsTypesBytes) {
  struct Case {
    const char* watch;
    const char* entry;
    std::vector<std::pair<uint32_t, unsigned char>> written;  // every byte that changes, high byte first
    const char* shown;
  } cases[] = {
      {"pts[1].y", "0x1234", {{0x26, 0x12}, {0x27, 0x34}}, "0x1234"},
      {"pp", "0x24", {{0x30, 0x00}, {0x31, 0x24}}, "X:0x24"},
      {"pp->x", "-2", {{0x24, 0xFF}, {0x25, 0xFE}}, nullptr},
      {"counts[3]", "70000", {}, nullptr},
      {"total", "1", {{0x50, 0x00}, {0x51, 0x00}, {0x52, 0x00}, {0x53, 0x01}}, "0x1"},
      {"ratio", "2.5", {{0x54, 0x40}, {0x55, 0x20}, {0x56, 0x00}, {0x57, 0x00}}, "2.5"},
      // A bit field keeps the other bits of its byte: 0xA8 = 101 01 000 with f = 1.
      {"bits.f", "1", {{0x58, 0xA8}}, "0x1"},
      {"bits.f", "nosuch", {}, nullptr},
      {"sc", "-3", {{0x60, 0xFD}}, "0xFD (-3)"},
      {"*(int xdata *)0x10", "0x0102", {{0x10, 0x01}, {0x11, 0x02}}, "0x102"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.watch) + " = " + c.entry);
    std::vector<unsigned char> before = Xdata();
    // An empty written list also means that the entry must be refused.
    EXPECT_EQ(Change(session.debug, c.watch, c.entry), !c.written.empty());
    std::vector<unsigned char> after = Xdata();
    std::vector<std::pair<uint32_t, unsigned char>> changed;
    // Scans the whole window, so a stray write beside the variable fails too.
    for (uint32_t a = 0; a < after.size(); ++a)
      if (after[a] != before[a]) changed.emplace_back(a, after[a]);
    // A byte written with its old value does not show as changed.
    std::vector<std::pair<uint32_t, unsigned char>> expected;
    // For bits.f, 0x58 already holds 0xA8, so nothing is expected to differ; a change to the
    // neighbouring bits would show.
    for (const auto& w : c.written)
      if (before[w.first] != w.second) expected.push_back(w);
    EXPECT_EQ(changed, expected);
    if (c.shown != nullptr) {
      // A new element reads the value back from memory, so 0x12, 0x34 must come out as 0x1234.
      EXPECT_EQ(Watch(c.watch).text, c.shown);
    }
  }
}

}  // namespace
