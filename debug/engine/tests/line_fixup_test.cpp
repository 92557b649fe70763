// The line fix-up of assembler modules through the real fix-up library: the
// map readers on damaged maps, FixupLines on a map made by hand, and a
// program of two sdas8051 modules whose line records name listing lines
// (built with the loader tests' OMF builder, its code from the .ihx that
// sdcc linked) against the .cdb of that link; then the fix-up file's round
// trip, modules whose files are not found, and moved source folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "debug/engine/FixupMaps.h"
#include "debug/engine/tests/AsmProgram.h"
#include "debug/engine/tests/CdbRecords.h"
#include "debug/engine/tests/EngineSession.h"
#include "debug/engine/tests/TempFolder.h"
#include "libs/rowmend/Rowmend.h"
#include "platform/MovableMemory.h"

namespace {

namespace fs = std::filesystem;
using namespace asmprogram;

// ---- Maps made by hand ----

struct SegmentSpec {
  uint16_t start, end, base;
};

// An assembler map block: the header, the lines, then the segment table.
uint32_t AsmMapBlock(const std::vector<rowmend::AsmLineRecord>& lines, const std::vector<SegmentSpec>& segments,
                     std::size_t cut = 0) {
  rowmend::AsmMapHeader header{static_cast<uint32_t>(lines.size()), static_cast<uint32_t>(segments.size()), 0};
  header.segmentOffset = static_cast<uint32_t>(sizeof header + lines.size() * sizeof(rowmend::AsmLineRecord));
  std::vector<uint8_t> bytes(header.segmentOffset + segments.size() * sizeof(rowmend::AsmSegmentRecord));
  std::memcpy(bytes.data(), &header, sizeof header);
  std::memcpy(bytes.data() + sizeof header, lines.data(), lines.size() * sizeof(rowmend::AsmLineRecord));
  for (std::size_t i = 0; i < segments.size(); ++i) {
    rowmend::AsmSegmentRecord record{};
    record.start = segments[i].start;
    record.end = segments[i].end;
    record.base = segments[i].base;
    std::memcpy(bytes.data() + header.segmentOffset + i * sizeof record, &record, sizeof record);
  }
  bytes.resize(bytes.size() - cut);
  platform::HGLOBAL block = platform::GlobalAlloc(bytes.size());
  if (!bytes.empty()) std::memcpy(platform::GlobalLock(block), bytes.data(), bytes.size());
  platform::GlobalUnlock(block);
  return platform::GlobalBlockId(block);
}

void Patch(uint32_t mapId, std::size_t at, uint32_t value) {
  platform::HGLOBAL block = platform::GlobalFromId(mapId);
  std::memcpy(static_cast<uint8_t*>(platform::GlobalLock(block)) + at, &value, sizeof value);
  platform::GlobalUnlock(block);
}

// Every line and segment the readers deliver, as text.
std::string ReadAll(uint32_t mapId) {
  std::ostringstream out;
  out << std::hex;
  uint32_t address = 0, start = 0, end = 0;
  uint16_t line = 0;
  for (uint32_t i = 0; pathwise::ReadFixupLine(i, mapId, address, line) == 1; ++i)
    out << "line " << std::dec << line << std::hex << " 0x" << address << "\n";
  for (uint32_t i = 0; pathwise::ReadFixupSegment(i, mapId, start, end) == 1; ++i)
    out << "segment 0x" << start << " 0x" << end << "\n";
  return out.str();
}

TEST(FixupMapReaders, AddressesAreBasePlusStartPlusOffset) {
  uint32_t map = AsmMapBlock({{7, 4, 1}, {9, 0, 2}}, {{0x10, 0x2F, 0x1000}, {0, 3, 0x80}});
  EXPECT_EQ(ReadAll(map), "line 7 0x1014\nline 9 0x80\nsegment 0x1010 0x102f\nsegment 0x80 0x83\n");
  platform::GlobalFree(platform::GlobalFromId(map));
}

TEST(FixupMapReaders, DamagedMapsEndTheirEntriesInsteadOfBeingReadPast) {
  // Two lines in segment 1, one segment: header 12, lines 12, segment 44.
  const std::vector<rowmend::AsmLineRecord> lines = {{5, 0, 1}, {6, 2, 1}};
  const std::vector<SegmentSpec> segments = {{0, 3, 0x100}};
  struct Case {
    const char* what;
    std::size_t cut;       // bytes cut off the end of the block
    std::size_t at;        // header field patched (-1 none)
    uint32_t value;
    const char* expected;
  } cases[] = {
      {"sound", 0, SIZE_MAX, 0, "line 5 0x100\nline 6 0x102\nsegment 0x100 0x103\n"},
      // Entry 3 is read from the segment table's bytes (inside the block): its
      // segment number 0 ends the lines there.
      {"line count beyond the block", 0, 0, 0x40000000, "line 5 0x100\nline 6 0x102\nsegment 0x100 0x103\n"},
      {"huge line count", 0, 0, 0xFFFFFFFF, "line 5 0x100\nline 6 0x102\nsegment 0x100 0x103\n"},
      {"segment count beyond the block", 0, 4, 2, "line 5 0x100\nline 6 0x102\nsegment 0x100 0x103\n"},
      {"segment table offset beyond the block", 0, 8, 0xFFFFFFF0, ""},
      {"segment table offset at the end", 0, 8, 68, ""},
      {"segment table cut", 1, SIZE_MAX, 0, ""},
      {"header cut", 60, SIZE_MAX, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint32_t map = AsmMapBlock(lines, segments, c.cut);
    if (c.at != SIZE_MAX) Patch(map, c.at, c.value);
    EXPECT_EQ(ReadAll(map), c.expected);
    platform::GlobalFree(platform::GlobalFromId(map));
  }
}

TEST(FixupMapReaders, SegmentNumbersOutsideTheTableAndMissingBlocks) {
  uint32_t map = AsmMapBlock({{5, 0, 1}, {6, 0, 0}, {7, 0, 2}}, {{0, 1, 0x40}});
  uint32_t address = 0;
  uint16_t line = 0;
  EXPECT_EQ(pathwise::ReadFixupLine(0, map, address, line), 1);
  EXPECT_EQ(pathwise::ReadFixupLine(1, map, address, line), 0);  // segment 0: numbers count from 1
  EXPECT_EQ(pathwise::ReadFixupLine(2, map, address, line), 0);  // segment 2 of 1
  platform::GlobalFree(platform::GlobalFromId(map));
  // An id that names no block (any more).
  uint32_t start = 0, end = 0;
  EXPECT_EQ(pathwise::ReadFixupLine(0, map, address, line), 0);
  EXPECT_EQ(pathwise::ReadFixupSegment(0, map, start, end), 0);
  EXPECT_EQ(pathwise::ReadFixupLine(0, 0, address, line), 0);
  EXPECT_EQ(pathwise::ReadFixupLine(0, 0x7FFFFFF0, address, line), 0);
}

// ---- Programs of sdas8051 modules ----

class AsmProgram : public EngineSession {
 protected:
  void SetUp() override {
    EngineSession::SetUp();
    rowmend::ResetFixupState();
  }
  void TearDown() override {
    rowmend::ResetFixupState();
    EngineSession::TearDown();
  }

  ERRORCODE LoadHere(const std::string& path) {
    UseModulePathOf(path);
    return sld->LoadProgram(path.c_str(), nullptr, VF_OMF51, 0, LS_ASM);
  }
  // The program in the test's folder with its sources and listings, loaded.
  std::string LoadWithSources(bool relocated = true) {
    const std::string program = dir.path + "prog.omf";
    WriteProgram(program);
    CopySources(dir.path, relocated);
    EXPECT_EQ(LoadHere(program), EC_OK);
    return program;
  }
  // A new source-level object loads the program again.
  ERRORCODE Reload(const std::string& path) {
    sld.reset();
    sld = std::make_unique<TSLDClass>(nullptr, types.get());
    return LoadHere(path);
  }
  ModuleStruct* Module(const std::string& name) {
    for (ModuleStruct* m = sld->Modules().First(); m != nullptr; m = m->next)
      if (m->moduleName == name) return m;
    return nullptr;
  }
  // The line records of a module in line order, as "LINE:ADDR".
  std::string LinesOf(const std::string& name) {
    std::ostringstream out;
    out << std::hex;
    unsigned short id = sld->FindModuleID(name.c_str());
    TModuleElement* scope = id != 0xFFFF ? sld->SetCurrentModule(id) : nullptr;
    if (scope == nullptr) return "no module";
    for (TLineElement* l = scope->lines; l != nullptr; l = l->NextLineInModule())
      out << std::dec << l->LineNumber() << ":" << std::hex << l->address << " ";
    return out.str();
  }
  // The map's bytes, for comparing maps of two loads.
  static std::string MapBytes(const ModuleStruct* module) {
    platform::HGLOBAL block = module != nullptr ? platform::GlobalFromId(module->lineMap) : nullptr;
    if (block == nullptr) return "none";
    std::string bytes(static_cast<const char*>(platform::GlobalLock(block)), platform::GlobalSize(block));
    platform::GlobalUnlock(block);
    return bytes;
  }

  // Every line of the two assembler modules in the .cdb through the
  // engine's queries (main's lines there are of the .asm sdcc made of it).
  void ExpectLinesAgreeWithCdb() {
    const CdbRecords cdb = CdbRecords::Read(RowmendFixture("main.cdb"));
    std::size_t checked = 0;
    for (const auto& [key, addresses] : cdb.asmLines) {
      const auto& [module, number] = key;
      if (module == "main") continue;
      ++checked;
      SCOPED_TRACE(module + ":" + std::to_string(number));
      ASSERT_EQ(addresses.size(), 1u);
      const uint32_t address = *addresses.begin();
      unsigned short id = sld->FindModuleID(module.c_str());
      ASSERT_NE(id, 0xFFFF);
      ASSERT_NE(sld->SetCurrentModule(id), nullptr);
      TLineElement* exact = sld->FindLineInModule(static_cast<unsigned short>(number), 1);
      ASSERT_NE(exact, nullptr);
      EXPECT_EQ(exact->address, address);
      TLineElement* at = sld->FindLineAddress(address);
      ASSERT_NE(at, nullptr);
      EXPECT_EQ(at->LineNumber(), number);
      EXPECT_EQ(sld->FindSourceLine(at), number);
    }
    EXPECT_EQ(checked, 14u);  // tw's nine lines and one's five
  }

  TempFolder dir;
};

TEST_F(AsmProgram, WithoutListingsTheLinesStayAsLoaded) {
  WriteProgram(dir.path + "prog.omf");
  dir.Write("tw.asm", ReadText(RowmendFixture("tw.asm")));
  ASSERT_EQ(LoadHere(dir.path + "prog.omf"), EC_OK);
  ModuleStruct* tw = Module("tw");
  ASSERT_NE(tw, nullptr);
  EXPECT_EQ(tw->language, LT_ASM);
  EXPECT_EQ(tw->fileFound, 1);
  EXPECT_EQ(tw->lineMapCount, -1);
  EXPECT_EQ(tw->lineMap, 0u);
  EXPECT_EQ(LinesOf("tw"), "5:7e 11:92 ");
  EXPECT_FALSE(fs::exists(dir.path + "prog.omf.rwf"));
}

struct ListingCase {
  const char* what;
  bool relocated;  // the .rst beside the .lst; else the area bases come from SegmentFind
};

class FixedUpProgram : public AsmProgram, public ::testing::WithParamInterface<ListingCase> {};

TEST_P(FixedUpProgram, EveryLineOfTheModulesIsWhereTheCdbHasIt) {
  LoadWithSources(GetParam().relocated);
  ModuleStruct* tw = Module("tw");
  ModuleStruct* one = Module("one");
  ASSERT_NE(tw, nullptr);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(tw->lineMapCount, 9);
  EXPECT_EQ(one->lineMapCount, 5);
  // The loaded listing-line records are gone: only the source lines remain.
  EXPECT_EQ(LinesOf("tw"), "6:7e 7:80 8:82 9:84 12:92 13:94 14:96 15:98 16:9a ");
  ExpectLinesAgreeWithCdb();
  // The module's code frames are its areas.
  unsigned short id = sld->FindModuleID("tw");
  TModuleElement* scope = sld->SetCurrentModule(id);
  ASSERT_NE(scope, nullptr);
  std::ostringstream frames;
  frames << std::hex;
  for (const TFrameElement* f = scope->frames; f != nullptr; f = f->next) frames << f->start << "-" << f->end << " ";
  EXPECT_EQ(frames.str(), "7e-84 92-9a ");
  // Each address belongs to the module whose area holds it, also between
  // and after the other module's areas.
  struct Owner {
    uint32_t address;
    const char* module;
  } owners[] = {{0x7E, "tw"}, {0x84, "tw"}, {0x85, "one"}, {0x8D, "one"}, {0x92, "tw"}, {0x9A, "tw"}};
  for (const Owner& o : owners) {
    unsigned short owner = 0xFFFF;
    EXPECT_EQ(sld->FindModuleOnlyID(o.address, owner), EC_OK) << std::hex << o.address;
    EXPECT_EQ(owner, sld->FindModuleID(o.module)) << std::hex << o.address;
  }
  // The module's text is the source: its lines are the source's lines.
  ASSERT_EQ(sld->Modules().LoadFile(id, 1), EC_OK);
  char text[128];
  ASSERT_EQ(sld->Modules().GetSourceLine(id, 11 - 1, text, sizeof text - 1), EC_OK);
  EXPECT_STREQ(text, "_thrice:");
  // The map iteration counts with the object's counters.
  uint32_t address = 0;
  uint16_t line = 0;
  ASSERT_EQ(sld->FirstLine(*tw, address, line), 1);
  EXPECT_EQ(sld->lineCounter, 0);
  int delivered = 1;
  while (sld->NextLine(*tw, address, line) == 1) ++delivered;
  EXPECT_EQ(delivered, 9);
  EXPECT_EQ(sld->lineCounter, 9);
  uint32_t start = 0, end = 0;
  ASSERT_EQ(sld->FirstSeg(*tw, start, end), 1);
  EXPECT_EQ(start, 0x7Eu);
  ASSERT_EQ(sld->NextSeg(*tw, start, end), 1);
  EXPECT_EQ(end, 0x9Au);
  EXPECT_EQ(sld->NextSeg(*tw, start, end), 0);
  EXPECT_EQ(sld->segmentCounter, 2);
}

INSTANTIATE_TEST_SUITE_P(Listings, FixedUpProgram,
                         ::testing::Values(ListingCase{"relocated", true}, ListingCase{"plain", false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(AsmProgram, AModuleWhoseFileIsNotFoundIsNotHandedToTheLibrary) {
  // The recorded folder holds the listing but not the source: the library
  // would find the listing there, so a map would show the module was passed.
  const std::string elsewhere = dir.path + "lst/";
  CopySources(elsewhere);
  fs::remove(elsewhere + "tw.asm");
  fs::create_directories(dir.path + "bin");
  WriteProgram(dir.path + "bin/prog.omf", elsewhere);
  ASSERT_EQ(LoadHere(dir.path + "bin/prog.omf"), EC_OK);
  ModuleStruct* tw = Module("tw");
  ASSERT_NE(tw, nullptr);
  EXPECT_EQ(tw->fileFound, 0);
  EXPECT_EQ(tw->lineMap, 0u);
  EXPECT_EQ(tw->lineMapCount, -1);
  EXPECT_EQ(LinesOf("tw"), "5:7e 11:92 ");
  // The other module, found in the same folder, is fixed up.
  EXPECT_EQ(Module("one")->lineMapCount, 5);
  EXPECT_EQ(Module("main")->lineMapCount, -1);
}

TEST_F(AsmProgram, TheFixupFileRoundTrip) {
  const std::string program = LoadWithSources();
  const std::string fixup = program + ".rwf";
  const std::string twMap = MapBytes(Module("tw"));
  const std::string oneMap = MapBytes(Module("one"));
  ASSERT_NE(twMap, "none");
  ASSERT_EQ(sld->SaveFixupFile(), 1);
  ASSERT_TRUE(fs::exists(fixup));
  const std::string saved = ReadText(fixup);

  // Loaded again without the listings: the maps come from the file.
  for (const char* name : {"tw.lst", "tw.rst", "one.lst", "one.rst"}) fs::rename(dir.path + name, dir.path + name + ".away");
  ASSERT_EQ(Reload(program), EC_OK);
  EXPECT_EQ(MapBytes(Module("tw")), twMap);
  EXPECT_EQ(MapBytes(Module("one")), oneMap);
  EXPECT_EQ(Module("tw")->lineMapCount, 9);
  EXPECT_EQ(Module("main")->lineMapCount, -1);
  ExpectLinesAgreeWithCdb();

  // A damaged, cut or foreign file is ignored: without the listings there
  // are no maps, with them the maps are made again.
  std::string flipped = saved;
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x40);
  TempFolder other;
  WriteProgram(other.path + "other.omf");
  std::string foreign;
  {
    // A sound fix-up file of another absolute file (another size).
    std::ofstream grow(other.path + "other.omf", std::ios::app | std::ios::binary);
    grow << '\0';
  }
  rowmend::ResetFixupState();
  ASSERT_EQ(rowmend::CreateFixupFile((other.path + "other.omf").c_str(), nullptr, nullptr, VF_OMF51), 1);
  ASSERT_EQ(rowmend::CloseFixupFile(), 1);
  foreign = ReadText(other.path + "other.omf.rwf");
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {{"flipped", flipped}, {"cut", saved.substr(0, saved.size() - 7)}, {"foreign", foreign}, {"empty", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("prog.omf.rwf", c.bytes);
    ASSERT_EQ(Reload(program), EC_OK);
    EXPECT_EQ(Module("tw")->lineMapCount, -1);
    EXPECT_EQ(LinesOf("tw"), "5:7e 11:92 ");
  }
  for (const char* name : {"tw.lst", "tw.rst", "one.lst", "one.rst"}) fs::rename(dir.path + name + ".away", dir.path + name);
  dir.Write("prog.omf.rwf", flipped);
  ASSERT_EQ(Reload(program), EC_OK);
  EXPECT_EQ(MapBytes(Module("tw")), twMap);
  ExpectLinesAgreeWithCdb();
}

TEST_F(AsmProgram, MovingTheSourceFolderRewritesTheFixupFile) {
  const std::string program = dir.path + "bin/prog.omf";
  fs::create_directories(dir.path + "bin");
  WriteProgram(program);
  CopySources(dir.path + "a/");
  ASSERT_EQ(pathwise::PathCollection().SetSourcePath((dir.path + "a").c_str()), EC_OK);
  ASSERT_EQ(LoadHere(program), EC_OK);
  ASSERT_EQ(Module("tw")->folder, dir.path + "a/");
  ASSERT_EQ(Module("tw")->lineMapCount, 9);
  ASSERT_EQ(sld->SaveFixupFile(), 1);
  const std::string before = ReadText(program + ".rwf");

  // Nothing moved: the file stays as it is.
  EXPECT_EQ(sld->UpdateModulePathList(), 1);
  EXPECT_EQ(ReadText(program + ".rwf"), before);

  fs::rename(dir.path + "a", dir.path + "b");
  ASSERT_EQ(pathwise::PathCollection().SetSourcePath((dir.path + "b").c_str()), EC_OK);
  EXPECT_EQ(sld->UpdateModulePathList(), 1);
  EXPECT_EQ(Module("tw")->folder, dir.path + "b/");
  EXPECT_EQ(Module("tw")->lineMapCount, 9);
  ExpectLinesAgreeWithCdb();
  const std::string after = ReadText(program + ".rwf");
  EXPECT_NE(after, before);
  EXPECT_NE(after.find(dir.path + "b/"), std::string::npos);
  EXPECT_EQ(after.find(dir.path + "a/"), std::string::npos);

  // The next load takes the moved folder from the fix-up file.
  ASSERT_EQ(Reload(program), EC_OK);
  EXPECT_EQ(Module("tw")->folder, dir.path + "b/");
  ExpectLinesAgreeWithCdb();
}

TEST_F(AsmProgram, UpdateModuleFixupFollowsAFileNameWithAFolder) {
  CopySources(dir.path + "copy/", false);
  LoadWithSources();
  ModuleStruct* tw = Module("tw");
  ASSERT_EQ(tw->lineMapCount, 9);
  // The same file again: nothing changes, the map stays.
  const uint32_t map = tw->lineMap;
  sld->UpdateModuleFixup(*tw);
  EXPECT_EQ(tw->lineMap, map);
  // A project entry with a folder, taken where it is.
  tw->fileName = dir.path + "copy/tw.asm";
  tw->fixedLocation = 1;
  sld->UpdateModuleFixup(*tw);
  EXPECT_EQ(tw->fileName, "tw.asm");
  EXPECT_EQ(tw->folder, dir.path + "copy/");
  EXPECT_EQ(platform::GlobalFromId(map), nullptr);  // the old map was released
  EXPECT_EQ(tw->lineMapCount, 9);
  ExpectLinesAgreeWithCdb();
  // Without a fixed location the name is looked for on the paths, in any
  // letter case, and kept as it is on disk.
  tw->fixedLocation = 0;
  tw->fileName = "TW.ASM";
  sld->UpdateModuleFixup(*tw);
  EXPECT_EQ(tw->fileName, "tw.asm");
  EXPECT_EQ(tw->folder, dir.path);
  EXPECT_EQ(tw->fileFound, 1);
  EXPECT_EQ(tw->lineMapCount, 9);
  EXPECT_EQ(sld->Modules().LoadFile(tw->moduleId, 0), EC_OK);
  // A file found nowhere: not found, no map.
  tw->fileName = dir.path + "nowhere/gone.asm";
  sld->UpdateModuleFixup(*tw);
  EXPECT_EQ(tw->folder, dir.path + "nowhere/");
  EXPECT_EQ(tw->fileFound, 0);
  EXPECT_EQ(tw->lineMapCount, -1);
  EXPECT_EQ(tw->lineMap, 0u);
}

TEST_F(AsmProgram, AMapIdNamingNoBlockIsNoMap) {
  const std::string program = LoadWithSources();
  ModuleStruct* tw = Module("tw");
  platform::GlobalFree(platform::GlobalFromId(tw->lineMap));
  const std::string before = LinesOf("tw");
  sld->FixupLines(*tw);  // reads nothing: the lines stay
  EXPECT_EQ(LinesOf("tw"), before);
  // Saving refuses the module, and no fix-up file is written.
  EXPECT_EQ(sld->SaveFixupFile(), 0);
  EXPECT_FALSE(fs::exists(program + ".rwf"));
  tw->lineMap = 0;
}

TEST_F(AsmProgram, NamesLongerThanTheirFieldsAreCutAndTerminated) {
  const std::string program = LoadWithSources();
  ModuleStruct* main = Module("main");
  ASSERT_NE(main, nullptr);
  main->fileName = std::string(300, 'f');
  main->moduleName = std::string(300, 'm');
  main->folder = std::string(300, 'd');
  // The library refuses a record whose names are not terminated.
  ASSERT_EQ(sld->SaveFixupFile(), 1);
  const std::string saved = ReadText(program + ".rwf");
  for (const auto& [letter, room] : {std::pair{'f', 259}, {'m', 254}, {'d', 259}}) {
    SCOPED_TRACE(letter);
    EXPECT_NE(saved.find(std::string(static_cast<std::size_t>(room), letter) + '\0'), std::string::npos);
    EXPECT_EQ(saved.find(std::string(static_cast<std::size_t>(room) + 1, letter)), std::string::npos);
  }
}

// ---- FixupLines on a map made by hand ----

TEST_F(AsmProgram, OneSegmentAtBase0x1000) {
  OmfBuilder omf;
  omf.ModuleHeader("PROG").Scope(0, "lone").SourceName("lone.asm");
  omf.Content(0, 0x1010, std::vector<uint8_t>(0x20, 0)).Lines({{0, 0x1010, 40}, {0, 0x1020, 41}});
  omf.Scope(3, "lone").ModuleEnd("PROG");
  ASSERT_TRUE(omf.Write(dir.path + "lone.omf"));
  ASSERT_EQ(LoadHere(dir.path + "lone.omf"), EC_OK);
  ModuleStruct* lone = Module("lone");
  ASSERT_NE(lone, nullptr);
  lone->lineMap = AsmMapBlock({{3, 4, 1}}, {{0x10, 0x2F, 0x1000}});
  lone->lineMapCount = 1;
  sld->FixupLines(*lone);
  EXPECT_EQ(LinesOf("lone"), "3:1014 ");
  TLineElement* at = sld->FindLineAddress(0x1014);
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->LineNumber(), 3);
  EXPECT_EQ(sld->FindLineAddress(0x1010), nullptr);  // the loaded record is gone
  TModuleElement* scope = sld->SetCurrentModule(lone->moduleId);
  ASSERT_NE(scope, nullptr);
  ASSERT_NE(scope->frames, nullptr);
  EXPECT_EQ(scope->frames->start, 0x1010u);
  EXPECT_EQ(scope->frames->end, 0x102Fu);
  EXPECT_EQ(scope->frames->next, nullptr);
}

}  // namespace

namespace {

// ---- A PL/M module ----

// A PL/M-51 listing in the fix-up library's columns (statement, source line,
// nesting, text): listing lines 4, 5, 7 and 9 hold source lines 1, 2, 4 and
// 6; source lines 3 and 5 start no statement.
constexpr char kPlmListing[] =
    "PL/M-51 COMPILER    DEMO\n"
    "\n"
    "  STMT  LINE NEST SOURCE TEXT\n"
    "     1     1      DEMO: DO;\n"
    "     2     2    1 DECLARE X BYTE;\n"
    "           3    1 /* nothing */\n"
    "     3     4    1 X = X +\n"
    "           5    1     1;\n"
    "     4     6    1 END DEMO;\n";

TEST_F(AsmProgram, APlmModuleConvertsThroughItsListing) {
  OmfBuilder omf;
  // The module's line records name listing lines.
  omf.ModuleHeader("DEMO").Scope(0, "DEMO").SourceName("demo.plm");
  omf.Content(0, 0x100, std::vector<uint8_t>(8, 0)).Lines({{0, 0x100, 4}, {0, 0x102, 5}, {0, 0x104, 7}, {0, 0x106, 9}});
  omf.Scope(3, "DEMO").ModuleEnd("DEMO");
  ASSERT_TRUE(omf.Write(dir.path + "demo.omf"));
  dir.Write("demo.plm", "DEMO: DO;\nDECLARE X BYTE;\n/* nothing */\nX = X +\n    1;\nEND DEMO;\n");
  dir.Write("DEMO.LST", kPlmListing);
  UseModulePathOf(dir.path + "demo.omf");
  ASSERT_EQ(sld->LoadProgram((dir.path + "demo.omf").c_str(), nullptr, VF_INTEL, 0, LS_PLM), EC_OK);
  ModuleStruct* demo = Module("DEMO");
  ASSERT_NE(demo, nullptr);
  ASSERT_EQ(demo->language, LT_PLM);
  EXPECT_EQ(demo->lineMapCount, 6);
  ASSERT_EQ(sld->Modules().LoadFile(demo->moduleId, 1), EC_OK);
  struct Case {
    uint16_t source, listing;
  } toListing[] = {{0, 4}, {1, 4}, {2, 5}, {3, 7}, {5, 9}, {6, 9}, {7, 0}};
  for (const Case& c : toListing) EXPECT_EQ(sld->ConvertSource2List(c.source), c.listing) << c.source;
  EXPECT_EQ(sld->ConvertList2Source(0, 7), 4);  // from the first entry
  EXPECT_EQ(sld->ConvertList2Source(5, 7), 0);  // from source line 5 on
  EXPECT_EQ(sld->ConvertList2Source(5, 9), 6);
  // The loaded records keep their listing lines; their source lines come
  // through the map.
  for (TLineElement* l = sld->Lines()->head_line_address; l != nullptr; l = l->nextAddress) {
    SCOPED_TRACE(l->LineNumber());
    const uint16_t source = sld->FindSourceLine(l);
    EXPECT_EQ(source, l->LineNumber() == 4 ? 1 : l->LineNumber() == 5 ? 2 : l->LineNumber() == 7 ? 4 : 6);
  }
  // The assembler fix-up leaves a PL/M module's lines alone.
  EXPECT_NE(sld->FindLineAddress(0x104), nullptr);
}

}  // namespace
