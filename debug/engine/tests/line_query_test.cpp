// Line, module and bank queries of the debug-session object on real sdcc
// programs, and every query's "nothing" answer without a source level.
#include <gtest/gtest.h>

#include <string>

#include "debug/engine/tests/SimSession.h"

namespace {

// Line queries give the address range and the module each id stands for: the tests below find main
// at 0x62 to 0x90 and util around 0xF0. The ids have gaps, and 99 is used as an id no module has.
constexpr unsigned short kMain = 1;  // module ids of the fixture
constexpr unsigned short kUtil = 4;

// Each test gets its own fixture object, so the current module and program counter set by one test
// never reach another.
class LineQueries : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so no query runs on a session whose
  // program did not load.
  void SetUp() override { ASSERT_EQ(session_.Load(FixtureFolder() + "main.omf"), EC_OK); }
  TDebugClass& debug() { return session_.debug; }
  SimSession session_;
};

TEST_F(LineQueries, RecordsByAddress) {
  Info_Union out{};
  char module[16] = {};
  // Lines 14 and 17 start at 0x86: the line table's record of the address
  // is the later line.
  ASSERT_EQ(debug().FindLineNumbered(0x86, out, module, sizeof module), 1);
  EXPECT_EQ(out.line.line, 17u);
  EXPECT_EQ(out.line.moduleId, kMain);
  EXPECT_STREQ(module, "main");
  // Three bytes hold two characters and the terminator, so "util" comes back as "ut" and the call
  // still reports success.
  char shortName[3] = {};
  ASSERT_EQ(debug().FindLineNumbered(0xEC, out, shortName, sizeof shortName), 1);
  EXPECT_STREQ(shortName, "ut");  // cut to the buffer
  // Between two records: no record there, the earlier one is the nearest.
  EXPECT_EQ(debug().FindLineNumbered(0x87, out, module, sizeof module), 0);
  EXPECT_EQ(debug().FindBPLine(0x87), nullptr);
  TLineElement* nearest = debug().FindNearestLine(0x87);
  ASSERT_NE(nearest, nullptr);
  EXPECT_EQ(nearest->address, 0x86u);
  EXPECT_EQ(debug().FindSourceLine(nearest), 17);
  // FindBPLine wants the exact start of a record, and 0x88 is one, unlike 0x87 above.
  TLineElement* bp = debug().FindBPLine(0x88);
  ASSERT_NE(bp, nullptr);
  EXPECT_EQ(bp->LineNumber(), 18);
  // The pointers are compared, so both queries must hand out the same record and not equal copies.
  EXPECT_EQ(debug().FindLine(0x88), bp);
  EXPECT_EQ(debug().FindNearestLine(0x10), nullptr);  // before the first line
}

