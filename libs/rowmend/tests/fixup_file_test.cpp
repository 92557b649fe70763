// The calls of the engine and the fix-up file, in a scratch folder holding a
// copy of the sdcc-made listings and program. The engine is not built yet:
// its call-backs are stand-ins (TestSupport.h and FileFindIn below) that
// answer from the linked program's map file and a fixed folder.
#include <gtest/gtest.h>

#include <strings.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "libs/rowmend/FixupFile.h"
#include "libs/rowmend/Rowmend.h"
#include "libs/rowmend/tests/TestSupport.h"
#include "platform/MovableMemory.h"

namespace {

using namespace rowmend;
namespace fs = std::filesystem;

// FileFindProc carries no context argument, so the folder to search sits in this function-local
// static, which SetUp assigns through the returned reference.
std::string& FileFindFolder() {
  static std::string folder;
  return folder;
}

// Stand-in for the engine's FileFind: a wildcard search, which matches
// names without regard to case, of one folder.
int32_t FileFindIn(const char* name, char* folder) {
  // The iterator throws when the folder does not exist, so the folder has to be created before any
  // call that may search here.
  for (const auto& entry : fs::directory_iterator(FileFindFolder())) {
    if (strcasecmp(entry.path().filename().c_str(), name) != 0) continue;
    // The folder goes back without the file name and with a closing slash.
    std::strcpy(folder, (FileFindFolder() + "/").c_str());
    return 0;
  }
  // Success is 0 and failure 1 here, the reverse of SegmentFindFromMap, which returns 1 for a hit.
  return 1;
}

// A file that cannot be opened reads as an empty vector, not as an error.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncating matters when a cut copy replaces a longer file, as no old tail may remain. The stream
// closes on return, so the next call sees the bytes on disk.
void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Copies the whole block while it is locked, so the result stays valid after the unlock. An id
// that names no block gives an empty vector, so two such ids would compare equal; tests check the
// counts as well.
std::vector<uint8_t> BlockBytes(uint32_t id) {
  platform::HGLOBAL block = platform::GlobalFromId(id);
  if (block == nullptr) return {};
  auto* bytes = static_cast<const uint8_t*>(platform::GlobalLock(block));
  std::vector<uint8_t> copy(bytes, bytes + platform::GlobalSize(block));
  platform::GlobalUnlock(block);
  return copy;
}

// Zero-filling clears the map id and the flags, as the engine does. strcpy checks no length, so
// the names must fit their fields: 259 characters for file and folder, 254 for the module.
ModuleInfo Record(char language, const char* file, const char* module, const std::string& folder) {
  ModuleInfo info;
  std::memset(&info, 0, sizeof info);
  info.language = language;
  std::strcpy(info.fileName, file);
  std::strcpy(info.moduleName, module);
  std::strcpy(info.folder, folder.c_str());
  return info;
}

const char kPlmListing[] =
    "PL/M-51 COMPILER    DEMO\n\n"
    "     1     1      DEMO: DO;\n"
    "     2     2    1 DECLARE X BYTE;\n"
    "           3    1 /* nothing */\n"
    "     3     4    1 END DEMO;\n";

// The library keeps its state between calls, so each test starts and ends with a reset and works
// in a freshly made folder.
class FixupCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFixupState();
    dir_ = fs::temp_directory_path() / ("rowmend_fixup_" + std::to_string(::getpid()));
    // The process id keeps parallel test processes apart, but tests of one process share the name.
    // Leftovers must go first, because copy_file fails on an existing target.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "src");
    fs::create_directories(dir_ / "elsewhere");
    for (const char* name : {"tw.lst", "tw.rst", "one.lst", "one.rst"})
      fs::copy_file(test::FixtureDir() + name, dir_ / "src" / name);
    // The program is a copy because one test appends to it, and the fix-up file is written beside
    // it.
    fs::copy_file(test::FixtureDir() + "main.ihx", dir_ / "prog.ihx");
    std::ofstream(dir_ / "elsewhere" / "demo.lst") << kPlmListing;
    FileFindFolder() = (dir_ / "elsewhere").string();
    test::LoadCodeSymbols(test::FixtureDir() + "main.map");
    absolute_ = (dir_ / "prog.ihx").string();
  }
  void TearDown() override {
    // Runs after a failed ASSERT too, so blocks registered with Keep are freed even when a test
    // stops early.
    for (uint32_t id : ids_) platform::GlobalFree(platform::GlobalFromId(id));
    ResetFixupState();
    fs::remove_all(dir_);
  }
  // Map blocks outlive CloseFixup and belong to the caller. Every id a test obtains is noted here
  // once; a copied record shares its block and must not be noted again.
  uint32_t Keep(uint32_t id) {
    ids_.push_back(id);
    return id;
  }
  // Creates the maps of tw (from its listings) and demo (PL/M, found through
  // FileFind) and saves them.
  void CreateAndSave(std::vector<ModuleInfo>& records, std::vector<int32_t>& counts) {
    FixupBegin(test::SegmentFindFromMap, FileFindIn);
    // The upper-case TW.LST has to match tw.lst on disk, and the empty folder of DEMO leaves its
    // listing to be found by the call-back.
    records = {Record('A', "TW.LST", "tw", (dir_ / "src/").string()), Record('P', "DEMO.LST", "DEMO", "")};
    counts.clear();
    // Taken by reference, since CreateModuleInfo writes the map id into the record and
    // SaveModuleInfo needs it later.
    for (ModuleInfo& info : records) {
      counts.push_back(CreateModuleInfo(&info));
      Keep(info.mapId);
    }
    CloseFixup();
    // An ASSERT leaves only this helper, which must therefore return void and hand its results out
    // through the parameters. The 7 is the vendor format that later reads must repeat.
    ASSERT_EQ(CreateFixupFile(absolute_.c_str(), test::SegmentFindFromMap, FileFindIn, 7), 1);
    for (std::size_t i = 0; i < records.size(); ++i) ASSERT_EQ(SaveModuleInfo(&records[i], counts[i]), 1);
    ASSERT_EQ(CloseFixupFile(), 1);
  }
  fs::path dir_;
  std::string absolute_;
  std::vector<uint32_t> ids_;
};

