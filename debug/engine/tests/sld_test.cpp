// The source-level tables over real sdcc programs, checked against sdcc's
// own debug records of the same link: every line record's address, every
// global and every local (with the PC in its function). Then the module list
// (files found in other letter case, default names, recorded folders, a load
// that reports overlapping code), SegmentFind, and the queries without a
// loaded program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "debug/engine/tests/CdbRecords.h"
#include "debug/engine/tests/EngineSession.h"
#include "debug/engine/tests/TempFolder.h"
#include "debug/loader/tests/OmfBuilder.h"
#include "debug/loader/tests/RunProgram.h"
#include "debug/loader/tests/TableBuilders.h"

namespace {

// SplitPath first parts off the folder, then the last dot and all after it go: "src/util.c" gives
// "util", the name its module has in the tables. A name without a dot stays whole, because rfind
// then gives npos and substr runs to the end.
std::string BaseName(const std::string& file) {
  std::string folder, name;
  pathwise::SplitPath(file, folder, name);
  return name.substr(0, name.rfind('.'));
}

// A program: its absolute file and sdcc's records of it.
struct Program {
  std::string omf;
  std::string cdb;
};

// Checks one program in both directions: from sdcc's records to the tables by name or line number,
// and from addresses back to lines. The expected values come from the .cdb of the same link, so no
// address has to be kept in the test.
class SdccPrograms : public EngineSession {
 protected:
  // The engine's answers for every record of the .cdb.
  void ExpectTablesAgreeWithCdb(const Program& program) {
    SCOPED_TRACE(program.omf);
    // A failing ASSERT leaves just this helper, not the test that called it, so a caller's loop
    // still goes on to its next program.
    ASSERT_EQ(Load(program.omf), EC_OK);
    const CdbRecords cdb = CdbRecords::Read(program.cdb);
    // An empty list would let its loop below pass without having compared anything, so all three
    // must hold records before the comparison starts.
    ASSERT_FALSE(cdb.lines.empty());
    ASSERT_FALSE(cdb.globals.empty());
    ASSERT_FALSE(cdb.locals.empty());

    // The key is a file and line number, the value a set of addresses, since one source line can
    // have code in several places.
    for (const auto& [key, addresses] : cdb.lines) {
      const auto& [file, number] = key;
      SCOPED_TRACE(file + ":" + std::to_string(number));
      unsigned short module = sld->FindModuleID(BaseName(file).c_str());
      ASSERT_NE(module, 0xFFFF);
      // FindLineInModule takes no module argument and searches the current one, so the module has
      // to be set first. Otherwise the same line number could be found in another file.
      ASSERT_NE(sld->SetCurrentModule(module), nullptr);
      TLineElement* exact = sld->FindLineInModule(static_cast<unsigned short>(number), 1);
      ASSERT_NE(exact, nullptr);
      EXPECT_EQ(exact->LineNumber(), number);
      // With several addresses recorded for a line, whichever of them the engine picks is
      // accepted.
      EXPECT_EQ(addresses.count(exact->address), 1u) << std::hex << exact->address;
      for (uint32_t address : addresses) {
        // Now the way back, from address to line. This may give another line number than the one
        // being checked, because two lines can share an address; the scan below therefore accepts
        // any line of the same file that sdcc records there.
        TLineElement* at = sld->FindLineAddress(address);
        ASSERT_NE(at, nullptr) << std::hex << address;
        EXPECT_EQ(at->address, address);
        // One of the lines sdcc records at this address.
        bool known = false;
        for (const auto& [other, otherAddresses] : cdb.lines)
          known |= other.first == file && other.second == at->LineNumber() && otherAddresses.count(address) != 0;
        EXPECT_TRUE(known) << "line " << at->LineNumber();
        EXPECT_EQ(sld->FindSourceLine(at), at->LineNumber());  // no line map: lines as loaded
      }
    }
    for (const CdbRecords::Symbol& global : cdb.globals) {
      SCOPED_TRACE(global.name);
      // A zeroed result for each symbol keeps the answer for the previous one from passing as the
      // answer for this one.
      Info_Union info{};
      ASSERT_EQ(sld->FindPublicSymbol(global.name.c_str(), info), EC_OK);
      EXPECT_STREQ(info.symbol.name, global.name.c_str());
      EXPECT_EQ(info.symbol.address, global.address);
      EXPECT_EQ(info.symbol.space, global.space);
    }
    for (const CdbRecords::Symbol& local : cdb.locals) {
      SCOPED_TRACE(local.function + "." + local.name);
      // Checked before at(), which would throw for a function the records do not hold and end the
      // test without a useful message.
      ASSERT_EQ(cdb.functions.count(local.function), 1u);
      // The function's start address serves as the PC. It selects the scope, so locals of the same
      // name in different functions are told apart.
      const uint32_t pc = cdb.functions.at(local.function);
      Info_Union info{};
      ASSERT_EQ(sld->FindNewWatch(pc, local.name.c_str(), info), EC_OK);
      EXPECT_STREQ(info.symbol.name, local.name.c_str());
      EXPECT_EQ(info.symbol.address, local.address);
      EXPECT_EQ(info.symbol.space, local.space);
      unsigned short module = 0xFFFF;
      ASSERT_EQ(sld->FindModuleOnlyID(pc, module), EC_OK);
      EXPECT_STREQ(sld->RetModuleName(module), local.module.c_str());
    }
    // Every function is found at its start from inside itself.
    for (const auto& [name, start] : cdb.functions) {
      Info_Union info{};
      ASSERT_EQ(sld->FindNewWatch(start, name.c_str(), info), EC_OK) << name;
      EXPECT_EQ(info.symbol.address, start) << name;
      EXPECT_EQ(info.symbol.space, LOC_CODE) << name;
    }
  }
};

TEST_F(SdccPrograms, CommittedProgramsAgreeWithTheirCdb) {
  for (const char* base : {"calc/main", "meter/meter"}) {
    // A new engine for each program, so nothing of the first program's tables can answer for the
    // second. The type table is the fixture's and is handed over as a plain pointer.
    sld = std::make_unique<TSLDClass>(nullptr, types.get());
    ExpectTablesAgreeWithCdb({Fixture(base) + ".omf", Fixture(base) + ".cdb"});
  }
}

// The same addresses from a second source: the labels in the linker's map instead of the .cdb, so
// a misreading of the .cdb records would not go unnoticed.
TEST_F(SdccPrograms, TheMapLabelsGiveTheSameLineAddresses) {
  ASSERT_EQ(Load(Fixture("calc/main.omf")), EC_OK);
  std::ifstream map(Fixture("calc/main.map"));
  // Takes address, file and line from a label. A line such as "C:   00000062  C$main.c$10$..." is
  // stored below as {"main", 10} with address 0x62; the address is read as hexadecimal, the line
  // number as decimal.
  const std::regex label(R"(C:\s+([0-9A-F]+)\s+C\$([^$]+)\$(\d+)\$)");
  std::map<std::pair<std::string, unsigned>, std::set<uint32_t>> lines;
  for (std::string line; std::getline(map, line);) {
    std::smatch m;
    if (std::regex_search(line, m, label))
      lines[{BaseName(m[2]), static_cast<unsigned>(std::stoul(m[3]))}].insert(
          static_cast<uint32_t>(std::stoul(m[1], nullptr, 16)));
  }
  // If the map's format no longer fits the expression, nothing is collected and the loop below
  // would pass unchecked. This count catches that.
  EXPECT_GT(lines.size(), 20u);
  for (const auto& [key, addresses] : lines) {
    SCOPED_TRACE(key.first + ":" + std::to_string(key.second));
    ASSERT_NE(sld->SetCurrentModule(sld->FindModuleID(key.first.c_str())), nullptr);
    TLineElement* exact = sld->FindLineInModule(static_cast<unsigned short>(key.second), 1);
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(addresses.count(exact->address), 1u);
  }
}

TEST_F(SdccPrograms, ProgramsBuiltNowAgreeWithTheirCdb) {
  struct Build {
    const char* folder;
    std::vector<const char*> parts;  // compiled first, then linked with the main source
    // Compiled in the linking call, and also the base name under which the resulting .omf and .cdb
    // are read.
    const char* main;
  } builds[] = {{"calc", {"util"}, "main"}, {"meter", {"ring"}, "meter"}};
  for (const Build& build : builds) {
    TempFolder dir;
    // Just the sources and headers are copied. The .omf and .cdb kept beside them stay behind, so
    // the files compared below can only come from this build.
    for (const auto& entry : std::filesystem::directory_iterator(Fixture(build.folder)))
      if (entry.path().extension() == ".c" || entry.path().extension() == ".h")
        std::filesystem::copy(entry.path(), dir.path + entry.path().filename().string());
    std::vector<std::string> link = {"sdcc", "--debug", dir.path + build.main + ".c"};
    // sdcc compiles one source file per call, so the other parts are compiled to .rel files
    // beforehand and joined in the link.
    for (const char* part : build.parts) {
      ASSERT_EQ(RunProgram({"sdcc", "--debug", "-c", dir.path + part + ".c", "-o", dir.path}), 0) << part;
      link.push_back(dir.path + part + ".rel");
    }
    link.insert(link.end(), {"-o", dir.path});
    ASSERT_EQ(RunProgram(link), 0) << build.main;
    sld = std::make_unique<TSLDClass>(nullptr, types.get());
    ExpectTablesAgreeWithCdb({dir.path + build.main + ".omf", dir.path + build.main + ".cdb"});
  }
}

// ---- The module list ----

TEST_F(EngineSession, ModulesOfAnSdccProgramFindTheirFilesInAnyLetterCase) {
  // The program's records and the files on disk differ in letter case on purpose: the module list
  // has to end up with the names as they are on disk, MAIN.C and Util.c.
  TempFolder dir;
  std::filesystem::copy(Fixture("calc/main.omf"), dir.path + "main.omf");
  std::filesystem::copy(Fixture("calc/main.c"), dir.path + "MAIN.C");
  // util.c with LF line ends, in a source folder.
  std::ifstream util(Fixture("calc/util.c"), std::ios::binary);
  std::string utilText((std::istreambuf_iterator<char>(util)), {});
  dir.Write("src/Util.c", utilText);
  pathwise::PathCollection().InitColl();
  UseModulePathOf(dir.path + "main.omf");
  // The source path is relative and is resolved against the program's folder set just before: the
  // expected folder of util is dir.path + "src/".
  ASSERT_EQ(pathwise::PathCollection().SetSourcePath("src"), EC_OK);
  ASSERT_EQ(sld->LoadProgram((dir.path + "main.omf").c_str(), nullptr, VF_KEIL, 0, LS_C), EC_OK);

  struct Expected {
    const char* module;
    const char* file;
    std::string folder;
    int found;
  } expected[] = {{"main", "MAIN.C", dir.path, 1}, {"util", "Util.c", dir.path + "src/", 1},
                  {"OTHER_SDCC_STUFF", "OTHER_SDCC_STUFF.LST", "", 0}};
  // The expected entries stand in list order, and the null check after the loop shows that no
  // further module follows them.
  const ModuleStruct* module = sld->Modules().First();
  for (const Expected& e : expected) {
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->moduleName, e.module);
    EXPECT_EQ(module->fileName, e.file);
    EXPECT_EQ(module->folder, e.folder);
    EXPECT_EQ(module->fileFound, e.found);
    EXPECT_EQ(module->moduleId, sld->FindModuleID(e.module));
    EXPECT_EQ(module->hasLineList, e.found);  // sdcc's helper module has no lines
    module = module->next;
  }
  EXPECT_EQ(module, nullptr);
  EXPECT_EQ(sld->IsModuleListExist(), 1);
  EXPECT_EQ(sld->FindExistModule(), sld->FindModuleID("main"));

