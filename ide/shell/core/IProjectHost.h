// The seam to the project subsystem: what the shell asks of the open
// project (its file, its tree, the Keil folders of its settings) without
// knowing how a project is kept.
#pragma once

#include <string>
#include <vector>

namespace ide {

class CPrjInfo;
class CTreeItems;
struct CProjectToolConsent;

// One item of the project tree as the workspace bar shows it.
struct ProjectTreeItem {
  enum class Kind { Root, Group, File };
  Kind kind = Kind::File;
  std::string text;  // the label: the project name, a group name or a file name
  int depth = 0;     // 0 for the root, 1 for groups, 2 for their files
};

class IProjectHost {
 public:
  virtual ~IProjectHost() = default;

  // Opens a project file; false when it cannot be opened (a missing file).
  virtual bool OpenProject(const std::string& path) = 0;
  virtual bool SaveProject() = 0;
  // False when the user cancelled (the project stays open).
  virtual bool CloseProject() = 0;
  virtual bool IsProjectOpen() const = 0;
  virtual std::string ProjectPath() const = 0;
  // The project's folder, without a trailing '/'; empty without a project.
  virtual std::string ProjectFolder() const = 0;
  // Derives the Keil tool folders of the project settings from the Keil root.
  virtual void SetKeilDirectories(const std::string& keilRoot) = 0;
  // The filter of the file-open dialog ("Sources (*.c *.a51);;All files (*)").
  virtual std::string GetOpenFileFilter() const = 0;
  // Whether the project's build runs now (the frame refuses to close).
  virtual bool IsBuildRunning() const = 0;
  // The tree in display order, parents before their children.
  virtual std::vector<ProjectTreeItem> TreeItems() const = 0;
  // The open project's record and tool-folder consent for the settings
  // sheet; null when the host keeps none.
  virtual CPrjInfo* ProjectRecord() { return nullptr; }
  virtual CProjectToolConsent* ToolConsent() { return nullptr; }
  // The settings sheet ended with OK.
  virtual void SetModified() {}
  // The project's name and its default objects folder; empty without a project.
  virtual std::string ProjectName() const { return {}; }
  virtual std::string ObjectsFolder() const { return {}; }
  // The tree's own item model, when the host keeps one (else TreeItems()).
  virtual CTreeItems* TreeModel() { return nullptr; }
};

}  // namespace ide
