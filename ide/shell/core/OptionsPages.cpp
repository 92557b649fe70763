// The rules of the options sheet's Editor, Directories and Debug pages.
#include "ide/shell/core/OptionsPages.h"

#include <cctype>
#include <climits>

namespace ide {

// Turns what the options pages show into stored settings and back. Init fills a page model from an
// options record and OnOK writes it back; the Editor and Debug models run Check first and store
// nothing when it fails, while the Directories model stores without a check. That model holds five
// folder arrays plus a list that is a working copy of one of them, so switching category, adding
// defaults and OnOK all begin by taking the list back. Folder texts pass through SplitFolders,
// which drops empty and repeated entries.
const std::vector<SHelpIdPair>& OptionsSheetHelpIds() {
  constexpr uint32_t kControlTopics = 0x50000;
  // Built on the first call and kept, so the returned reference stays valid for the rest of the
  // program.
  static const std::vector<SHelpIdPair> table = [] {
    std::vector<SHelpIdPair> pairs;
    for (int id : {2035, 2045, 2051, 2056, 2060, 2065, 2287, 2288, 2289, 2291, 2290, 2026, 2025, 2009, 2010, 2024,
                   2008, 2001})
      pairs.push_back({id, kControlTopics + static_cast<uint32_t>(id)});
    return pairs;
  }();
  return table;
}

uint32_t OptionsSheetHelpContext(int controlId) {
  for (const SHelpIdPair& pair : OptionsSheetHelpIds())
    if (pair.controlId == controlId) return pair.contextId;
  return 0;
}
namespace {

// The message in CEditorPageModel::Check spells this limit out as text, so both must change
// together.
constexpr int kMaxSize = 32;
constexpr size_t kMaxDelayLength = 4;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

bool SameFolderName(const std::string& a, const std::string& b) { return CompareNoCase(a, b) == 0; }

// Entries already in `into` count as known, so several calls merge lists and the first spelling
// and position win: "a;;B;b" into an empty vector gives "a", "B".
void SplitFolders(const std::string& folders, std::vector<std::string>& into) {
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(';', start);
    if (end == std::string::npos) end = folders.size();
    std::string entry = folders.substr(start, end - start);
    if (!entry.empty()) {
      bool known = false;
      for (const std::string& e : into) known = known || SameFolderName(e, entry);
      if (!known) into.push_back(entry);
    }
    // Steps past the separator; after the last entry this is size + 1, which ends the loop.
    start = end + 1;
  }
}

std::string JoinFolders(const std::vector<std::string>& entries) {
  std::string out;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i) out += ';';
    out += entries[i];
  }
  return out;
}

int LeadingNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    // The value is held at 2147483648, so further digits can't overflow long long, and its
    // negative is still exactly INT_MIN.
    if (value > INT_MAX) value = static_cast<long long>(INT_MAX) + 1;  // saturate
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// Trims blanks, then demands an optional sign and digits only, so " +8 " gives 8 while "8x", "+"
// and "" give nothing. Over-long numbers arrive clamped from LeadingNumber and then meet the range
// test.
std::optional<int> WholeNumberIn(const std::string& text, int low, int high) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  size_t i = b;
  if (i < e && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == e) return std::nullopt;
  for (size_t k = i; k < e; ++k)
    if (!std::isdigit(static_cast<unsigned char>(text[k]))) return std::nullopt;
  int value = LeadingNumber(text.substr(b, e - b));
  if (value < low || value > high) return std::nullopt;
  return value;
}

void CEditorPageModel::Init(const COptions& o) {
  promptBeforeSave = o.m_bPromptBeforeSave;
  saveBeforeTools = o.m_bSaveBeforeTools;
  autoReload = o.m_bAutoReload;
  horzScrollBar = o.m_bHorzScrollBar;
  selMargin = o.m_bSelMargin;
  vertScrollBar = o.m_bVertScrollBar;
  tabSize = std::to_string(o.m_nTabSize);
  indentSize = std::to_string(o.m_nIndentSize);
}

