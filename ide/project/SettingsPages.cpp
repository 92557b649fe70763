// The Keil tool pages of the project settings sheet and the sheet's page
// order. Which strings a field rebuilds is kept in small tables beside the
// handlers; texts are stored with their line breaks turned into blanks.
#include "ide/project/SettingsPages.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "ide/project/ControlStrings.h"

namespace ide {
namespace {

template <class Field>
struct Dependency {
  // A pointer to member, so one value picks the same field in the page's copy and in the stored
  // settings.
  Field field;
  int rebuilds;
};

// The strings that depend on `field`; -1 when the field has no handler.
template <class Field, std::size_t N>
int RebuildsOf(const Dependency<Field> (&table)[N], Field field) {
  for (const auto& d : table)
    if (d.field == field) return d.rebuilds;
  return -1;
}

using TI = int TargetOptions::*;
using TS = std::string TargetOptions::*;
// Numbers missing from this table, such as useOnChipRom and farMemory, have no handler: Changed
// ignores them and they reach the settings only in OnOK.
const Dependency<TI> kTargetNumbers[] = {
    {&TargetOptions::memoryModel, kRebuildC51 | kRebuildA51},
    {&TargetOptions::codeRomSize, kRebuildC51},
    {&TargetOptions::operatingSystem, kRebuildBL51},
    {&TargetOptions::useMultipleDptr, kRebuildC51},
    {&TargetOptions::codeBanking, kRebuildBL51},
};
// For these texts Changed is the only place on the Target page that stores them; its OnOK copies
// the numbers and `banks` but none of these.
const Dependency<TS> kTargetTexts[] = {
    {&TargetOptions::bankAreaStart, kRebuildBL51}, {&TargetOptions::bankAreaEnd, kRebuildBL51},
    {&TargetOptions::eprom1Start, kRebuildBL51},   {&TargetOptions::eprom2Start, kRebuildBL51},
    {&TargetOptions::eprom3Start, kRebuildBL51},   {&TargetOptions::eprom1Size, kRebuildBL51},
    {&TargetOptions::eprom2Size, kRebuildBL51},    {&TargetOptions::eprom3Size, kRebuildBL51},
    {&TargetOptions::xram1Start, kRebuildBL51},    {&TargetOptions::xram2Start, kRebuildBL51},
    {&TargetOptions::xram3Start, kRebuildBL51},    {&TargetOptions::xram1Size, kRebuildBL51},
    {&TargetOptions::xram2Size, kRebuildBL51},     {&TargetOptions::xram3Size, kRebuildBL51},
};

using LI = int ListingOptions::*;
// pageLength and pageWidth are absent because CListingPageModel::Changed treats them apart and
// rebuilds every string. asmTabSpace has no handler and is stored by OnOK.
const Dependency<LI> kListing[] = {
    {&ListingOptions::cListing, kRebuildC51},
    {&ListingOptions::cConditional, kRebuildC51},
    {&ListingOptions::cSymbols, kRebuildC51},
    {&ListingOptions::cIncludeFiles, kRebuildC51},
    {&ListingOptions::cAssemblyCode, kRebuildC51},
    {&ListingOptions::preprocessorListing, kRebuildC51},
    {&ListingOptions::asmListing, kRebuildA51},
    {&ListingOptions::asmConditional, kRebuildA51},
    {&ListingOptions::asmSymbols, kRebuildA51},
    {&ListingOptions::asmCrossReference, kRebuildA51},
    {&ListingOptions::asmMacros, kRebuildA51},
    {&ListingOptions::linkerListing, kRebuildBL51},
    {&ListingOptions::linkMemoryMap, kRebuildBL51},
    {&ListingOptions::linkPublicSymbols, kRebuildBL51},
    {&ListingOptions::linkLocalSymbols, kRebuildBL51},
    {&ListingOptions::linkLineNumbers, kRebuildBL51},
    {&ListingOptions::linkCrossReference, kRebuildBL51},
    {&ListingOptions::linkGeneratedSymbols, kRebuildBL51},
    {&ListingOptions::linkLibrarySymbols, kRebuildBL51},
};

using CI = int C51Options::*;
using CS = std::string C51Options::*;
// globalRegisterColoring also rebuilds the linker's string, which is built from the C51 options
// among others.
const Dependency<CI> kC51Numbers[] = {
    {&C51Options::optimizeLevel, kRebuildC51},
    {&C51Options::optimizeEmphasis, kRebuildC51},
    {&C51Options::warningLevel, kRebuildC51},
    {&C51Options::floatFuzzy, kRebuildC51},
    {&C51Options::globalRegisterColoring, kRebuildC51 | kRebuildBL51},
    {&C51Options::noAbsoluteRegisters, kRebuildC51},
    {&C51Options::keepVariableOrder, kRebuildC51},
    {&C51Options::ansiIntegerPromotion, kRebuildC51},
    {&C51Options::interruptVectors, kRebuildC51},
};
// `undefine` has no row, so an edit to it is stored by OnOK and rebuilds nothing before that.
const Dependency<CS> kC51Texts[] = {
    {&C51Options::define, kRebuildC51},
    {&C51Options::includePaths, kRebuildC51},
    {&C51Options::miscControls, kRebuildC51},
};

// A51 fields change no control string but their own, so a yes or no is enough here and no rebuild
// flags are kept.
bool IsA51Handled(int A51Options::*f) {
  return f == &A51Options::standardMacros || f == &A51Options::mplMacros ||
         f == &A51Options::defineSfrNames;
}
bool IsA51Handled(std::string A51Options::*f) {
  return f == &A51Options::setSymbols || f == &A51Options::includePaths ||
         f == &A51Options::miscControls;
}

std::string LowerHex(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%x", v);
  return buf;
}

// Both path styles count whatever the platform: a leading slash of either kind, or a colon as
// second character. "C:Obj" is therefore taken as absolute too.
bool Absolute(const std::string& p) {
  return (!p.empty() && (p[0] == '/' || p[0] == '\\')) || (p.size() >= 2 && p[1] == ':');
}

// The object folder against the project folder, ending with a separator.
std::string ResolveFolder(const std::string& projectFolder, std::string folder) {
  // The separator follows the project folder's own style: a backslash if it contains one, a slash
  // otherwise.
  const char sep = projectFolder.find('\\') != std::string::npos ? '\\' : '/';
  // The leading dot is dropped so that it does not end up inside the joined path. With project
  // folder "C:\Prj", ".\Obj" becomes "Obj" and then "C:\Prj\Obj\"; "." becomes empty and gives
  // "C:\Prj\".
  if (folder.rfind(".\\", 0) == 0 || folder.rfind("./", 0) == 0) folder.erase(0, 2);
  if (folder == ".") folder.clear();
  std::string out = Absolute(folder) || projectFolder.empty() ? folder : projectFolder;
  if (!Absolute(folder) && !projectFolder.empty()) {
    if (out.back() != '/' && out.back() != '\\') out += sep;
    out += folder;
  }
  // With no project folder and no object folder the result stays empty, so the caller gets a bare
  // file name and not one in the root folder.
  if (!out.empty() && out.back() != '/' && out.back() != '\\') out += sep;
  return out;
}

// The folder dialog of the Output and Listing pages.
void ChooseFolder(IFolderChooser& chooser, std::string& start, std::string& into) {
  std::error_code ec;
  // This overload reports failure through `ec` instead of throwing; the dialog then starts from
  // the text as it stands.
  std::string full = start.empty() ? start : std::filesystem::absolute(start, ec).string();
  std::string path, display;
  // A cancelled dialog leaves both strings as they were. After a choice `start` moves along, so
  // the next dialog opens at the folder picked last.
  if (!chooser.ChooseFolder("Directory Name: ", ec ? start : full, path, display)) return;
  into = path;
  start = path;
}

}  // namespace

// ---- Target ----

void CTargetPageModel::OnInit() {
  page = sheet_.Settings().target;
  xtalText = std::to_string(page.xtalMHz);
}

bool CTargetPageModel::Check(IPrompt& prompt) const {
  std::string t = TrimBlanks(xtalText);
  // The order of the tests matters: std::stoi throws on an empty or non-numeric text and on
  // overflow, and it is reached only with one to four digits. "2147" passes, "2148" and "-1" do
  // not.
  bool ok = !t.empty() && t.size() <= 4 && std::all_of(t.begin(), t.end(), IsDigitChar) &&
            std::stoi(t) <= 2147;
  if (!ok)
    prompt.Ask({{}, "Xtal (MHz) must be a whole number from 0 to 2147.", PromptButtons::Ok,
                PromptIcon::Warning});
  return ok;
}

void CTargetPageModel::OnOK() {
  TargetOptions& r = sheet_.Settings().target;
  // Relies on Check having accepted the text, as std::stoi would throw on a bad one. The sheet's
  // OnOK runs Check first.
  r.xtalMHz = static_cast<std::uint32_t>(std::stoi(TrimBlanks(xtalText)));
  for (int TargetOptions::*f :
       {&TargetOptions::memoryModel, &TargetOptions::codeRomSize, &TargetOptions::operatingSystem,
        &TargetOptions::useOnChipRom, &TargetOptions::useMultipleDptr, &TargetOptions::useOnChipXram,
        &TargetOptions::codeBanking, &TargetOptions::farMemory, &TargetOptions::saveAddressExtSfr})
    r.*f = page.*f;
  r.banks = OneLine(page.banks);
}

void CTargetPageModel::Changed(int TargetOptions::*field) {
  int rebuilds = RebuildsOf(kTargetNumbers, field);
  if (rebuilds < 0) return;
  // The setting is stored before the rebuild because the control strings are built from the
  // sheet's settings, not from the page's copy. The other Changed handlers keep the same order.
  sheet_.Settings().target.*field = page.*field;
  sheet_.Rebuild(rebuilds);
}

void CTargetPageModel::Changed(std::string TargetOptions::*field) {
  int rebuilds = RebuildsOf(kTargetTexts, field);
  if (rebuilds < 0) return;
  page.*field = OneLine(page.*field);
  sheet_.Settings().target.*field = page.*field;
  sheet_.Rebuild(rebuilds);
}

// ---- Output ----

void COutputPageModel::OnInit() {
  page = sheet_.Settings().output;
  startFolder = page.objectFolder;
}

void COutputPageModel::OnOK(IPrompt& prompt) {
  OutputOptions& r = sheet_.Settings().output;
  r = page;
  r.executableName = OneLine(r.executableName);
  r.hexFormat = OneLine(r.hexFormat);
  r.objectFolder = OneLine(r.objectFolder);
  // A missing name only warns: the settings are already stored by now, and with no result to
  // return the sheet's OnOK carries on with the next page.
  if (TrimBlanks(page.executableName).empty()) {
    prompt.Ask({{}, "Missing name of executable!", PromptButtons::Ok, PromptIcon::Warning});
    page.executableName.clear();
  }
}

void COutputPageModel::Changed(int OutputOptions::*field) {
  // Debug information changes both the compiler's and the assembler's string, browse information
  // the compiler's alone.
  int rebuilds = field == &OutputOptions::debugInfo    ? kRebuildC51 | kRebuildA51
                 : field == &OutputOptions::browseInfo ? kRebuildC51
                                                       : -1;
  if (rebuilds < 0) return;
  sheet_.Settings().output.*field = page.*field;
  sheet_.Rebuild(rebuilds);
}

void COutputPageModel::NameChanged() {
  page.executableName = OneLine(page.executableName);
  sheet_.Settings().output.executableName = page.executableName;
  sheet_.Rebuild(kRebuildC51 | kRebuildBL51);
}

std::string COutputPageModel::ExecutablePath() const {
  // The folder and name come from the page, so the path follows edits that have not been stored
  // yet.
  return ResolveFolder(sheet_.Project().GetProjectFolder(), page.objectFolder) + page.executableName;
}

std::string COutputPageModel::LibraryPath() const { return ExecutablePath() + ".lib"; }

void COutputPageModel::ChooseObjectFolder(IFolderChooser& chooser) {
  ChooseFolder(chooser, startFolder, page.objectFolder);
}

// ---- Listing ----

void CListingPageModel::OnInit() {
  page = sheet_.Settings().listing;
  // A stored value outside the limits is pulled to the nearest one for the page; the settings keep
  // the old number until a handler or OnOK writes it.
  page.pageLength = std::clamp(page.pageLength, kLengthMin, kLengthMax);
  page.pageWidth = std::clamp(page.pageWidth, kWidthMin, kWidthMax);
  page.asmTabSpace = std::clamp(page.asmTabSpace, kTabMin, kTabMax);
  startFolder = page.listingFolder;
  opened_ = true;
}

void CListingPageModel::OnOK() {
  page.pageLength = std::clamp(page.pageLength, kLengthMin, kLengthMax);
  page.pageWidth = std::clamp(page.pageWidth, kWidthMin, kWidthMax);
  page.asmTabSpace = std::clamp(page.asmTabSpace, kTabMin, kTabMax);
  page.listingFolder = OneLine(page.listingFolder);
  sheet_.Settings().listing = page;
}

void CListingPageModel::Changed(int ListingOptions::*field) {
  int rebuilds = RebuildsOf(kListing, field);
  // Either field clamps both on the page, but only the one that changed is stored below. The flag
  // test ignores changes that arrive before OnInit has loaded the page, when the copy does not yet
  // hold the project's values.
  if (field == &ListingOptions::pageLength || field == &ListingOptions::pageWidth) {
    if (!opened_) return;
    page.pageLength = std::clamp(page.pageLength, kLengthMin, kLengthMax);
    page.pageWidth = std::clamp(page.pageWidth, kWidthMin, kWidthMax);
    rebuilds = kRebuildAll;
  }
  if (rebuilds < 0) return;
  sheet_.Settings().listing.*field = page.*field;
  sheet_.Rebuild(rebuilds);
}

void CListingPageModel::ChooseListingFolder(IFolderChooser& chooser) {
  ChooseFolder(chooser, startFolder, page.listingFolder);
}

// ---- C51 ----

void CC51PageModel::OnInit() {
  page = sheet_.Settings().c51;
  vectorText = LowerHex(page.interruptVectorAddress);
  // Must come after vectorText is set, because the builder takes the vector address from that
  // text.
  BuildControlString();
}

void CC51PageModel::OnOK() {
  C51Options& r = sheet_.Settings().c51;
  r = page;
  for (std::string* t : {&r.define, &r.undefine, &r.includePaths, &r.miscControls})
    *t = OneLine(*t);
  // The address is read from the text because editing it never updates
  // page.interruptVectorAddress; the copy made above still holds the value from when the page was
  // opened.
  r.interruptVectorAddress = ParseNumber(vectorText);
}

void CC51PageModel::Rebuild(int flags) { sheet_.Rebuild(flags); }

void CC51PageModel::Changed(int C51Options::*field) {
  int rebuilds = RebuildsOf(kC51Numbers, field);
  if (rebuilds < 0) return;
  sheet_.Settings().c51.*field = page.*field;
  Rebuild(rebuilds);
}

void CC51PageModel::Changed(std::string C51Options::*field) {
  int rebuilds = RebuildsOf(kC51Texts, field);
  if (rebuilds < 0) return;
  page.*field = OneLine(page.*field);
  sheet_.Settings().c51.*field = page.*field;
  Rebuild(rebuilds);
}

void CC51PageModel::VectorTextChanged() {
  vectorText = OneLine(vectorText);
  // The vector text is no C51Options field and has no table row. Passing a field whose row carries
  // kRebuildC51 gets the string rebuilt, and that field is stored again with the page's present
  // value.
  Changed(&C51Options::noAbsoluteRegisters);
}

void CC51PageModel::BuildControlString() {
  CCommonPrjSettings& s = sheet_.Settings();
  // Everything but the vector text comes from the stored settings, so an edit shows in the string
  // only once its handler has stored it.
  page.controlString = BuildC51ControlString(s.c51, vectorText, s.target, s.output, s.listing);
}

std::vector<std::string> CC51PageModel::LevelItems() const {
  std::vector<std::string> items = {"0: Constant folding",          "1: Dead code elimination",
                                    "2: Data overlaying",           "3: Peephole optimization",
                                    "4: Register variables",        "5: Common subexpression elimination"};
  // A stored level above 5 gets a seventh item showing its number, so it can be displayed without
  // being changed. Level 8 adds "8", and LevelSelection then returns 6.
  if (page.optimizeLevel > 5) items.push_back(std::to_string(page.optimizeLevel));
  return items;
}

int CC51PageModel::LevelSelection() const {
  if (page.optimizeLevel < 0) return -1;
  return page.optimizeLevel > 5 ? 6 : page.optimizeLevel;
}

void CC51PageModel::SelectLevel(int item) {
  if (item >= 0 && item <= 5) page.optimizeLevel = item;  // item 6 stands for the stored level
  Changed(&C51Options::optimizeLevel);
}

int CC51PageModel::FloatSelection(int value) {
  // Values 4 to 7 are items 0 to 3, while 3 and 8 share item 4. Anything else selects nothing.
  if (value >= 4 && value <= 7) return value - 4;
  return value == 3 || value == 8 ? 4 : -1;
}

// The way back from FloatSelection: item 1 gives 5, and item 4 gives 3. The pair is not an exact
// inverse, since a stored 8 shows as item 4 and comes back as 3, as does an item of -1.
int CC51PageModel::FloatValue(int item) { return item >= 0 && item <= 3 ? item + 4 : 3; }

// ---- A51 ----

void CA51PageModel::OnInit() {
  page = sheet_.Settings().a51;
  BuildControlString();
}

void CA51PageModel::OnOK() {
  A51Options& r = sheet_.Settings().a51;
  r = page;
  // resetSymbols has no handler, so this is where an edit to it first reaches the settings.
  for (std::string* t : {&r.setSymbols, &r.resetSymbols, &r.includePaths, &r.miscControls})
    *t = OneLine(*t);
}

void CA51PageModel::Changed(int A51Options::*field) {
  if (!IsA51Handled(field)) return;
  sheet_.Settings().a51.*field = page.*field;
  BuildControlString();
}

void CA51PageModel::Changed(std::string A51Options::*field) {
  if (!IsA51Handled(field)) return;
  page.*field = OneLine(page.*field);
  sheet_.Settings().a51.*field = page.*field;
  BuildControlString();
}

void CA51PageModel::BuildControlString() {
  CCommonPrjSettings& s = sheet_.Settings();
  page.controlString = BuildA51ControlString(s.a51, s.target, s.output, s.listing);
}

// ---- BL51 Locate ----

void CBL51LocPageModel::OnInit() {
  page = sheet_.Settings().bl51Locate;
  BuildControlString();
}

void CBL51LocPageModel::OnOK() {
  BL51LocOptions& r = sheet_.Settings().bl51Locate;
  r = page;
  // The control string is not in this list: it is generated, not typed, and is stored as built.
  for (std::string* t : {&r.codeRange, &r.xdataRange, &r.codeSegments, &r.precedeSegments,
                         &r.xdataSegments, &r.bitSegments, &r.dataSegments, &r.idataSegments,
                         &r.stackSegments, &r.pdataBase, &r.bitBase, &r.dataBase, &r.idataBase})
    *t = OneLine(*t);
}

void CBL51LocPageModel::Changed(std::string BL51LocOptions::*field) {
  // The control string is the result of the build below, so a change to it must not be taken as
  // input.
  if (field == &BL51LocOptions::controlString) return;
  page.*field = OneLine(page.*field);
  sheet_.Settings().bl51Locate.*field = page.*field;
  BuildControlString();
}

void CBL51LocPageModel::OnUseTargetLayout() {
  // Any stored value other than 1 turns into 1, and 1 into 0. Switching off returns early and
  // leaves the ranges last filled in; switching on overwrites both with those of the Target page's
  // memory layout.
  page.useTargetLayout = page.useTargetLayout == 1 ? 0 : 1;
  if (page.useTargetLayout != 1) return;
  auto [code, xdata] = TargetLayoutRanges(sheet_.Settings().target);
  page.codeRange = code;
  page.xdataRange = xdata;
  // Each call stores its own range and rebuilds the string, so the string is complete only after
  // the second one.
  Changed(&BL51LocOptions::codeRange);
  Changed(&BL51LocOptions::xdataRange);
}

bool CBL51LocPageModel::LocateEnabled() const {
  // Reads the stored flag, which OnUseControlFile writes at once, so the answer is current before
  // the sheet is closed.
  return sheet_.Settings().bl51Misc.useControlFile == 0;
}

void CBL51LocPageModel::BuildControlString() {
  CCommonPrjSettings& s = sheet_.Settings();
  page.controlString =
      BuildBL51ControlString(s.bl51Locate, s.bl51Misc, s.target, s.output, s.listing, s.c51);
  // Both BL51 pages show the same string. It is copied here so that every rebuild, whichever page
  // caused it, keeps the two alike.
  sheet_.misc.page.controlString = page.controlString;
}

// ---- BL51 Misc ----

void CBL51MiscPageModel::OnInit() {
  const BL51MiscOptions& r = sheet_.Settings().bl51Misc;
  page.disableWarnings = r.disableWarnings;
  // Fills this page's controlString from the stored settings, and works even if the Locate page
  // was never opened. The fields are copied one by one; assigning the whole structure after this
  // call would put the old stored string back.
  sheet_.locate.BuildControlString();
  page.miscControls = r.miscControls;
  page.overlay = r.overlay;
  page.useControlFile = r.useControlFile;
  page.controlFile = r.controlFile;
}

void CBL51MiscPageModel::OnOK() {
  BL51MiscOptions& r = sheet_.Settings().bl51Misc;
  r.disableWarnings = OneLine(page.disableWarnings);
  r.controlString = page.controlString;
  r.miscControls = OneLine(page.miscControls);
  r.overlay = OneLine(page.overlay);
  r.useControlFile = page.useControlFile;
  r.controlFile = OneLine(page.controlFile);
}

void CBL51MiscPageModel::Changed(std::string BL51MiscOptions::*field) {
  // Only these three texts have a handler that rebuilds the string. The path of the control file
  // is stored by OnOK.
  if (field != &BL51MiscOptions::disableWarnings && field != &BL51MiscOptions::overlay &&
      field != &BL51MiscOptions::miscControls)
    return;
  page.*field = OneLine(page.*field);
  sheet_.Settings().bl51Misc.*field = page.*field;
  sheet_.locate.BuildControlString();
}

void CBL51MiscPageModel::OnUseControlFile() {
  page.useControlFile = page.useControlFile ? 0 : 1;
  // Stored at once and not in OnOK, because LocateEnabled on the other page looks at the settings.
  sheet_.Settings().bl51Misc.useControlFile = page.useControlFile;
}

void CBL51MiscPageModel::OnCreate(ILinkerFileDialogs& dialogs, IPrompt& prompt) {
  std::optional<std::string> path = dialogs.ChooseSaveFile(
      "Create Linker input command file", "Linker Input Files (*.lin)|*.lin||");
  if (!path) return;
  // The file gets the string as the page shows it now, together with the stored executable name,
  // closed by a CR LF line end.
  std::string text =
      LinkerInputText(page.controlString, sheet_.Settings().output.executableName) + "\r\n";
  std::string reason;
  // On failure the method returns before Chosen, so the page keeps the control file it had.
  if (!WriteFileAtomically(*path, text, reason)) {
    // The writer names its step and file; the message names the chosen file.
    std::size_t cause = reason.rfind(": ");
    // The last ": " is searched for, so "a: b: c" is cut to "c". A reason without one is shown
    // whole.
    if (cause != std::string::npos) reason.erase(0, cause + 2);
    prompt.Ask({{}, "Cannot create " + *path + ": " + reason, PromptButtons::Ok,
                PromptIcon::Error});
    return;
  }
  Chosen(*path);
}

void CBL51MiscPageModel::OnBrowse(ILinkerFileDialogs& dialogs) {
  std::optional<std::string> path = dialogs.ChooseOpenFile("Open Linker input command file",
                                                           "Linker Input Files (*.lin)|*.lin||");
  if (path) Chosen(*path);
}

void CBL51MiscPageModel::Chosen(const std::string& path) {
  page.controlFile = OneLine(path);
  // The sheet may have been made without a consent object, in which case only the page's file name
  // changes.
  if (CProjectToolConsent* consent = sheet_.Consent()) {
    // The user picked this file here: it needs no question before a build.
    consent->linkerInputFile = page.controlFile;
    // When the consent names folders as well, picking a file does not settle those, so its answer
    // is left as it is.
    if (!consent->NamesFolders()) consent->answer = CProjectToolConsent::Answer::Accepted;
  }
}

void CBL51MiscPageModel::OnEdit(ISourceDocumentOpener& opener, IPrompt& prompt) {
  // An empty name returns without a message, and the opener is not called for it.
  if (page.controlFile.empty() || opener.OpenSourceDocument(page.controlFile)) return;
  prompt.Ask({{}, "Cannot open " + page.controlFile + ".", PromptButtons::Ok, PromptIcon::Warning});
}

// ---- The sheet ----

CProjectSheetModel::CProjectSheetModel(CPrjInfo& project, CProjectToolConsent* consent)
    : project_(project), consent_(consent) {}

std::vector<CProjectSheetModel::Page> CProjectSheetModel::Pages() const {
  // Once the Make page has been opened its own choice decides, so switching the tool set there
  // changes the page list before anything is stored. The Make page is in both lists and thus stays
  // available after a switch.
  int toolSet = opened_[kMake] ? make.toolSet : project_.settings.toolSet;
  if (toolSet == 1) return {kMake, kCompiler, kLinker, kAssembler, kOptimization, kMiscellaneous};
  return {kTarget, kOutput, kListing, kC51, kA51, kBL51Locate, kBL51Misc, kMake};
}

const char* CProjectSheetModel::Caption(Page page) {
  // Indexed by the Page value, so the texts must stand in the order of the enumeration and not in
  // the order Pages returns. The "&" marks the access key.
  static const char* const kCaptions[kPageCount] = {
      "Target", "Output", "Listing", "C51", "A51", "BL51 Locate", "BL51 Misc",
      "&Make", "&Compiler", "&Linker", "&Assembler", "&Optimization", "Mi&scellaneous"};
  return kCaptions[page];
}

void CProjectSheetModel::Activate(Page p) {
  // A page is loaded once, on its first visit. Loading it again on a later visit would replace the
  // user's edits with the stored values.
  if (opened_[p]) return;
  opened_[p] = true;
  CCommonPrjSettings& s = Settings();
  switch (p) {
    case kTarget: target.OnInit(); break;
    case kOutput: output.OnInit(); break;
    case kListing: listing.OnInit(); break;
    case kC51: c51.OnInit(); break;
    case kA51: a51.OnInit(); break;
    case kBL51Locate: locate.OnInit(); break;
    case kBL51Misc: misc.OnInit(); break;
    case kMake: make.OnInit(s); break;
    case kCompiler: compiler.OnInit(s); break;
    case kLinker: linker.OnInit(project_); break;
    case kAssembler: assembler.OnInit(s); break;
    case kOptimization: optima.OnInit(s); break;
    case kMiscellaneous: miscSdcc.OnInit(s); break;
    case kPageCount: break;
  }
}

bool CProjectSheetModel::OnOK(IPrompt& prompt, Page* failed) {
  auto fail = [&](Page p) {
    if (failed) *failed = p;
    return false;
  };
  // Both checks come before the first OnOK, so a refused sheet has had no page's OnOK run, and
  // `failed`, if given, tells which page to show.
  if (opened_[kTarget] && !target.Check(prompt)) return fail(kTarget);
  if (opened_[kLinker] && !linker.Check(prompt)) return fail(kLinker);
  CCommonPrjSettings& s = Settings();
  // A page that was never opened is skipped because its copy was never loaded; storing it would
  // overwrite the project's settings with initial values.
  if (opened_[kTarget]) target.OnOK();
  if (opened_[kOutput]) output.OnOK(prompt);
  if (opened_[kListing]) listing.OnOK();
  if (opened_[kC51]) c51.OnOK();
  if (opened_[kA51]) a51.OnOK();
  if (opened_[kBL51Locate]) locate.OnOK();
  if (opened_[kBL51Misc]) misc.OnOK();
  if (opened_[kMake]) make.OnOK(s);
  if (opened_[kCompiler]) compiler.OnOK(s);
  if (opened_[kLinker]) linker.OnOK(project_);
  if (opened_[kAssembler]) assembler.OnOK(s);
  if (opened_[kOptimization]) optima.OnOK(s);
  if (opened_[kMiscellaneous]) miscSdcc.OnOK(s);
  return true;
}

void CProjectSheetModel::Rebuild(int flags) {
  // The flags are bits and can be combined: kRebuildC51 | kRebuildA51 runs the first two builds.
  // The BL51 build also refreshes the string on the Misc page.
  if (flags & kRebuildC51) c51.BuildControlString();
  if (flags & kRebuildA51) a51.BuildControlString();
  if (flags & kRebuildBL51) locate.BuildControlString();
}

}  // namespace ide
