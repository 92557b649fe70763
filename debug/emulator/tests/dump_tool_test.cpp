// chipconfig-dump against s51: the register database's core and timer 2
// registers with their reset values, and the memory sizes, for the 80C51
// and 80C52; the substitution record for a chip the probe does not carry.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "debug/emulator/tests/S51Output.h"

namespace {

// The space is printed in decimal, the address and reset value in hexadecimal.
struct DumpRegister {
  int space;
  unsigned address;
  unsigned reset;
};

// The output of one run, sorted by the first word of each line. The chip, CPU, category and result
// lines are kept whole so that tests can compare the exact text.
struct Dump {
  std::string chipLine;
  std::map<std::string, DumpRegister> registers;
  std::map<int, unsigned> sizes;
  std::string cpuRegisters, cpuFlags;
  std::map<int, std::string> categories;
  std::string result;
  // Stays at -1 unless the command runner stores a status, so it cannot be mistaken for success.
  int status = -1;
};

// Each line is split at blanks and its first word picks the branch. Lines of other kinds are
// skipped, and a repeated space or register replaces the earlier one.
Dump RunDump(const std::string& arguments) {
  Dump d;
  std::istringstream in(RunCommand(std::string(CHIPCONFIG_DUMP) + " " + arguments, &d.status));
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string kind;
    w >> kind;
    if (kind == "chip") d.chipLine = line;
    if (kind == "space") {
      int space = 0;
      std::string letter, start, size;
      w >> space >> letter >> start >> size;
      // Sizes are parsed as hexadecimal: 100 becomes 256. A missing or unreadable number makes
      // stoul throw, which fails the calling test.
      d.sizes[space] = static_cast<unsigned>(std::stoul(size, nullptr, 16));
    }
    if (kind == "register") {
      std::string name, address, reset, categories;
      int space = 0, type = 0;
      // The type and categories are read but not stored. The type must still be read, since the
      // reset value comes after it.
      w >> name >> space >> address >> type >> reset >> categories;
      d.registers[name] = {space, static_cast<unsigned>(std::stoul(address, nullptr, 16)),
                           static_cast<unsigned>(std::stoul(reset, nullptr, 16))};
    }
    if (kind == "cpu-registers") d.cpuRegisters = line;
    if (kind == "cpu-flags") d.cpuFlags = line;
    if (kind == "category") {
      int index = 0;
      w >> index;
      d.categories[index] = line;
    }
    if (kind == "result") d.result = line;
  }
  return d;
}

// The comparison runs one way: every register s51 reports must be in the dump with the same
// address and reset value, but the dump may hold more.
void CompareWithS51(const Dump& dump, const S51Output& s51) {
  // Without a lower bound, output that could not be parsed would leave nothing to loop over and
  // pass.
  ASSERT_GE(s51.sfrs.size(), 19u);
  for (const auto& [name, sfr] : s51.sfrs) {
    SCOPED_TRACE(name);
    auto it = dump.registers.find(name);
    // A failed assertion leaves only this function, so the size checks are skipped while the
    // caller carries on.
    ASSERT_NE(it, dump.registers.end());
    EXPECT_EQ(it->second.space, 10);
    EXPECT_EQ(it->second.address, sfr.address);
    EXPECT_EQ(it->second.reset, sfr.reset);
  }
  // The dump numbers its spaces: 5 is matched with iram, 10 with sfr and 7 with xram. A missing
  // entry makes at() throw.
  EXPECT_EQ(dump.sizes.at(5), s51.sizes.at("iram"));
  EXPECT_EQ(dump.sizes.at(10), s51.sizes.at("sfr"));
  EXPECT_EQ(dump.sizes.at(7), s51.sizes.at("xram"));
}

// Pairs the chip number given to the dump tool with the s51 type that simulates the same chip.
struct Peer { const char* chip; const char* s51Type; };
const Peer kPeers[] = {{"4", "8051"}, {"5", "8052"}};