  // The lines of the LF file as `sed -n` prints them.
  unsigned short utilId = sld->FindModuleID("util");
  // The file's text is loaded explicitly here, before its lines are compared one by one with those
  // of sed.
  ASSERT_EQ(sld->Modules().LoadFile(utilId, 1), EC_OK);
  std::string sedOut = dir.path + "sed.out";
  ASSERT_EQ(RunProgram({"sed", "-n", "1,$p", dir.path + "src/Util.c"}, sedOut), 0);
  std::ifstream sed(sedOut);
  uint32_t index = 0;
  for (std::string line; std::getline(sed, line); ++index) {
    char buffer[256];
    ASSERT_EQ(sld->Modules().GetSourceLine(utilId, index, buffer, 255), EC_OK) << index;
    std::string expanded;
    // A tab becomes eight spaces wherever it stands; it is not filled up to the next tab stop.
    // "a\tb" is expected as "a", eight spaces and "b", ten characters in all.
    for (char c : line) expanded += c == '\t' ? std::string(8, ' ') : std::string(1, c);
    EXPECT_EQ(buffer, expanded) << index;
  }
  // Fixes the number of lines, so an empty sed output cannot pass. Line indexes start at 0, which
  // makes 19 the first index past the end, and the next call has to fail for it.
  EXPECT_EQ(index, 19u);
  char buffer[256];
  EXPECT_EQ(sld->Modules().GetSourceLine(utilId, index, buffer, 255), EC_FAIL);
  std::string path;
  ASSERT_EQ(sld->Modules().GetFullPath(path, utilId), EC_OK);
  EXPECT_EQ(path, dir.path + "src/Util.c");
  // The current module's lines convert unchanged.
  EXPECT_EQ(sld->ConvertSource2List(7), 7);
  EXPECT_EQ(sld->ConvertList2Source(0, 7), 7);
  // Without an argument SetCurrentModule returns the current module, or null when there is none,
  // so the pointer is checked before its id is read.
  ASSERT_NE(sld->SetCurrentModule(), nullptr);
  EXPECT_EQ(sld->SetCurrentModule()->scopeId, utilId);
}

