// The debug-session object's life and program load, on the simulator with
// real programs made by sdcc: construction values, the load and its
// language switch, the start-up skip, the project file names and the end
// of the loaded code.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "debug/engine/DebugState.h"
#include "debug/engine/EngineState.h"
#include "debug/engine/PathCollection.h"
#include "debug/engine/tests/SimSession.h"

namespace {

std::string BlinkyHex() {
  return std::string(NORVANE_SOURCE_DIR) + "/samples/blinky/blinky.ihx";
}

TEST(DebugSession, ConstructionValuesAndTheObjectRegistration) {
  TempFolder folder;
  {
    TDebugClass debug(DT_EMULATOR, folder.path);
    EXPECT_EQ(debug.runState, ST_STOPPED);
    EXPECT_EQ(debug.clearTraceBeforeRun, 1);
    EXPECT_EQ(debug.mixedSource, 1);
    EXPECT_EQ(debug.langState, LS_ASM);
    EXPECT_EQ(debug.exprFormat, VEF_DEC);
    EXPECT_EQ(debug.vendorFormat, VF_KEIL);
    EXPECT_EQ(debug.GetCommErr(), 0);
    EXPECT_EQ(debug.FindStartupSkip(), debug.ResetPCCounter());
    EXPECT_EQ(debug.RetSLDPtr(), nullptr);
    EXPECT_EQ(debug.GetTypeTablePtr(), nullptr);
    EXPECT_EQ(debug.GetExprLang(), LS_ASM);
    EXPECT_EQ(pathwise::LastDebugObject(), &debug);
    debug.ToggleSource();
    EXPECT_EQ(debug.IsMixedSource(), 0);
  }
  EXPECT_EQ(pathwise::LastDebugObject(), nullptr);
}

TEST(DebugSession, InitSetsUpPathsTypesAndControlsAndTheDestructorEmptiesThePaths) {
  {
    SimSession session;
    TDebugClass& debug = session.debug;
    ASSERT_NE(debug.GetTypeTablePtr(), nullptr);
    EXPECT_EQ(debug.TChipConfig::GetTypeTablePtr(), debug.GetTypeTablePtr());
    DebugControls controls = debug.GetDebugControl();
    EXPECT_EQ(controls.word[4], 2);
    EXPECT_EQ(controls.word[5], 1);
    EXPECT_EQ(controls.word[9], 1);
    EXPECT_EQ(controls.word[10], 0);
    // The program folder and the root entry.
    EXPECT_EQ(pathwise::PathCollection().GetPathNum(), 2);
    EXPECT_EQ(debug.GetEMUMode(), EM_SIMULATOR);
  }
  EXPECT_EQ(pathwise::PathCollection().GetPathNum(), 0);
}

TEST(DebugSession, LoadOfTheFixtureFormsModulesAndCounts) {
  SimSession session;
  TDebugClass& debug = session.debug;
  ASSERT_EQ(session.Load(FixtureFolder() + "main.omf"), EC_OK);
  EXPECT_EQ(debug.IsSLDExist(), 1);
  EXPECT_EQ(debug.SLDRetLineNum(), 22);
  EXPECT_EQ(debug.SLDRetModuleNum(), 3);
  EXPECT_GT(debug.SLDRetProcNum(), 0);
  // A C program: language state 0, and the type table follows it.
  EXPECT_EQ(debug.langState, LS_C);
  EXPECT_EQ(debug.GetTypeTablePtr()->RetLang(), LS_C);
  EXPECT_EQ(debug.GetExprLang(), LS_C);
  // The program's folder is the module path: both sources are found there.
  EXPECT_EQ(debug.SLDIsModuleListExist(), 1);
  ModuleStruct* first = debug.SLDModuleListHead();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->moduleName, "main");
  EXPECT_EQ(first->fileFound, 1);
  // The code is in the simulator's code space (LJMP at the reset address).
  unsigned char reset = 0;
  ASSERT_EQ(debug.ReadBlock(LOC_CODE, 0, 1, &reset, -1), EC_OK);
  EXPECT_EQ(reset, 0x02);
}

TEST(DebugSession, LoadWithoutPathOrSourceLevelChangesNothing) {
  SimSession session;
  TDebugClass& debug = session.debug;
  std::vector<std::string> project;
  const int paths = pathwise::PathCollection().GetPathNum();
  debug.langState = LS_PLM;
  debug.vendorFormat = VF_KEIL;
  EXPECT_EQ(debug.SLDLoadProgram(nullptr, nullptr, 0, project), EC_NOFILE);
  EXPECT_EQ(debug.langState, LS_PLM);
  EXPECT_EQ(pathwise::PathCollection().GetPathNum(), paths);
  // Without CreateSourceLevelDebug: 1 (after the language was taken).
  std::string path = FixtureFolder() + "main.omf";
  EXPECT_EQ(debug.SLDLoadProgram(path.c_str(), nullptr, 0, project), EC_FAIL);
  EXPECT_EQ(debug.IsSLDExist(), 0);
}