bool CEditorPageModel::Check(IPrompt& prompt) const {
  if (WholeNumberIn(tabSize, 1, kMaxSize) && WholeNumberIn(indentSize, 1, kMaxSize)) return true;
  prompt.Ask({{}, "Please enter an integer between 1 and 32.", PromptButtons::Ok,
              PromptIcon::Warning});
  return false;
}

bool CEditorPageModel::OnOK(COptions& o, IPrompt& prompt) const {
  if (!Check(prompt)) return false;
  // Check has just accepted the same texts with the same range, so both optionals hold a value
  // when dereferenced below.
  std::optional<int> tab = WholeNumberIn(tabSize, 1, kMaxSize);
  std::optional<int> indent = WholeNumberIn(indentSize, 1, kMaxSize);
  o.m_bPromptBeforeSave = promptBeforeSave;
  o.m_bSaveBeforeTools = saveBeforeTools;
  o.m_bAutoReload = autoReload;
  o.m_bHorzScrollBar = horzScrollBar;
  o.m_bSelMargin = selMargin;
  o.m_bVertScrollBar = vertScrollBar;
  o.m_nTabSize = *tab;
  o.m_nIndentSize = *indent;
  return true;
}

// Indexed by Category, so the order must follow that enum.
const char* const CDirsPageModel::kShowForNames[kCategories] = {
    "Binary Files", "Include files", "Library files", "Source files", "Regfile"};

// Without a project the location is empty; with one, an empty setting falls back to the default
// given to Init. Reads projectFolder_ and defaultOutput_, so Init sets those first.
void CDirsPageModel::SetOutputLocation(const DirectorySettings& settings) {
  if (projectFolder_.empty())
    outputLocation.clear();
  else
    outputLocation = settings.outputLocation.empty() ? defaultOutput_ : settings.outputLocation;
}

void CDirsPageModel::Init(const DirectorySettings& settings, const std::string& projectFolder,
                          const std::string& defaultOutput) {
  projectFolder_ = projectFolder;
  defaultOutput_ = defaultOutput;
  SetOutputLocation(settings);
  comboSelection = 0;
  for (auto& a : arrays_) a.clear();
  SplitFolders(settings.binaries, arrays_[kBinary]);
  SplitFolders(settings.include, arrays_[kInclude]);
  SplitFolders(settings.libs, arrays_[kLibrary]);
  SplitFolders(settings.regFiles, arrays_[kRegfile]);
  // The project folder goes in before the stored source folders, so it comes first and a repeat of
  // it in the settings is dropped.
  SplitFolders(projectFolder_, arrays_[kSource]);
  SplitFolders(settings.source, arrays_[kSource]);
  // With nothing shown, the call below takes no list back; otherwise the list from an earlier Init
  // would overwrite a freshly filled array.
  shown = -1;
  list.clear();
  OnSelchangeShowFor(comboSelection);
}

void CDirsPageModel::TakeListBack() {
  if (shown < 0) return;
  // Joining and splitting again, rather than copying, makes a typed "a;b" two entries and removes
  // blank rows and duplicates.
  std::string joined = JoinFolders(list);
  arrays_[shown].clear();
  SplitFolders(joined, arrays_[shown]);
}

void CDirsPageModel::OnSelchangeShowFor(int category) {
  TakeListBack();
  list.clear();
  comboSelection = category;
  // Any category outside the enum's range shows nothing and leaves the list empty.
  shown = category >= 0 && category < kCategories ? category : -1;
  if (shown >= 0) SplitFolders(JoinFolders(arrays_[shown]), list);
}