TEST_F(EngineSession, AModuleFileThatMovesIsFoundAgain) {
  TempFolder dir;
  std::filesystem::copy(Fixture("calc/main.omf"), dir.path + "main.omf");
  // The two versions of the file differ in their single line, so the text that comes back tells
  // which folder it was read from.
  dir.Write("old/main.c", "old\n");
  UseModulePathOf(dir.path + "main.omf");
  ASSERT_EQ(pathwise::PathCollection().SetSourcePath("old"), EC_OK);
  ASSERT_EQ(sld->LoadProgram((dir.path + "main.omf").c_str(), nullptr, VF_KEIL, 0, LS_C), EC_OK);
  unsigned short mainId = sld->FindModuleID("main");
  char buffer[256];
  ASSERT_EQ(sld->Modules().GetSourceLine(mainId, 0, buffer, 255), EC_OK);
  EXPECT_STREQ(buffer, "old");
  dir.Write("new/Main.c", "new\n");
  // Both folders now hold a file for main, and the one named first has to win. Its name also
  // differs in letter case from the old one.
  ASSERT_EQ(pathwise::PathCollection().SetSourcePath("new;old"), EC_OK);
  EXPECT_EQ(sld->UpdateModulePathList(), 1);
  ASSERT_EQ(sld->Modules().GetSourceLine(mainId, 0, buffer, 255), EC_OK);
  EXPECT_STREQ(buffer, "new");  // the text of the old folder was dropped
  std::filesystem::remove_all(dir.path + "new");
  std::filesystem::remove_all(dir.path + "old");
  // With both folders gone the search finds nothing, and the load after it has to report an error
  // instead of giving out the text read earlier.
  EXPECT_EQ(sld->UpdateModulePathList(), 0);
  EXPECT_EQ(sld->Modules().LoadFile(mainId, 0), 23);
}

