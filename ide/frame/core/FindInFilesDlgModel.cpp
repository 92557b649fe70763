// The Find in Files dialog's histories and profile values.
#include "ide/frame/core/FindInFilesDlgModel.h"

#include <algorithm>

namespace ide {
namespace {

const char kSection[] = "FindInFiles";
// One entry is one text for the masks box and may hold several masks: SplitMasks cuts the first
// into five.
const char* const kDefaultMasks[] = {"*.cpp;*.c;*.h;*.inl;*.cxx", "*.a51;*.inc", "*.lst;*.m*",
                                     "*.cpp", "*.c", "*.h", "*.txt", "*.rel", "*.*"};

std::string Front(const std::vector<std::string>& history) {
  return history.empty() ? std::string() : history.front();
}

}  // namespace

void PushHistory(std::vector<std::string>& history, const std::string& text) {
  if (text.empty()) return;
  // The equal entry goes before the insertion, so {a, b, c} with b becomes {b, a, c}. The text
  // must not refer to an element of history, since remove shifts the elements while comparing with
  // it.
  history.erase(std::remove(history.begin(), history.end(), text), history.end());
  history.insert(history.begin(), text);
}

void CFindInFilesDlgModel::Open(const std::string& presetWhat, const std::string& presetFolder,
                                const std::string& presetMasks) {
  matchCase = profile_.GetProfileInt(kSection, "MatchCase", 0) != 0;
  wholeWord = profile_.GetProfileInt(kSection, "WholeWord", 0) != 0;
  regExp = profile_.GetProfileInt(kSection, "FindRegExp", 0) != 0;
  subfolders = profile_.GetProfileInt(kSection, "LookSubfolders", 1) != 0;
  secondTab = false;
  // This must come before the preset is pushed: a pushed mask would leave the list non-empty and
  // keep the defaults out.
  if (histories_.masks.empty()) histories_.masks.assign(std::begin(kDefaultMasks), std::end(kDefaultMasks));
  PushHistory(histories_.what, presetWhat);
  PushHistory(histories_.folders, presetFolder);
  PushHistory(histories_.masks, presetMasks);
  what = Front(histories_.what);
  folder = Front(histories_.folders);
  masks = Front(histories_.masks);
}

void CFindInFilesDlgModel::Accept() {
  PushHistory(histories_.what, what);
  PushHistory(histories_.folders, folder);
  PushHistory(histories_.masks, masks);
  profile_.WriteProfileInt(kSection, "MatchCase", matchCase ? 1 : 0);
  profile_.WriteProfileInt(kSection, "WholeWord", wholeWord ? 1 : 0);
  profile_.WriteProfileInt(kSection, "FindRegExp", regExp ? 1 : 0);
  profile_.WriteProfileInt(kSection, "LookSubfolders", subfolders ? 1 : 0);
}

uint32_t CFindInFilesDlgModel::Flags() const {
  // Match case with subfolders, for instance, gives 0x1 | 0x800 = 0x801.
  return (matchCase ? FIND_MATCH_CASE : 0) | (wholeWord ? FIND_WHOLE_WORD : 0) |
         (regExp ? FIND_REGEXP : 0) | (subfolders ? FIND_SUBFOLDERS : 0);
}

FindInFilesQuery CFindInFilesDlgModel::Query() const {
  // The values go to the fields of FindInFilesQuery by position, so both orders must agree. An
  // empty masks text gives no masks, and CollectFiles then finds no files.
  return {what, SplitMasks(masks), folder, Flags(), secondTab};
}

}  // namespace ide
