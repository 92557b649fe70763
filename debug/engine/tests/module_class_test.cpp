// The module list: loading a module's text by id and by file name, its
// results for missing modules, names and files, the joined full path, the
// found-file queries, and the line conversions through a PL/M line map.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "debug/engine/Pathwise.h"
#include "debug/engine/tests/TempFolder.h"
#include "libs/rowmend/Rowmend.h"
#include "platform/MovableMemory.h"

namespace {

// Builds one list entry without touching the disk: found only sets the flag, whether or not the
// file exists. The default language keeps an entry out of the PL/M line conversion.
std::unique_ptr<ModuleStruct> Module(uint16_t id, const std::string& file, const std::string& folder, int found,
                                     LANGUAGETYPE language = LT_C) {
  auto module = std::make_unique<ModuleStruct>();
  module->moduleId = id;
  module->moduleName = "M" + std::to_string(id);
  module->fileName = file;
  module->folder = folder;
  module->fileFound = found;
  module->language = language;
  return module;
}

// Each module stands for one outcome of a load: 1 and 2 succeed, 3 to 6 fail for different
// reasons. The order matters too, as 2 and 5 share a file name.
class ModuleList : public ::testing::Test {
 protected:
  void SetUp() override {
    // The CR LF ends and the tab are there for GetSourceLine, which must remove the one and expand
    // the other.
    dir.Write("src/main.c", "int main;\r\n\tdo();\r\n");
    dir.Write("src/util.c", "a\nb\n");
    // 70000 lines are more than 16 bits can count, and loading this file is expected to fail.
    dir.Write("src/huge.c", std::string(70000, '\n'));
    modules.AddModule(Module(1, "main.c", dir.path + "src/", 1));
    modules.AddModule(Module(2, "util.c", dir.path + "src", 1));  // folder without its separator
    // Flagged as found but never written, so the failure comes only when the file is opened.
    modules.AddModule(Module(3, "gone.c", dir.path + "src/", 1));
    modules.AddModule(Module(4, "", dir.path + "src/", 1));
    // The file itself exists; the cleared flag alone makes the load fail.
    modules.AddModule(Module(5, "util.c", dir.path + "src/", 0));
    modules.AddModule(Module(6, "huge.c", dir.path + "src/", 1));
  }
  TempFolder dir;
  TModuleClass modules;
};

TEST_F(ModuleList, LoadFileResults) {
  struct Case {
    uint16_t id;
    ERRORCODE result;
  } cases[] = {{1, EC_OK}, {2, EC_OK}, {3, static_cast<ERRORCODE>(23)}, {4, static_cast<ERRORCODE>(23)},
               {5, static_cast<ERRORCODE>(23)}, {6, static_cast<ERRORCODE>(23)}, {99, EC_INCONSISTENT}};
  // The second argument 0 loads without changing the current module. An unknown id gets
  // EC_INCONSISTENT, apart from the 23 of a known module whose text cannot be had.
  for (const Case& c : cases) EXPECT_EQ(modules.LoadFile(c.id, 0), c.result) << c.id;
  EXPECT_EQ(modules.Current(), nullptr);  // nothing was loaded to be current
  EXPECT_NE(modules.FindModule(3)->source, nullptr);  // a file that cannot be opened keeps its object
  // The text is already loaded by the loop above, and the argument 1 still has to make the module
  // current.
  EXPECT_EQ(modules.LoadFile(2, 1), EC_OK);
  EXPECT_EQ(modules.Current(), modules.FindModule(2));
}

TEST_F(ModuleList, LoadFileByNameComparesTheNameExactly) {
  EXPECT_EQ(modules.LoadFile("MAIN.C", 1), EC_INCONSISTENT);
  EXPECT_EQ(modules.Current(), nullptr);
  EXPECT_EQ(modules.LoadFile("main.c", 1), EC_OK);
  EXPECT_EQ(modules.Current(), modules.FindModule(1));
  EXPECT_EQ(modules.LoadFile("util.c", 1), EC_OK);  // the first module of that name
  EXPECT_EQ(modules.Current(), modules.FindModule(2));
  // A null name is answered like a name no module has.
  EXPECT_EQ(modules.LoadFile(static_cast<const char*>(nullptr), 1), EC_INCONSISTENT);
}

TEST_F(ModuleList, GetSourceLineLoadsTheTextWhenNeeded) {
  char buffer[256];
  // Lines count from 0 here, so 1 is the second line. The tab becomes eight spaces, and the length
  // 255 leaves one byte of the buffer for the terminator.
  EXPECT_EQ(modules.GetSourceLine(1, 1, buffer, 255), EC_OK);
  EXPECT_STREQ(buffer, "        do();");
  EXPECT_EQ(modules.GetSourceLine(2, 0, buffer, 255), EC_OK);
  EXPECT_STREQ(buffer, "a");
  EXPECT_EQ(modules.GetSourceLine(2, 2, buffer, 255), EC_FAIL);  // past the last line
  // A text that cannot be loaded gives EC_FAIL here, although LoadFile gives 23 for the same
  // module.
  EXPECT_EQ(modules.GetSourceLine(3, 0, buffer, 255), EC_FAIL);
  EXPECT_EQ(modules.GetSourceLine(6, 0, buffer, 255), EC_FAIL);
  EXPECT_EQ(modules.GetSourceLine(42, 0, buffer, 255), EC_INCONSISTENT);
}

TEST_F(ModuleList, GetFullPathJoinsWithOneSeparatorOnceLoaded) {
  std::string path = "untouched";
  EXPECT_EQ(modules.GetFullPath(path, 1), EC_OK);
  EXPECT_EQ(path, "untouched");  // not loaded yet
  ASSERT_EQ(modules.LoadFile(1, 0), EC_OK);
  // The folder of module 2 lacks its separator, so the join must add one, while for module 1 it
  // must not double it.
  ASSERT_EQ(modules.LoadFile(2, 0), EC_OK);
  EXPECT_EQ(modules.GetFullPath(path, 1), EC_OK);
  EXPECT_EQ(path, dir.path + "src/main.c");
  EXPECT_EQ(modules.GetFullPath(path, 2), EC_OK);
  EXPECT_EQ(path, dir.path + "src/util.c");
  ASSERT_EQ(modules.LoadFile(3, 0), 23);  // its file cannot be read: no text loaded
  path = "untouched";
  EXPECT_EQ(modules.GetFullPath(path, 3), EC_OK);
  EXPECT_EQ(path, "untouched");
  // A missing file name or a cleared flag is reported at once, while module 3 above passes as
  // merely not loaded.
  EXPECT_EQ(modules.GetFullPath(path, 4), 23);
  EXPECT_EQ(modules.GetFullPath(path, 5), 23);
  EXPECT_EQ(modules.GetFullPath(path, 77), EC_INCONSISTENT);
}

TEST_F(ModuleList, FoundFileQueries) {
  EXPECT_EQ(modules.IsModuleFileListExist(1), 1);
  EXPECT_EQ(modules.IsModuleFileListExist(5), 0);
  EXPECT_EQ(modules.IsModuleFileListExist(1234), 0);
  EXPECT_EQ(modules.IsFileListExist(), 1);
  EXPECT_EQ(modules.FindExistModule(), 1);
  // The answer is the first module in the list whose flag is set, so clearing that of module 1
  // moves it on to 2.
  modules.FindModule(1)->fileFound = 0;
  EXPECT_EQ(modules.FindExistModule(), 2);
  TModuleClass empty;
  EXPECT_EQ(empty.IsFileListExist(), 0);
  EXPECT_EQ(empty.FindExistModule(), 0xFFFF);
  // With no such module the line becomes 0, whereas a module without a map gives the line back
  // unchanged.
  EXPECT_EQ(empty.FindSourceLineInModule(1, 5), 0);
}

TEST_F(ModuleList, WithoutALineMapLinesStayAsLoaded) {
  EXPECT_EQ(modules.FindSourceLineInModule(1, 17), 17);
  const ModuleStruct& module = *modules.FindModule(1);
  EXPECT_EQ(module.ConvertSource2List(9), 9);
  EXPECT_EQ(module.ConvertList2Source(3, 9), 9);
}

// A PL/M line map of entries {a, b}: entry k is source line k + 1.
uint32_t PlmMap(const std::vector<rowmend::PlmEntry>& entries) {
  platform::HGLOBAL block = platform::GlobalAlloc(entries.size() * sizeof(rowmend::PlmEntry));
  // The block is movable, so its pointer is used only between lock and unlock. The module keeps
  // the block's id instead of a pointer.
  std::memcpy(platform::GlobalLock(block), entries.data(), entries.size() * sizeof(rowmend::PlmEntry));
  platform::GlobalUnlock(block);
  return platform::GlobalBlockId(block);
}

TEST(PlmLineMap, ConvertsBetweenSourceAndListingLines) {
  // Source lines 1..6; lines 2 and 5 have no listing line.
  std::vector<rowmend::PlmEntry> entries = {{0, 10}, {1, 0}, {2, 12}, {3, 13}, {4, 0}, {5, 16}};
  ModuleStruct module;
  module.language = LT_PLM;
  module.lineMap = PlmMap(entries);
  module.lineMapCount = static_cast<int32_t>(entries.size());
  struct Case {
    uint16_t source;
    uint16_t listing;
  } toListing[] = {{0, 10}, {1, 10}, {2, 12}, {5, 16}, {6, 16}, {7, 0}};
  for (const Case& c : toListing) EXPECT_EQ(module.ConvertSource2List(c.source), c.listing) << c.source;
  EXPECT_EQ(module.ConvertList2Source(0, 13), 4);
  EXPECT_EQ(module.ConvertList2Source(5, 13), 0);  // searched from source line 5 on
  EXPECT_EQ(module.ConvertList2Source(5, 16), 6);
  EXPECT_EQ(module.SourceLineOfList(12), 3);
  EXPECT_EQ(module.SourceLineOfList(99), 0);
  // An assembler module's map is no PL/M map.
  module.language = LT_ASM;
  EXPECT_EQ(module.ConvertSource2List(2), 2);
  module.language = LT_PLM;
  // The id is kept aside so that the block can still be looked up after the release and found
  // gone.
  uint32_t id = module.lineMap;
  module.ReleaseLineMap();
  EXPECT_EQ(platform::GlobalFromId(id), nullptr);
  EXPECT_EQ(module.lineMapCount, -1);
  EXPECT_EQ(module.ConvertSource2List(2), 2);
}

TEST(PlmLineMap, ACountBeyondTheBlockReadsOnlyTheBlock) {
  ModuleStruct module;
  module.language = LT_PLM;
  // Both listing lines are 0, so the search for the next usable entry must run to the end of the
  // map.
  module.lineMap = PlmMap({{0, 0}, {1, 0}});
  module.lineMapCount = 1000;
  // Entries 0 and 1 are skipped, and the search stops at the end of the block instead of going on
  // to the count of 1000.
  EXPECT_EQ(module.ConvertSource2List(1), 0);
  EXPECT_EQ(module.SourceLineOfList(0), 1);
}

}  // namespace
