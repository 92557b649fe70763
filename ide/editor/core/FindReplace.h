// The Find and Replace dialogs' rules without a window: the two
// process-wide search histories, the buttons' enabling, the pattern texts
// of the regular-expression menus, the Find dialog's Find Next and Mark All
// and the Replace dialog's find, replace and Replace All steps over a view.
// The Qt dialogs (FindDialogs.h) read their controls into these records
// and call the steps; messages go to the view's prompt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ide/editor/core/EditViewCore.h"
#include "ide/editor/core/FindSettings.h"

namespace ide {
class IPrompt;
}

// A history of texts, newest first, each text once.
class CSearchHistory {
 public:
  // Moves an equal entry, or adds the text, to the top (an empty text too).
  void Record(const std::string& text);
  const std::vector<std::string>& Entries() const { return m_entries; }
  void Clear() { m_entries.clear(); }

 private:
  std::vector<std::string> m_entries;
};

// The find-text history of both dialogs and the Replace dialog's
// replacement history; kept in memory for the process only.
CSearchHistory& FindTextHistory();
CSearchHistory& ReplaceTextHistory();

// The text a pattern command of menu 4006 inserts; nullptr for another id.
const char* PatternText(uint32_t command);
// Replaces [selStart, selEnd) of text (bytes, clamped and ordered) with the
// inserted text; caret is set after it.
std::string InsertPattern(const std::string& text, int selStart, int selEnd, const std::string& inserted,
                          int& caret);

// The Find dialog's actions enabled for a find text: Find Next, and Mark
// All unless all documents are searched.
inline bool FindActionsEnabled(const std::string& text) { return !text.empty(); }
inline bool MarkAllEnabled(const std::string& text, bool allDocuments) {
  return !text.empty() && !allDocuments;
}

// The flags of a search with these choices.
uint32_t SearchFlags(bool matchCase, bool wholeWord, bool regExp, bool up);

// Find Next of the Find dialog from `current`; true when a match was
// selected (in this view or, with all documents, in another one). On
// failure the message is shown and current becomes (0, 0).
bool FindDialogFindNext(CTextViewCore& view, const SFindSettings& settings, CTextPos& current,
                        ide::IPrompt* prompt);
// Mark All: every line of the view with a match gets the plain bookmark
// (flag 0x80000); false, with the message, when no line matches.
bool FindDialogMarkAll(CTextViewCore& view, const SFindSettings& settings, ide::IPrompt* prompt);

// The Replace dialog's state and its three buttons over an edit view.
class CReplaceRun {
 public:
  CReplaceRun(CEditViewCore& view, ide::IPrompt* prompt) : m_view(view), m_pPrompt(prompt) {}

  // The dialog's fields (the settings hold scope, position and block).
  SReplaceSettings settings;
  bool regExp = false;  // cleared at every opening

  // Find Next and Replace: whether the last find step found a match.
  bool FindNext();
  bool Replace();
  // Every match of the scope (the whole file, or the block), from its
  // start, as one undo group; then "N occurrence(s) have been replaced.",
  // or the not-found message when there was none. The number replaced.
  int ReplaceAll();

  bool Found() const { return m_bFound; }
  CTextPos FoundAt() const { return m_ptFoundAt; }
  int FoundLength() const { return m_nFoundLength; }

 private:
  uint32_t Flags() const;
  // Selects the next match from found-at in the scope; a restart position
  // and (when `tell`) the message when there is none.
  bool FindStep(bool tell = true);
  // Replaces the selected match; false when a regular expression no longer
  // matches it. newLength: the replacement's length.
  bool ReplaceStep(int& newLength);
  // Moves the block bounds after a replacement and advances found-at.
  void AfterReplace(int newLength);

  CEditViewCore& m_view;
  ide::IPrompt* m_pPrompt;
  bool m_bFound = false;
  int m_nFoundLength = 0;
  CTextPos m_ptFoundAt;
};
