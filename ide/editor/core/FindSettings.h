// The remembered settings of the Find and Replace commands: what the
// dialogs open with, read from the last-search state or the profile, and
// what they leave behind.
#pragma once

#include <string>

#include "ide/editor/core/TextViewCore.h"
#include "ide/shell/core/IProfile.h"

// What a Find dialog opens with and closes with.
struct SFindSettings {
  bool matchCase = false;
  bool wholeWord = false;
  bool regExp = false;
  bool allOpenDocuments = false;
  bool up = false;  // direction; not kept in the profile
  std::string text;
};

// What a Replace dialog opens with and closes with.
struct SReplaceSettings {
  bool matchCase = false;
  bool wholeWord = false;
  std::string findWhat;
  std::string replaceWith;
  bool selectionScope = false;   // "Se&lection" chosen (else "Wh&ole file")
  bool selectionEnabled = false; // the "Se&lection" choice can be made
  CTextPos current, blockStart, blockEnd;
};

// The Find dialog's start: the last search when there is one, else the
// profile ("LucidEdit\\Find"), direction down; a selection on one line
// gives the text.
SFindSettings LoadFindSettings(ide::IProfile& profile, const std::string& oneLineSelection);
// After the dialog closes: the last-search state (valid) and the profile.
void StoreFindSettings(const SFindSettings& settings, ide::IProfile& profile);
// The Replace dialog's values from and to "LucidEdit\\Replace".
SReplaceSettings LoadReplaceSettings(ide::IProfile& profile);
void StoreReplaceSettings(const SReplaceSettings& settings, ide::IProfile& profile);
