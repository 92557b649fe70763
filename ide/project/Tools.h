// The user's tools of the Tools menu: the list `CTools`, kept in memory
// only (never read from or written to a project file or the profile, so
// every tool was typed by the user in this run), the command-line rules,
// and the plain logic of the Tools and Edit Tools dialogs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ide {

class CTools {
 public:
  int GetCount() const { return static_cast<int>(commands_.size()); }
  // The entry's texts; empty (and false) for an index outside the list.
  std::string GetCommand(int index) const;
  std::string GetName(int index) const;
  bool GetRunInBackground(int index) const;

  void Add(const std::string& command, const std::string& name, bool background);
  // Index outside the list: nothing.
  void Replace(int index, const std::string& command, const std::string& name, bool background);
  void Remove(int index);
  void RemoveAll();

  // Set by every change; the Customize command clears it.
  bool IsChanged() const { return changed_; }
  void ClearChanged() { changed_ = false; }

 private:
  std::vector<std::string> commands_;
  std::vector<std::string> names_;
  std::vector<uint32_t> background_;
  bool changed_ = false;
};

// The first menu id of the tools: tool i runs by 40000 + i.
constexpr uint32_t ID_TOOL_FIRST = 40000;
constexpr uint32_t ID_TOOLS_CUSTOMIZE = 33087;

// The command line the Edit Tools dialog builds: the executable (in double
// quotes when it holds a blank), a blank and the parameters; the executable
// alone without parameters.
std::string MakeToolCommandLine(const std::string& executable, const std::string& parameters);
// Its inverse: the split is at the first blank outside double quotes, so a
// folder with a full stop ("/opt/flash.d/prog") stays whole. The executable
// loses its quotes.
std::string SplitExecutable(const std::string& command);
std::string SplitParameters(const std::string& command);
// The argument vector of a run: the parameters split at blanks outside
// double or single quotes, the quotes removed ("a b" and 'a b' are one
// argument, so a line typed as for a shell gives the shell's arguments);
// no shell, no expansion of anything.
std::vector<std::string> SplitToolArguments(const std::string& parameters);

// Where an executable is found: an absolute path as it is, a name on PATH
// (never in the current or the project folder); empty when nowhere.
using ProgramFinder = std::function<std::string(const std::string& executable)>;
std::string FindToolProgram(const std::string& executable);

// The Edit Tools dialog without its window.
class CEditToolModel {
 public:
  explicit CEditToolModel(ProgramFinder finder = FindToolProgram) : finder_(std::move(finder)) {}

  std::string name, executable, parameters, commandLine;
  bool background = false;
  // What the dialog enables.
  bool executableEnabled = false, browseEnabled = false, backgroundEnabled = false, parametersEnabled = false;

  // Opening with the caption "New Tool" empties the fields; "Edit Tools"
  // (any case) keeps the values set before and enables the edits.
  void OnInitDialog(const std::string& caption);
  void OnChangeName();
  void OnChangeExecutable();
  // The executable edit loses the focus: an executable that is found
  // nowhere is emptied, with the message "The file could not be found!"
  // (returned; empty when none); the command line follows the executable.
  std::string OnKillFocusExecutable();
  void OnChangeParameters();
  void OnBrowse(const std::string& chosen);
  // "Tool name or file path could not be empty!" keeps the dialog open
  // (returned); empty when it may close with OK.
  std::string OnOK() const;

 private:
  ProgramFinder finder_;
};

// The Tools dialog without its window: the list of names beside the tools.
class CToolsListModel {
 public:
  explicit CToolsListModel(CTools& tools);
  const std::vector<std::string>& Names() const { return names_; }
  int selected = -1;  // the list's selection, -1 none

  // The values an Edit Tools dialog opens with for the selected tool; false
  // without a selection.
  bool PrepareEdit(CEditToolModel& dialog) const;
  void AddNew(const CEditToolModel& dialog);
  void ReplaceSelected(const CEditToolModel& dialog);
  void DeleteSelected();
  void RemoveAll();

 private:
  CTools& tools_;
  std::vector<std::string> names_;
};

// The tool entries of the Tools menu after "&Customize..." and its one
// separator: every tool, in list order.
struct ToolMenuItem {
  uint32_t id;
  std::string text;
};
std::vector<ToolMenuItem> ToolMenuItems(const CTools& tools);

}  // namespace ide