void CDirsPageModel::OnSetDefault(const DirectorySettings& settings, const std::string& keilRoot,
                                  const std::string& stdInclude, const std::string& stdLib) {
  // What the list holds goes back to its category first, so that no typed
  // entry is lost; the defaults are merged into the arrays.
  TakeListBack();
  list.clear();
  // Keeps the closing OnSelchangeShowFor from writing the emptied list over its array.
  shown = -1;
  // A Linux root joins its folders with '/', a Windows one with '\\', as
  // the project's Keil folders are joined.
  const bool slash = keilRoot.find('/') != std::string::npos && keilRoot.find('\\') == std::string::npos;
  const char sep = slash ? '/' : '\\';
  // Trailing separators go first, so a root of "/opt/k/" gives "/opt/k/c51/Bin" without a doubled
  // slash.
  std::string k = keilRoot;
  while (!k.empty() && (k.back() == '\\' || k.back() == '/')) k.pop_back();
  auto keil = [&](const char* leaf) { return k + sep + "c51" + sep + leaf; };
  SplitFolders(keil("Bin"), arrays_[kBinary]);
  SplitFolders(keil("Inc"), arrays_[kRegfile]);
  // The standard folders are merged before the c51 ones, so they stand ahead of them when neither
  // is present yet.
  SplitFolders(stdInclude, arrays_[kInclude]);
  SplitFolders(stdLib, arrays_[kLibrary]);
  SplitFolders(keil("Inc"), arrays_[kInclude]);
  SplitFolders(keil("Lib"), arrays_[kLibrary]);
  // Replaces a location picked by browsing with the one from `settings`.
  SetOutputLocation(settings);
  comboSelection = 0;
  SplitFolders(projectFolder_, arrays_[kSource]);
  SplitFolders(settings.source, arrays_[kSource]);
  OnSelchangeShowFor(comboSelection);
}

void CDirsPageModel::OnBrowseOutput(IFolderChooser& chooser) {
  std::string path, name;
  // The chooser opens even without a project, but its result is then dropped; a cancelled choice
  // leaves the location alone.
  if (chooser.ChooseFolder("\nPlease Select Folder:", {}, path, name) && !projectFolder_.empty())
    outputLocation = path;
}

// Writes four of the arrays to both records; the source folders are not written back.
void CDirsPageModel::OnOK(DirectorySettings& settings, COptions& options) {
  TakeListBack();
  settings.include = options.m_strInclude = JoinFolders(arrays_[kInclude]);
  settings.libs = options.m_strLibs = JoinFolders(arrays_[kLibrary]);
  settings.binaries = options.m_strBinaries = JoinFolders(arrays_[kBinary]);
  settings.regFiles = options.m_strRegFiles = JoinFolders(arrays_[kRegfile]);
  // Without a project outputLocation is empty, and storing it would erase the setting.
  if (!projectFolder_.empty()) settings.outputLocation = outputLocation;
}

void CDebugPageModel::Init(const CDebugOptions& o) {
  delay = std::to_string(o.presentationDelay);
  memoryInOneSpace = o.memoryInOneSpace;
  memoryCopies = std::to_string(o.memoryCopies);
  targetInOneSpace = o.targetInOneSpace;
  skipStartupCode = o.skipStartupCode;
}

// Reports one problem at most, the copies before the delay. The delay is judged by length alone:
// "12345" fails, while "abc" passes and LeadingNumber later reads it as 0.
bool CDebugPageModel::Check(IPrompt& prompt) const {
  const char* message = !WholeNumberIn(memoryCopies, 1, 3) ? "Please enter an integer between 1 and 3."
                        : delay.size() > kMaxDelayLength   ? "Please enter no more than 4 characters."
                                                           : nullptr;
  if (message) prompt.Ask({{}, message, PromptButtons::Ok, PromptIcon::Warning});
  return message == nullptr;
}

bool CDebugPageModel::OnOK(CDebugOptions& o, IPrompt& prompt) const {
  if (!Check(prompt)) return false;
  // Dereferencing is valid because Check accepted the copies with the same range.
  o.SetWindowOptions(memoryInOneSpace != 0, *WholeNumberIn(memoryCopies, 1, 3),
                     targetInOneSpace != 0);
  o.SetPresentationDelay(LeadingNumber(delay));
  o.skipStartupCode = skipStartupCode != 0;
  return true;
}

}  // namespace ide
