// The build-time checks of the chip database source.
#include <gtest/gtest.h>

#include <string>

#include "debug/chipdb/tools/TableSource.h"

namespace {

const char* const kHeader =
    "group 1 All\n"
    "group 2 Intel\n"
    "chip-record-length 1 3\n"
    "chip-record-length 10 4\n"
    "probe-record-length 10 1\n"
    "probe 1 P51 rec=10:FB\n";

// An empty result means refusal without ambiguity, because a successful output begins with a
// generated comment line.
std::string Translate(const std::string& body, std::string* error = nullptr) {
  std::string out, message;
  bool ok = ledgerly::TranslateTableSource(kHeader + body, "chips.txt", out, message);
  if (error) *error = message;
  return ok ? out : std::string();
}

TEST(TableSource, EmitsTheRecords) {
  // The RAM figures must leave 64, 128 or 256 internal bytes: 0x8FF + 1 - 0x800 = 256 here, and
  // 0x7F + 1 = 128 for the second chip.
  std::string out = Translate(
      "chip 1 C515C 0xAE 0x8FF 0xFFFF 3 Intel P51 xram=0x800 clk=6 dptr2 rec=1:00,F8,08\n"
      "chip 2 80C31 1 0x7F 0 2 - - rom=none\n");
  ASSERT_FALSE(out.empty());
  // The newlines on both sides pin a whole table line, so a longer id or name cannot match.
  EXPECT_NE(out.find("\n1 C515C\n"), std::string::npos);
  EXPECT_NE(out.find("\n23002 Intel\n"), std::string::npos);
  EXPECT_NE(out.find("\n21001 P51\n"), std::string::npos);
  // Probe id 1 as two bytes, low byte first, then kind 10 (0x0A), its payload FB and the closing
  // zero. The table doubles each backslash, and the C++ literal doubles it again.
  EXPECT_NE(out.find("\n21501 \\\\x01\\\\0\\\\x0A\\\\xFB\\\\0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n10001 \\\\x01\\\\x01\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n10002 \\\\0\n"), std::string::npos) << "an empty probe list is a zero count";
  EXPECT_NE(out.find("\n15001 \\\\x01\\\\0\\\\xF8\\\\x08\\\\0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n20010 \\\\x04\n"), std::string::npos);
  // Descriptor of 80C31: type 1, 12 clocks, last RAM 0x7F, 2 timers, groups
  // All only, code kind none, ROM-less.
  EXPECT_NE(out.find("\n5002 \\\\x01\\\\0\\\\x0C\\\\x7F\\\\0\\\\0\\\\0\\\\0\\\\0\\\\0\\\\0\\\\0\\\\x02\\\\x01"
                     "\\\\0\\\\0\\\\0\\\\0\\\\x01\n"),
            std::string::npos)
      << out;
}

struct BadCase {
  const char* body;
  const char* message;
};

TEST(TableSource, RefusesBadData) {
  // The first failing check ends the translation, so each body breaks one rule and keeps the
  // earlier ones. Names collide regardless of case, hence "A" and "a" with different type codes.
  const BadCase cases[] = {
      {"chip 1 A 1 0x7F 0xFFF 2 - P51\nchip 2 B 1 0x7F 0xFFF 2 - P51\n", "type code 1 given twice"},
      {"chip 1 A 1 0x7F 0xFFF 2 - P51\nchip 2 a 2 0x7F 0xFFF 2 - P51\n", "chip name a given twice"},
      {"chip 1 ABCDEFGHIJKLMNOP 1 0x7F 0xFFF 2 - P51\n", "1 to 15 characters"},
      {"chip 1 A 1 0x7F 0xFFF 2 Zilog P51\n", "unknown group Zilog"},
      {"chip 1 A 1 0x7F 0xFFF 2 - P99\n", "unknown probe P99"},
      {"chip 1 A 1 0x7F 0xFFF 2 - P51 rec=2:01,02,03\n", "kind 2 has no length"},
      {"chip 1 A 1 0x7F 0xFFF 2 - P51 rec=1:01,02\n", "needs 3 bytes"},
      {"chip 2 A 1 0x7F 0xFFF 2 - P51\n", "index 2 where 1 is due"},
      {"chip 1 A 1 0x7F 0xFFF 2 - -\n", "probe P51 carries no chip"},
      {"chip 1 A 1 0x7F 0xFFF 2 - P51 rom=none\n", "ROM-less"},
      {"chip 1 A 1 0x7F 0 2 - P51\n", "ROM-less"},
      {"chip 1 A 1 0x7F 0xFFF 4 - P51\n", "timer count"},
      {"chip 1 A 1 0x17F 0xFFF 2 - P51\n", "internal data RAM"},
      {"chip 1 A 0x1G 0x7F 0xFFF 2 - P51\n", "bad chip type code"},
      {"chip 1 A 1 0x7F 0xFFF 2 - P51 fast\n", "unknown chip option"},
      {"chip 1 A\\B 1 0x7F 0xFFF 2 - P51\n", "may not hold"},
      {"frob 1\n", "unknown line kind"},
  };
  for (const BadCase& c : cases) {
    std::string error;
    EXPECT_TRUE(Translate(c.body, &error).empty()) << c.body;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.body << " gave: " << error;
    // With position 0, rfind matches only at the start, so this tests a prefix.
    EXPECT_EQ(error.rfind("chips.txt: line ", 0), 0u) << error;
  }
}

TEST(TableSource, RefusesStringsOverTheirBuffer) {
  // 17 kind-1 records with bytes that need \x escapes: 17 x 16 = 272
  // characters, over the 253 that a record load keeps.
  std::string body = "chip 1 A 1 0x7F 0xFFF 2 - P51";
  // Each record is 4 bytes, 68 in total, so the limit on raw record bytes is not reached and the
  // escaped text length decides.
  for (int i = 0; i < 17; ++i) body += " rec=1:81,82,83";
  std::string error;
  EXPECT_TRUE(Translate(body + "\n", &error).empty());
  EXPECT_NE(error.find("over the limit of 253"), std::string::npos) << error;
}

TEST(TableSource, RefusesAProbeNameThatFillsItsField) {
  std::string out, error;
  // The name has 11 characters, one over the limit that leaves room for the terminating zero.
  // Parsing refuses it before the check for probes without chips.
  EXPECT_FALSE(ledgerly::TranslateTableSource("group 1 All\nprobe 1 ABCDEFGHIJK\n", "s", out, error));
  EXPECT_NE(error.find("1 to 10 characters"), std::string::npos) << error;
}

}  // namespace
