// The symbol map: the name map's keys, one per line in byte order, and an
// empty file for an empty map; each source's map holds only its names.
#include <gtest/gtest.h>

#include "Converter/driver/SymbolMap.h"
#include "Converter/output/Output.h"
#include "Converter/output/tests/TempFolder.h"

namespace {

class SymbolMapTest : public ::testing::Test {
 protected:
  void SetUp() override { resetNamingState(); }
  void TearDown() override { resetNamingState(); }
  TempFolder folder;
};

TEST_F(SymbolMapTest, KeysInByteOrderWithLineFeeds) {
  nameMap().cNameFor("get__C3FooFi", 18);
  nameMap().cNameFor("_0motor", 9);
  nameMap().cNameFor("Zeta", 9);
  nameMap().cNameFor("alpha", 9);
  nameMap().cNameFor("_0motor", 10);  // once only
  std::string error;
  ASSERT_TRUE(SymbolMapWriter(folder.file("m"), &error)) << error;
  EXPECT_EQ(TempFolder::read(folder.file("m.sym")), "Zeta\n_0motor\nalpha\nget__C3FooFi\n");
}

TEST_F(SymbolMapTest, EachSourceListsItsOwnNames) {
  ASSERT_TRUE(SymbolMapWriter(folder.file("empty")));
  EXPECT_TRUE(std::filesystem::exists(folder.file("empty.sym")));
  EXPECT_EQ(TempFolder::read(folder.file("empty.sym")), "");

  nameMap().cNameFor("f__Fv", 12);
  ASSERT_TRUE(SymbolMapWriter(folder.file("a")));
  clearNameMap();  // the end of a source
  nameMap().cNameFor("g__Fv", 12);
  ASSERT_TRUE(SymbolMapWriter(folder.file("b")));
  EXPECT_EQ(TempFolder::read(folder.file("a.sym")), "f__Fv\n");
  EXPECT_EQ(TempFolder::read(folder.file("b.sym")), "g__Fv\n");
}

TEST_F(SymbolMapTest, AFileThatCannotBeMadeIsNamedWithTheReason) {
  nameMap().cNameFor("f__Fv", 12);
  std::string error;
  EXPECT_FALSE(SymbolMapWriter(folder.file("none/m"), &error));
  EXPECT_EQ(error, folder.file("none/m.sym") + ": No such file or directory");
}

}  // namespace