TEST_F(FixupCalls, SavedMapsComeBackUnchanged) {
  std::vector<ModuleInfo> records;
  std::vector<int32_t> counts;
  CreateAndSave(records, counts);
  EXPECT_EQ(counts[0], 9) << "tw has nine lines with code";
  EXPECT_EQ(counts[1], 4) << "demo has four source lines";
  ASSERT_TRUE(fs::exists(absolute_ + ".rwf"));

  FixupBegin(test::SegmentFindFromMap, FileFindIn);
  ASSERT_EQ(IsFixupFileExist(absolute_.c_str(), 7), 1);
  for (std::size_t i = 0; i < records.size(); ++i) {
    // Only language and module name are filled in, so the file name and folder checked below can
    // come only from the call.
    ModuleInfo again = Record(records[i].language, "", records[i].moduleName, "");
    EXPECT_EQ(UpdateModuleInfo(&again), counts[i]) << i;
    Keep(again.mapId);
    // The first block is still allocated at this point, so equal ids would mean that both records
    // share one block.
    EXPECT_NE(again.mapId, records[i].mapId) << "a new block";
    EXPECT_EQ(BlockBytes(again.mapId), BlockBytes(records[i].mapId)) << i;
    EXPECT_STREQ(again.fileName, records[i].fileName) << "the saved file name comes back";
    EXPECT_STREQ(again.folder, records[i].folder);
  }
  CloseFixup();
}

TEST_F(FixupCalls, ListingFoundWithoutCaseAndThroughFileFind) {
  std::vector<ModuleInfo> records;
  std::vector<int32_t> counts;
  CreateAndSave(records, counts);
  EXPECT_NE(records[0].mapId, 0u);
  EXPECT_NE(records[1].mapId, 0u);
  // The scratch folder holds one.lst and one.rst but no one.asm, and with null call-backs the
  // listing must be found through the record's folder alone.
  ModuleInfo bySource = Record('A', "one.asm", "one", (dir_ / "src").string());
  FixupBegin(nullptr, nullptr);
  EXPECT_EQ(CreateModuleInfo(&bySource), 5) << "the source name is tried as its .lst";
  Keep(bySource.mapId);
}

