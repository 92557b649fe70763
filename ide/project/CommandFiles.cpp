// The four command-file texts. Page width 120 and page length 65 are the
// tools' defaults and never written.
#include "ide/project/CommandFiles.h"

namespace ide {

namespace {

// Each tool's text begins with its quoted inputs and grows by appending controls in a fixed
// sequence. A compiler or assembler text ends with the object path derived from the source's base
// name, while the linker and librarian share one way of listing their inputs. The bool references
// report back whether the settings ask for a listing. Some settings are trimmed on the way, so
// forming a text can change the settings object passed in.
constexpr int kDefaultWidth = 120, kDefaultLength = 65;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string Number(int n) { return std::to_string(n); }

// Joins the quoted names with a comma and a blank, keeping the project order and putting the link
// object last: a.obj and b.obj with link object c.obj give "a.obj", "b.obj", "c.obj".
std::string InputList(const LinkInputs& inputs) {
  std::string text;
  for (const std::string& file : inputs.files) {
    if (!text.empty()) text += ", ";
    text += Quoted(file);
  }
  if (!inputs.linkObject.empty()) text += ", " + Quoted(inputs.linkObject);
  return text;
}

}  // namespace

// Only the blank character counts, so tabs stay. The result is a reference to the argument itself,
// which lets callers test for emptiness and then append the same, already trimmed setting.
const std::string& TrimInPlace(std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
  } else {
    // The tail is cut first, so the position held in first is still right for the cut at the
    // front.
    text.erase(text.find_last_not_of(' ') + 1);
    text.erase(0, first);
  }
  return text;
}

// Levels 8 and 10 are written without their number. Level 8 with emphasis 0 gives "OPTIMIZE(SIZE)
// " and with any other emphasis nothing; level 9 gives "OPTIMIZE(9,SIZE) " or "OPTIMIZE(9,SPEED)
// ".
std::string OptimizeControl(int level, int emphasis) {
  if (level == 8 || level == 10) return emphasis == 0 ? "OPTIMIZE(SIZE) " : "";
  return "OPTIMIZE(" + Number(level) + (emphasis == 0 ? ",SIZE) " : ",SPEED) ");
}

std::string WithoutEcDirectives(std::string controls) {
  // Each pass erases from the "-EC" up to the next blank or the end, so the text shrinks every
  // time and the loop must end. The blank itself stays: "A -ECx B" becomes "A  B" with two blanks.
  for (std::size_t at; (at = controls.find("-EC")) != std::string::npos;) {
    const std::size_t blank = controls.find(' ', at);
    if (blank == std::string::npos) {
      controls.erase(at);
    } else {
      controls.erase(at, blank - at);
    }
  }
  return controls;
}

std::string A51CommandText(CCommonPrjSettings& s, const std::string& source, const std::string& objectFolder,
                           bool& listingWanted) {
  listingWanted = true;
  std::string t = Quoted(source) + " ";
  // Remembers that NOMACRO was written, because the GEN and GENONLY controls below are left out in
  // that case.
  bool noMacro = false;
  if (s.a51.mplMacros) {
    t += "MPL ";
  } else if (!s.a51.standardMacros) {
    t += "NOMACRO ";
    noMacro = true;
  }
  if (!s.a51.defineSfrNames) t += "NOMOD51 ";
  if (!noMacro) {
    if (s.listing.asmMacros == 1) t += "GENONLY ";
    if (s.listing.asmMacros == 2) t += "GEN ";
  }
  if (!TrimInPlace(s.a51.includePaths).empty()) t += "INCDIR(" + s.a51.includePaths + ") ";
  if (!TrimInPlace(s.a51.miscControls).empty()) t += s.a51.miscControls + " ";
  static const char* const models[] = {"SET (SMALL", "SET (COMPACT", "SET (LARGE"};
  // A model outside 0 to 2 falls back to SMALL, which also keeps the index inside the table.
  const int model = s.target.memoryModel >= 0 && s.target.memoryModel <= 2 ? s.target.memoryModel : 0;
  t += models[model];
  const std::string& symbols = TrimInPlace(s.a51.setSymbols);
  // Splits the symbols at runs of blanks and adds each to the SET list opened by the model name.
  // With the small model, "A=1  B" gives "SET (SMALL,A=1,B) ". The list always holds the model, so
  // each symbol can bring its own leading comma.
  for (std::size_t pos = 0; pos < symbols.size();) {
    while (pos < symbols.size() && symbols[pos] == ' ') ++pos;
    if (pos >= symbols.size()) break;
    std::size_t end = symbols.find(' ', pos);
    if (end == std::string::npos) end = symbols.size();
    t += "," + symbols.substr(pos, end - pos);
    pos = end;
  }
  t += ") ";
  if (s.output.debugInfo) t += "DEBUG ";
  if (s.listing.asmListing) {
    if (!s.listing.asmConditional) t += "NOCOND ";
    if (!s.listing.asmSymbols) t += "NOSYMBOLS ";
    if (s.listing.asmCrossReference) t += "XREF ";
    if (s.listing.pageWidth != kDefaultWidth) t += "PAGEWIDTH (" + Number(s.listing.pageWidth) + ") ";
    if (s.listing.pageLength != kDefaultLength) t += "PAGELENGTH (" + Number(s.listing.pageLength) + ") ";
  } else {
    listingWanted = false;
  }
  t += "EP ";
  const std::size_t slash = source.find_last_of("/\\");
  // Strips the folder, accepting either kind of slash, then the last extension: "src/main.a51"
  // gives "main". A name without a dot is kept whole, because rfind then answers npos and substr
  // takes everything.
  std::string base = source.substr(slash == std::string::npos ? 0 : slash + 1);
  base = base.substr(0, base.rfind('.'));
  t += "OBJECT(" + objectFolder + base + ".obj) ";
  return t;
}