// Scopes and files entered as a reader enters them, then the module list.
class BuiltTables : public EngineSession {
 protected:
  TSymbolTable& Symbols() { return *sld->Symbols(); }
  // The order matters: the module scope is opened first, the file is attached to the module that
  // is then current, and End_of_level closes the scope so that the next AddModule does not nest in
  // it. A null sourceFile leaves the module without a file record.
  void AddModule(uint16_t id, const char* name, LANGUAGETYPE language, const char* sourceFile = nullptr) {
    ElementInfo scope = NewScope(id, SK_MODULE, name);
    scope.scope.language = language;
    ASSERT_EQ(Symbols().Add_New_Element(scope), EC_OK);
    if (sourceFile != nullptr) {
      FileInfo file{};
      file.fileId = id;
      // The structure is zeroed and at most size - 1 characters are copied, so the name always
      // ends in a zero; a longer one is cut.
      std::strncpy(file.name, sourceFile, sizeof file.name - 1);
      ASSERT_EQ(sld->Loader().holder.fileTable->Add_New_Element(file), EC_OK);
      Symbols().Current_module_file(sld->Loader().holder.fileTable->FilePointer(id));
    }
    Symbols().End_of_level(nullptr, BT_MODULE);
  }
};

TEST_F(BuiltTables, ModuleFileNamesFromRecordsAndLanguages) {
  ASSERT_EQ(Symbols().Add_New_Element(GlobalScope()), EC_OK);
  AddModule(1, "CMOD", LT_C);
  AddModule(2, "PLMMOD", LT_PLM);
  AddModule(3, "ASMMOD", LT_ASM);
  AddModule(4, "LIBMOD", LT_LIBRARY);
  AddModule(5, "WITHDIR", LT_C, "C:\\WORK\\SRC\\Main.C");
  AddModule(6, "UNIXDIR", LT_ASM, "../src/boot.a51");
  AddModule(7, "BARE", LT_PLM, "bare.p51");
  ASSERT_EQ(sld->FormModuleList(), EC_OK);
  struct Expected {
    // Modules 1 to 4 have no file record, so the name is made from module name and language: ".c"
    // for C, ".LST" for PL/M and assembler, nothing for a library. Modules 5 to 7 have one, which
    // is split after its last separator of either kind: "../src/boot.a51" gives folder "../src/"
    // and file "boot.a51".
    uint16_t id;
    const char* file;
    const char* folder;
    LANGUAGETYPE language;
  } expected[] = {{1, "CMOD.c", "", LT_C},          {2, "PLMMOD.LST", "", LT_PLM},
                  {3, "ASMMOD.LST", "", LT_ASM},    {4, "", "", LT_LIBRARY},
                  {5, "Main.C", "C:\\WORK\\SRC\\", LT_C}, {6, "boot.a51", "../src/", LT_ASM},
                  {7, "bare.p51", "", LT_PLM}};
  const ModuleStruct* module = sld->Modules().First();
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.id);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->moduleId, e.id);
    EXPECT_EQ(module->fileName, e.file);
    EXPECT_EQ(module->folder, e.folder);
    EXPECT_EQ(module->language, e.language);
    // Forming the list does not look for files on disk; that is left to UpdateModulePathList.
    EXPECT_EQ(module->fileFound, 0);
    EXPECT_EQ(module->lineMapCount, -1);
    module = module->next;
  }
  EXPECT_EQ(module, nullptr);
  // Forming it again starts over.
  ASSERT_EQ(sld->FormModuleList(), EC_OK);
  int count = 0;
  for (const ModuleStruct* m = sld->Modules().First(); m != nullptr; m = m->next) ++count;
  // A second run that appended to the first list would give 14.
  EXPECT_EQ(count, 7);
}

