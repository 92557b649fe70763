// The rules of the options sheet's Editor, Directories and Debug pages,
// kept apart from their widgets: the pages' Qt classes copy control states
// in and out of these models.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ide/shell/core/DebugOptions.h"
#include "ide/shell/core/IFolderChooser.h"
#include "ide/shell/core/IPrompt.h"
#include "ide/shell/core/Options.h"

namespace ide {

// Appends each non-empty ';'-separated entry of `folders` that `into` does
// not hold yet (compared without case for ASCII letters only).
void SplitFolders(const std::string& folders, std::vector<std::string>& into);
// The entries separated by ';', without a trailing one.
std::string JoinFolders(const std::vector<std::string>& entries);
bool SameFolderName(const std::string& a, const std::string& b);

// The sheet's help-id table: each control with a help topic and its help
// context id, the control's id plus 0x50000 (the base of control topics).
struct SHelpIdPair {
  int controlId;
  uint32_t contextId;
};
const std::vector<SHelpIdPair>& OptionsSheetHelpIds();
// A control's help context id from the table; 0 for a control without one.
uint32_t OptionsSheetHelpContext(int controlId);

// The leading decimal number of a text as the C library reads it (blanks,
// a sign, digits up to the first other character; 0 without digits),
// clamped to the int range.
int LeadingNumber(const std::string& text);
// A whole number from `low` to `high` with nothing else around it but blanks.
std::optional<int> WholeNumberIn(const std::string& text, int low, int high);

// The Editor page: six check boxes and the tab and indent texts.
struct CEditorPageModel {
  int promptBeforeSave = 0, saveBeforeTools = 0, autoReload = 0;
  int horzScrollBar = 0, selMargin = 0, vertScrollBar = 0;
  std::string indentSize, tabSize;

  void Init(const COptions& options);
  // False (after the message) when a size is not a whole number from 1 to 32.
  bool Check(IPrompt& prompt) const;
  // Stores the values when they pass the check; otherwise nothing is stored.
  bool OnOK(COptions& options, IPrompt& prompt) const;
};

// The folder strings the Directories page edits (the open project's
// settings, or the options' own lists without a project).
struct DirectorySettings {
  std::string binaries, include, libs, regFiles, source, outputLocation;
  // The open project's default objects folder (empty: the project folder
  // followed by "CObject").
  std::string objectsFolder;
};

// The Directories page: five folder arrays, the category the list shows
// and the list's entries.
class CDirsPageModel {
 public:
  enum Category { kBinary, kInclude, kLibrary, kSource, kRegfile, kCategories };
  static const char* const kShowForNames[kCategories];

  // `projectFolder` empty: no project is open.
  void Init(const DirectorySettings& settings, const std::string& projectFolder,
            const std::string& defaultOutput);
  // Takes the list back into the shown category, then shows `category`
  // (-1: none, the list is hidden).
  void OnSelchangeShowFor(int category);
  void OnSetDefault(const DirectorySettings& settings, const std::string& keilRoot,
                    const std::string& stdInclude, const std::string& stdLib);
  // The picked folder becomes the output location when a project is open.
  void OnBrowseOutput(IFolderChooser& chooser);
  void OnOK(DirectorySettings& settings, COptions& options);

  // The list's entries, as the list control shows and edits them.
  std::vector<std::string> list;
  int shown = -1;
  int comboSelection = 0;
  std::string outputLocation;
  const std::vector<std::string>& Array(int category) const { return arrays_[category]; }
  bool SourceReadOnly() const { return shown == kSource; }

 private:
  void TakeListBack();
  void SetOutputLocation(const DirectorySettings& settings);
  std::array<std::vector<std::string>, kCategories> arrays_;
  std::string projectFolder_, defaultOutput_;
};

// The Debug page: the five debugger window options.
struct CDebugPageModel {
  int memoryInOneSpace = 0;
  std::string memoryCopies;
  int targetInOneSpace = 0;
  std::string delay;
  int skipStartupCode = 0;

  void Init(const CDebugOptions& options);
  // Flips the memory flag; the copies controls are enabled when it is clear.
  void OnOneSpaceMemory() { memoryInOneSpace = !memoryInOneSpace; }
  bool CopiesEnabled() const { return !memoryInOneSpace; }
  // Checks the copies (1 to 3) and the delay (at most 4 characters); false
  // after the message.
  bool Check(IPrompt& prompt) const;
  // Stores the values when they pass the check; otherwise nothing is stored.
  bool OnOK(CDebugOptions& options, IPrompt& prompt) const;
};

}  // namespace ide
