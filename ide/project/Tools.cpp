/*
 * Keeps the user's tools in parallel vectors, converts between a command line and its executable
 * and parameters, and carries the logic of the two tool dialogs. To edit a tool, `PrepareEdit`
 * fills a `CEditToolModel` from the selected one, `OnInitDialog` sets what is enabled, and the
 * change handlers rebuild `commandLine`. `AddNew` or `ReplaceSelected` then stores that line in
 * `CTools`. `CToolsListModel` holds its own copy of the names, so while it lives, changes to the
 * tools must go through it.
 */
#include "ide/project/Tools.h"

#include <strings.h>

#include "platform/Process.h"

namespace ide {
namespace {

// A negative index, such as the -1 of an empty selection, is refused before the cast to the
// unsigned type.
bool InRange(int index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; }

// The position of the first blank outside double quotes, or npos.
size_t FirstBlankOutsideQuotes(const std::string& text) {
  // Each double quote flips the state. In "/opt/a b/p" -v, typed with its quotes, the blank at 7
  // is passed over and 12 is returned. A quote left open hides all blanks after it.
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    else if (text[i] == ' ' && !quoted) return i;
  }
  return std::string::npos;
}

// Takes out every double quote, not only an enclosing pair.
std::string WithoutQuotes(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '"') out += c;
  return out;
}

}  // namespace

std::string CTools::GetCommand(int index) const { return InRange(index, commands_.size()) ? commands_[index] : ""; }
std::string CTools::GetName(int index) const { return InRange(index, names_.size()) ? names_[index] : ""; }
bool CTools::GetRunInBackground(int index) const {
  return InRange(index, background_.size()) && background_[index] != 0;
}

// The three vectors grow together: position i in each belongs to the same tool.
void CTools::Add(const std::string& command, const std::string& name, bool background) {
  commands_.push_back(command);
  names_.push_back(name);
  background_.push_back(background ? 1 : 0);
  changed_ = true;
}

void CTools::Replace(int index, const std::string& command, const std::string& name, bool background) {
  // The vectors have equal lengths, so one range check serves all three.
  if (!InRange(index, commands_.size())) return;
  commands_[index] = command;
  names_[index] = name;
  background_[index] = background ? 1 : 0;
  changed_ = true;
}

// The tools behind the removed one move down by one, and so do their menu ids, which are counted
// from the index.
void CTools::Remove(int index) {
  if (!InRange(index, commands_.size())) return;
  commands_.erase(commands_.begin() + index);
  names_.erase(names_.begin() + index);
  background_.erase(background_.begin() + index);
  changed_ = true;
}

void CTools::RemoveAll() {
  commands_.clear();
  names_.clear();
  background_.clear();
  changed_ = true;
}

std::string MakeToolCommandLine(const std::string& executable, const std::string& parameters) {
  // The quotes let `SplitExecutable` find the end of the executable again: /opt/my prog with -v
  // becomes "/opt/my prog" -v.
  std::string line = executable.find(' ') != std::string::npos ? "\"" + executable + "\"" : executable;
  if (!parameters.empty()) line += " " + parameters;
  return line;
}

std::string SplitExecutable(const std::string& command) {
  // Without a blank outside quotes the position is npos and `substr` takes the whole command as
  // the executable.
  return WithoutQuotes(command.substr(0, FirstBlankOutsideQuotes(command)));
}

std::string SplitParameters(const std::string& command) {
  const size_t blank = FirstBlankOutsideQuotes(command);
  // Only the one separating blank is dropped; further blanks stay in the parameters.
  return blank == std::string::npos ? std::string() : command.substr(blank + 1);
}

std::vector<std::string> SplitToolArguments(const std::string& parameters) {
  std::vector<std::string> arguments;
  std::string current;
  // quote: the quote character open now ('"' or '\''), 0 outside quotes;
  // inside one quote the other is a plain character.
  char quote = 0;
  // Tells an empty quoted argument from no argument: -o "" x gives three arguments, the second
  // empty, while a run of blanks adds nothing.
  bool started = false;
  for (char c : parameters) {
    if ((c == '"' || c == '\'') && (quote == 0 || quote == c)) {
      // A quote may open in the middle of an argument: -D"a b"c becomes the single argument -Da
      // bc.
      quote = quote ? 0 : c;
      started = true;
    } else if ((c == ' ' || c == '\t') && !quote) {
      if (started) arguments.push_back(current);
      current.clear();
      started = false;
    } else {
      current += c;
      started = true;
    }
  }
  // The last argument has no blank behind it. A quote still open here has taken the rest of the
  // line into it.
  if (started) arguments.push_back(current);
  return arguments;
}

