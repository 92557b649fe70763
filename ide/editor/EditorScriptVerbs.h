// The editor's verbs of `wrenfield --script`, run on the active text view:
//   goto-line N        the cursor to line N (from 1)
//   find TEXT [FLAGS]  the search of repeat find from the cursor; FLAGS are
//                      letters: c match case, w whole word, r regular
//                      expression, s any one character of the text, u up,
//                      a all open documents
//   print-pdf FILE     the whole text printed to a PDF file (A4, the page
//                      margins of "LucidEdit\\PageSetup", no printer margins)
//   print-marks        the active source view's debugger marks, one line:
//                      "marks NAME: pc N, breakpoints N N ..." (pc 0: not
//                      in this file)
//   split-window R C   the source window's splitter to R rows and C columns
//                      (1 or 2 each)
// The script runner adds the verbs to its parser and hands a command it
// does not know itself to RunEditorScriptVerb with the active view.
#pragma once

#include <ostream>
#include <string>

#include "ide/shell/core/ScriptParser.h"

namespace ide {

class CLucidTextView;

void AddEditorScriptVerbs(CScriptParser& parser);
// Whether the verb is one of the editor's.
bool IsEditorScriptVerb(const std::string& verb);
// Runs an editor verb; false with the reason when it failed. A verb that
// prints writes to `out`.
bool RunEditorScriptVerb(CLucidTextView& view, const ScriptCommand& command, std::string& error,
                         std::ostream* out = nullptr);
// The search flags of a FLAGS word; false for an unknown letter.
bool ParseFindFlags(const std::string& letters, uint32_t& flags);

}  // namespace ide
