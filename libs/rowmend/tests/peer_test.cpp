// The maps built from real sdas8051 listings against the line records that
// sdcc's linker wrote into the program's .cdb for the same modules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

#include "libs/rowmend/ListingFiles.h"
#include "libs/rowmend/tests/TestSupport.h"

namespace {

using namespace rowmend;

// "L:A$module$LINE:ADDR" records of a .cdb, line to address.
std::map<uint16_t, uint16_t> CdbLines(const std::string& module) {
  std::map<uint16_t, uint16_t> lines;
  std::ifstream in(test::FixtureDir() + "main.cdb");
  std::string row, prefix = "L:A$" + module + "$";
  while (std::getline(in, row)) {
    // The prefix must match at position 0, and its closing $ keeps a module from matching a longer
    // name that merely begins the same way.
    if (row.rfind(prefix, 0) != 0) continue;
    std::size_t colon = row.find(':', prefix.size());
    lines[static_cast<uint16_t>(std::stoul(row.substr(prefix.size(), colon - prefix.size())))] =
        static_cast<uint16_t>(std::stoul(row.substr(colon + 1), nullptr, 16));
  }
  return lines;
}

// Reads the lines back through the stored block instead of from map.lines, so the comparison
// covers the storing and the address sum too. The loop ends at the first index that does not give
// 1, so an unresolvable entry shows up as missing lines.
std::map<uint16_t, uint16_t> MapLines(const AsmMap& map) {
  platform::HGLOBAL block = StoreAsmMap(map);
  EXPECT_NE(block, nullptr);
  std::map<uint16_t, uint16_t> lines;
  uint16_t line = 0, address = 0;
  for (uint32_t i = 0; ReadAsmLine(block, i, line, address) == 1; ++i) lines[line] = address;
  platform::GlobalFree(block);
  return lines;
}

// One module of the fixture program and the number of segments its map must have.
struct PeerCase {
  const char* module;
  std::size_t segments;
};

class ListingAgainstCdb : public ::testing::TestWithParam<PeerCase> {};

TEST_P(ListingAgainstCdb, RelocatedListingGivesTheCdbAddresses) {
  AsmMap map;
  // With a null call-back no symbol lookup can supply the area bases, so they have to come from
  // the relocated listing beside the .lst.
  ASSERT_TRUE(LoadAsmMap(test::FixtureDir() + GetParam().module + ".lst", GetParam().module, nullptr, map));
  auto expected = CdbLines(GetParam().module);
  // Two empty maps would compare equal, so a .cdb without records for the module must stop the
  // test here.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(MapLines(map), expected);
  EXPECT_EQ(map.segments.size(), GetParam().segments);
}

TEST_P(ListingAgainstCdb, PlainListingTakesAreaBasesFromGlobalLabels) {
  // Only the .lst, so each area's base comes from the code-symbol call-back.
  auto dir = std::filesystem::temp_directory_path() / ("rowmend_peer_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string name = std::string(GetParam().module) + ".lst";
  std::filesystem::copy_file(test::FixtureDir() + name, dir / name,
                             std::filesystem::copy_options::overwrite_existing);
  // The symbols are loaded before LoadAsmMap runs, since that call is handed the call-back that
  // looks up the labels.
  test::LoadCodeSymbols(test::FixtureDir() + "main.map");
  AsmMap map;
  bool loaded = LoadAsmMap((dir / name).string(), GetParam().module, test::SegmentFindFromMap, map);
  // The directory goes before the assertion because a failing ASSERT_TRUE returns from the test at
  // once and would leave it behind.
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(MapLines(map), CdbLines(GetParam().module));
}

INSTANTIATE_TEST_SUITE_P(Modules, ListingAgainstCdb,
                         ::testing::Values(PeerCase{"tw", 2}, PeerCase{"one", 1}),
                         [](const auto& info) { return std::string(info.param.module); });

TEST(ListingAgainstCdb, SegmentsCoverEachAreasCode) {
  AsmMap map;
  ASSERT_TRUE(LoadAsmMap(test::FixtureDir() + "tw.lst", "TW", nullptr, map)) << "module names match without case";
  platform::HGLOBAL block = StoreAsmMap(map);
  uint16_t start = 0, end = 0;
  ASSERT_EQ(ReadAsmSegment(block, 0, start, end), 1);
  // Both ends are inclusive: 0x7E to 0x84 is 7 bytes, and 0x92 to 0x9A is 9.
  EXPECT_EQ(start, 0x7E);
  EXPECT_EQ(end, 0x84) << "CSEG's last byte is the ret at 0x84";
  ASSERT_EQ(ReadAsmSegment(block, 1, start, end), 1);
  EXPECT_EQ(start, 0x92);
  EXPECT_EQ(end, 0x9A);
  EXPECT_EQ(ReadAsmSegment(block, 2, start, end), 0);
  platform::GlobalFree(block);
}

TEST(ListingAgainstCdb, ListingOfAnotherModuleGivesNoMap) {
  AsmMap map;
  // The file exists here, but its module is not the one asked for. The next call fails on the file
  // itself, whatever the module name.
  EXPECT_FALSE(LoadAsmMap(test::FixtureDir() + "tw.lst", "one", nullptr, map));
  EXPECT_FALSE(LoadAsmMap(test::FixtureDir() + "missing.lst", "", nullptr, map));
}

}  // namespace