TEST_F(BuiltTables, ARecordedFolderIsSearchedAfterTheSearchPaths) {
  TempFolder dir;
  // This file is empty and is not loaded; its path serves to set the folder from which the
  // recorded "..\\src\\" is resolved.
  dir.Write("prog/main.omf", "");
  dir.Write("src/boot.a51", "x\n");
  UseModulePathOf(dir.path + "prog/main.omf");
  ASSERT_EQ(Symbols().Add_New_Element(GlobalScope()), EC_OK);
  AddModule(1, "BOOT", LT_ASM, "..\\src\\BOOT.A51");
  ASSERT_EQ(sld->FormModuleList(), EC_OK);
  EXPECT_EQ(sld->UpdateModulePathList(), 1);
  const ModuleStruct* module = sld->Modules().First();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->fileFound, 1);
  EXPECT_EQ(module->fileName, "boot.a51");
  // The recorded backslashes have become slashes and the folder is joined to the program's without
  // being shortened, so the ".." stays in it.
  EXPECT_EQ(module->folder, dir.path + "prog/../src/");
  // A module with a fixed location counts as found where it is recorded.
  sld->Modules().First()->fixedLocation = 1;
  // Cleared so that the next result cannot rest on the flag left by the search above.
  sld->Modules().First()->fileFound = 0;
  EXPECT_EQ(sld->UpdateModulePathList(), 1);
}

TEST_F(EngineSession, ALoadWithOverlappingCodeStillFormsTheModuleList) {
  // The first block covers 0x100 to 0x10F and the second 0x108 to 0x117, so the eight bytes from
  // 0x108 to 0x10F are defined twice.
  OmfBuilder omf;
  omf.ModuleHeader("OVER")
      .Scope(0, "OVER")
      .SourceName("over.c")
      .Content(0, 0x100, std::vector<uint8_t>(16, 1))
      .Content(0, 0x108, std::vector<uint8_t>(16, 2))
      .Scope(3, "OVER")
      .ModuleEnd("OVER");
  TempFolder dir;
  ASSERT_TRUE(omf.Write(dir.path + "over.omf"));
  dir.Write("Over.C", "int x;\n");
  UseModulePathOf(dir.path + "over.omf");
  // Overlapping code is reported when only the tables are read.
  EXPECT_EQ(sld->LoadProgram((dir.path + "over.omf").c_str(), nullptr, VF_KEIL, 1, LS_C), EC_OVERLAP);
  const ModuleStruct* module = sld->Modules().First();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->moduleName, "OVER");
  EXPECT_EQ(module->fileName, "Over.C");
  EXPECT_EQ(module->fileFound, 1);
}

TEST_F(EngineSession, LoadErrorsAreReturnedBeforeAnyModuleList) {
  TempFolder dir;
  dir.Write("bad.omf", "not an object file at all");
  EXPECT_EQ(Load(dir.path + "bad.omf"), EC_BADFORMAT);
  EXPECT_EQ(sld->Modules().First(), nullptr);
  EXPECT_EQ(Load(dir.path + "none.omf"), EC_NOFILE);
  EXPECT_EQ(sld->Modules().First(), nullptr);
}

// ---- Symbol queries and SegmentFind ----

TEST_F(EngineSession, SegmentFindGivesCodeSymbolsOnly) {
  EXPECT_EQ(SegmentFind("main", nullptr), 0);  // no program loaded: nothing found
  ASSERT_EQ(Load(Fixture("calc/main.omf")), EC_OK);
  ASSERT_EQ(pathwise::CurrentSLD(), sld.get());
  uint16_t address = 0;
  EXPECT_EQ(SegmentFind("main", &address), 1);
  EXPECT_EQ(address, 0x7D);
  // Cleared so that the 0x08 below is known to be written by this call. The address is filled for
  // a data symbol too, so a caller has to go by the return value.
  address = 0;
  EXPECT_EQ(SegmentFind("total", &address), 0);  // data: its address, but 0
  EXPECT_EQ(address, 0x08);
  EXPECT_EQ(SegmentFind("nothing_of_that_name", &address), 0);
  // A module's own code label, through the module the line fix-up handles.
  EXPECT_EQ(SegmentFind("accumulate", &address), 0);
  // The fix-up module is state outside the engine object. The same lookup failed just before,
  // because accumulate is not a public symbol and no module had been named to search in.
  pathwise::SetCurrentFixupModule(sld->FindModuleID("main"));
  EXPECT_EQ(SegmentFind("accumulate", &address), 1);
  EXPECT_EQ(address, 0x62);
  // Destroying the engine has to clear the current pointer as well; otherwise SegmentFind would go
  // on to use a deleted object.
  sld.reset();
  EXPECT_EQ(pathwise::CurrentSLD(), nullptr);
  EXPECT_EQ(SegmentFind("main", &address), 0);
}