TEST_F(LineQueries, SourceLinesOfTheCurrentModule) {
  unsigned long address = 0;
  EXPECT_EQ(debug().FindExactExeLine(17, &address), 0);  // no current module yet
  // Loading by id also makes the module current. FindExactExeLine has no module argument, so the
  // cases below depend on this call.
  ASSERT_EQ(debug().SLDLoadModuleFile(kMain), EC_OK);
  EXPECT_EQ(debug().SLDCurrentModuleId(), kMain);
  struct Case {
    unsigned short line;
    int exact;               // FindExactExeLine
    unsigned long address;
    int executable;          // IsLineExecutable
    int code;                // HasLineCode
  };
  const Case cases[] = {{8, 1, 0x62, 1, 1},  {14, 1, 0x86, 0, 1}, {17, 1, 0x86, 1, 1},  // 17 owns the address 14 shares
                        {18, 1, 0x88, 1, 1}, {4, 0, 0, 0, 0},     {22, 0, 0, 0, 0},     {0, 0, 0, 0, 0},
                        {999, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    address = 0;
    EXPECT_EQ(debug().FindExactExeLine(c.line, &address), c.exact) << c.line;
    // A failed lookup is judged by its return value alone; what it leaves in the address is not
    // fixed here.
    if (c.exact == 1) {
      EXPECT_EQ(address, c.address) << c.line;
    }
    EXPECT_EQ(debug().IsLineExecutable(c.line, kMain), c.executable) << c.line;
    EXPECT_EQ(debug().HasLineCode(c.line, kMain), c.code) << c.line;
  }
  // By file name; util becomes current.
  ASSERT_EQ(debug().SLDLoadModuleFile("util.c"), EC_OK);
  ASSERT_EQ(debug().FindExactExeLine(14, &address), 1);
  EXPECT_EQ(address, 0xF7u);
  EXPECT_EQ(debug().SLDLoadModuleFile(99), EC_INCONSISTENT);
  EXPECT_EQ(debug().SLDLoadModuleFile("UTIL.c"), EC_INCONSISTENT);  // the exact name only
}

TEST_F(LineQueries, SetLineValueUsesTheGivenOrTheCurrentModule) {
  uint32_t address = 0;
  EXPECT_EQ(debug().SetLineValue(&address, 18, 0xFFFF, 1), 0);
  EXPECT_EQ(debug().SetLineValue(&address, 18, 0, 0), 0);  // no current module
  // With the last argument 1 the given module is used, so this works although no module is
  // current.
  EXPECT_EQ(debug().SetLineValue(&address, 18, kMain, 1), 1);
  EXPECT_EQ(address, 0x88u);
  ASSERT_EQ(debug().SLDLoadModuleFile(kUtil), EC_OK);
  EXPECT_EQ(debug().SetLineValue(&address, 14, 0, 0), 1);
  EXPECT_EQ(address, 0xF7u);
  EXPECT_EQ(debug().SetLineValue(&address, 14, 77, 1), 0);
}

TEST_F(LineQueries, ModulesByNameIdAndAddress) {
  char main[] = "main", util[] = "util", none[] = "none";
  EXPECT_EQ(debug().SLDFindModuleID(main), kMain);
  EXPECT_EQ(debug().SLDFindModuleID(util), kUtil);
  // 0xFFFF is the answer for no module, so it cannot serve as a real id.
  EXPECT_EQ(debug().SLDFindModuleID(none), 0xFFFF);
  EXPECT_STREQ(debug().SLDRetModuleName(kUtil), "util");
  EXPECT_EQ(debug().GetModuleName(kUtil), "util");
  EXPECT_EQ(debug().GetModuleName(99), "");
  EXPECT_EQ(debug().SLDIsModuleFileListExist(kUtil), 1);
  EXPECT_EQ(debug().SLDIsModuleFileListExist(7), 0);  // the library part has no source

  unsigned short module = 0;
  // FindModuleOrigin takes no address. It answers for the program counter, which must therefore be
  // set first.
  ASSERT_EQ(debug().SetNewPCCounter(0xF0), EC_OK);
  ASSERT_EQ(debug().FindModuleOrigin(module), 1);
  EXPECT_EQ(module, kUtil);
  ASSERT_EQ(debug().SetNewPCCounter(0x70), EC_OK);
  ASSERT_EQ(debug().FindModuleOrigin(module), 1);
  EXPECT_EQ(module, kMain);

  // IsAddrInModule tests against the current module only, so 0xF0 is refused here although it
  // belongs to util.
  ASSERT_NE(debug().SLDSetCurrentModule(kMain), nullptr);
  EXPECT_EQ(debug().IsAddrInModule(0x90), EC_OK);
  EXPECT_NE(debug().IsAddrInModule(0xF0), EC_OK);

  // Making main current did not load its text. GetModulePath then returns EC_OK without writing,
  // so a caller cannot take EC_OK as proof of a filled path.
  std::string path = "untouched";
  EXPECT_EQ(debug().GetModulePath(kMain, path), EC_OK);
  EXPECT_EQ(path, "untouched");  // the text is not loaded yet
  ASSERT_EQ(debug().SLDLoadModuleFile(kMain), EC_OK);
  EXPECT_EQ(debug().GetModulePath(kMain, path), EC_OK);
  // Both sides are brought to one form, since the same file may be spelled with different
  // separators or relative parts.
  EXPECT_EQ(std::filesystem::weakly_canonical(path), std::filesystem::weakly_canonical(FixtureFolder() + "main.c"));
}

TEST_F(LineQueries, MixedViewHeaderAndText) {
  char header[256] = "unchanged", text[256] = "unchanged";
  // 0x87 lies between two records. The mixed view needs a record at the exact address and does not
  // use the nearest one, and on failure the header stays as it was.
  EXPECT_NE(debug().FormatAmbrelSourceLine(header, text, 0x87), EC_OK);
  EXPECT_STREQ(header, "unchanged");
  ASSERT_EQ(debug().FormatAmbrelSourceLine(header, text, 0x88), EC_OK);
  EXPECT_STREQ(header, "#main#18:");
  EXPECT_STREQ(text, "    sum = add_scaled(i);");
}

TEST(MixedView, HeaderOfAnUpperCaseModule) {
  // Line 25 of module MAIN holds code.
  TempFolder folder;
  std::string source;
  for (int line = 1; line <= 22; ++line) source += "/* line " + std::to_string(line) + " */\n";
  source += "unsigned char hits;\n";   // 23
  source += "void main(void) {\n";     // 24
  source += "  hits = 3;\r\n";         // 25, a CR LF line end among LF ones
  source += "  for (;;) {\n  }\n}\n";  // 26-28
  folder.Write("MAIN.c", source);
  std::string program = SdccBuild(folder, {"MAIN.c"});
  ASSERT_FALSE(program.empty()) << "sdcc failed";
  SimSession session;
  ASSERT_EQ(session.Load(program), EC_OK);
  unsigned long address = 0;
  unsigned short module = 0;
  // The address is asked for by module and line instead of being written down, so the test does
  // not depend on where sdcc places the code.
  ASSERT_EQ(session.debug.ValidateLineNumber("#MAIN#25", &address, &module), 1);
  char header[256] = {}, text[256] = {};
  ASSERT_EQ(session.debug.FormatAmbrelSourceLine(header, text, address), EC_OK);
  EXPECT_STREQ(header, "#MAIN#25:");
  // The CR of the line end is dropped while the leading spaces stay.
  EXPECT_STREQ(text, "  hits = 3;");
}

TEST_F(LineQueries, NoBankingMeansPlainAddresses) {
  EXPECT_EQ(debug().IsBankEnable(), 0);
  EXPECT_EQ(debug().GetDebugInfoAddr(0x1234), 0x1234u);
  // An address wider than 16 bits also passes unchanged: without banking no upper bits are cut off
  // or read as a bank.
  EXPECT_EQ(debug().GetDebugInfoAddr(0x31234), 0x31234u);
  EXPECT_EQ(debug().GetBankNum(), 0);
  EXPECT_EQ(debug().UserBankNumber(), 0);
  EXPECT_EQ(debug().GetBankStartAddr(), 0u);
  EXPECT_EQ(debug().GetBankStopAddr(), 0u);
  EXPECT_EQ(debug().GetBankMode(), 0);
  EXPECT_EQ(debug().GetBankSwitchAddr(), 0u);
  // Having no banks is not an error for this call.
  EXPECT_EQ(debug().SetCurrentBank(), EC_OK);
}

// The outputs start with recognisable values, so that a query which fails but still writes shows
// up where header and path are checked.
TEST(NoSourceLevel, EveryQueryGivesItsNothingAnswer) {
  SimSession session;
  TDebugClass& debug = session.debug;
  Info_Union out{};
  char name[16] = "x";
  char header[256] = "h", text[256] = "t";
  unsigned long address = 7;
  uint32_t address32 = 7;
  unsigned short module = 5;
  std::string path = "p";
  EXPECT_EQ(debug.FindLineNumbered(0, out, name, sizeof name), 0);
  EXPECT_EQ(debug.FindBPLine(0), nullptr);
  EXPECT_EQ(debug.FindNearestLine(0x100), nullptr);
  EXPECT_EQ(debug.FindLine(0), nullptr);
  EXPECT_EQ(debug.FindSourceLine(nullptr), 0);
  EXPECT_EQ(debug.FindExactExeLine(1, &address), 0);
  EXPECT_EQ(debug.IsLineExecutable(1, 1), 0);
  EXPECT_EQ(debug.HasLineCode(1, 1), 0);
  EXPECT_EQ(debug.SetLineValue(&address32, 1, 1, 1), 0);
  EXPECT_EQ(debug.SLDFindLineInModule(1, 0), nullptr);
  EXPECT_EQ(debug.FormatAmbrelSourceLine(header, text, 0), EC_FAIL);
  EXPECT_STREQ(header, "h");
  // The form of "nothing" depends on the return type: 0xFFFF for an id, null for a pointer, 0 for
  // a count or flag.
  EXPECT_EQ(debug.SLDCurrentModuleId(), 0xFFFF);
  EXPECT_EQ(debug.SLDSetCurrentModule(1), nullptr);
  EXPECT_EQ(debug.SLDSetCurrentModule(), nullptr);
  EXPECT_EQ(debug.SLDRetModuleName(1), nullptr);
  // GetModuleName gives an empty text where SLDRetModuleName gives null, so only the latter needs
  // a null check.
  EXPECT_EQ(debug.GetModuleName(1), "");
  EXPECT_EQ(debug.SLDFindModuleID(name), 0xFFFF);
  EXPECT_EQ(debug.SLDFindModuleInScopeID(name, 0), 0xFFFF);
  EXPECT_EQ(debug.FindModuleOrigin(module), 0);
  // The code here differs from the EC_FAIL of the loaders below, so callers do better to compare
  // with EC_OK than with one failure code.
  EXPECT_EQ(debug.IsAddrInModule(0), static_cast<ERRORCODE>(23));
  EXPECT_EQ(debug.SLDModuleListHead(), nullptr);
  EXPECT_EQ(debug.SLDIsModuleListExist(), 0);
  EXPECT_EQ(debug.SLDIsModuleFileListExist(1), 0);
  EXPECT_EQ(debug.SLDLoadModuleFile(1), EC_FAIL);
  EXPECT_EQ(debug.SLDLoadModuleFile("main.c"), EC_FAIL);
  EXPECT_EQ(debug.GetModulePath(1, path), EC_FAIL);
  EXPECT_EQ(path, "p");
  EXPECT_EQ(debug.IsBankEnable(), 0);
  EXPECT_EQ(debug.GetDebugInfoAddr(0x4321), 0x4321u);
  EXPECT_EQ(debug.SLDRetLineNum(), 0);
  EXPECT_EQ(debug.SLDRetModuleNum(), 0);
  EXPECT_EQ(debug.SLDRetProcNum(), 0);
  EXPECT_EQ(debug.FindLocalSymbol(name, 0, out), EC_FAIL);
  EXPECT_EQ(debug.GlobalFirst(text), EC_FAIL);
  EXPECT_EQ(debug.LocalFirst(text), EC_FAIL);
  EXPECT_EQ(debug.SymbolNext(text), EC_FAIL);
  EXPECT_EQ(debug.FormatVarString(text), EC_FAIL);
  // These two and ValidateLineNumber report 0 for not found, unlike the symbol calls above, which
  // return an ERRORCODE.
  EXPECT_EQ(debug.FindReplaceSymbolAddr(LOC_CODE, 0, 1, out), 0);
  EXPECT_EQ(debug.ReplaceFindNearestSymbolAddr(0, 1, out, LOC_CODE), 0);
  EXPECT_EQ(debug.ValidateLineNumber("#1", &address, &module), 0);
  // The same once a source-level object exists but nothing is loaded.
  ASSERT_EQ(debug.CreateSourceLevelDebug(), EC_OK);
  EXPECT_EQ(debug.FindLineNumbered(0, out, name, sizeof name), 0);
  EXPECT_EQ(debug.FindExactExeLine(1, &address), 0);
  EXPECT_EQ(debug.GlobalFirst(text), EC_FAIL);
  EXPECT_EQ(debug.IsAddrInModule(0), static_cast<ERRORCODE>(23));
  EXPECT_EQ(debug.SLDCurrentModuleId(), 0xFFFF);
}

}  // namespace
