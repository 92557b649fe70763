// The Find and Replace commands' remembered settings.
#include "ide/editor/core/FindSettings.h"

namespace {

// Each dialog has its own profile section, so the "FindWhat", "MatchCase" and "WholeWord" entries
// of one don't overwrite those of the other.
const char kFind[] = "LucidEdit\\Find";
const char kReplace[] = "LucidEdit\\Replace";

}  // namespace

SFindSettings LoadFindSettings(ide::IProfile& profile, const std::string& oneLineSelection) {
  SFindSettings s;
  const SLastSearch& last = CTextViewCore::LastSearch();
  // The two sources are never mixed: a valid last search supplies every field, otherwise the
  // profile does. The profile branch leaves the direction at its default, down.
  if (last.valid) {
    s.matchCase = (last.flags & FIND_MATCH_CASE) != 0;
    s.wholeWord = (last.flags & FIND_WHOLE_WORD) != 0;
    s.regExp = (last.flags & FIND_REGEXP) != 0;
    s.allOpenDocuments = (last.flags & FIND_ALL_DOCUMENTS) != 0;
    s.up = (last.flags & FIND_DIRECTION_UP) != 0;
    s.text = last.text;
  } else {
    s.matchCase = profile.GetProfileInt(kFind, "MatchCase", 0) != 0;
    s.wholeWord = profile.GetProfileInt(kFind, "WholeWord", 0) != 0;
    s.regExp = profile.GetProfileInt(kFind, "FindRegExp", 0) != 0;
    s.allOpenDocuments = profile.GetProfileInt(kFind, "FindAllOpenDoc", 0) != 0;
    s.text = profile.GetProfileString(kFind, "FindWhat", "");
  }
  // Comes last so that a selection wins over the text from either source.
  if (!oneLineSelection.empty()) s.text = oneLineSelection;
  return s;
}

void StoreFindSettings(const SFindSettings& s, ide::IProfile& profile) {
  // This is a reference to the shared state, so the assignments change what the next
  // LoadFindSettings reads.
  SLastSearch& last = CTextViewCore::LastSearch();
  last.valid = true;
  // Must pack the same five flags that LoadFindSettings unpacks, or a choice is lost when the
  // dialog opens again.
  last.flags = (s.matchCase ? FIND_MATCH_CASE : 0) | (s.wholeWord ? FIND_WHOLE_WORD : 0) |
               (s.up ? FIND_DIRECTION_UP : 0) | (s.regExp ? FIND_REGEXP : 0) |
               (s.allOpenDocuments ? FIND_ALL_DOCUMENTS : 0);
  last.text = s.text;
  profile.WriteProfileInt(kFind, "MatchCase", s.matchCase);
  profile.WriteProfileInt(kFind, "WholeWord", s.wholeWord);
  profile.WriteProfileString(kFind, "FindWhat", s.text);
  profile.WriteProfileInt(kFind, "FindRegExp", s.regExp);
  profile.WriteProfileInt(kFind, "FindAllOpenDoc", s.allOpenDocuments);
}

// Only these four values are restored; scope, position and block keep their defaults until the
// caller sets them.
SReplaceSettings LoadReplaceSettings(ide::IProfile& profile) {
  SReplaceSettings s;
  s.matchCase = profile.GetProfileInt(kReplace, "MatchCase", 0) != 0;
  s.wholeWord = profile.GetProfileInt(kReplace, "WholeWord", 0) != 0;
  s.findWhat = profile.GetProfileString(kReplace, "FindWhat", "");
  s.replaceWith = profile.GetProfileString(kReplace, "ReplaceWith", "");
  return s;
}

void StoreReplaceSettings(const SReplaceSettings& s, ide::IProfile& profile) {
  profile.WriteProfileInt(kReplace, "MatchCase", s.matchCase);
  profile.WriteProfileInt(kReplace, "WholeWord", s.wholeWord);
  profile.WriteProfileString(kReplace, "FindWhat", s.findWhat);
  profile.WriteProfileString(kReplace, "ReplaceWith", s.replaceWith);
}
