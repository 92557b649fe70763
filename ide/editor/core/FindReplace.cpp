// The Find and Replace dialogs' steps. Searching is the view's find
// (FindText, FindTextInBlock); a replacement is the edit view's
// ReplaceSelection. Two choices keep the loops finite and the results
// sound: after an empty match the next search starts one character on,
// and the replace step matches again with the pattern unescaped as the
// search unescaped it. Replace All runs over the whole text or block from
// its start, never wrapping, and is one undo group.
#include "ide/editor/core/FindReplace.h"

#include <algorithm>

#include "ide/editor/core/FindText.h"
#include "ide/editor/core/RegExp.h"
#include "ide/shell/core/IPrompt.h"

// Carries a find or replace from one button press to the next. CReplaceRun keeps the last match as
// a position and a length: FindStep selects and stores it, ReplaceStep overwrites it, and
// AfterReplace then moves the block bounds and the position past the new text, so the three must
// run in that order. FindNext, Replace and ReplaceAll are combinations of these steps, while the
// Find dialog's functions keep no state of their own. Record erases an equal entry before it
// inserts at the front, so a repeated text moves up instead of appearing twice.
void CSearchHistory::Record(const std::string& text) {
  auto equal = std::find(m_entries.begin(), m_entries.end(), text);
  if (equal != m_entries.end()) m_entries.erase(equal);
  m_entries.insert(m_entries.begin(), text);
}

// The static local is built at the first call and lives until the process ends, so all callers
// share one list and may keep the reference.
CSearchHistory& FindTextHistory() {
  static CSearchHistory history;
  return history;
}

CSearchHistory& ReplaceTextHistory() {
  static CSearchHistory history;
  return history;
}

namespace {

// The texts are string literals, so the pointer PatternText hands out stays valid for the whole
// process.
struct SPattern {
  uint32_t command;
  const char* text;
};

// Submenu 0 (patterns of the find boxes), then submenu 1 (the replace box).
constexpr SPattern kPatterns[] = {
    {32904, "."},
    {32907, "[]"},
    {32908, "[^]"},
    {32905, "^"},
    {32910, "$"},
    {32918, "()"},
    {32914, "[^]"},
    {32916, "|"},
    {32899, "*"},
    {32900, "+"},
    {32911, "()"},
    {32919, "[ \\t]+"},
    {32903, "[a-zA-Z0-9]"},
    {32901, "[a-zA-Z]"},
    {32909, "[0-9]"},
    {32912, "[0-9a-fA-F]+"},
    {32915, "([0-9]+\\.[0-9]*|[0-9]*\\.[0-9]+|[0-9]+)"},  // dots escaped: a decimal point
    {32913, "[0-9]+"},
    {32906, "[a-zA-Z_$][a-zA-Z0-9_$]*"},
    {32902, "[a-zA-Z]+"},
    {32917, "\"[^\"]*\""},
    {32920, "&"},
    {32921, "\\1"}, {32922, "\\2"}, {32923, "\\3"}, {32924, "\\4"}, {32925, "\\5"},
    {32926, "\\6"}, {32927, "\\7"}, {32928, "\\8"}, {32929, "\\9"},
};

// Without a prompt the message is dropped and the caller's result stays the same.
void Tell(ide::IPrompt* prompt, const std::string& text) {
  if (prompt != nullptr) prompt->Ask({{}, text, ide::PromptButtons::Ok, ide::PromptIcon::Information});
}

}  // namespace

// Ids are unique in the table but texts are not: "()" and "[^]" each stand under two ids, so a
// text can't be traced back to its command.
const char* PatternText(uint32_t command) {
  for (const SPattern& p : kPatterns)
    if (p.command == command) return p.text;
  return nullptr;
}

std::string InsertPattern(const std::string& text, int selStart, int selEnd, const std::string& inserted,
                          int& caret) {
  const int size = static_cast<int>(text.size());
  // The selection may come in either order and may reach past the text. With "abc", a selection
  // from 3 to 1 and "[0-9]" inserted, from is 1 and to is 3, which gives "a[0-9]" and caret 6.
  int from = std::clamp(std::min(selStart, selEnd), 0, size);
  int to = std::clamp(std::max(selStart, selEnd), 0, size);
  caret = from + static_cast<int>(inserted.size());
  return text.substr(0, static_cast<size_t>(from)) + inserted + text.substr(static_cast<size_t>(to));
}

