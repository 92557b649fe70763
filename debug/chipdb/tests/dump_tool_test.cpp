// The developer tool ledgerly-dump, run as a program.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> DumpLines() {
  std::vector<std::string> lines;
  FILE* pipe = popen(LEDGERLY_DUMP, "r");
  // An unopened pipe gives an empty list, which the callers' checks on size or on a found line
  // then report.
  if (pipe == nullptr) return lines;
  char buffer[512];
  // fgets returns at most 511 characters, so a longer output line would arrive as two entries and
  // shift the ones after it. pclose comes after the last read; it waits for the program and
  // returns its exit status.
  while (std::fgets(buffer, sizeof buffer, pipe)) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
  }
  EXPECT_EQ(pclose(pipe), 0);
  return lines;
}

TEST(LedgerlyDump, PrintsEveryChipProbeAndGroup) {
  std::vector<std::string> lines = DumpLines();
  // The order is fixed: chips at 0 to 166, probes at 167 to 179, groups at 180 to 185.
  ASSERT_EQ(lines.size(), 167u + 13u + 6u);
  EXPECT_EQ(lines[0], "chip 1 C515C 0x00AE 0x08FF 0xFFFF 3 All,Siemens S515 sim=8051");
  EXPECT_EQ(lines[1], "chip 2 80C31 0x0001 0x007F 0x0000 2 All,Intel,Philips P51,P52 sim=8051");
  // rfind with position 0 tests only the start of the line; the trailing blank keeps "chip 1" from
  // matching "chip 10".
  for (std::size_t i = 0; i < 167; ++i) EXPECT_EQ(lines[i].rfind("chip " + std::to_string(i + 1) + " ", 0), 0u);
  EXPECT_EQ(lines[167].rfind("probe 1 P51 index=1 chips=", 0), 0u) << lines[167];
  EXPECT_EQ(lines[179].rfind("probe 13 A89 ", 0), 0u) << lines[179];
  EXPECT_EQ(lines[180], "group 1 All");
  EXPECT_EQ(lines[185], "group 6 Atmel");
}

// The last column names the simulator's models for the chip's type code;
// "sim=8051" marks a chip that runs as a plain 8051 (data/README.md lists
// those with peripherals of their own).
TEST(LedgerlyDump, SaysWhatTheSimulatorModelsForEachChip) {
  const std::vector<std::string> lines = DumpLines();
  auto lineOf = [&](const std::string& name) {
    for (const std::string& line : lines) {
      // Position 5 lies behind "chip ", so the next blank ends the index and the name starts after
      // it. Comparing with a trailing blank keeps 80C51 from matching 80C51FA.
      const std::size_t start = line.find(' ', 5) + 1;
      if (line.rfind("chip ", 0) == 0 && line.compare(start, name.size() + 1, name + " ") == 0) return line;
    }
    return std::string();
  };
  struct Case {
    const char* chip;
    const char* column;
  };
  const Case cases[] = {
      {"87C552", "sim=int-c552,ccu,pwm2,wdt6,adc3"},
      {"80C517", "sim=int-c517,cmp4,wdt5"},
      {"80C51FA", "sim=int-pca,pca"},
      {"C515C", "sim=8051"},
      {"80C537", "sim=8051"},
      {"80C51", "sim=8051"},
  };
  for (const Case& c : cases) {
    const std::string line = lineOf(c.chip);
    ASSERT_FALSE(line.empty()) << c.chip;
    EXPECT_EQ(line.substr(line.rfind(' ') + 1), c.column) << line;
  }
}

}  // namespace