TEST(ChipConfigDump, ResetValuesAndSizesEqualTheGoldenS51Output) {
  for (const Peer& p : kPeers) {
    SCOPED_TRACE(p.s51Type);
    Dump dump = RunDump(std::string("--chip ") + p.chip);
    ASSERT_EQ(dump.status, 0);
    EXPECT_EQ(dump.result, "result 0 (success)");
    S51Output s51 = ParseS51(ReadFile(std::string(S51_GOLDEN_DIR) + "/s51-" + p.s51Type + ".txt"));
    CompareWithS51(dump, s51);
    // T2CON belongs to timer 2, which the 8052 has and the 8051 does not. CompareWithS51 would not
    // notice an extra register, so it is counted here.
    EXPECT_EQ(dump.registers.count("T2CON"), std::string(p.s51Type) == "8052" ? 1u : 0u);
  }
}

TEST(ChipConfigDump, ResetValuesAndSizesEqualALiveS51) {
  int status = -1;
  // The shell itself is asked for s51. A nonzero status skips the test, so a machine without s51
  // does not report a failure.
  RunCommand("command -v s51 >/dev/null 2>&1", &status);
  if (status != 0) GTEST_SKIP() << "s51 is not installed";
  for (const Peer& p : kPeers) {
    SCOPED_TRACE(p.s51Type);
    // The time limit ends an s51 that does not leave by itself at the end of its commands.
    std::string text = RunCommand(std::string("timeout 30 s51 -b -t ") + p.s51Type + " < " S51_GOLDEN_DIR
                                  "/commands.txt 2>&1");
    CompareWithS51(RunDump(std::string("--chip ") + p.chip), ParseS51(text));
  }
}

TEST(ChipConfigDump, CpuIterationsAndCategories) {
  Dump dump = RunDump("--chip 0x5");
  EXPECT_EQ(dump.chipLine, "chip 80C52 0x5 substituted 0");
  EXPECT_EQ(dump.cpuRegisters, "cpu-registers A B SP PSW DPTR PC R0 R1 R2 R3 R4 R5 R6 R7");
  EXPECT_EQ(dump.cpuFlags, "cpu-flags CY AC F0 RS1 RS0 OV P");
  // Checked with count first, because the subscript below would insert an empty line for a missing
  // category.
  ASSERT_EQ(dump.categories.count(5), 1u);
  EXPECT_EQ(dump.categories[5].substr(dump.categories[5].rfind(' ') + 1), "CPU");
  // A register missing from the dump would be inserted here with space 0, which fails the
  // comparison.
  EXPECT_EQ(dump.registers["R3"].space, 8);
  EXPECT_EQ(dump.registers["DPTR"].space, 30);
  EXPECT_EQ(dump.registers["PC"].space, 29);
}

TEST(ChipConfigDump, AChipTheProbeDoesNotCarryIsReplacedAndSaidSo) {
  // The substitution counts as success: the exit status and result are 0, and only the chip line
  // tells. The second run, without a probe, shows that the same chip is otherwise accepted as it
  // is.
  Dump dump = RunDump("--chip 0xAE --probe 2");
  EXPECT_EQ(dump.status, 0);
  EXPECT_NE(dump.chipLine.find("substituted 1"), std::string::npos) << dump.chipLine;
  EXPECT_EQ(dump.result, "result 0 (success)");
  Dump own = RunDump("--chip 0xAE");
  EXPECT_EQ(own.chipLine, "chip C515C 0xAE substituted 0");
}

TEST(ChipConfigDump, BadArgumentsAreRefused) {
  // In turn: no value, a prefix without digits, a trailing letter, a probe number of 300 and an
  // unknown option. Each must exit with 2 before a chip line is printed.
  for (const char* args : {"--chip", "--chip 0x", "--chip 12z", "--probe 300", "--other"}) {
    Dump dump = RunDump(std::string(args) + " 2>/dev/null");
    EXPECT_EQ(dump.status, 2) << args;
    EXPECT_TRUE(dump.chipLine.empty());
  }
}

}  // namespace
