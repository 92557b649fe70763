// The control strings of the Keil tool pages. Each item ends with one
// blank; the texts are joined as they are (never through a format string),
// so a '%' or ')' in a text reaches the string unchanged. A line break that
// a record text brings along becomes a blank: a string is one line.
#include "ide/project/ControlStrings.h"

#include <cstdio>
#include <vector>

namespace ide {
namespace {

// Turns the option records into one-line control strings for the compiler, the assembler and the
// linker. The three builders test the option fields in a fixed order, append an item for each
// setting that needs one, and pass the result through OneLine as they return. The C51 builder
// leaves its records as they are, while the other two write trimmed texts back into theirs, so a
// caller sees those fields change. The range and linker-input functions stand beside the builders:
// the first works from the target's memory areas, the second on a finished linker string.
std::string Num(long long v) { return std::to_string(v); }

// Serves the test for a zero interrupt vector. Leading blanks stay, and a text that is empty or
// all blanks gives an empty string.
std::string WithoutTrailingBlanks(const std::string& s) {
  std::size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

bool NotBlankAfterTrailing(const std::string& s) { return s.find_last_not_of(' ') != std::string::npos; }

// Folds only A to Z, so the locale has no say. The length test comes first and keeps b[i] within
// range.
bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

void TrimInPlace(std::string& s) { s = TrimBlanks(s); }

// "OPEN( first ,second ) " with either text left out when empty.
std::string RangeItem(const char* open, const std::string& first, const std::string& second) {
  // The opening text brings its own bracket and blank: "CODE( " with "0x0-0x7FFF" and "?PR?MAIN"
  // gives "CODE( 0x0-0x7FFF ,?PR?MAIN ) ".
  std::string out = open;
  out += first;
  if (!first.empty() && !second.empty()) out += " ,";
  out += second;
  out += " ) ";
  return out;
}

std::string Hex(std::uint32_t v) {
  // The prefix, at most eight digits and the terminator take 11 characters, so 16 are enough.
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", v);
  return buf;
}

// Reads the two arrays in step: entry i of both describes one area, and an area with either text
// empty is passed over.
std::string Ranges(const std::string* starts[3], const std::string* sizes[3]) {
  std::string out;
  for (int i = 0; i < 3; ++i) {
    if (starts[i]->empty() || sizes[i]->empty()) continue;
    std::uint32_t start = ParseNumber(*starts[i]);
    std::uint32_t size = ParseNumber(*sizes[i]);
    if (size == 0) start = 0;
    // The end address is inclusive: start 0x8000 with size 0x4000 gives 0xBFFF. Size 0 is kept out
    // of the subtraction, which would otherwise wrap to 0xFFFFFFFF.
    std::uint32_t end = size != 0 ? start + size - 1 : start;
    // Tests the output rather than the index, so no comma leads the list when the first area was
    // passed over.
    if (!out.empty()) out += ",";
    out += Hex(start) + "-" + Hex(end);
  }
  return out;
}

}  // namespace

std::string TrimBlanks(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  // Without this return, substr would be given npos as its start and throw.
  if (first == std::string::npos) return {};
  std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string OneLine(std::string text) {
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

std::string BuildC51ControlString(const C51Options& c, const std::string& vectorText,
                                  const TargetOptions& t, const OutputOptions& o,
                                  const ListingOptions& l) {
  std::string s;
  // Memory model 0 and code ROM size 2 add no item, so a target with both at 0 gets just
  // "ROM(SMALL) " from these four lines.
  if (t.memoryModel == 1) s += "COMPACT ";
  if (t.memoryModel == 2) s += "LARGE ";
  if (t.codeRomSize == 0) s += "ROM(SMALL) ";
  if (t.codeRomSize == 1) s += "ROM(COMPACT) ";
  if (c.warningLevel == 0) s += "WARNINGLEVEL (0) ";
  if (c.warningLevel == 1) s += "WARNINGLEVEL (1) ";
  const int level = c.optimizeLevel;
  // At the two default levels no number is written. Level 8 with emphasis 0 gives "OPTIMIZE (SIZE)
  // ", level 6 with emphasis 1 gives "OPTIMIZE (6,SPEED) ", and at a numbered level emphasis 2
  // also counts as SPEED.
  if (level == 8 || level == 10) {
    if (c.optimizeEmphasis == 0) s += "OPTIMIZE (SIZE) ";
  } else {
    s += "OPTIMIZE (" + Num(level) + (c.optimizeEmphasis != 0 ? ",SPEED) " : ",SIZE) ");
  }
  // The BL51 builder writes this same item under the same flag, so compiler and linker name one
  // register file. Change both together.
  if (c.globalRegisterColoring) s += "REGFILE (.\\" + o.executableName + ".orc) ";
  if (c.keepVariableOrder) s += "ORDER ";
  if (c.ansiIntegerPromotion == 0) s += "NOINTPROMOTE ";
  if (c.floatFuzzy != 3 && c.floatFuzzy != 8) s += "FLOATFUZZY (" + Num(c.floatFuzzy) + ") ";
  if (c.noAbsoluteRegisters) s += "NOAREGS ";
  if (!c.interruptVectors) {
    s += "NOINTVECTOR ";
  } else if (std::string v = WithoutTrailingBlanks(vectorText); !v.empty() && !EqualNoCase(v, "0x0")) {
    s += "INTVECTOR (" + vectorText + ") ";
  }
  if (t.useMultipleDptr) s += "MODP2 ";
  // The record is const here, so the text is tested for a non-blank character but appended
  // untrimmed.
  if (NotBlankAfterTrailing(c.includePaths)) s += "INCDIR (" + c.includePaths + ") ";
  if (NotBlankAfterTrailing(c.miscControls)) s += c.miscControls + " ";
  if (NotBlankAfterTrailing(c.define)) s += "DEFINE (" + c.define + ") ";
  if (o.debugInfo) s += "DEBUG OBJECTEXTEND ";
  if (o.browseInfo) s += "BROWSE ";
  if (l.cAssemblyCode) s += "CODE ";
  if (l.cIncludeFiles) s += "LISTINCLUDE ";
  if (l.cSymbols) s += "SYMBOLS ";
  if (l.cConditional == 0) s += "NOCOND ";
  // Width 120 and length 65 add no item. Both are looked at even with the C listing off, whereas
  // the A51 and BL51 builders do so only inside their listing branches.
  if (l.pageWidth != 120) s += "PAGEWIDTH (" + Num(l.pageWidth) + ") ";
  if (l.pageLength != 65) s += "PAGELENGTH (" + Num(l.pageLength) + ") ";
  if (l.cListing == 0) s += "NOPRINT ";
  if (l.preprocessorListing) s += "PREPRINT ";
  return OneLine(s);
}

std::string BuildA51ControlString(A51Options& a, const TargetOptions& t, const OutputOptions& o,
                                  const ListingOptions& l) {
  std::string s;
  // Goes false together with NOMACRO, so that no GEN or GENONLY item follows when macros are
  // switched off. The MPL setting wins over the standard macros.
  bool macros = true;
  if (a.mplMacros) {
    s += "MPL ";
  } else if (!a.standardMacros) {
    s += "NOMACRO ";
    macros = false;
  }
  if (!a.defineSfrNames) s += "NOMOD51 ";
  if (macros && l.asmMacros == 1) s += "GENONLY ";
  if (macros && l.asmMacros == 2) s += "GEN ";
  TrimInPlace(a.includePaths);
  if (!a.includePaths.empty()) s += "INCDIR(" + a.includePaths + ") ";
  TrimInPlace(a.miscControls);
  if (!a.miscControls.empty()) s += a.miscControls + " ";
  TrimInPlace(a.setSymbols);
  std::string symbols;
  // Splits the symbols at blanks and puts a comma before each: "A  B=2" becomes ",A,B=2". The test
  // end > at drops the empty piece between two blanks.
  for (std::size_t at = 0; at < a.setSymbols.size();) {
    std::size_t end = a.setSymbols.find(' ', at);
    if (end == std::string::npos) end = a.setSymbols.size();
    if (end > at) symbols += "," + a.setSymbols.substr(at, end - at);
    at = end + 1;
  }
  static const char* const kModels[] = {"SET (SMALL", "SET (COMPACT", "SET (LARGE"};
  // The model name opens the SET list, as in "SET (SMALL,A,B=2) ". The range check guards the
  // array index; a model outside 0 to 2 loses the whole item, symbols included.
  if (t.memoryModel >= 0 && t.memoryModel <= 2) s += kModels[t.memoryModel] + symbols + ") ";
  if (o.debugInfo) s += "DEBUG ";
  if (l.asmListing) {
    if (!l.asmConditional) s += "NOCOND ";
    if (!l.asmSymbols) s += "NOSYMBOLS ";
    if (l.asmCrossReference) s += "XREF ";
    if (l.pageWidth != 120) s += "PAGEWIDTH (" + Num(l.pageWidth) + ") ";
    if (l.pageLength != 65) s += "PAGELENGTH (" + Num(l.pageLength) + ") ";
  } else {
    s += "NOPRINT ";
  }
  // The last item has no blank after it.
  s += "EP";
  return OneLine(s);
}

std::string BuildBL51ControlString(BL51LocOptions& b, BL51MiscOptions& m, const TargetOptions& t,
                                   const OutputOptions& o, const ListingOptions& l,
                                   const C51Options& c) {
  // This clause must stay first, because LinkerInputText strips it from the front of the string.
  std::string s = "TO \"" + o.executableName + "\" ";
  if (t.codeBanking) s += "BankArea(" + t.bankAreaStart + "," + t.bankAreaEnd + ") ";
  if (t.operatingSystem == 1) s += "Rtx51Tiny ";
  if (t.operatingSystem == 2) s += "Rtx51 ";
  if (c.globalRegisterColoring) s += "REGFILE (.\\" + o.executableName + ".orc) ";
  if (!l.linkerListing) {
    s += "NOPRINT ";
  } else {
    if (l.pageWidth != 120) s += "PAGEWIDTH (" + Num(l.pageWidth) + ") ";
    if (l.pageLength != 65) s += "PAGELENGTH (" + Num(l.pageLength) + ") ";
    if (!l.linkMemoryMap) s += "NOMAP ";
    if (!l.linkPublicSymbols) s += "NOPUBLICS ";
    if (!l.linkLocalSymbols) s += "NOSYMBOLS ";
    if (!l.linkLineNumbers) s += "NOLINES ";
    if (l.linkCrossReference) {
      s += "IXREF ";
      // The qualifiers share one bracket: with both flags off the result is "IXREF
      // (NOGENERATED,NOLIBRARIES) ", with only the library flag off "IXREF (NOLIBRARIES) ".
      if (!l.linkGeneratedSymbols) {
        s += "(NOGENERATED";
        if (!l.linkLibrarySymbols) s += ",NOLIBRARIES";
        s += ") ";
      } else if (!l.linkLibrarySymbols) {
        s += "(NOLIBRARIES) ";
      }
    }
  }
  s += "RAMSIZE(256) ";
  TrimInPlace(m.disableWarnings);
  if (!m.disableWarnings.empty()) s += "DISABLEWARNING( " + m.disableWarnings + " ) ";
  TrimInPlace(m.miscControls);
  if (!m.miscControls.empty()) s += m.miscControls + " ";
  TrimInPlace(m.overlay);
  if (!m.overlay.empty()) s += "OVERLAY( " + m.overlay + " ) ";
  // Trimming has to come before the items below: a field holding only blanks would pass their
  // empty tests and produce an item with nothing in it.
  for (std::string* f : {&b.codeRange, &b.codeSegments, &b.xdataRange, &b.xdataSegments,
                         &b.pdataBase, &b.bitBase, &b.bitSegments, &b.dataBase, &b.dataSegments,
                         &b.idataBase, &b.idataSegments, &b.stackSegments, &b.precedeSegments})
    TrimInPlace(*f);
  // Skips the item when both texts are empty, since RangeItem itself would return a bare pair of
  // brackets.
  auto range = [&s](const char* open, const std::string& first, const std::string& second) {
    if (!first.empty() || !second.empty()) s += RangeItem(open, first, second);
  };
  range("CODE( ", b.codeRange, b.codeSegments);
  range("XDATA( ", b.xdataRange, b.xdataSegments);
  if (!b.pdataBase.empty()) s += "PDATA( " + b.pdataBase + " ) ";
  range("BIT( ", b.bitBase, b.bitSegments);
  range("DATA( ", b.dataBase, b.dataSegments);
  range("IDATA( ", b.idataBase, b.idataSegments);
  if (!b.stackSegments.empty()) s += "STACK( " + b.stackSegments + " ) ";
  if (!b.precedeSegments.empty()) s += "PRECEDE( " + b.precedeSegments + " ) ";
  return OneLine(s);
}

std::pair<std::string, std::string> TargetLayoutRanges(const TargetOptions& t) {
  // The pointers refer to strings inside t and are used only during this call. Each start must
  // keep the same index as its size.
  const std::string* codeStarts[3] = {&t.eprom1Start, &t.eprom2Start, &t.eprom3Start};
  const std::string* codeSizes[3] = {&t.eprom1Size, &t.eprom2Size, &t.eprom3Size};
  const std::string* xdataStarts[3] = {&t.xram1Start, &t.xram2Start, &t.xram3Start};
  const std::string* xdataSizes[3] = {&t.xram1Size, &t.xram2Size, &t.xram3Size};
  return {Ranges(codeStarts, codeSizes), Ranges(xdataStarts, xdataSizes)};
}

std::string LinkerInputText(const std::string& s, const std::string& executableName) {
  // Skips by sets of characters, not whole words. For TO "prog" NOPRINT with the name prog, this
  // stops at the p, the next loop passes the name up to the closing quote, and the last one passes
  // the quote and blank, leaving NOPRINT and what follows.
  std::size_t at = s.find_first_not_of("TO \"");
  if (at == std::string::npos) return {};
  while (at < s.size() && executableName.find(s[at]) != std::string::npos) ++at;
  while (at < s.size() && (s[at] == '"' || s[at] == ' ')) ++at;
  return s.substr(at);
}

}  // namespace ide