TEST_F(FixupCalls, ModulesWithoutAUsableListingGetNoMap) {
  FixupBegin(test::SegmentFindFromMap, FileFindIn);
  struct Case {
    const char* what;
    ModuleInfo info;
  } cases[] = {
      {"missing", Record('A', "nothere.lst", "nothere", (dir_ / "src").string())},
      {"other_module", Record('A', "tw.lst", "one", (dir_ / "src").string())},
      {"c_module", Record('C', "tw.lst", "tw", (dir_ / "src").string())},
      {"plm_of_other_name", Record('P', "demo.lst", "OTHER", "")},
      {"not_a_listing", Record('P', "prog.ihx", "prog", dir_.string())},
  };
  for (Case& c : cases) {
    // A non-zero start value shows that the call itself clears the id on failure.
    c.info.mapId = 12345;
    EXPECT_EQ(CreateModuleInfo(&c.info), -1) << c.what;
    EXPECT_EQ(c.info.mapId, 0u) << c.what;
  }
  CloseFixup();
}

TEST_F(FixupCalls, RecordsWithUnterminatedNamesOrNoBlockFail) {
  FixupBegin(nullptr, nullptr);
  ModuleInfo good = Record('A', "tw.lst", "tw", (dir_ / "src").string());
  int32_t count = CreateModuleInfo(&good);
  ASSERT_EQ(count, 9);
  Keep(good.mapId);
  ModuleInfo unterminated[3] = {good, good, good};
  // Filling the whole array leaves no terminator inside the field, and in the packed record the
  // next field follows directly.
  std::memset(unterminated[0].fileName, 'x', kFileNameSize);
  std::memset(unterminated[1].moduleName, 'x', kModuleNameSize);
  std::memset(unterminated[2].folder, 'x', kFolderSize);
  for (ModuleInfo& info : unterminated) {
    // The calls write into the record, so each one gets a fresh copy.
    ModuleInfo copy = info;
    EXPECT_EQ(CreateModuleInfo(&copy), -1);
    copy = info;
    EXPECT_EQ(UpdateModuleInfo(&copy), -1);
  }
  ASSERT_EQ(CreateFixupFile(absolute_.c_str(), nullptr, nullptr, 7), 1);
  EXPECT_EQ(SaveModuleInfo(&unterminated[1], count), 0);
  ModuleInfo noBlock = good;
  noBlock.mapId = 0xFFFFFF00u;
  EXPECT_EQ(SaveModuleInfo(&noBlock, count), 0);
  // The map holds nine lines, so a count of 10 must be refused although the block itself is valid.
  EXPECT_EQ(SaveModuleInfo(&good, count + 1), 0) << "a count the map cannot hold";
  // One refused module spoils the whole save, and as no earlier file existed, none may appear.
  EXPECT_EQ(CloseFixupFile(), 0);
  EXPECT_FALSE(fs::exists(absolute_ + ".rwf"));
}

TEST_F(FixupCalls, FailedSaveKeepsTheOldFile) {
  std::vector<ModuleInfo> records;
  std::vector<int32_t> counts;
  CreateAndSave(records, counts);
  std::vector<uint8_t> before = ReadBytes(absolute_ + ".rwf");
  ASSERT_EQ(CreateFixupFile(absolute_.c_str(), nullptr, nullptr, 7), 1);
  // A first module that saves well makes sure that the failure comes after the new file already
  // has content.
  ASSERT_EQ(SaveModuleInfo(&records[0], counts[0]), 1);
  ModuleInfo noBlock = records[1];
  noBlock.mapId = 0;
  EXPECT_EQ(SaveModuleInfo(&noBlock, counts[1]), 0);
  EXPECT_EQ(CloseFixupFile(), 0);
  EXPECT_EQ(ReadBytes(absolute_ + ".rwf"), before);
  // The leading dot in the pattern matters: prog.ihx.rwf itself does not contain it and so is not
  // taken for a leftover.
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename().string().find(".prog.ihx.rwf"), std::string::npos) << "no temporary left";
}

