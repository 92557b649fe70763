// The developer tool ledgerly-dump, run as a program.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> DumpLines() {
  std::vector<std::string> lines;
  FILE* pipe = popen(LEDGERLY_DUMP, "r");
  if (pipe == nullptr) return lines;
  char buffer[512];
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
  ASSERT_EQ(lines.size(), 167u + 13u + 6u);
  EXPECT_EQ(lines[0], "chip 1 C515C 0x00AE 0x08FF 0xFFFF 3 All,Siemens S515");
  EXPECT_EQ(lines[1], "chip 2 80C31 0x0001 0x007F 0x0000 2 All,Intel,Philips P51,P52");
  for (std::size_t i = 0; i < 167; ++i) EXPECT_EQ(lines[i].rfind("chip " + std::to_string(i + 1) + " ", 0), 0u);
  EXPECT_EQ(lines[167].rfind("probe 1 P51 index=1 chips=", 0), 0u) << lines[167];
  EXPECT_EQ(lines[179].rfind("probe 13 A89 ", 0), 0u) << lines[179];
  EXPECT_EQ(lines[180], "group 1 All");
  EXPECT_EQ(lines[185], "group 6 Atmel");
}

}  // namespace
