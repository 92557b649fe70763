// The script verbs that show the debug windows as text: `print-bar NAME`
// (a bar, a tab of a bar or the CPU window: "bar NAME (N rows)", then one
// row a line, its columns separated by a tab), `print-windows` (the MDI
// windows: title, path, "active"), `watch-add TEXT` (a watch in the
// watch bar's list in front, as typed) and `watch-set ROW VALUE` (row ROW
// of that list, from 1, given VALUE as typed into its value's entry).
#pragma once

#include <ostream>
#include <string>

#include "ide/shell/core/ScriptParser.h"

namespace ide {

class CMainFrame;

void AddDebugScriptVerbs(CScriptParser& parser);
bool IsDebugScriptVerb(const std::string& verb);
// Runs a verb of these; false with the reason when it failed.
bool RunDebugScriptVerb(CMainFrame& frame, const ScriptCommand& command, std::ostream& out, std::string& error);
// True while a verb's own dialog is open (watch-add's and watch-set's
// entry): the script's next command waits for it to close.
bool DebugScriptVerbTyping();

}  // namespace ide