TEST_F(EngineSession, SymbolQueriesOfALoadedProgram) {
  ASSERT_EQ(Load(Fixture("calc/main.omf")), EC_OK);
  const unsigned short mainModule = sld->FindModuleID("main");
  const unsigned short utilModule = sld->FindModuleID("UTIL");  // module names without regard to case
  ASSERT_NE(mainModule, 0xFFFF);
  ASSERT_NE(utilModule, 0xFFFF);
  EXPECT_EQ(sld->FindModuleID("nomodule"), 0xFFFF);
  EXPECT_EQ(sld->FindModuleInScopeID("util", 0), utilModule);
  EXPECT_EQ(sld->IsLineListExist(mainModule), 1);
  EXPECT_EQ(sld->IsLineListExist(sld->FindModuleID("OTHER_SDCC_STUFF")), 0);
  EXPECT_EQ(sld->GetFirstModuleLanguage(), LT_C);

  Info_Union info{};
  EXPECT_EQ(sld->FindLocalSymbol("accumulate", mainModule, info), EC_OK);
  EXPECT_EQ(info.symbol.address, 0x62u);
  EXPECT_EQ(sld->FindLocalSymbol("accumulate", utilModule, info), EC_FAIL);
  EXPECT_EQ(sld->FindLocalSymbol("total", 999, info), EC_FAIL);  // no such scope
  // C programs are searched with case; a local lookup is always without.
  EXPECT_EQ(sld->IsSearchCaseSens(), 1);
  EXPECT_EQ(sld->FindSymbolInScope("TOTAL", mainModule), EC_FAIL);
  EXPECT_EQ(sld->FindLocalSymbol("TOTAL", mainModule, info), EC_OK);
  EXPECT_EQ(sld->FindSymbolInScope("total", 999), EC_FAIL);
  // A search of this kind gives just a status and keeps its hit in the engine; ReturnFindSymbol
  // then copies the hit out. The second call must follow before another search replaces it.
  EXPECT_EQ(sld->FindSymbolInScope("total", mainModule), EC_OK);
  ASSERT_EQ(sld->ReturnFindSymbol(info), EC_OK);
  EXPECT_STREQ(info.symbol.name, "total");
  // A local of scale is not seen from main.
  EXPECT_EQ(sld->FindNewWatch(0x7D, "result", info), EC_FAIL);

  // By address: the symbol at exactly a code address, and the nearest one.
  EXPECT_EQ(sld->FindSymbolAddr(0x7D, 0x7D, LOC_CODE), EC_OK);
  ASSERT_EQ(sld->ReturnFindSymbol(info), EC_OK);
  EXPECT_STREQ(info.symbol.name, "main");
  EXPECT_EQ(sld->FindSymbolAddr(0x7D, 0x7E, LOC_CODE), EC_FAIL);
  // In data, total takes 0x08 and 0x09 and count starts at 0x0A. The nearest search accepts an
  // address inside a symbol, so 0x09 still gives total.
  EXPECT_EQ(sld->FindNearestSymbolAddr(0x7D, 0x08, LOC_DATA), EC_OK);
  ASSERT_EQ(sld->ReturnFindSymbol(info), EC_OK);
  EXPECT_STREQ(info.symbol.name, "total");
  // The debug file types total as an int: its second byte is total's too;
  // the byte after it is count's.
  EXPECT_EQ(sld->FindNearestSymbolAddr(0x7D, 0x09, LOC_DATA), EC_OK);
  ASSERT_EQ(sld->ReturnFindSymbol(info), EC_OK);
  EXPECT_STREQ(info.symbol.name, "total");
  EXPECT_EQ(sld->FindNearestSymbolAddr(0x7D, 0x0A, LOC_DATA), EC_OK);
  ASSERT_EQ(sld->ReturnFindSymbol(info), EC_OK);
  EXPECT_STREQ(info.symbol.name, "count");
  EXPECT_EQ(sld->FindNearestSymbolAddr(0x7D, 0x0C, LOC_DATA), EC_OK);  // a local of main
  ASSERT_EQ(sld->ReturnFindSymbol(info), EC_OK);
  EXPECT_STREQ(info.symbol.name, "v");

  // Scopes of addresses.
  unsigned short module = 0;
  EXPECT_EQ(sld->FindModuleOnlyID(0x62, module), EC_OK);
  EXPECT_EQ(module, mainModule);
  // Mind the sense of the result: 0 means that the address lies in a module, 1 that it does not.
  EXPECT_EQ(sld->IsInSourceModule(0x62), 0);
  EXPECT_EQ(sld->IsInSourceModule(0xFFF0), 1);
  EXPECT_EQ(sld->SetCurrentScope(0x62), EC_OK);
  FRAME range{};
  sld->SearchRange(0x64, range);
  // 0x64 lies inside accumulate, so the range found begins at that function's start.
  EXPECT_EQ(range.start, 0x62u);

  // Public symbols in table order, then the locals of the PC's scope.
  std::vector<std::string> publics;
  // The first call starts the walk and the later ones move it on; nonzero means there is a symbol
  // to fetch. The position is kept in the engine, so a different search inside the loop could
  // disturb it.
  for (int more = sld->SetFirstPublicSymbol(); more != 0; more = sld->SetNextSymbol()) {
    ASSERT_EQ(sld->ReturnFindSymbol(info), EC_OK);
    publics.push_back(info.symbol.name);
  }
  EXPECT_EQ(publics.size(), 7u);
  EXPECT_NE(std::find(publics.begin(), publics.end(), "history"), publics.end());
  // SetFirstLocalSymbol takes no address and uses the current scope, so the scope is first moved
  // from accumulate to main.
  ASSERT_EQ(sld->SetCurrentScope(0x7D), EC_OK);
  std::vector<std::string> locals;
  for (int more = sld->SetFirstLocalSymbol(); more != 0; more = sld->SetNextSymbol()) {
    ASSERT_EQ(sld->ReturnFindSymbol(info), EC_OK);
    locals.push_back(info.symbol.name);
  }
  // The walk does not end with main's own i and v: it goes on outward to the module's symbols,
  // which is where accumulate comes from.
  EXPECT_EQ(locals, (std::vector<std::string>{"i", "v", "accumulate"}));
}