std::string C51CommandText(CCommonPrjSettings& s, const std::string& source, const std::string& objectFolder,
                           const EnvFolders& env, bool& listingWanted) {
  listingWanted = true;
  std::string t = Quoted(source) + " ";
  // Model 0 and the ROM sizes other than 0 and 1 write no control, which leaves the choice to the
  // compiler.
  if (s.target.memoryModel == 1) t += "COMPACT ";
  if (s.target.memoryModel == 2) t += "LARGE ";
  if (s.target.codeRomSize == 0) t += "ROM(SMALL) ";
  if (s.target.codeRomSize == 1) t += "ROM(COMPACT) ";
  if (s.c51.warningLevel == 0 || s.c51.warningLevel == 1) t += "WARNINGLEVEL(" + Number(s.c51.warningLevel) + ") ";
  t += OptimizeControl(s.c51.optimizeLevel, s.c51.optimizeEmphasis);
  if (s.c51.globalRegisterColoring) t += "REGFILE(.\\" + s.output.executableName + ".orc) ";
  if (s.c51.keepVariableOrder) t += "ORDER ";
  if (!s.c51.ansiIntegerPromotion) t += "NOINTPROMOTE ";
  if (s.c51.floatFuzzy != 3 && s.c51.floatFuzzy != 8) t += "FLOATFUZZY(" + Number(s.c51.floatFuzzy) + ") ";
  if (s.c51.noAbsoluteRegisters) t += "NOAREGS ";
  if (!s.c51.interruptVectors) {
    t += "NOINTVECTOR ";
  } else if (s.c51.interruptVectorAddress != 0) {
    // The address is written only when it is not zero; with vectors on and address 0 neither
    // control appears.
    t += "INTVECTOR(" + std::to_string(s.c51.interruptVectorAddress) + ") ";
  }
  if (s.target.useMultipleDptr) t += "MODP2 ";
  const std::string misc = WithoutEcDirectives(s.c51.miscControls);
  if (!misc.empty()) t += misc + " ";
  if (!s.c51.define.empty()) t += "DEFINE(" + s.c51.define + ") ";
  if (s.output.debugInfo) t += "DEBUG OBJECTEXTEND ";
  if (s.output.browseInfo) t += "BROWSE ";
  // The page and listing controls matter only with a listing, so without one they are all skipped
  // and the caller is told through listingWanted.
  if (s.listing.cListing) {
    if (s.listing.cAssemblyCode) t += "CODE ";
    if (s.listing.cIncludeFiles) t += "LISTINCLUDE ";
    if (s.listing.cSymbols) t += "SYMBOLS ";
    if (!s.listing.cConditional) t += "NOCOND ";
    if (s.listing.pageWidth != kDefaultWidth) t += "PAGEWIDTH(" + Number(s.listing.pageWidth) + ") ";
    if (s.listing.pageLength != kDefaultLength) t += "PAGELENGTH(" + Number(s.listing.pageLength) + ") ";
    if (s.listing.preprocessorListing) t += "PREPRINT ";
  } else {
    listingWanted = false;
  }
  std::string dirs = env.m_strInclude;
  // The include order is the environment's folders, then its register-file folders, then the
  // project's own paths; empty parts are skipped so no stray semicolon appears. The cast gives
  // both list elements the same pointer type, without which the loop's list would not compile.
  for (const std::string* next : {&env.m_strRegFiles, static_cast<const std::string*>(&s.c51.includePaths)}) {
    if (next->empty()) continue;
    dirs += dirs.empty() ? *next : ";" + *next;
  }
  t += "INCDIR(" + dirs + ") ";
  const std::size_t slash = source.find_last_of("/\\");
  std::string base = source.substr(slash == std::string::npos ? 0 : slash + 1);
  base = base.substr(0, base.rfind('.'));
  t += "OBJECT(\"" + objectFolder + base + ".obj\") ";
  return t;
}

