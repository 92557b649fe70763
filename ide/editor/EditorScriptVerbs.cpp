// The editor's script verbs.
#include "ide/editor/EditorScriptVerbs.h"

#include <QPrinter>
#include <cerrno>
#include <cstdlib>

#include "ide/editor/ChildFrame.h"
#include "ide/editor/LucidTextView.h"
#include "ide/editor/SampleView.h"

namespace ide {

// RunEditorScriptVerb reads its arguments without checking their number, except the optional
// second one of find, so these limits must fit what each verb reads.
void AddEditorScriptVerbs(CScriptParser& parser) {
  parser.AddVerb("goto-line", 1, 1);
  parser.AddVerb("find", 1, 2);
  parser.AddVerb("print-pdf", 1, 1);
  parser.AddVerb("print-marks", 0, 0);
  parser.AddVerb("print-cursor", 0, 0);
  parser.AddVerb("split-window", 2, 2);
}

// A new verb has to be added here, in AddEditorScriptVerbs and as a branch of RunEditorScriptVerb.
bool IsEditorScriptVerb(const std::string& verb) {
  return verb == "goto-line" || verb == "find" || verb == "print-pdf" || verb == "print-marks" || verb == "print-cursor" ||
         verb == "split-window";
}

// Letters may repeat and come in any order: "cu" gives match case and up, an empty word gives 0.
// On an unknown letter the flags found so far stay in `flags`, so callers must look at the result
// first.
bool ParseFindFlags(const std::string& letters, uint32_t& flags) {
  flags = 0;
  for (char c : letters) {
    switch (c) {
      case 'c': flags |= FIND_MATCH_CASE; break;
      case 'w': flags |= FIND_WHOLE_WORD; break;
      case 'r': flags |= FIND_REGEXP; break;
      case 's': flags |= FIND_CHARSET; break;
      case 'u': flags |= FIND_DIRECTION_UP; break;
      case 'a': flags |= FIND_ALL_DOCUMENTS; break;
      default: return false;
    }
  }
  return true;
}

bool RunEditorScriptVerb(CLucidTextView& view, const ScriptCommand& c, std::string& error, std::ostream* out) {
  if (c.verb == "goto-line") {
    // strtol sets errno on overflow but never clears it, so an old error would spoil the test
    // below.
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(c.args[0].c_str(), &end, 10);
    // "12x" stops at the x and is refused. An empty argument needs its own test, because strtol
    // leaves `end` at the terminator there as well.
    if (c.args[0].empty() || *end != '\0' || errno != 0) {
      error = "not a line number: " + c.args[0];
      return false;
    }
    // The range is checked on the long, before the cast to int could cut it down.
    if (number < 1 || number > view.GetLineCount() || !view.GoToLine(static_cast<int>(number), false)) {
      error = "no line " + c.args[0] + " in the text";
      return false;
    }
    return true;
  }
  if (c.verb == "find") {
    uint32_t flags = 0;
    if (c.args.size() > 1 && !ParseFindFlags(c.args[1], flags)) {
      error = "unknown find flags: " + c.args[1];
      return false;
    }
    // Repeat find takes its text and flags from this shared record, so the script's search
    // replaces the user's last one.
    CTextViewCore::LastSearch() = {true, flags, c.args[0]};
    view.OnEditRepeat();  // a miss is the view's message box
    return true;
  }
  if (c.verb == "print-pdf") {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(c.args[0]));
    printer.setPageSize(QPageSize(QPageSize::A4));
    // Full page and zero margins keep the printer from taking any border off the sheet.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    if (!view.PrintTo(printer)) {
      error = "cannot write the PDF file " + c.args[0];
      return false;
    }
    return true;
  }
  if (c.verb == "print-marks" || c.verb == "print-cursor") {
    // Lines about the active source window, its file named without folder.
    auto* source = dynamic_cast<CSampleView*>(&view);
    if (source == nullptr) {
      error = c.verb + ": the active view is not a source view";
      return false;
    }
    // Without a stream the verb still succeeds, but only after the check for a source view.
    if (out == nullptr) return true;
    const std::string& path = source->GetDocument().GetPathName();
    // "src/a.cpp" gives "a.cpp"; with no slash, npos + 1 wraps to 0 and the whole path is kept.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    if (c.verb == "print-marks") {
      *out << "marks " << name << ": pc " << source->GetPCLine() << ", breakpoints";
      for (int line : source->GetBreakpointLines()) *out << " " << line;
    } else {
      // The cursor as the status pane counts it, from 1.
      const CTextPos at = view.GetCursorPos();
      *out << "cursor " << name << ": line " << at.y + 1 << ", column " << at.x + 1;
    }
    *out << std::endl;
    return true;
  }
  if (c.verb == "split-window") {
    CChildFrame* frame = CChildFrame::FrameOf(&view);
    // The words themselves are compared, so "3" and "01" are both refused.
    const bool counts = (c.args[0] == "1" || c.args[0] == "2") && (c.args[1] == "1" || c.args[1] == "2");
    if (frame == nullptr || !counts) {
      error = frame == nullptr ? "the view is in no splitter window" : "rows and columns are 1 or 2";
      return false;
    }
    frame->SplitPanes(c.args[0] == "2" ? 2 : 1, c.args[1] == "2" ? 2 : 1);
    return true;
  }
  error = "not an editor verb: " + c.verb;
  return false;
}

}  // namespace ide