uint32_t SearchFlags(bool matchCase, bool wholeWord, bool regExp, bool up) {
  return (matchCase ? FIND_MATCH_CASE : 0) | (wholeWord ? FIND_WHOLE_WORD : 0) | (regExp ? FIND_REGEXP : 0) |
         (up ? FIND_DIRECTION_UP : 0);
}

bool FindDialogFindNext(CTextViewCore& view, const SFindSettings& settings, CTextPos& current,
                        ide::IPrompt* prompt) {
  const uint32_t flags = SearchFlags(settings.matchCase, settings.wholeWord, settings.regExp, settings.up);
  if (settings.allOpenDocuments) {
    if (view.FindInAllDocuments(settings.text, current, flags | FIND_ALL_DOCUMENTS)) return true;
  } else {
    CTextPos found;
    const int length = view.FindText(settings.text, current, flags, true, found);
    // Length 0 is an empty match and counts as found; only a negative length is a miss.
    if (length >= 0) {
      view.HighlightText(found, length);
      return true;
    }
  }
  Tell(prompt, CTextViewCore::NotFoundMessage(settings.text, flags));
  current = {0, 0};
  return false;
}

bool FindDialogMarkAll(CTextViewCore& view, const SFindSettings& settings, ide::IPrompt* prompt) {
  // The direction is fixed to down whatever settings.up says, because the loop below walks from
  // the first line to the last.
  const uint32_t flags = SearchFlags(settings.matchCase, settings.wholeWord, settings.regExp, false);
  CTextPos found;
  int length = view.FindText(settings.text, {0, 0}, flags, false, found);
  if (length < 0 || view.GetBuffer() == nullptr) {
    Tell(prompt, CTextViewCore::NotFoundMessage(settings.text, flags));
    return false;
  }
  while (length >= 0) {
    view.GetBuffer()->SetLineFlag(found.y, LF_BOOKMARK, true, false);
    // The next search starts at column 0 of the following line, so a line with several matches is
    // marked once. After a match on the last line there is no such position, and the loop must
    // stop here.
    if (found.y + 1 >= view.GetLineCount()) break;
    length = view.FindText(settings.text, {0, found.y + 1}, flags, false, found);
  }
  view.NoteBookmarkSet();
  view.InvalidateAll();
  return true;
}

// Built anew for each search, so an option changed between two button presses takes effect at the
// next step.
uint32_t CReplaceRun::Flags() const { return SearchFlags(settings.matchCase, settings.wholeWord, regExp, false); }

bool CReplaceRun::FindStep(bool tell) {
  CTextPos found;
  int length;
  if (settings.selectionScope) {
    length = m_view.FindTextInBlock(settings.findWhat, m_ptFoundAt, settings.blockStart, settings.blockEnd, Flags(),
                                    false, found);
  } else {
    length = m_view.FindText(settings.findWhat, m_ptFoundAt, Flags(), false, found);
  }
  if (length < 0) {
    if (tell) Tell(m_pPrompt, CTextViewCore::NotFoundMessage(settings.findWhat, Flags()));
    m_bFound = false;
    // With m_bFound cleared, the next FindNext or Replace starts from settings.current, which
    // makes it begin again at the top of the scope.
    settings.current = settings.selectionScope ? settings.blockStart : CTextPos{0, 0};
    return false;
  }
  // The highlight is more than display: ReplaceStep relies on this selection when it calls
  // ReplaceSelection.
  m_view.HighlightText(found, length);
  m_ptFoundAt = found;
  m_nFoundLength = length;
  m_bFound = true;
  return true;
}