std::string FindToolProgram(const std::string& executable) {
  if (executable.empty()) return {};
  // A relative path with a folder would be looked up in the current folder:
  // only absolute paths and bare names are taken.
  if (executable.find('/') != std::string::npos && executable.front() != '/') return {};
  return platform::FindProgram(executable).value_or("");
}

void CEditToolModel::OnInitDialog(const std::string& caption) {
  const bool edit = strcasecmp(caption.c_str(), "Edit Tools") == 0;
  // Values filled in by `PrepareEdit` survive only under the "Edit Tools" caption, so it must run
  // before this method.
  if (!edit) name.clear(), executable.clear(), parameters.clear(), commandLine.clear();
  // An edited tool has its name: its executable, Browse and the background
  // flag can be changed at once, and its parameters with an executable.
  OnChangeName();
  OnChangeExecutable();
}

void CEditToolModel::OnChangeName() {
  executableEnabled = browseEnabled = backgroundEnabled = !name.empty();
}

void CEditToolModel::OnChangeExecutable() { parametersEnabled = !executable.empty(); }

std::string CEditToolModel::OnKillFocusExecutable() {
  std::string message;
  // An empty executable is not looked up and gives no message.
  if (!executable.empty() && finder_(executable).empty()) {
    message = "The file could not be found!";
    executable.clear();
    // The field was emptied by code, so the change handler is called here to disable the
    // parameters.
    OnChangeExecutable();
  }
  // The parameters typed before stay in the command line.
  commandLine = executable.empty() ? std::string() : MakeToolCommandLine(executable, parameters);
  return message;
}

// Rebuilds the whole line from both fields, which must hold their current text.
void CEditToolModel::OnChangeParameters() { commandLine = MakeToolCommandLine(executable, parameters); }

void CEditToolModel::OnBrowse(const std::string& chosen) {
  // An empty choice leaves all fields as they were.
  if (chosen.empty()) return;
  executable = chosen;
  commandLine = MakeToolCommandLine(executable, parameters);
  parametersEnabled = true;
}

std::string CEditToolModel::OnOK() const {
  if (name.empty() || executable.empty()) return "Tool name or file path could not be empty!";
  return {};
}

CToolsListModel::CToolsListModel(CTools& tools) : tools_(tools) {
  for (int i = 0; i < tools_.GetCount(); ++i) names_.push_back(tools_.GetName(i));
}

bool CToolsListModel::PrepareEdit(CEditToolModel& dialog) const {
  if (!InRange(selected, names_.size())) return false;
  const std::string command = tools_.GetCommand(selected);
  dialog.name = tools_.GetName(selected);
  dialog.executable = SplitExecutable(command);
  dialog.parameters = SplitParameters(command);
  // The stored line is taken as it is, not rebuilt from the two parts.
  dialog.commandLine = command;
  dialog.background = tools_.GetRunInBackground(selected);
  return true;
}

void CToolsListModel::AddNew(const CEditToolModel& dialog) {
  // What is stored is `commandLine`, so the dialog's handlers must have brought it up to date
  // first.
  tools_.Add(dialog.commandLine, dialog.name, dialog.background);
  names_.push_back(dialog.name);
}

void CToolsListModel::ReplaceSelected(const CEditToolModel& dialog) {
  if (!InRange(selected, names_.size())) return;
  tools_.Replace(selected, dialog.commandLine, dialog.name, dialog.background);
  names_[static_cast<size_t>(selected)] = dialog.name;
}

void CToolsListModel::DeleteSelected() {
  if (!InRange(selected, names_.size())) return;
  names_.erase(names_.begin() + selected);
  tools_.Remove(selected);
  // The index stays and then names the next tool. Deleting the last of three moves it from 2 to 1,
  // and deleting the only tool gives -1.
  if (selected >= static_cast<int>(names_.size())) selected = static_cast<int>(names_.size()) - 1;
}

void CToolsListModel::RemoveAll() {
  // An already empty list returns here, so the tools are not marked changed.
  if (names_.empty()) return;
  names_.clear();
  tools_.RemoveAll();
  selected = -1;
}

std::vector<ToolMenuItem> ToolMenuItems(const CTools& tools) {
  std::vector<ToolMenuItem> items;
  // The id follows from the position, so the third tool gets 40002; a menu built before a removal
  // no longer matches the list.
  for (int i = 0; i < tools.GetCount(); ++i) items.push_back({ID_TOOL_FIRST + static_cast<uint32_t>(i), tools.GetName(i)});
  return items;
}

}  // namespace ide
