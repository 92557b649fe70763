// The SDCC option pages' values, enabling and command lines.
#include "ide/project/SdccPages.h"

#include "ide/project/ControlStrings.h"

namespace ide {
namespace {

struct LinkerRow {
  std::string CLinkerSettings::*value;
  std::string CCommonPrjSettings::*field;
  const char* defaultValue;
  const char* option;
  const char* message;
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

std::uint32_t ValueOf(const std::string& text) {
  return IsHexNumber(text) ? ParseHex(text) : ParseNumber(text);
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string Stem(const std::string& projectFileName) {
  return projectFileName.size() > 4 ? projectFileName.substr(0, projectFileName.size() - 4)
                                    : std::string();
}

}  // namespace

void CCompilerSettings::OnInit(const CCommonPrjSettings& s) {
  model = s.sdccModel;
  debug = s.sdccDebug;
  autoStack = s.sdccAutoStack;
  noOverlay = s.sdccNoOverlay;
  BuildCommandLine();
}

void CCompilerSettings::OnOK(CCommonPrjSettings& s) const {
  s.sdccModel = model;
  s.sdccDebug = debug;
  s.sdccAutoStack = autoStack;
  s.sdccNoOverlay = noOverlay;
}

void CCompilerSettings::BuildCommandLine() {
  commandLine.clear();
  if (debug) commandLine += " --debug";
  if (autoStack) commandLine += " --stack-auto";
  if (noOverlay) commandLine += " --nooverlay";
  if (model == 1) commandLine += " --model-large";
}

void CLinkerSettings::OnInit(const CPrjInfo& project) {
  const CCommonPrjSettings& s = project.settings;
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
  for (const LinkerRow& r : kRows) s.*r.field = OneLine(this->*r.value);
  project.SetOutputName(s.sdccOutputName);
}

void CLinkerSettings::BuildStoredLine() {
  // Opening builds the line of the stored values; a value that is no number
  // is left out here and reported by the first rebuild.
  std::string line;
  for (const LinkerRow& r : kRows) {
    const std::string& v = this->*r.value;
    if ((IsHexNumber(v) || IsDecimalNumber(v)) && DiffersFrom(v, r.defaultValue))
      line += r.option + Upper(v);
  }
  Finish(line);
}

bool CLinkerSettings::BuildCommandLine(IPrompt& prompt) {
  std::string line;
  for (const LinkerRow& r : kRows) {
    std::string& v = this->*r.value;
    if (!IsHexNumber(v) && !IsDecimalNumber(v)) {
      prompt.Ask({{}, r.message, PromptButtons::Ok, PromptIcon::None});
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
  if (a != b) line += " -o " + outputName;
  commandLine = line;
}

void CLinkerSettings::Default() {
  outputFormat = 0;
  outputName = projectStem;
  for (const LinkerRow& r : kRows) this->*r.value = r.defaultValue;
}

bool CLinkerSettings::DiffersFrom(const std::string& value, const std::string& defaultValue) {
  return ValueOf(value) != ValueOf(defaultValue);
}

void CMakeRules::OnInit(const CCommonPrjSettings& s) {
  outputKind = s.sdccOutputKind;
  useRules = s.sdccUseRules;
  rule = s.sdccRule;
  toolSet = s.toolSet;
}

void CMakeRules::OnOK(CCommonPrjSettings& s) const {
  s.sdccOutputKind = outputKind;
  s.sdccUseRules = useRules;
  s.sdccRule = rule;
  s.toolSet = toolSet;
}

void CMiscSettings::OnInit(const CCommonPrjSettings& s) {
  define = s.sdccDefine;
  undefine = s.sdccUndefine;
  floatReentrant = s.sdccFloatReentrant;
  intReentrant = s.sdccIntReentrant;
  hidePedantic = s.sdccHidePedantic;
  ignoreDefaultInclude = s.sdccIgnoreDefaultInclude;
  ignoreDefaultLibrary = s.sdccIgnoreDefaultLibrary;
  useCommandFile = s.sdccUseCommandFile;
  commandFile = s.sdccCommandFile;
}

void CMiscSettings::OnOK(CCommonPrjSettings& s) const {
  s.sdccDefine = OneLine(define);
  s.sdccUndefine = OneLine(undefine);
  s.sdccFloatReentrant = floatReentrant;
  s.sdccIntReentrant = intReentrant;
  s.sdccHidePedantic = hidePedantic;
  s.sdccIgnoreDefaultInclude = ignoreDefaultInclude;
  s.sdccIgnoreDefaultLibrary = ignoreDefaultLibrary;
  // The command-file box and path cannot be edited: they are kept as stored.
}

void COptimaSettings::OnInit(const CCommonPrjSettings& s) {
  globalCse = s.sdccOptGlobalCse;
  loopInductions = s.sdccOptLoopInductions;
  boundaryCheck = s.sdccOptBoundaryCheck;
  loopInvariants = s.sdccOptLoopInvariants;
  labels = s.sdccOptLabels;
  loopReversal = s.sdccOptLoopReversal;
  initializedXdata = s.sdccOptInitializedXdata;
}

void COptimaSettings::OnOK(CCommonPrjSettings& s) const {
  s.sdccOptGlobalCse = globalCse;
  s.sdccOptLoopInductions = loopInductions;
  s.sdccOptBoundaryCheck = boundaryCheck;
  s.sdccOptLoopInvariants = loopInvariants;
  s.sdccOptLabels = labels;
  s.sdccOptLoopReversal = loopReversal;
  s.sdccOptInitializedXdata = initializedXdata;
}

void COptimaSettings::SetAll(int on) {
  for (int* f : {&globalCse, &loopInductions, &boundaryCheck, &loopInvariants, &labels,
                 &loopReversal, &initializedXdata})
    *f = on;
}

void CAssemblySettings::OnInit(const CCommonPrjSettings& s) {
  debug = s.sdccAsmDebug;
  listing = s.sdccAsmListing;
  object = s.sdccAsmObject;
  symbols = s.sdccAsmSymbols;
  undefinedGlobal = s.sdccAsmUndefinedGlobal;
  userGlobal = s.sdccAsmUserGlobal;
  noPagination = s.sdccAsmNoPagination;
  radix = s.sdccAsmRadix;
}

void CAssemblySettings::OnOK(CCommonPrjSettings& s) const {
  s.sdccAsmDebug = debug;
  s.sdccAsmListing = listing;
  s.sdccAsmObject = object;
  s.sdccAsmSymbols = symbols;
  s.sdccAsmUndefinedGlobal = undefinedGlobal;
  s.sdccAsmUserGlobal = userGlobal;
  s.sdccAsmNoPagination = noPagination;
  s.sdccAsmRadix = radix;
}

}  // namespace ide
