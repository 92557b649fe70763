// The Find in Files dialog's rules without widgets: the three histories
// that live for the run (find-what texts, folders, masks; the masks start
// with nine entries), the four check boxes in the profile section
// "FindInFiles", the Find button's rule and the query the dialog makes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ide/frame/core/FindInFiles.h"
#include "ide/shell/core/IProfile.h"

namespace ide {

struct FindInFilesHistories {
  std::vector<std::string> what;
  std::vector<std::string> folders;
  std::vector<std::string> masks;
};

// Moves `text` to the front of `history` (an equal entry goes first);
// nothing for an empty text.
void PushHistory(std::vector<std::string>& history, const std::string& text);

class CFindInFilesDlgModel {
 public:
  CFindInFilesDlgModel(IProfile& profile, FindInFilesHistories& histories)
      : profile_(profile), histories_(histories) {}

  // Opening: the check boxes from the profile; each preset text moves to
  // the front of its history, and each combo shows its history's first
  // entry.
  void Open(const std::string& presetWhat, const std::string& presetFolder,
            const std::string& presetMasks = {});
  // "&Find" is enabled while both texts are non-empty.
  bool CanFind() const { return !what.empty() && !folder.empty(); }
  // OK: the histories take the current texts, the profile the check boxes.
  void Accept();
  uint32_t Flags() const;
  // The search the dialog asks for.
  FindInFilesQuery Query() const;
  const FindInFilesHistories& Histories() const { return histories_; }

  // The controls' values.
  std::string what, masks, folder;
  bool wholeWord = false, matchCase = false, regExp = false, subfolders = true;
  bool secondTab = false;  // "Output to pane 2": not stored, cleared on opening

 private:
  IProfile& profile_;
  FindInFilesHistories& histories_;
};

}  // namespace ide
