// The script parser: a line scanner over a verb table, no recursion.
#include "ide/shell/core/ScriptParser.h"

namespace ide {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string Trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && IsBlank(s[a])) ++a;
  while (b > a && IsBlank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

}  // namespace

CScriptParser::CScriptParser() {
  AddVerb("command", 1, 1);
  AddVerb("open", 1, 1);
  AddVerb("open-project", 1, 1);
  AddVerb("keys", 1, 1);
  AddVerb("type", 1, 1, true);
  AddVerb("answer", 1, 1);
  AddVerb("click", 1, 1);
  AddVerb("wait-idle", 0, 0);
  AddVerb("wait", 1, 1);
  AddVerb("resize", 2, 2);
  AddVerb("print-output", 1, 1);
  AddVerb("screenshot", 1, 1);
  AddVerb("screenshot-prompt", 1, 1);  // the next question drawn as its box and pictured
  AddVerb("quit", 0, 0);
  AddVerb("select-tab", 2, 2);
  AddVerb("print-layout", 0, 0);
  AddVerb("options-page", 1, 1);  // a page of the open options sheet
  AddVerb("set-control", 2, 2);   // a control of the open options sheet, by its id
  AddVerb("load-browse", 1, 1000);  // class browse files into the class view
  AddVerb("wait-build", 0, 0);     // until the running build action ended
  AddVerb("settings-page", 1, 1);     // a page of the open project settings sheet, by its caption
  AddVerb("settings-control", 2, 2);  // a control of its current page (then of the sheet), by its id
  AddVerb("tool-lines", 1, 1);    // each line of a file to "Build" as tool output
  AddVerb("wait-search", 0, 0);   // until the running Find in Files ended
  AddVerb("tree-item", 2, 2);       // a project tree item by its text: select, expand, collapse, menu, open
  AddVerb("dialog-control", 2, 2);  // a control of the active dialog, by its id
  AddVerb("choose-folder", 1, 1);   // the folder the next folder dialogs choose
  AddVerb("show-menu", 1, 1);       // opens a popup of the menu bar, by its text without '&'
  AddVerb("output-line", 2, 2);     // double-clicks the first line of an output tab holding a text
}

void CScriptParser::AddVerb(const std::string& verb, int minArgs, int maxArgs, bool restIsText) {
  verbs_.push_back({verb, minArgs, maxArgs, restIsText});
}

const CScriptParser::Verb* CScriptParser::Find(const std::string& name) const {
  for (const Verb& v : verbs_) {
    if (v.name == name) return &v;
  }
  return nullptr;
}

bool CScriptParser::Knows(const std::string& verb) const { return Find(verb) != nullptr; }

bool SplitScriptWords(const std::string& line, std::vector<std::string>& words,
                      std::string& error) {
  std::size_t i = 0;
  while (i < line.size()) {
    if (IsBlank(line[i])) {
      ++i;
      continue;
    }
    std::string word;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) c = line[i++];
        word += c;
      }
      if (!closed) {
        error = "unterminated quoted text";
        return false;
      }
    } else {
      while (i < line.size() && !IsBlank(line[i])) word += line[i++];
    }
    words.push_back(word);
  }
  return true;
}

void CScriptParser::Parse(const std::string& text, std::vector<ScriptCommand>& commands,
                          std::vector<ScriptError>& errors) const {
  std::size_t start = 0;
  int lineNo = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = Trim(text.substr(start, end - start));
    start = end + 1;
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;

    std::size_t verbEnd = 0;
    while (verbEnd < line.size() && !IsBlank(line[verbEnd])) ++verbEnd;
    std::string verbName = line.substr(0, verbEnd);
    const Verb* verb = Find(verbName);
    if (!verb) {
      errors.push_back({lineNo, "unknown verb " + verbName});
      continue;
    }
    ScriptCommand command{lineNo, verbName, {}};
    std::string rest = Trim(line.substr(verbEnd));
    if (verb->restIsText) {
      std::vector<std::string> words;
      std::string error;
      // A quoted text is taken without its quotes; anything else as written.
      if (rest.size() >= 2 && rest.front() == '"' && SplitScriptWords(rest, words, error) &&
          words.size() == 1)
        rest = words[0];
      if (!rest.empty()) command.args.push_back(rest);
    } else {
      std::string error;
      if (!SplitScriptWords(rest, command.args, error)) {
        errors.push_back({lineNo, verbName + ": " + error});
        continue;
      }
    }
    int n = static_cast<int>(command.args.size());
    if (n < verb->minArgs) {
      errors.push_back({lineNo, verbName + ": missing argument"});
      continue;
    }
    if (n > verb->maxArgs) {
      errors.push_back({lineNo, verbName + ": too many arguments"});
      continue;
    }
    commands.push_back(std::move(command));
  }
}

}  // namespace ide
