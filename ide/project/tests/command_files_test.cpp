// The Keil tools' command files and the Convert vectors formed from the
// project settings: whole texts and vectors for a new project's settings,
// and the cases each control's rule turns on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ide/project/CommandFiles.h"
#include "ide/project/EcppConvert.h"
#include "ide/project/WorkspaceTreeCore.h"

namespace ide {
namespace {

// The settings of a new project (as the IDE makes one), named "blinky".
CCommonPrjSettings NewSettings() {
  CCommonPrjSettings s;
  CWorkspaceTreeCore tree;
  // The name comes back in later expectations, as REGFILE(.\blinky.orc) and -LLIB:blinky. The
  // tests start from these defaults and change single fields, so a changed default shows up in
  // many expected texts at once.
  tree.SetNewProjectDefaults("blinky", s, true);
  return s;
}

// The folders are given by position. The second and the fourth are the ones that reach the
// compiler's INCDIR control, joined by a semicolon; BIN and LIB do not appear in the text.
const EnvFolders kEnv{"/keil/C51/BIN", "/keil/C51/INC", "/keil/C51/LIB", "/keil/C51/INC/Atmel"};

TEST(A51CommandFile, NewProjectAndEachRule) {
  CCommonPrjSettings s = NewSettings();
  // Starts false so that the check after the call proves the function set it.
  bool listing = false;
  EXPECT_EQ(A51CommandText(s, "/p/start up.a51", "/p/obj/", listing),
            "\"/p/start up.a51\" SET (SMALL) DEBUG EP OBJECT(/p/obj/start up.obj) ");
  EXPECT_TRUE(listing);

  struct Case {
    const char* name;
    // A plain function pointer: the lambdas convert to it because they capture nothing, so a case
    // can change nothing but the settings it is handed.
    void (*change)(CCommonPrjSettings&);
    const char* text;
    bool listing;
  };
  // asmMacros chooses between GENONLY (1) and GEN (2) when MPL is on; with both macro processors
  // off the same 2 yields just NOMACRO. The SET control always opens with the memory model, then
  // the user's symbols: model 1 and "  ONE     TWO " become (COMPACT,ONE,TWO), with runs of blanks
  // reduced to one comma.
  const Case cases[] = {
      {"both macro switches off", [](CCommonPrjSettings& c) { c.a51.standardMacros = 0; c.listing.asmMacros = 2; },
       "\"s.a51\" NOMACRO SET (SMALL) DEBUG EP OBJECT(o/s.obj) ", true},
      {"MPL, first level", [](CCommonPrjSettings& c) { c.a51.mplMacros = 1; c.listing.asmMacros = 1; },
       "\"s.a51\" MPL GENONLY SET (SMALL) DEBUG EP OBJECT(o/s.obj) ", true},
      {"MPL, all expansions", [](CCommonPrjSettings& c) { c.a51.mplMacros = 1; c.listing.asmMacros = 2; },
       "\"s.a51\" MPL GEN SET (SMALL) DEBUG EP OBJECT(o/s.obj) ", true},
      {"no SFR names, include and misc trimmed",
       [](CCommonPrjSettings& c) {
         // Both texts lose their outer blanks before use. The percent sign in the misc controls
         // must come through as it is, so the text may not be treated as a format string.
         c.a51.defineSfrNames = 0;
         c.a51.includePaths = "  inc  ";
         c.a51.miscControls = " XR 50% ";
       },
       "\"s.a51\" NOMOD51 INCDIR(inc) XR 50% SET (SMALL) DEBUG EP OBJECT(o/s.obj) ", true},
      {"two set symbols, compact",
       [](CCommonPrjSettings& c) {
         c.target.memoryModel = 1;
         c.a51.setSymbols = "  ONE     TWO ";
       },
       "\"s.a51\" SET (COMPACT,ONE,TWO) DEBUG EP OBJECT(o/s.obj) ", true},
      {"listing controls",
       [](CCommonPrjSettings& c) {
         // Several switches at once, to fix the order in which the controls are written. With
         // debugInfo at 0 the word DEBUG is left out.
         c.listing.asmConditional = 0;
         c.listing.asmSymbols = 0;
         c.listing.asmCrossReference = 1;
         c.listing.pageWidth = 132;
         c.listing.pageLength = 60;
         c.output.debugInfo = 0;
         c.target.memoryModel = 2;
       },
       "\"s.a51\" SET (LARGE) NOCOND NOSYMBOLS XREF PAGEWIDTH (132) PAGELENGTH (60) EP OBJECT(o/s.obj) ", true},
      {"no listing", [](CCommonPrjSettings& c) { c.listing.asmListing = 0; c.listing.asmSymbols = 0; },
       "\"s.a51\" SET (SMALL) DEBUG EP OBJECT(o/s.obj) ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh settings per case: besides the case's own change, A51CommandText itself writes to the
    // settings it gets.
    CCommonPrjSettings t = NewSettings();
    c.change(t);
    EXPECT_EQ(A51CommandText(t, "s.a51", "o/", listing), c.text);
    // The flag follows asmListing. In the last case it is false, and NOSYMBOLS is missing although
    // asmSymbols is 0, because listing controls are not written without a listing.
    EXPECT_EQ(listing, c.listing);
  }
  CCommonPrjSettings trimmed = NewSettings();
  trimmed.a51.includePaths = "  inc  ";
  // Called for its effect on the settings; the returned text is not needed.
  A51CommandText(trimmed, "s.a51", "o/", listing);
  EXPECT_EQ(trimmed.a51.includePaths, "inc");  // the setting keeps the trimmed text
}

TEST(C51CommandFile, NewProjectAndEachRule) {
  CCommonPrjSettings s = NewSettings();
  bool listing = false;
  EXPECT_EQ(C51CommandText(s, "/p/main.c", "/p/", kEnv, listing),
            "\"/p/main.c\" DEBUG OBJECTEXTEND INCDIR(/keil/C51/INC;/keil/C51/INC/Atmel) OBJECT(\"/p/main.obj\") ");
  EXPECT_TRUE(listing);

  struct Case {
    const char* name;
    void (*change)(CCommonPrjSettings&);
    // Holding just the part that varies keeps the fixed head and tail of the text in one place, at
    // the comparison.
    const char* middle;  // between the source and INCDIR
  };
  // OPTIMIZE depends on level and emphasis together: level 8 with emphasis 1 writes nothing, level
  // 10 writes the emphasis without a number, and level 6 writes both, as in OPTIMIZE(6,SIZE). The
  // interrupt vector address is written in decimal, so 0x8000 becomes INTVECTOR(32768).
  const Case cases[] = {
      {"level 8 emphasis 1: nothing", [](CCommonPrjSettings& c) { c.c51.optimizeLevel = 8; c.c51.optimizeEmphasis = 1; },
       "DEBUG OBJECTEXTEND "},
      {"level 10 emphasis 0", [](CCommonPrjSettings& c) { c.c51.optimizeLevel = 10; c.c51.optimizeEmphasis = 0; },
       "OPTIMIZE(SIZE) DEBUG OBJECTEXTEND "},
      {"level 6 speed", [](CCommonPrjSettings& c) { c.c51.optimizeLevel = 6; c.c51.optimizeEmphasis = 1; },
       "OPTIMIZE(6,SPEED) DEBUG OBJECTEXTEND "},
      {"level 6 size", [](CCommonPrjSettings& c) { c.c51.optimizeLevel = 6; c.c51.optimizeEmphasis = 0; },
       "OPTIMIZE(6,SIZE) DEBUG OBJECTEXTEND "},
      {"model, rom, warning level, registers",
       [](CCommonPrjSettings& c) {
         // One long case that fixes the order of the controls from the memory model to MODP2. The
         // REGFILE name is formed from the project name, and the fuzzy value 5 is written as a
         // number.
         c.target.memoryModel = 2;
         c.target.codeRomSize = 1;
         c.c51.warningLevel = 0;
         c.c51.globalRegisterColoring = 1;
         c.c51.keepVariableOrder = 1;
         c.c51.ansiIntegerPromotion = 0;
         c.c51.floatFuzzy = 5;
         c.c51.noAbsoluteRegisters = 1;
         c.target.useMultipleDptr = 1;
       },
       "LARGE ROM(COMPACT) WARNINGLEVEL(0) REGFILE(.\\blinky.orc) ORDER NOINTPROMOTE FLOATFUZZY(5) NOAREGS MODP2 DEBUG "
       "OBJECTEXTEND "},
      {"no vectors", [](CCommonPrjSettings& c) { c.c51.interruptVectors = 0; }, "NOINTVECTOR DEBUG OBJECTEXTEND "},
      {"vector address", [](CCommonPrjSettings& c) { c.c51.interruptVectorAddress = 0x8000; },
       "INTVECTOR(32768) DEBUG OBJECTEXTEND "},
      {"misc without -EC words, define, browse",
       [](CCommonPrjSettings& c) {
         // Words starting with -EC are meant for the Convert step and are cut out here. Just the
         // word goes, not the blanks around it: what is left is "  SB  100%", which explains the
         // double blanks in the expected text.
         c.c51.miscControls = "-ECSAVEPP  SB -ECX 100%";
         c.c51.define = "MODE=2";
         c.output.browseInfo = 1;
       },
       "  SB  100% DEFINE(MODE=2) DEBUG OBJECTEXTEND BROWSE "},
      {"misc ending in an -EC word", [](CCommonPrjSettings& c) { c.c51.miscControls = "SB -ECEND"; },
       "SB  DEBUG OBJECTEXTEND "},
      {"listing controls",
       [](CCommonPrjSettings& c) {
         // Each switch adds its own word behind OBJECTEXTEND; cConditional works the other way
         // round and adds NOCOND when it is 0.
         c.listing.cListing = 1;
         c.listing.cAssemblyCode = 1;
         c.listing.cIncludeFiles = 1;
         c.listing.cSymbols = 1;
         c.listing.cConditional = 0;
         c.listing.pageWidth = 100;
         c.listing.preprocessorListing = 1;
       },
       "DEBUG OBJECTEXTEND CODE LISTINCLUDE SYMBOLS NOCOND PAGEWIDTH(100) PREPRINT "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCommonPrjSettings t = NewSettings();
    c.change(t);
    EXPECT_EQ(C51CommandText(t, "m.c", "o/", kEnv, listing),
              std::string("\"m.c\" ") + c.middle + "INCDIR(/keil/C51/INC;/keil/C51/INC/Atmel) OBJECT(\"o/m.obj\") ");
  }
  // No listing, and empty folders still give the INCDIR control.
  s.listing.cListing = 0;
  // With all folders empty INCDIR() is still written, with nothing between the parentheses. The
  // missing listing shows in the flag and not in the text, which has no extra control.
  EXPECT_EQ(C51CommandText(s, "m.c", "o/", EnvFolders{}, listing),
            "\"m.c\" DEBUG OBJECTEXTEND INCDIR() OBJECT(\"o/m.obj\") ");
  EXPECT_FALSE(listing);
  // The project's own path then stands alone, without a leading semicolon for the empty folders,
  // and its inner blank is kept.
  s.c51.includePaths = "my inc";
  EXPECT_EQ(C51CommandText(s, "m.c", "o/", EnvFolders{}, listing),
            "\"m.c\" DEBUG OBJECTEXTEND INCDIR(my inc) OBJECT(\"o/m.obj\") ");
}

TEST(BL51CommandFile, NewProjectAndEachRule) {
  CCommonPrjSettings s = NewSettings();
  // The second member is the object made for the link itself. Empty means there is none, and then
  // no empty pair of quotes is written after the inputs.
  const LinkInputs inputs{{"/p/main.obj", "/p/lib/util.lib"}, ""};
  bool kept = false;
  // std::nullopt means there is no linker input file, so the controls come from the settings. When
  // a text is given, as in the next call, it replaces them all, even RAMSIZE.
  EXPECT_EQ(BL51CommandText(s, inputs, "/p/blinky", std::nullopt, kept),
            "\"/p/main.obj\", \"/p/lib/util.lib\" to \"/p/blinky\" RAMSIZE(256) ");
  EXPECT_TRUE(kept);

  // The linker input file's text, and nothing else, follows the inputs and output.
  EXPECT_EQ(BL51CommandText(s, LinkInputs{{"/p/a.obj"}, "/p/blinky_lnk.obj"}, "/p/blinky",
                            std::string("CODE(0x100)\r\nRAMSIZE(128)\r\n"), kept),
            "\"/p/a.obj\", \"/p/blinky_lnk.obj\" to \"/p/blinky\" CODE(0x100)\r\nRAMSIZE(128)\r\n");

  // Nearly every linker control is switched on in one case, so that the long expected text fixes
  // their order as well as their spelling.
  CCommonPrjSettings t = NewSettings();
  t.target.codeBanking = 1;
  // The bank limits are texts and are copied as typed, not converted to numbers.
  t.target.bankAreaStart = "0x8000";
  t.target.bankAreaEnd = "0xFFFF";
  t.target.operatingSystem = 1;
  t.c51.globalRegisterColoring = 1;
  t.listing.pageWidth = 132;
  t.listing.linkMemoryMap = 0;
  t.listing.linkPublicSymbols = 0;
  t.listing.linkLocalSymbols = 0;
  t.listing.linkLineNumbers = 0;
  t.listing.linkCrossReference = 1;
  t.listing.linkGeneratedSymbols = 0;
  t.listing.linkLibrarySymbols = 0;
  // This text and the next two are trimmed before use. OVERLAY then puts one blank on each side of
  // its own, so " main ! *  " comes out as OVERLAY( main ! * ).
  t.bl51Misc.disableWarnings = " 16 ";
  t.bl51Misc.miscControls = " NOOVERLAY 5% ";
  t.bl51Misc.overlay = " main ! *  ";
  // A range and a segment list for the same memory class share one control, joined by " ,": CODE(
  // 0-0x7FFF ,?PR?MAIN ). Where one of them is empty, as for XDATA below, no comma is written.
  t.bl51Locate.codeRange = "0-0x7FFF";
  t.bl51Locate.codeSegments = "?PR?MAIN";
  t.bl51Locate.xdataSegments = "?XD?A";
  t.bl51Locate.pdataBase = "0x10";
  // A blank text trims to nothing, so no BIT control appears in the result.
  t.bl51Locate.bitBase = " ";
  t.bl51Locate.dataBase = "0x30";
  t.bl51Locate.idataSegments = "?ID?B";
  t.bl51Locate.stackSegments = "?STACK";
  t.bl51Locate.precedeSegments = "?PR?FIRST";
  EXPECT_EQ(BL51CommandText(t, LinkInputs{{"a.obj"}, ""}, "out", std::nullopt, kept),
            "\"a.obj\" to \"out\" BankArea(0x8000,0xFFFF) Rtx51Tiny REGFILE (.\\blinky.orc) PAGEWIDTH (132) NOMAP "
            "NOPUBLICS NOSYMBOLS NOLINES IXREF (NOGENERATED,NOLIBRARIES) RAMSIZE(256) DISABLEWARNING(16) "
            "NOOVERLAY 5% OVERLAY( main ! * ) CODE( 0-0x7FFF ,?PR?MAIN ) XDATA( ?XD?A ) PDATA( 0x10 ) DATA( 0x30 ) "
            "IDATA( ?ID?B ) STACK( ?STACK ) PRECEDE( ?PR?FIRST ) ");

  struct Xref {
    int generated, library;
    const char* control;
  };
  // The three combinations not covered by the long case above, which has both switches at 0. With
  // both on, IXREF stands without parentheses.
  const Xref xrefs[] = {{1, 1, "IXREF "}, {1, 0, "IXREF (NOLIBRARIES) "}, {0, 1, "IXREF (NOGENERATED) "}};
  for (const Xref& x : xrefs) {
    CCommonPrjSettings u = NewSettings();
    u.listing.linkCrossReference = 1;
    u.listing.linkGeneratedSymbols = x.generated;
    u.listing.linkLibrarySymbols = x.library;
    EXPECT_EQ(BL51CommandText(u, LinkInputs{{"a.obj"}, ""}, "out", std::nullopt, kept),
              std::string("\"a.obj\" to \"out\" ") + x.control + "RAMSIZE(256) ");
  }
  // Local symbols off alone writes NOSYMBOLS only; no linker listing: none of the listing controls.
  CCommonPrjSettings v = NewSettings();
  v.listing.linkLocalSymbols = 0;
  EXPECT_EQ(BL51CommandText(v, LinkInputs{{"a.obj"}, ""}, "out", std::nullopt, kept),
            "\"a.obj\" to \"out\" NOSYMBOLS RAMSIZE(256) ");
  // linkLocalSymbols is still 0 from the step before, so the missing NOSYMBOLS is due to the
  // listing being off. The flag turns false with it.
  v.listing.linkerListing = 0;
  EXPECT_EQ(BL51CommandText(v, LinkInputs{{"a.obj"}, ""}, "out", std::nullopt, kept),
            "\"a.obj\" to \"out\" RAMSIZE(256) ");
  EXPECT_FALSE(kept);
}

// The listing's page width 120 and page length 65 are the tools' own and
// never written; any other value is, in each tool's spelling.
TEST(CommandFiles, PageWidth120AndPageLength65AreNeverWritten) {
  struct Row {
    int width, length;
    const char* a51;
    const char* c51;
    const char* bl51;  // nullptr: absent
  };
  // Each later row moves one value by one from its default, so that a control written for the
  // wrong field is noticed. The assembler and linker forms have a blank before the parenthesis,
  // the compiler form has none.
  const Row rows[] = {
      {120, 65, nullptr, nullptr, nullptr},
      {121, 65, "PAGEWIDTH (121) ", "PAGEWIDTH(121) ", "PAGEWIDTH (121) "},
      {120, 66, "PAGELENGTH (66) ", "PAGELENGTH(66) ", "PAGELENGTH (66) "},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.width << "x" << r.length);
    CCommonPrjSettings s = NewSettings();
    s.listing.pageWidth = r.width;
    s.listing.pageLength = r.length;
    bool flag = false;
    const std::string texts[] = {A51CommandText(s, "/p/s.a51", "/p/", flag), C51CommandText(s, "/p/m.c", "/p/", kEnv, flag),
                                 BL51CommandText(s, LinkInputs{{"/p/m.obj"}, ""}, "/p/blinky", std::nullopt, flag)};
    // The order must match that of texts, as both are read with the same index.
    const char* wanted[] = {r.a51, r.c51, r.bl51};
    for (int i = 0; i < 3; ++i) {
      if (wanted[i]) {
        EXPECT_NE(texts[i].find(wanted[i]), std::string::npos) << texts[i];
      } else {
        // The bare word is searched for, without blank or parenthesis, so that either spelling
        // would be found.
        EXPECT_EQ(texts[i].find("PAGEWIDTH"), std::string::npos) << texts[i];
        EXPECT_EQ(texts[i].find("PAGELENGTH"), std::string::npos) << texts[i];
      }
    }
  }
}

TEST(LIB51CommandFile, InputsLinkObjectAndLibrary) {
  // The link object follows the inputs as the last item before "to". Unlike the other command
  // texts, this one has no trailing blank.
  EXPECT_EQ(LIB51CommandText(LinkInputs{{"/o/a.obj", "/p/ecpp.lib"}, "/o/lib_lnk.OBJ"}, "/o/lib.lib"),
            "transfer \"/o/a.obj\", \"/p/ecpp.lib\", \"/o/lib_lnk.OBJ\" to \"/o/lib.lib\"");
}

// The start value that the cases copy and then change. The binaries folder is empty, so a test has
// to fill it in before a compile vector can be formed. Version 6.2 is the lowest that gets
// -CCNOPREPROCESS.
const EcppVectorInput kVectorInput{"/p/obj/", EnvFolders{"", "/keil/C51/INC", "", ""}, 6.2};

TEST(ConvertVectors, CompileAndPrelinkOfANewProject) {
  // c51.exe must be in the Binaries folder.
  EcppVectorInput in = kVectorInput;
  CCommonPrjSettings s = NewSettings();
  // No value comes back while the binaries folder is empty. The later calls dereference the result
  // directly, so they depend on the file created below.
  EXPECT_FALSE(CompileEcppVector(s, in, "/p/main.cpp"));
  // mkdtemp writes the folder's final name over the X characters, so this must be a writable array
  // and not a pointer to a literal.
  char folder[] = "/tmp/norvane-vectors-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string bin = std::string(folder) + "/BIN";
  std::filesystem::create_directories(bin);
  // A one-byte file is enough, as forming the vector does not run the compiler. The name is in
  // upper case here and in lower case in other tests; both are found.
  std::ofstream(bin + "/C51.EXE") << "x";
  in.env.m_strBinaries = bin;
  s.output.browseInfo = 1;
  // The first seven entries, up to -CCNOPREPROCESS, are the same in later compile vectors apart
  // from paths. browseInfo adds both -CCBROWSE for the compiler and -BCLASS.
  EXPECT_EQ(*CompileEcppVector(s, in, "/p/main.cpp"),
            (std::vector<std::string>{"Sorrel.exe", "-FIRSTPATH:" + bin, "-BE:KEILC51", "-O:/p/obj/", "-NOHASH",
                                      "/p/main.cpp", "-CCNOPREPROCESS", "-I/keil/C51/INC", "-CCDEBUG",
                                      "-CCOBJECTEXTEND", "-CCBROWSE", "-LIST", "-BCLASS", "-SYM"}));
  // From here on the settings are for the prelink step: createLibrary brings in -LLIB with the
  // project name.
  in.c51Version = 6.1;
  s.output.createLibrary = 1;
  s.output.browseInfo = 0;
  // Split at the semicolons, with blanks trimmed and the empty piece after the last one dropped:
  // the result is -Ia and -Ib. In the prelink vector these stand before the sources, in the
  // compile vector after them.
  s.c51.includePaths = "a; b;";
  EXPECT_EQ(*PrelinkEcppVector(s, in, {"/p/main.cpp", "/p/ecpplib.lib"}),
            (std::vector<std::string>{"Sorrel.exe", "-FIRSTPATH:" + bin, "-BE:KEILC51", "-O:/p/obj/", "-NOHASH",
                                      "-LLIB:blinky", "-I/keil/C51/INC", "-Ia", "-Ib", "/p/main.cpp", "/p/ecpplib.lib",
                                      "-CCDEBUG", "-CCOBJECTEXTEND", "-LIST"}));
  std::filesystem::remove_all(folder);
}

TEST(ConvertVectors, BackEndControlsIncludesAndMiscWords) {
  struct Case {
    const char* name;
    void (*change)(CCommonPrjSettings&, EcppVectorInput&);
    std::vector<std::string> tail;  // after the source and -CCNOPREPROCESS, before -SYM
  };
  // An include folder of blanks still gives an entry, trimmed to a bare -I, while an empty one
  // gives none. Debug information and listing are switched off in the first cases to keep their
  // entries out of the tail.
  const Case cases[] = {
      {"empty include folder, one include path",
       [](CCommonPrjSettings& s, EcppVectorInput& in) {
         in.env.m_strInclude = "   ";
         s.c51.includePaths = "inc";
         s.output.debugInfo = 0;
         s.listing.cListing = 0;
       },
       {"-I", "-Iinc"}},
      {"both empty", [](CCommonPrjSettings& s, EcppVectorInput& in) {
         in.env.m_strInclude.clear();
         s.output.debugInfo = 0;
         s.listing.cListing = 0;
       },
       {}},
      {"misc words",
       [](CCommonPrjSettings& s, EcppVectorInput& in) {
         in.env.m_strInclude.clear();
         s.output.debugInfo = 0;
         s.listing.cListing = 0;
         // -ECLIST becomes -LIST, while -ECSAVEPP and the upper-case words PP, SRC and PREPRINT
         // are left out. The comparison is case-sensitive, so "pp" passes as -CCpp. Quotes hold a
         // blank inside a word; the word ends at the closing quote, and the y in the separator's
         // place is dropped, so C becomes a word of its own.
         s.c51.miscControls = "-ECSAVEPP -ECLIST PP SRC PREPRINT pp NOAU X\"A B\"yC";
       },
       {"-LIST", "-CCpp", "-CCNOAU", "-CCX\"A B\"", "-CCC"}},
      {"controls",
       [](CCommonPrjSettings& s, EcppVectorInput& in) {
         in.env.m_strInclude.clear();
         // Compiler controls are passed on with the prefix -CC, but several listing settings have
         // options of their own, such as -CODE, -LISTMOD:INC and -LISTWIDTH:80. The OPTIMIZE entry
         // ends in a blank that belongs to the expected string.
         s.target.memoryModel = 1;
         s.target.codeRomSize = 0;
         s.c51.warningLevel = 1;
         s.c51.optimizeLevel = 9;
         s.c51.optimizeEmphasis = 1;
         s.c51.globalRegisterColoring = 1;
         s.c51.keepVariableOrder = 1;
         s.c51.ansiIntegerPromotion = 0;
         s.c51.floatFuzzy = 4;
         s.c51.noAbsoluteRegisters = 1;
         s.c51.interruptVectors = 0;
         s.target.useMultipleDptr = 1;
         s.c51.define = "X=1";
         s.listing.cListing = 1;
         s.listing.cAssemblyCode = 1;
         s.listing.cIncludeFiles = 1;
         s.listing.cSymbols = 1;
         s.listing.cConditional = 0;
         s.listing.pageWidth = 80;
         s.listing.pageLength = 50;
       },
       {"-CCCOMPACT", "-CCROM(SMALL)", "-CCWARNINGLEVEL(1)", "-CCOPTIMIZE(9,SPEED) ", "-CCREGFILE(.\\blinky.orc)",
        "-CCORDER", "-CCNOINTPROMOTE", "-CCFLOATFUZZY(4)", "-CCNOAREGS", "-CCNOINTVECTOR", "-CCMODP2", "-CCDEFINE(X=1)",
        "-CCDEBUG", "-CCOBJECTEXTEND", "-LIST", "-CODE", "-LISTMOD:INC", "-CCSYMBOLS", "-CCNOCOND", "-LISTWIDTH:80",
        "-LISTHEIGHT:50"}},
  };
  char folder[] = "/tmp/norvane-vectors-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  std::ofstream(std::string(folder) + "/c51.exe") << "x";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCommonPrjSettings s = NewSettings();
    EcppVectorInput in = kVectorInput;
    // Set before the case's change runs, so that a case can still replace any input.
    in.env.m_strBinaries = folder;
    c.change(s, in);
    std::vector<std::string> v = *CompileEcppVector(s, in, "m.cpp");
    // Seven fixed entries and the closing -SYM. With fewer, the range taken for the tail below
    // would run backwards.
    ASSERT_GE(v.size(), 8u);
    EXPECT_EQ(v[6], "-CCNOPREPROCESS");
    EXPECT_EQ(std::vector<std::string>(v.begin() + 7, v.end() - 1), c.tail);
    EXPECT_EQ(v.back(), "-SYM");
  }
  std::filesystem::remove_all(folder);
}

TEST(ConvertVectors, HasNoEntryLimit) {
  char folder[] = "/tmp/norvane-vectors-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  std::ofstream(std::string(folder) + "/c51.exe") << "x";
  CCommonPrjSettings s = NewSettings();
  EcppVectorInput in = kVectorInput;
  in.env.m_strBinaries = folder;
  // Builds "inc0;inc1;" up to "inc299;". Each path becomes an entry of its own, so with the fixed
  // entries the vector must hold more than 300.
  for (int i = 0; i < 300; ++i) s.c51.includePaths += "inc" + std::to_string(i) + ";";
  EXPECT_GT(CompileEcppVector(s, in, "m.cpp")->size(), 300u);
  std::filesystem::remove_all(folder);
}

// C51 before 6.2 takes no NOPREPROCESS control; from 6.2 on it follows
// the source path at once.
TEST(ConvertVectors, NoPreprocessFollowsTheSourceFromC51Version62) {
  char folder[] = "/tmp/norvane-vectors-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string bin = std::string(folder) + "/BIN";
  std::filesystem::create_directories(bin);
  std::ofstream(bin + "/C51.EXE") << "x";
  // 6.1 and 6.2 lie on either side of the limit and show that 6.2 itself is included.
  const struct {
    double version;
    bool noPreprocess;
  } rows[] = {{6.1, false}, {6.2, true}, {7.5, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.version);
    EcppVectorInput in = kVectorInput;
    in.env.m_strBinaries = bin;
    in.c51Version = r.version;
    CCommonPrjSettings s = NewSettings();
    const std::optional<std::vector<std::string>> v = CompileEcppVector(s, in, "/p/main.cpp");
    ASSERT_TRUE(v);
    const auto source = std::find(v->begin(), v->end(), "/p/main.cpp");
    ASSERT_NE(source, v->end());
    // The count proves that the entry is there once at most; its place is checked separately
    // below.
    EXPECT_EQ(std::count(v->begin(), v->end(), "-CCNOPREPROCESS"), r.noPreprocess ? 1 : 0);
    if (r.noPreprocess) {
      // Guards the dereference that follows in case the source is the last entry.
      ASSERT_NE(source + 1, v->end());
      EXPECT_EQ(*(source + 1), "-CCNOPREPROCESS");
    }
  }
  std::filesystem::remove_all(folder);
}

TEST(ConvertVectors, C51VersionIsItsFirstThreeCharacters) {
  // "6.23" is cut to "6.2" before it is converted, and "7.50a" to "7.5", so trailing letters do no
  // harm. A text that does not start with a number, or is empty, gives 0, which lies below the 6.2
  // limit used above.
  EXPECT_DOUBLE_EQ(C51VersionNumber("6.23"), 6.2);
  EXPECT_DOUBLE_EQ(C51VersionNumber("6.1"), 6.1);
  EXPECT_DOUBLE_EQ(C51VersionNumber("7.50a"), 7.5);
  EXPECT_DOUBLE_EQ(C51VersionNumber(""), 0);
  EXPECT_DOUBLE_EQ(C51VersionNumber("V6"), 0);
}

TEST(ConvertCall, MissingLibraryOrEntryPointIsAFailureWithNoRecords) {
  // Three records to begin with, so that the check for an empty vector proves the call clears it
  // even when it fails.
  std::vector<ErrMsg> records(3);
  std::string failure;
  EXPECT_EQ(CallConvert("/nonexistent/libconvert.so", {"Sorrel.exe"}, records, failure), 0);
  // The message names the file without its folder.
  EXPECT_EQ(failure, "Can't find libconvert.so");
  EXPECT_TRUE(records.empty());
  // Cleared so that the second message cannot be left over from the first call.
  failure.clear();
  // A real library without the entry points.
  EXPECT_EQ(CallConvert(LIBUNFURL, {"Sorrel.exe"}, records, failure), 0);
  EXPECT_EQ(failure, "Can't find an imported function");
}

}  // namespace
}  // namespace ide