TEST(DebugSession, VendorFormatsSetTheLanguageAndAChangedMainLanguageReloadsTypes) {
  struct Case {
    VENDORFORMAT vendor;
    LANGSTATE before;
    LANGSTATE after;  // once the program's main language was taken
  };
  const Case cases[] = {
      {VF_INTEL, LS_C, LS_PLM},                        // 4: PL/M, and the modules become PL/M
      {VF_KEIL, LS_ASM, LS_C},                         // 0: C
      {VF_OLD_BSO, LS_C, LS_ASM},                      // 16 keeps 0, the assembler modules make it 2
      {static_cast<VENDORFORMAT>(6), LS_C, LS_ASM},    // Metalink: 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.vendor));
    SimSession session;
    TDebugClass& debug = session.debug;
    debug.langState = c.before;
    ASSERT_EQ(session.Load(FixtureFolder() + "main.omf", c.vendor), EC_OK);
    EXPECT_EQ(debug.langState, c.after);
    EXPECT_EQ(debug.GetTypeTablePtr()->RetLang(), c.after);
  }
}

TEST(DebugSession, HexFileGivesItsResultAndTheAssemblerLanguage) {
  SimSession session;
  TDebugClass& debug = session.debug;
  debug.langState = LS_C;
  ASSERT_EQ(session.Load(BlinkyHex(), VF_INTELHEX), EC_HEXLOADED);
  // A HEX file's "main language" is assembler.
  EXPECT_EQ(debug.langState, LS_ASM);
  // Nothing names main: the reset PC stays and there is nothing to skip.
  EXPECT_EQ(debug.SetStartupSkip(), EC_FAIL);
  EXPECT_EQ(debug.FindStartupSkip(), debug.ResetPCCounter());
}

TEST(DebugSession, StartupSkipTakesTheFirstCodeSymbolOfMain) {
  TempFolder folder;
  folder.Write("skip.c", "unsigned char _main;\nvoid main(void) {\n  _main = 1;\n  for (;;) {\n  }\n}\n");
  std::string program = SdccBuild(folder, {"skip.c"});
  ASSERT_FALSE(program.empty()) << "sdcc failed";
  SimSession session;
  TDebugClass& debug = session.debug;
  ASSERT_EQ(session.Load(program), EC_OK);
  Info_Union data{};
  char bit = -1;
  char name[] = "_main";
  ASSERT_EQ(debug.FindSymbol(name, data, bit), EC_OK);
  EXPECT_NE(data.symbol.space, LOC_CODE);  // "_main" is the data byte
  EXPECT_EQ(debug.SetStartupSkip(), EC_OK);
  EXPECT_EQ(debug.FindStartupSkip(), 0x62u);  // "main", the code label
  EXPECT_EQ(debug.IsAddrInBPArea(0x62), 1);
}

TEST(DebugSession, StartupSkipOfTheFixtureStopsAtMain) {
  SimSession session;
  ASSERT_EQ(session.Load(FixtureFolder() + "main.omf"), EC_OK);
  EXPECT_EQ(session.debug.SetStartupSkip(), EC_OK);
  EXPECT_EQ(session.debug.FindStartupSkip(), 0x86u);
  // Without a source level nothing is found.
  session.debug.SLDDelete();
  EXPECT_EQ(session.debug.SetStartupSkip(), EC_FAIL);
}

TEST(DebugSession, CorrectFileComparesWholeNamesWithoutCase) {
  TempFolder folder;
  TDebugClass debug(DT_EMULATOR, folder.path);
  struct Case {
    std::vector<std::string> project;
    const char* name;
    int found;
    const char* result;
  };
  const Case cases[] = {
      {{"/p/a.c"}, "a.c", 0, "a.c"},                          // one entry: only the folder
      {{"/p/", "/p/data.c"}, "a.c", 0, "a.c"},                // no substring matches
      {{"/p/", "/p/src/A.C"}, "a.c", 1, "/p/src/A.C"},
      {{"/p/", "C:\\WORK\\UTIL.C", "/p/util.c"}, "util.c", 1, "C:\\WORK\\UTIL.C"},  // the first wins
      {{}, "a.c", 0, "a.c"},
  };
  for (const Case& c : cases) {
    std::string name = c.name;
    EXPECT_EQ(debug.GetCorrectFile(name, c.project), c.found) << c.name;
    EXPECT_EQ(name, c.result);
  }
}