TEST_F(FixupCalls, FileOfAnotherBuildOrFormatCountsAsAbsent) {
  std::vector<ModuleInfo> records;
  std::vector<int32_t> counts;
  CreateAndSave(records, counts);
  FixupBegin(nullptr, nullptr);
  EXPECT_EQ(IsFixupFileExist(absolute_.c_str(), 7), 1);
  EXPECT_EQ(IsFixupFileExist(absolute_.c_str(), 0), 0) << "another vendor format";
  std::vector<uint8_t> good = ReadBytes(absolute_ + ".rwf");
  std::vector<uint8_t> otherVersion = good;
  otherVersion[8] = 2;
  WriteBytes(absolute_ + ".rwf", otherVersion);
  EXPECT_EQ(IsFixupFileExist(absolute_.c_str(), 7), 0) << "another version";
  WriteBytes(absolute_ + ".rwf", good);
  // Accepting the restored file again proves that the next refusal is due to the appended record
  // alone.
  EXPECT_EQ(IsFixupFileExist(absolute_.c_str(), 7), 1);
  std::ofstream(absolute_, std::ios::app) << ":00000001FF\n";
  EXPECT_EQ(IsFixupFileExist(absolute_.c_str(), 7), 0) << "the absolute file changed";
  // A module then comes from its listing again.
  ModuleInfo again = Record('A', "tw.lst", "tw", (dir_ / "src").string());
  // With no matching fix-up file read, the call falls back to the listing. The first map was made
  // with a symbol call-back and this one without, so equal bytes also show that the call-back made
  // no difference here.
  EXPECT_EQ(UpdateModuleInfo(&again), counts[0]);
  Keep(again.mapId);
  EXPECT_EQ(BlockBytes(again.mapId), BlockBytes(records[0].mapId));
  CloseFixup();
}

TEST_F(FixupCalls, EveryCutAndFlippedByteIsRefused) {
  std::vector<ModuleInfo> records;
  std::vector<int32_t> counts;
  CreateAndSave(records, counts);
  std::vector<uint8_t> good = ReadBytes(absolute_ + ".rwf");
  FixupContents contents;
  // The intact file must decode, or the refusals below would prove nothing.
  ASSERT_TRUE(DecodeFixup(good, contents));
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    std::vector<uint8_t> part(good.begin(), good.begin() + cut);
    EXPECT_FALSE(DecodeFixup(part, contents)) << "cut at " << cut;
  }
  for (std::size_t at = 0; at < good.size(); ++at) {
    std::vector<uint8_t> flipped = good;
    // XOR with a non-zero value changes every byte, for example 0x00 to 0x5A and 0x5A to 0x00.
    flipped[at] ^= 0x5A;
    FixupContents decoded;
    bool accepted = DecodeFixup(flipped, decoded);
    // Only the stamp and vendor fields lie outside the checksum; a flip there
    // decodes but no longer matches the absolute file.
    if (accepted) {
      // Acceptance is allowed, not required, for the 20 bytes from 12 to 31; elsewhere it fails
      // the test.
      EXPECT_GE(at, 12u) << at;
      EXPECT_LT(at, 32u) << at;
    }
  }
  // Through the call, on disk, a few of each.
  for (std::size_t cut : {std::size_t{0}, std::size_t{7}, std::size_t{40}, good.size() / 2, good.size() - 1}) {
    WriteBytes(absolute_ + ".rwf", std::vector<uint8_t>(good.begin(), good.begin() + cut));
    EXPECT_EQ(IsFixupFileExist(absolute_.c_str(), 7), 0) << cut;
  }
  for (std::size_t at = 12; at < 32; ++at) {
    std::vector<uint8_t> flipped = good;
    flipped[at] ^= 0x5A;
    WriteBytes(absolute_ + ".rwf", flipped);
    // DecodeFixup may accept these flips, so the refusal has to come from comparing the fields
    // with the absolute file and format 7.
    EXPECT_EQ(IsFixupFileExist(absolute_.c_str(), 7), 0) << at;
  }
}

}  // namespace