std::string BL51CommandText(CCommonPrjSettings& s, const LinkInputs& inputs, const std::string& output,
                            const std::optional<std::string>& controlFileText, bool& listingKept) {
  listingKept = true;
  std::string t = InputList(inputs);
  t += " to " + Quoted(output) + " ";
  // Set ahead of the early return below, so the caller gets the right answer even when a control
  // file replaces the settings.
  if (!s.listing.linkerListing) listingKept = false;
  // The control file's text takes the place of every control after the output name. Nothing below
  // runs then, so the linker settings are not trimmed either.
  if (controlFileText) return t + *controlFileText;
  if (s.target.codeBanking) t += "BankArea(" + s.target.bankAreaStart + "," + s.target.bankAreaEnd + ") ";
  if (s.target.operatingSystem == 1) t += "Rtx51Tiny ";
  if (s.target.operatingSystem == 2) t += "Rtx51 ";
  if (s.c51.globalRegisterColoring) t += "REGFILE (.\\" + s.output.executableName + ".orc) ";
  const ListingOptions& l = s.listing;
  if (l.linkerListing) {
    if (l.pageWidth != kDefaultWidth) t += "PAGEWIDTH (" + Number(l.pageWidth) + ") ";
    if (l.pageLength != kDefaultLength) t += "PAGELENGTH (" + Number(l.pageLength) + ") ";
    if (!l.linkMemoryMap) t += "NOMAP ";
    // Each listing box keys its own control.
    if (!l.linkPublicSymbols) t += "NOPUBLICS ";
    if (!l.linkLocalSymbols) t += "NOSYMBOLS ";
    if (!l.linkLineNumbers) t += "NOLINES ";
    // The two exclusions share one pair of brackets: with both generated and library symbols off
    // the control is "IXREF (NOGENERATED,NOLIBRARIES) ", and with both on it has no brackets.
    if (l.linkCrossReference) {
      if (!l.linkGeneratedSymbols) {
        t += "IXREF (NOGENERATED";
        if (!l.linkLibrarySymbols) t += ",NOLIBRARIES";
        t += ") ";
      } else if (!l.linkLibrarySymbols) {
        t += "IXREF (NOLIBRARIES) ";
      } else {
        t += "IXREF ";
      }
    }
  }
  t += "RAMSIZE(256) ";
  if (!TrimInPlace(s.bl51Misc.disableWarnings).empty()) t += "DISABLEWARNING(" + s.bl51Misc.disableWarnings + ") ";
  // The misc controls are followed by a blank, so the next control stays apart.
  if (!TrimInPlace(s.bl51Misc.miscControls).empty()) t += s.bl51Misc.miscControls + " ";
  if (!TrimInPlace(s.bl51Misc.overlay).empty()) t += "OVERLAY( " + s.bl51Misc.overlay + " ) ";
  BL51LocOptions& loc = s.bl51Locate;
  // Writes one control from two optional parts and puts the comma in only when both are there.
  // "0x0" and "SEG" give "CODE( 0x0 ,SEG ) ", "SEG" alone gives "CODE( SEG ) ", and two empty
  // parts write nothing. The word passed in must bring its own opening bracket.
  auto two = [&t](const char* word, std::string& a, std::string& b) {
    TrimInPlace(a);
    TrimInPlace(b);
    if (a.empty() && b.empty()) return;
    t += word;
    t += a;
    if (!a.empty() && !b.empty()) t += " ,";
    t += b + " ) ";
  };
  auto one = [&t](const char* word, std::string& a) {
    if (!TrimInPlace(a).empty()) t += std::string(word) + a + " ) ";
  };
  two("CODE( ", loc.codeRange, loc.codeSegments);
  two("XDATA( ", loc.xdataRange, loc.xdataSegments);
  one("PDATA( ", loc.pdataBase);
  two("BIT( ", loc.bitBase, loc.bitSegments);
  two("DATA( ", loc.dataBase, loc.dataSegments);
  two("IDATA( ", loc.idataBase, loc.idataSegments);
  one("STACK( ", loc.stackSegments);
  one("PRECEDE( ", loc.precedeSegments);
  return t;
}

// No blank follows the library name, unlike the controls of the other texts.
std::string LIB51CommandText(const LinkInputs& inputs, const std::string& library) {
  return "transfer " + InputList(inputs) + " to " + Quoted(library);
}

}  // namespace ide