TEST(DebugSession, ProjectEntriesFixTheModulesFiles) {
  // The sources in another folder, in other letter case: only the project
  // list names them.
  TempFolder sources;
  std::string text;
  for (const char* name : {"main.c", "util.c"}) {
    std::ifstream in(FixtureFolder() + name);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    sources.Write(name == std::string("main.c") ? "MAIN.C" : "lib/Util.C", text);
  }
  TempFolder programFolder;
  std::ifstream omf(FixtureFolder() + "main.omf", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(omf)), std::istreambuf_iterator<char>());
  std::string program = programFolder.Write("main.omf", bytes);

  SimSession session;
  TDebugClass& debug = session.debug;
  ASSERT_EQ(session.Load(program, VF_KEIL, {sources.path, "MAIN.C", sources.path + "lib/Util.C"}), EC_OK);
  ModuleStruct* main = debug.SLDModuleListHead();
  ASSERT_NE(main, nullptr);
  ASSERT_NE(main->next, nullptr);
  ModuleStruct* util = main->next;
  EXPECT_EQ(main->fixedLocation, 1);
  EXPECT_EQ(main->fileFound, 1);
  EXPECT_EQ(main->fileName, "MAIN.C");
  EXPECT_EQ(util->fileName, "Util.C");
  EXPECT_EQ(util->folder, sources.path + "lib/");
  // The third module has no project file: not found.
  ASSERT_NE(util->next, nullptr);
  EXPECT_EQ(util->next->fileFound, 0);
  // Both texts load from the project's places.
  EXPECT_EQ(debug.SLDLoadModuleFile(main->moduleId), EC_OK);
  EXPECT_EQ(debug.SLDLoadModuleFile(util->moduleId), EC_OK);
  std::string path;
  EXPECT_EQ(debug.GetModulePath(util->moduleId, path), EC_OK);
  EXPECT_EQ(path, sources.path + "lib/Util.C");
}

TEST(DebugSession, CodeEndIsTheHighestLoadedByteBelowTheMonitor) {
  struct Case {
    uint32_t address;  // the only byte that is not erased (0xFF)
    int32_t end;
  };
  const Case cases[] = {{0x1234, 0x1234}, {0xF400, 0}, {0xF3FF, 0xF3FF}, {0x0000, 0}, {0x0001, 1}, {0xEFFF, 0xEFFF}};
  SimSession session;
  TDebugClass& debug = session.debug;
  for (const Case& c : cases) {
    ASSERT_EQ(debug.ClearCode(), EC_OK);
    unsigned char one = 0xA5;
    ASSERT_EQ(debug.WriteBlock(LOC_CODE, c.address, 1, &one, -1), EC_OK);
    EXPECT_EQ(debug.CodeEndAdrs(), c.end) << std::hex << c.address;
  }
  ASSERT_EQ(debug.ClearCode(), EC_OK);
  EXPECT_EQ(debug.CodeEndAdrs(), 0);
}

TEST(DebugSession, PrepareLoadClearsCodeOnlyWhenAsked) {
  SimSession session;
  TDebugClass& debug = session.debug;
  unsigned char one = 0x11, read = 0;
  ASSERT_EQ(debug.WriteBlock(LOC_CODE, 0x100, 1, &one, -1), EC_OK);
  debug.PrepareLoad(1);
  ASSERT_EQ(debug.ReadBlock(LOC_CODE, 0x100, 1, &read, -1), EC_OK);
  EXPECT_EQ(read, 0x11);
  debug.PrepareLoad(0);
  ASSERT_EQ(debug.ReadBlock(LOC_CODE, 0x100, 1, &read, -1), EC_OK);
  EXPECT_EQ(read, 0xFF) << "erased";
}

TEST(DebugSession, TypeTableChangeAndNewChip) {
  SimSession session;
  TDebugClass& debug = session.debug;
  debug.langState = LS_PLM;
  EXPECT_EQ(debug.ChangeTypeTable(), EC_OK);
  EXPECT_EQ(debug.GetTypeTablePtr()->RetLang(), LS_PLM);
  EXPECT_EQ(debug.InitNewChip(), EC_OK);
  // Without a type table the change fails.
  TempFolder folder;
  TDebugClass bare(DT_EMULATOR, folder.path);
  EXPECT_EQ(bare.ChangeTypeTable(), EC_FAIL);
}

}  // namespace
