// The SDCC option pages' values, enabling and command lines.
#include "ide/project/SdccPages.h"

#include "ide/project/ControlStrings.h"

namespace ide {
namespace {

// Moves values between the settings of a project and the option pages, and forms the command lines
// of the compiler and linker pages. Plain int fields are paired in tables of member pointers,
// which Load reads in one direction and Store in the other, so one row serves both opening and OK.
// The linker page has its own table, kRows, whose rows also carry the default, the option text and
// the error message. Its line is built from that table at opening by BuildStoredLine and later by
// BuildCommandLine, and both end in Finish, which needs the output name, format and project stem
// to be set already.
struct LinkerRow {
  std::string CLinkerSettings::*value;
  std::string CCommonPrjSettings::*field;
  // Used both to reset the field and to decide whether the option is written at all; a value equal
  // to it adds nothing to the line.
  const char* defaultValue;
  const char* option;
  const char* message;
  // Copied to focus when this row's value is rejected.
  int edit;
};

// In the order the command line is checked and written.
const LinkerRow kRows[] = {
    {&CLinkerSettings::codeLoc, &CCommonPrjSettings::sdccCodeLoc, "0x0000", " --code-loc ",
     "start address value is wrong!", 2389},
    {&CLinkerSettings::dataLoc, &CCommonPrjSettings::sdccDataLoc, "0x00", " --data-loc ",
     "start address value is wrong!", 2390},
    {&CLinkerSettings::idataLoc, &CCommonPrjSettings::sdccIdataLoc, "0x80", " --idata-loc ",
     "start address value is wrong!", 2391},
    {&CLinkerSettings::xramLoc, &CCommonPrjSettings::sdccXramLoc, "0x0000", " --xram-loc ",
     "start address value is wrong!", 2393},
    {&CLinkerSettings::stackLoc, &CCommonPrjSettings::sdccStackLoc, "0x00", " --stack-loc ",
     "start address value is wrong!", 2392},
    {&CLinkerSettings::codeSize, &CCommonPrjSettings::sdccCodeSize, "0xFFFF", " --code-size ",
     "Code size value is wrong!", 2379},
    {&CLinkerSettings::iramSize, &CCommonPrjSettings::sdccIramSize, "0xFF", " --iram-size ",
     "IRam size value is wrong!", 2398},
    {&CLinkerSettings::xramSize, &CCommonPrjSettings::sdccXramSize, "0xFFFF", " --xram-size ",
     "XRam size value is wrong!", 2399},
};

// The hexadecimal test comes first, so a text that passes both tests is read as hexadecimal.
std::uint32_t ValueOf(const std::string& text) {
  return IsHexNumber(text) ? ParseHex(text) : ParseNumber(text);
}

// Changes only a to z, whatever the locale. The prefix of a number is raised too: "0x3f" becomes
// "0X3F".
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Assumes a four character ending: "demo.uv2" gives "demo". A name of four characters or fewer
// gives an empty stem.
std::string Stem(const std::string& projectFileName) {
  return projectFileName.size() > 4 ? projectFileName.substr(0, projectFileName.size() - 4)
                                    : std::string();
}

// A page's field and the settings field it stands for.
template <class Page>
struct FieldPair {
  int Page::*page;
  int CCommonPrjSettings::*settings;
};

// N is deduced from the array, so a row added to a table is picked up by Load and Store without
// further change.
template <class Page, std::size_t N>
void Load(const FieldPair<Page> (&table)[N], Page& page, const CCommonPrjSettings& s) {
  for (const auto& f : table) page.*f.page = s.*f.settings;
}

template <class Page, std::size_t N>
void Store(const FieldPair<Page> (&table)[N], const Page& page, CCommonPrjSettings& s) {
  for (const auto& f : table) s.*f.settings = page.*f.page;
}

using S = CCommonPrjSettings;
const FieldPair<CCompilerSettings> kCompilerFields[] = {
    {&CCompilerSettings::model, &S::sdccModel},
    {&CCompilerSettings::debug, &S::sdccDebug},
    {&CCompilerSettings::autoStack, &S::sdccAutoStack},
    {&CCompilerSettings::noOverlay, &S::sdccNoOverlay}};
// toolSet is the same settings field that SetNewProjectDefaults fills.
const FieldPair<CMakeRules> kMakeFields[] = {
    {&CMakeRules::outputKind, &S::sdccOutputKind},
    {&CMakeRules::useRules, &S::sdccUseRules},
    {&CMakeRules::rule, &S::sdccRule},
    {&CMakeRules::toolSet, &S::toolSet}};
const FieldPair<CMiscSettings> kMiscFields[] = {
    {&CMiscSettings::floatReentrant, &S::sdccFloatReentrant},
    {&CMiscSettings::intReentrant, &S::sdccIntReentrant},
    {&CMiscSettings::hidePedantic, &S::sdccHidePedantic},
    {&CMiscSettings::ignoreDefaultInclude, &S::sdccIgnoreDefaultInclude},
    {&CMiscSettings::ignoreDefaultLibrary, &S::sdccIgnoreDefaultLibrary}};
const FieldPair<COptimaSettings> kOptimaFields[] = {
    {&COptimaSettings::globalCse, &S::sdccOptGlobalCse},
    {&COptimaSettings::loopInductions, &S::sdccOptLoopInductions},
    {&COptimaSettings::boundaryCheck, &S::sdccOptBoundaryCheck},
    {&COptimaSettings::loopInvariants, &S::sdccOptLoopInvariants},
    {&COptimaSettings::labels, &S::sdccOptLabels},
    {&COptimaSettings::loopReversal, &S::sdccOptLoopReversal},
    {&COptimaSettings::initializedXdata, &S::sdccOptInitializedXdata}};
const FieldPair<CAssemblySettings> kAssemblyFields[] = {
    {&CAssemblySettings::debug, &S::sdccAsmDebug},
    {&CAssemblySettings::listing, &S::sdccAsmListing},
    {&CAssemblySettings::object, &S::sdccAsmObject},
    {&CAssemblySettings::symbols, &S::sdccAsmSymbols},
    {&CAssemblySettings::undefinedGlobal, &S::sdccAsmUndefinedGlobal},
    {&CAssemblySettings::userGlobal, &S::sdccAsmUserGlobal},
    {&CAssemblySettings::noPagination, &S::sdccAsmNoPagination},
    {&CAssemblySettings::radix, &S::sdccAsmRadix}};

}  // namespace

// The line is built after loading, because it is formed from the fields just filled.
void CCompilerSettings::OnInit(const CCommonPrjSettings& s) {
  Load(kCompilerFields, *this, s);
  BuildCommandLine();
}

void CCompilerSettings::OnOK(CCommonPrjSettings& s) const { Store(kCompilerFields, *this, s); }

void CCompilerSettings::BuildCommandLine() {
  // Cleared first, since the options below are appended and a second call would otherwise repeat
  // them.
  commandLine.clear();
  if (debug) commandLine += " --debug";
  if (autoStack) commandLine += " --stack-auto";
  if (noOverlay) commandLine += " --nooverlay";
  // Only model 1 adds an option; the others leave the line as it is.
  if (model == 1) commandLine += " --model-large";
}

void CLinkerSettings::OnInit(const CPrjInfo& project) {
  const CCommonPrjSettings& s = project.settings;
  // Needed before BuildStoredLine at the end, as Finish compares the output name with this stem.
  projectStem = Stem(project.GetProjectFileName());
  outputFormat = s.sdccOutputFormat;
  outputName = s.sdccOutputName;
  for (const LinkerRow& r : kRows) this->*r.value = s.*r.field;
  focus = 0;
  BuildStoredLine();
}

bool CLinkerSettings::Check(IPrompt& prompt) const {
  if (!outputName.empty() && outputName.find_first_of("/\\") == std::string::npos) return true;
  prompt.Ask({{}, "The output name must be a file name.", PromptButtons::Ok, PromptIcon::Warning});
  return false;
}

void CLinkerSettings::OnOK(CPrjInfo& project) const {
  CCommonPrjSettings& s = project.settings;
  s.sdccOutputFormat = outputFormat;
  s.sdccOutputName = OneLine(outputName);
  // Line breaks are removed on the way into the settings; the page's own text stays as typed.
  for (const LinkerRow& r : kRows) s.*r.field = OneLine(this->*r.value);
  project.SetOutputName(s.sdccOutputName);
}

void CLinkerSettings::BuildStoredLine() {
  // Opening builds the line of the stored values; a value that is no number
  // is left out here and reported by the first rebuild.
  std::string line;
  for (const LinkerRow& r : kRows) {
    const std::string& v = this->*r.value;
    // The number test must stand before DiffersFrom, which parses both texts without checking
    // them.
    if ((IsHexNumber(v) || IsDecimalNumber(v)) && DiffersFrom(v, r.defaultValue))
      line += r.option + Upper(v);
  }
  Finish(line);
}

bool CLinkerSettings::BuildCommandLine(IPrompt& prompt) {
  // Built in a local text, so commandLine still holds the last good line when a value is rejected
  // halfway.
  std::string line;
  for (const LinkerRow& r : kRows) {
    std::string& v = this->*r.value;
    if (!IsHexNumber(v) && !IsDecimalNumber(v)) {
      prompt.Ask({{}, r.message, PromptButtons::Ok, PromptIcon::None});
      // Removes the character that presumably spoiled the number; rows after this one are not
      // checked until the next call. The test protects pop_back, which is undefined on an empty
      // text.
      if (!v.empty()) v.pop_back();
      focus = r.edit;
      return false;
    }
    if (DiffersFrom(v, r.defaultValue)) line += r.option + Upper(v);
  }
  focus = 0;
  Finish(line);
  return true;
}

void CLinkerSettings::Finish(std::string line) {
  if (outputFormat == 1) line += " --debug";
  std::string a = Upper(outputName), b = Upper(projectStem);
  // The names are compared without case but written as typed: with the stem "demo", "Demo" adds
  // nothing and "out" adds " -o out".
  if (a != b) line += " -o " + outputName;
  commandLine = line;
}

// Changes the fields only; commandLine keeps its old text until the next BuildCommandLine.
void CLinkerSettings::Default() {
  outputFormat = 0;
  outputName = projectStem;
  for (const LinkerRow& r : kRows) this->*r.value = r.defaultValue;
}

bool CLinkerSettings::DiffersFrom(const std::string& value, const std::string& defaultValue) {
  // Compares numbers, not spelling, so leading zeros make no difference: "0x0" equals the default
  // "0x0000".
  return ValueOf(value) != ValueOf(defaultValue);
}

void CMakeRules::OnInit(const CCommonPrjSettings& s) { Load(kMakeFields, *this, s); }
void CMakeRules::OnOK(CCommonPrjSettings& s) const { Store(kMakeFields, *this, s); }

void CMiscSettings::OnInit(const CCommonPrjSettings& s) {
  Load(kMiscFields, *this, s);
  define = s.sdccDefine;
  undefine = s.sdccUndefine;
  // Loaded by hand and left out of kMiscFields, because a row there would make Store write it
  // back.
  useCommandFile = s.sdccUseCommandFile;
  commandFile = s.sdccCommandFile;
}

void CMiscSettings::OnOK(CCommonPrjSettings& s) const {
  Store(kMiscFields, *this, s);
  s.sdccDefine = OneLine(define);
  s.sdccUndefine = OneLine(undefine);
  // The box is kept as stored; the path is the page's while it is editable.
  if (CommandFileEditable()) s.sdccCommandFile = OneLine(commandFile);
}

void COptimaSettings::OnInit(const CCommonPrjSettings& s) { Load(kOptimaFields, *this, s); }
void COptimaSettings::OnOK(CCommonPrjSettings& s) const { Store(kOptimaFields, *this, s); }

// Goes through the table, so a switch added there is covered by EnableAll and DisableAll as well.
void COptimaSettings::SetAll(int on) {
  for (const auto& f : kOptimaFields) this->*f.page = on;
}

void CAssemblySettings::OnInit(const CCommonPrjSettings& s) { Load(kAssemblyFields, *this, s); }
void CAssemblySettings::OnOK(CCommonPrjSettings& s) const { Store(kAssemblyFields, *this, s); }

}  // namespace ide