TEST_F(EngineSession, LineQueriesOfALoadedProgram) {
  ASSERT_EQ(Load(Fixture("calc/main.omf")), EC_OK);
  // FindLine keeps the line it finds in the engine, and the three Return calls below read the
  // parts of that one hit.
  ASSERT_EQ(sld->FindLine(0x62), EC_OK);
  Info_Union info{};
  ASSERT_EQ(sld->ReturnLineInfo(info), EC_OK);
  EXPECT_EQ(info.line.line, 10u);
  EXPECT_EQ(sld->ReturnFindLineModId(), sld->FindModuleID("main"));
  EXPECT_EQ(sld->ReturnFindLine()->address, 0x62u);
  EXPECT_EQ(sld->FindLine(0x63), EC_FAIL);
  EXPECT_EQ(sld->FindLineAddress(0x63), nullptr);
  TLineElement* back = sld->FindNearestLineAddressBack(0x63);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->address, 0x62u);
  TLineElement* ahead = sld->FindNearestLineAddress(0x63);
  ASSERT_NE(ahead, nullptr);
  EXPECT_GT(ahead->address, 0x62u);
  EXPECT_EQ(sld->SetLinePointer(back), back);
  EXPECT_EQ(sld->FindLineWithSameAddress(nullptr), nullptr);
  EXPECT_EQ(sld->IsInModule(0x62), EC_OK);
}

TEST_F(BuiltTables, FindNewWatchTriesTheUnderscoredPublicName) {
  ASSERT_EQ(Symbols().Add_New_Element(GlobalScope()), EC_OK);
  ASSERT_EQ(Symbols().Add_New_Element(SymbolEntry("_flag", 0, LOC_DATA, 0x20)), EC_OK);
  ASSERT_EQ(Symbols().Add_New_Element(NewScope(1, SK_MODULE, "M", 0x100, 0x1FF)), EC_OK);
  ASSERT_EQ(Symbols().Add_New_Element(SymbolEntry("local", 1, LOC_DATA, 0x30, nullptr, 1)), EC_OK);
  Symbols().End_of_level(nullptr, BT_MODULE);
  // The scopes have to be closed and the procedure list formed before FindNewWatch can place the
  // address 0x120 in module M, which spans 0x100 to 0x1FF.
  Symbols().FormProcList();
  Info_Union info{};
  ASSERT_EQ(sld->FindNewWatch(0x120, "flag", info), EC_OK);
  EXPECT_STREQ(info.symbol.name, "_flag");
  EXPECT_EQ(info.symbol.address, 0x20u);
  ASSERT_EQ(sld->FindNewWatch(0x120, "local", info), EC_OK);
  EXPECT_EQ(info.symbol.address, 0x30u);
  // A name that is unknown in a known scope fails, whereas an address without a scope gives EC_OK
  // with nothing filled, as the test without a program shows.
  EXPECT_EQ(sld->FindNewWatch(0x120, "none", info), EC_FAIL);
}