bool CReplaceRun::ReplaceStep(int& newLength) {
  std::string replacement = settings.replaceWith;
  if (regExp) {
    std::string matched;
    m_view.GetText(m_ptFoundAt, {m_ptFoundAt.x + m_nFoundLength, m_ptFoundAt.y}, matched);
    // The search left only a position and a length, so the matched text is matched once more to
    // fill the groups Substitute needs. With the pattern "([a-z]+)" found on "total", the template
    // "<\1>" becomes "<total>", and newLength is 7, not the template's 4.
    CRegExp again(UnescapeSearchText(settings.findWhat).c_str(), !settings.matchCase);
    if (!again.Match(matched.c_str())) return false;
    replacement = again.Substitute(settings.replaceWith.c_str());
  }
  newLength = static_cast<int>(replacement.size());
  if (m_nFoundLength > 0) return m_view.ReplaceSelection(replacement);
  // An empty match has no selection to replace: the text goes in at it.
  CLucidTextBuffer* buffer = m_view.GetBuffer();
  if (buffer == nullptr || !m_view.IsEditable()) return false;
  int endLine = m_ptFoundAt.y, endChar = m_ptFoundAt.x;
  // An empty replacement for an empty match inserts nothing; endLine and endChar then still hold
  // the match position, and the step succeeds.
  if (!replacement.empty() && !buffer->InsertText(&m_view, m_ptFoundAt.y, m_ptFoundAt.x, replacement.c_str(),
                                                  endLine, endChar, CE_ACTION_REPLACE))
    return false;
  const CTextPos end{endChar, endLine};
  m_view.SetAnchor(end);
  m_view.SetSelection(m_ptFoundAt, end);
  m_view.SetCursorPos(end);
  m_view.EnsureVisible(end);
  return true;
  return true;
}

void CReplaceRun::AfterReplace(int newLength) {
  // Tests selectionEnabled, not selectionScope, so the block stays in step with the text even
  // while the whole file is being searched. Only bounds on the match's line and to the right of
  // its start move: if 3 characters at column 5 become 5, a block end at column 20 goes to 22.
  if (settings.selectionEnabled) {
    const int delta = newLength - m_nFoundLength;
    for (CTextPos* bound : {&settings.blockStart, &settings.blockEnd})
      if (bound->y == m_ptFoundAt.y && bound->x > m_ptFoundAt.x) bound->x += delta;
  }
  // Searching on from behind the new text keeps a replacement from being matched itself.
  m_ptFoundAt.x += newLength;
  // An empty match would be found again at the same place.
  if (m_nFoundLength == 0) m_view.NextCharPos(m_ptFoundAt);
}

bool CReplaceRun::FindNext() {
  if (!m_bFound) {
    m_ptFoundAt = settings.current;
  } else {
    // Moves on from the start of the match, not its end, so overlapping matches are found too:
    // "aa" in "aaa" is found at 0 and then at 1.
    m_view.NextCharPos(m_ptFoundAt);
  }
  return FindStep();
}

bool CReplaceRun::Replace() {
  // Without a current match the first press only finds and selects one; the next press replaces
  // it.
  if (!m_bFound) {
    m_ptFoundAt = settings.current;
    return FindStep();
  }
  int newLength = 0;
  if (!ReplaceStep(newLength)) return false;
  AfterReplace(newLength);
  return FindStep();
}

int CReplaceRun::ReplaceAll() {
  // The whole scope, from its start, whatever was found before.
  m_ptFoundAt = settings.selectionScope ? settings.blockStart : CTextPos{0, 0};
  CLucidTextBuffer* buffer = m_view.GetBuffer();
  // The first search comes before the undo group is opened, so a run without a match leaves no
  // group behind.
  if (buffer == nullptr || !FindStep(true)) return 0;
  buffer->BeginUndoGroup(false);
  int replaced = 0, newLength = 0;
  // Replacing "a" by "aa" in "aba" finds column 0, goes on from 2 in "aaba", finds column 3 and
  // ends with "aabaa" after 2 replacements.
  while (ReplaceStep(newLength)) {
    ++replaced;
    AfterReplace(newLength);
    // Running out of matches is the normal end here, so the not-found message is held back.
    if (!FindStep(false)) break;
  }
  // Both ways out of the loop lead here, so the group opened above is closed even when a
  // replacement fails.
  buffer->FlushUndoGroup(&m_view);
  if (replaced > 0) Tell(m_pPrompt, std::to_string(replaced) + " occurrence(s) have been replaced.");
  return replaced;
}
