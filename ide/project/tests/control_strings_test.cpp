/*
 * Compares whole control strings made for the C51 compiler, the A51 assembler and the BL51 linker,
 * and checks the helpers that compute memory ranges, strip the linker's output clause and tidy
 * text. A Records object supplies baseline options; a test changes some fields, calls one of its
 * three wrappers and compares the result, so blanks and the order of items count. The A51 and BL51
 * builders also trim text fields inside the records they are given, and some tests read those
 * fields back after the call.
 */
#include <gtest/gtest.h>

#include "ide/project/ControlStrings.h"

namespace ide {
namespace {

// Records that add nothing to any string but what a case sets.
struct Records {
  TargetOptions target;
  OutputOptions output;
  ListingOptions listing;
  C51Options c51;
  A51Options a51;
  BL51LocOptions locate;
  BL51MiscOptions misc;
  // The silent value differs from field to field: codeRomSize 2, optimizeLevel 8 with
  // optimizeEmphasis 2, and floatFuzzy 3 add no item, while a flag such as cConditional has to be
  // 1 because 0 adds NOCOND. Changing a value here shifts the expected strings of many tests.
  Records() {
    target.codeRomSize = 2;
    listing.pageWidth = 120;
    listing.pageLength = 65;
    listing.cConditional = 1;
    listing.cListing = 1;
    listing.asmListing = 1;
    listing.asmConditional = listing.asmSymbols = 1;
    listing.linkerListing = 1;
    listing.linkMemoryMap = listing.linkPublicSymbols = listing.linkLocalSymbols = 1;
    listing.linkLineNumbers = listing.linkGeneratedSymbols = listing.linkLibrarySymbols = 1;
    c51.optimizeLevel = 8;
    c51.optimizeEmphasis = 2;
    c51.warningLevel = 3;
    c51.floatFuzzy = 3;
    c51.ansiIntegerPromotion = 1;
    c51.interruptVectors = 1;
    a51.standardMacros = a51.defineSfrNames = 1;
    // Appears in the linker's TO "blink" clause and in the REGFILE (.\blink.orc) item of both the
    // compiler and the linker string.
    output.executableName = "blink";
  }
  // Const, unlike the two wrappers below, whose builders write trimmed texts back into the
  // records. The default vector 0x0 adds no INTVECTOR item.
  std::string C51(const std::string& vector = "0x0") const {
    return BuildC51ControlString(c51, vector, target, output, listing);
  }
  std::string A51() { return BuildA51ControlString(a51, target, output, listing); }
  std::string BL51() { return BuildBL51ControlString(locate, misc, target, output, listing, c51); }
};

TEST(C51ControlString, TheTwoWholeStrings) {
  Records r;
  EXPECT_EQ(r.C51(), "");
  r.c51.ansiIntegerPromotion = 0;
  r.listing.cListing = 0;
  EXPECT_EQ(r.C51(), "NOINTPROMOTE NOPRINT ");

  Records l;
  l.target.memoryModel = 2;
  l.target.codeRomSize = 0;
  l.c51.optimizeLevel = 6;
  l.c51.optimizeEmphasis = 0;
  l.c51.globalRegisterColoring = 1;
  l.c51.keepVariableOrder = 1;
  l.c51.floatFuzzy = 5;
  l.c51.interruptVectors = 0;
  l.target.useMultipleDptr = 1;
  l.c51.includePaths = "..\\inc";
  l.output.debugInfo = l.output.browseInfo = 1;
  l.listing.cSymbols = 1;
  l.listing.cConditional = 0;
  l.listing.pageWidth = 132;
  // Items follow a fixed order, whatever order the fields were set in, and each ends with a blank,
  // the last one included. Here memoryModel 2 gives LARGE and codeRomSize 0 gives ROM(SMALL).
  EXPECT_EQ(l.C51(),
            "LARGE ROM(SMALL) OPTIMIZE (6,SIZE) REGFILE (.\\blink.orc) ORDER FLOATFUZZY (5) "
            "NOINTVECTOR MODP2 INCDIR (..\\inc) DEBUG OBJECTEXTEND BROWSE SYMBOLS NOCOND "
            "PAGEWIDTH (132) ");
}

// OPTIMIZE shows its level and emphasis only as needed: level 8 with size gives (SIZE), but level
// 3 with emphasis 2 gives (3,SPEED), so emphasis 2 is written out as speed once another level
// forces the item. Level 10 adds nothing with emphasis 1 or 2.
TEST(C51ControlString, ItemsByValue) {
  struct Case {
    const char* what;
    // Lambdas without captures convert to this plain pointer, so a case can change only the
    // Records passed to it.
    void (*set)(Records&);
    const char* vector;
    std::string expected;
  } cases[] = {
      {"level 8 size", [](Records& r) { r.c51.optimizeEmphasis = 0; }, "0x0", "OPTIMIZE (SIZE) "},
      {"level 10 speed", [](Records& r) { r.c51.optimizeLevel = 10, r.c51.optimizeEmphasis = 1; },
       "0x0", ""},
      {"level 10 default", [](Records& r) { r.c51.optimizeLevel = 10; }, "0x0", ""},
      {"level 3 default emphasis", [](Records& r) { r.c51.optimizeLevel = 3; }, "0x0",
       "OPTIMIZE (3,SPEED) "},
      {"level 0 speed", [](Records& r) { r.c51.optimizeLevel = 0, r.c51.optimizeEmphasis = 1; },
       "0x0", "OPTIMIZE (0,SPEED) "},
      {"vector 0X0", [](Records&) {}, "0X0", ""},
      {"vector 0x0 with blanks", [](Records&) {}, "0x0  ", ""},
      {"vector empty", [](Records&) {}, "", ""},
      {"vector blanks", [](Records&) {}, "   ", ""},
      {"vector 0x8000", [](Records&) {}, "0x8000", "INTVECTOR (0x8000) "},
      {"vector off", [](Records& r) { r.c51.interruptVectors = 0; }, "0x8000", "NOINTVECTOR "},
      {"compact rom compact", [](Records& r) { r.target.memoryModel = r.target.codeRomSize = 1; },
       "0x0", "COMPACT ROM(COMPACT) "},
      {"warnings", [](Records& r) { r.c51.warningLevel = 1; }, "0x0", "WARNINGLEVEL (1) "},
      {"warnings 2", [](Records& r) { r.c51.warningLevel = 2; }, "0x0", ""},
      {"fuzzy 8", [](Records& r) { r.c51.floatFuzzy = 8; }, "0x0", ""},
      {"fuzzy 0", [](Records& r) { r.c51.floatFuzzy = 0; }, "0x0", "FLOATFUZZY (0) "},
      {"noaregs", [](Records& r) { r.c51.noAbsoluteRegisters = 1; }, "0x0", "NOAREGS "},
      {"misc between include and define",
       [](Records& r) {
         r.c51.includePaths = "x";
         // These words go through unchanged although listing flags can add the same ones; their
         // place is after INCDIR and before DEFINE.
         r.c51.miscControls = "CODE SYMBOLS";
         r.c51.define = "A=1";
       },
       "0x0", "INCDIR (x) CODE SYMBOLS DEFINE (A=1) "},
      {"texts kept as written", [](Records& r) { r.c51.define = " A  "; }, "0x0", "DEFINE ( A  ) "},
      {"blank texts", [](Records& r) { r.c51.define = r.c51.miscControls = "  "; }, "0x0", ""},
      {"percent and parenthesis", [](Records& r) { r.c51.define = "X=%s)"; }, "0x0",
       "DEFINE (X=%s)) "},
      {"listing items",
       [](Records& r) {
         r.listing.cAssemblyCode = r.listing.cIncludeFiles = r.listing.preprocessorListing = 1;
         // Any length other than the silent 65 is written out; the item lands between LISTINCLUDE
         // and PREPRINT.
         r.listing.pageLength = 60;
       },
       "0x0", "CODE LISTINCLUDE PAGELENGTH (60) PREPRINT "},
      {"undefine adds nothing", [](Records& r) { r.c51.undefine = "X"; }, "0x0", ""},
  };
  for (const Case& c : cases) {
    // A fresh object for each case keeps one case's settings out of the next.
    Records r;
    c.set(r);
    EXPECT_EQ(r.C51(c.vector), c.expected) << c.what;
  }
}

TEST(A51ControlString, EdgeCasesAndTrimmedRecord) {
  Records r;
  r.listing.asmListing = 0;
  // Unlike the compiler and linker strings, this one ends in EP without a trailing blank.
  EXPECT_EQ(r.A51(), "SET (SMALL) NOPRINT EP");

  Records off;
  off.a51.standardMacros = off.a51.defineSfrNames = 0;
  // With both macro processors off, the value 2 adds no GEN; the mpl record below shows that it
  // does once mplMacros is set.
  off.listing.asmMacros = 2;
  EXPECT_EQ(off.A51(), "NOMACRO NOMOD51 SET (SMALL) EP");

  Records mpl;
  mpl.a51.mplMacros = 1;
  mpl.listing.asmMacros = 1;
  EXPECT_EQ(mpl.A51(), "MPL GENONLY SET (SMALL) EP");
  mpl.listing.asmMacros = 2;
  EXPECT_EQ(mpl.A51(), "MPL GEN SET (SMALL) EP");

  Records sym;
  // Runs of blanks separate symbols, which follow the memory model joined by commas. The record
  // itself loses only its outer blanks, so the three inner ones remain.
  sym.a51.setSymbols = " ONE   TWO";
  EXPECT_EQ(sym.A51(), "SET (SMALL,ONE,TWO) EP");
  EXPECT_EQ(sym.a51.setSymbols, "ONE   TWO");

  Records inc;
  inc.a51.includePaths = "  ..\\inc ";
  inc.a51.miscControls = " NOLINES ";
  inc.target.memoryModel = 2;
  EXPECT_EQ(inc.A51(), "INCDIR(..\\inc) NOLINES SET (LARGE) EP");
  EXPECT_EQ(inc.a51.includePaths, "..\\inc");
  EXPECT_EQ(inc.a51.miscControls, "NOLINES");

  Records lst;
  lst.listing.asmCrossReference = 1;
  lst.listing.pageLength = 60;
  lst.output.debugInfo = 1;
  lst.target.memoryModel = 1;
  EXPECT_EQ(lst.A51(), "SET (COMPACT) DEBUG XREF PAGELENGTH (60) EP");
  // The same record goes on, so XREF, DEBUG and the page length of 60 set above stay in the second
  // string.
  lst.listing.asmConditional = lst.listing.asmSymbols = 0;
  lst.listing.pageWidth = 132;
  EXPECT_EQ(lst.A51(), "SET (COMPACT) DEBUG NOCOND NOSYMBOLS XREF PAGEWIDTH (132) PAGELENGTH (60) EP");

  Records model;
  // A model outside the 0 to 2 used elsewhere drops the whole SET clause instead of naming a wrong
  // model. The resetSymbols text adds nothing either.
  model.target.memoryModel = 7;
  model.a51.resetSymbols = "R";
  EXPECT_EQ(model.A51(), "EP");
}

TEST(BL51ControlString, ItemsInOrder) {
  Records r;
  EXPECT_EQ(r.BL51(), "TO \"blink\" RAMSIZE(256) ");
  r.listing.linkerListing = 0;
  // The changed width leaves no PAGEWIDTH item beside NOPRINT.
  r.listing.pageWidth = 132;
  EXPECT_EQ(r.BL51(), "TO \"blink\" NOPRINT RAMSIZE(256) ");

  struct Case {
    int generated, library;
    const char* item;
  } xref[] = {{0, 0, "IXREF (NOGENERATED,NOLIBRARIES) "},
              {0, 1, "IXREF (NOGENERATED) "},
              {1, 0, "IXREF (NOLIBRARIES) "},
              {1, 1, "IXREF "}};
  // Each flag at 0 adds its exclusion to IXREF, joined by a comma when both are 0; with both at 1
  // the parentheses disappear as well.
  for (const Case& c : xref) {
    Records x;
    x.listing.linkCrossReference = 1;
    x.listing.linkGeneratedSymbols = c.generated;
    x.listing.linkLibrarySymbols = c.library;
    EXPECT_EQ(x.BL51(), std::string("TO \"blink\" ") + c.item + "RAMSIZE(256) ");
  }

  Records local;
  local.listing.linkLocalSymbols = 0;
  EXPECT_EQ(local.BL51(), "TO \"blink\" NOSYMBOLS RAMSIZE(256) ");

  Records all;
  all.listing.linkMemoryMap = all.listing.linkPublicSymbols = all.listing.linkLineNumbers = 0;
  all.listing.pageLength = 70;
  EXPECT_EQ(all.BL51(), "TO \"blink\" PAGELENGTH (70) NOMAP NOPUBLICS NOLINES RAMSIZE(256) ");

  Records bank;
  bank.target.codeBanking = 1;
  bank.target.bankAreaStart = "0x8000";
  bank.target.bankAreaEnd = "0xFFFF";
  bank.target.operatingSystem = 1;
  bank.c51.globalRegisterColoring = 1;
  EXPECT_EQ(bank.BL51(),
            "TO \"blink\" BankArea(0x8000,0xFFFF) Rtx51Tiny REGFILE (.\\blink.orc) RAMSIZE(256) ");
  // System 1 gave Rtx51Tiny and 2 gives Rtx51. Turning banking off is enough to drop BankArea,
  // although its start and end are still set.
  bank.target.operatingSystem = 2;
  bank.target.codeBanking = 0;
  EXPECT_EQ(bank.BL51(), "TO \"blink\" Rtx51 REGFILE (.\\blink.orc) RAMSIZE(256) ");
}

TEST(BL51ControlString, MiscTextsAndRangesAreTrimmedInTheRecords) {
  Records r;
  r.misc.miscControls = "  NODEFAULTLIBRARY  ";
  r.misc.disableWarnings = " 16 ";
  r.misc.overlay = " main ! func ";
  // A range and its segments share one clause with " ," between them; when only one is given, as
  // for XDATA or PDATA, the comma is left out too.
  r.locate.codeRange = " 0x0000-0x7FFF";
  r.locate.codeSegments = "?PR?MAIN ";
  r.locate.xdataSegments = "?XD?X";
  r.locate.pdataBase = "0x100";
  r.locate.bitBase = "0x20";
  r.locate.dataSegments = "?DT?D";
  r.locate.idataBase = "0x80";
  r.locate.idataSegments = "?ID?I";
  r.locate.stackSegments = "?STACK";
  r.locate.precedeSegments = "?PRE";
  EXPECT_EQ(r.BL51(),
            "TO \"blink\" RAMSIZE(256) DISABLEWARNING( 16 ) NODEFAULTLIBRARY OVERLAY( main ! func ) "
            "CODE( 0x0000-0x7FFF ,?PR?MAIN ) XDATA( ?XD?X ) PDATA( 0x100 ) BIT( 0x20 ) "
            "DATA( ?DT?D ) IDATA( 0x80 ,?ID?I ) STACK( ?STACK ) PRECEDE( ?PRE ) ");
  EXPECT_EQ(r.misc.miscControls, "NODEFAULTLIBRARY");
  EXPECT_EQ(r.misc.disableWarnings, "16");
  EXPECT_EQ(r.locate.codeRange, "0x0000-0x7FFF");
  EXPECT_EQ(r.locate.codeSegments, "?PR?MAIN");
  Records blank;
  // Texts of blanks only count as empty after trimming, so neither a stray blank nor an empty CODE
  // clause appears.
  blank.misc.miscControls = blank.locate.codeRange = "   ";
  EXPECT_EQ(blank.BL51(), "TO \"blink\" RAMSIZE(256) ");
}

// The pair holds the EPROM ranges first and the XRAM ranges second. An end is start plus size
// minus 1: 0x8000 + 0x4000 - 1 = 0xBFFF. Areas are joined by commas, and hexadecimal numbers lose
// their leading zeros.
TEST(TargetLayout, RangesOfTheOffChipAreas) {
  TargetOptions t;
  t.eprom1Start = "0x0000";
  t.eprom1Size = "0x8000";
  t.eprom2Start = "0x8000";
  t.eprom2Size = "0x4000";
  t.xram2Start = "0x2000";
  t.xram2Size = "0x1000";
  t.xram3Start = "0x4000";  // no size: left out
  EXPECT_EQ(TargetLayoutRanges(t), std::make_pair(std::string("0x0-0x7FFF,0x8000-0xBFFF"),
                                                  std::string("0x2000-0x2FFF")));
  TargetOptions zero;
  zero.eprom2Start = "0x2000";
  // A size of zero gives 0x0-0x0, not a range whose end lies before its start 0x2000.
  zero.eprom2Size = "0";
  // Decimal texts work too: 4096 is 0x1000, and 16 bytes from there end at 0x100F.
  zero.xram1Start = "4096";
  zero.xram1Size = "16";
  EXPECT_EQ(TargetLayoutRanges(zero), std::make_pair(std::string("0x0-0x0"), std::string("0x1000-0x100F")));
  TargetOptions letters;
  // Texts that are not numbers end up like a zero size, without an error.
  letters.eprom1Start = "0x1G";
  letters.eprom1Size = "abc";
  EXPECT_EQ(TargetLayoutRanges(letters).first, "0x0-0x0");
  EXPECT_EQ(TargetLayoutRanges(TargetOptions{}), std::make_pair(std::string(), std::string()));
}

TEST(LinkerInputText, TheOutputClauseIsRemoved) {
  EXPECT_EQ(LinkerInputText("TO \"Timer\" RAMSIZE(256) ", "Timer"), "RAMSIZE(256) ");
  EXPECT_EQ(LinkerInputText("TO \"blink\" NOPRINT RAMSIZE(256) ", "blink"), "NOPRINT RAMSIZE(256) ");
  // An empty name still leaves a complete clause to remove.
  EXPECT_EQ(LinkerInputText("TO \"\" RAMSIZE(256) ", ""), "RAMSIZE(256) ");
  EXPECT_EQ(LinkerInputText("", "x"), "");
  // The clause for x takes seven characters and this text has five; the result is empty rather
  // than an out-of-range access.
  EXPECT_EQ(LinkerInputText("TO \" ", "x"), "");
}

TEST(OneLine, LineBreaksBecomeBlanks) {
  // Each break character is replaced on its own, so \r\n leaves two blanks, while the tab stays.
  EXPECT_EQ(OneLine("a\r\nb\nc\rd\te"), "a  b c d\te");
  EXPECT_EQ(TrimBlanks("  a b  "), "a b");
  // Only blanks are trimmed: the leading tab survives and the trailing blank goes.
  EXPECT_EQ(TrimBlanks("\ta "), "\ta");
  EXPECT_EQ(TrimBlanks("   "), "");
}

}  // namespace
}  // namespace ide