TEST_F(BuiltTables, IntelPlmSymbolsTwoBytesApartAreWords) {
  ASSERT_EQ(Symbols().Add_New_Element(GlobalScope()), EC_OK);
  ASSERT_EQ(Symbols().Add_New_Element(NewScope(1, SK_MODULE, "M", 0x100, 0x1FF)), EC_OK);
  TTypeElement* byte = types->Pred_type_pointer(T_BYTE);
  // All three symbols are entered as bytes. From w to b is two addresses, 0x30 to 0x32, so w
  // counts as a word; from b to c is one, so b stays a byte.
  ASSERT_EQ(Symbols().Add_New_Element(SymbolEntry("w", 1, LOC_DATA, 0x30, byte, 1)), EC_OK);
  ASSERT_EQ(Symbols().Add_New_Element(SymbolEntry("b", 1, LOC_DATA, 0x32, byte, 1)), EC_OK);
  ASSERT_EQ(Symbols().Add_New_Element(SymbolEntry("c", 1, LOC_DATA, 0x33, byte, 1)), EC_OK);
  Symbols().End_of_level(nullptr, BT_MODULE);
  Symbols().FormProcList();
  struct Case {
    VENDORFORMAT vendor;
    LANGUAGETYPE main;
    const char* name;
    TYPE type;
  } cases[] = {{VF_INTEL, LT_PLM, "w", T_WORD}, {VF_INTEL, LT_PLM, "b", T_BYTE},
               {VF_INTEL, LT_ASM, "w", T_BYTE}, {VF_KEIL, LT_PLM, "w", T_BYTE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " vendor " + std::to_string(c.vendor) + " language " + std::to_string(c.main));
    // Vendor and language are changed with the same symbols in place, so the type is decided at
    // lookup. The last two cases still get a byte for w after the first got a word, which shows
    // that the stored entry is not altered.
    sld->Loader().holder.vendor = c.vendor;
    sld->Loader().holder.SetMainLang(c.main);
    Info_Union info{};
    ASSERT_EQ(sld->FindNewWatch(0x120, c.name, info), EC_OK);
    ASSERT_NE(info.symbol.type, nullptr);
    EXPECT_EQ(info.symbol.type->code, c.type);
  }
}

TEST_F(EngineSession, EveryQueryWithoutAProgramGivesNothing) {
  Info_Union info{};
  // Set to a value other than kNoAddress, so that the check below proves SearchRange wrote to it.
  FRAME range{1, 1};
  EXPECT_EQ(sld->FindSymbolInScope("x", 0), EC_FAIL);
  EXPECT_EQ(sld->FindLocalSymbol("x", 0, info), EC_FAIL);
  EXPECT_EQ(sld->FindPublicSymbol("x", info), EC_FAIL);
  EXPECT_EQ(sld->FindNewWatch(0, "x", info), EC_OK);  // no scope of the address: nothing filled
  EXPECT_EQ(sld->ReturnFindSymbol(info), EC_FAIL);
  EXPECT_EQ(sld->SetFirstPublicSymbol(), 0);
  EXPECT_EQ(sld->SetFirstLocalSymbol(), 0);
  EXPECT_EQ(sld->SetNextSymbol(), 0);
  EXPECT_EQ(sld->SetCurrentModule(), nullptr);
  EXPECT_EQ(sld->SetCurrentModule(1), nullptr);
  EXPECT_EQ(sld->FindModuleID("x"), 0xFFFF);
  EXPECT_EQ(sld->FindModuleInScopeID("x", 0), 0xFFFF);
  EXPECT_EQ(sld->IsLineListExist(1), 0);
  EXPECT_EQ(sld->IsModuleListExist(), 0);
  EXPECT_EQ(sld->FindExistModule(), 0xFFFF);
  EXPECT_EQ(sld->IsModuleFileListExist(1), 0);
  EXPECT_EQ(sld->RetModuleName(1), nullptr);
  EXPECT_EQ(sld->FindLineAddress(0), nullptr);
  EXPECT_EQ(sld->FindNearestLineAddress(0), nullptr);
  EXPECT_EQ(sld->FindNearestLineAddressBack(0), nullptr);
  EXPECT_EQ(sld->FindLine(0), EC_FAIL);
  EXPECT_EQ(sld->FindSourceLine(nullptr), 0);
  EXPECT_EQ(sld->ConvertSource2List(4), 0);
  EXPECT_EQ(sld->ConvertList2Source(0, 4), 0);
  EXPECT_EQ(sld->FindLineInModule(1, 0), nullptr);
  EXPECT_EQ(sld->ReturnFindLine(), nullptr);
  // Here the empty answer is 0, not the 0xFFFF that the module searches above give, so the two
  // cannot be tested in the same way.
  EXPECT_EQ(sld->ReturnFindLineModId(), 0);
  EXPECT_EQ(sld->ReturnLineInfo(info), EC_FAIL);
  EXPECT_EQ(sld->GetModuleLanguage(), LT_NOTSET);
  EXPECT_EQ(sld->GetFirstModuleLanguage(), LT_NOTSET);
  sld->SearchRange(0x10, range);
  EXPECT_EQ(range.start, kNoAddress);
  EXPECT_EQ(sld->UpdateModulePathList(), 0);
  // Having no modules is no error: the call succeeds and leaves an empty list.
  EXPECT_EQ(sld->FormModuleList(), EC_OK);
  EXPECT_EQ(sld->Modules().First(), nullptr);
}

}  // namespace
