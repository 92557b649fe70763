// The shell's project host while the project subsystem is not built: it
// opens a µVision2 project file and shows its tree from the file's
// "Target", "Group" and "File" lines as the project file reader reads them. Saving, building and the project's
// settings belong to the project subsystem, which replaces this host.
#pragma once

#include <functional>

#include "ide/project/PrjInfo.h"
#include "ide/project/WorkspaceTreeCore.h"
#include "ide/shell/core/IProjectHost.h"

namespace ide {

class CProjectFileHost : public IProjectHost {
 public:
  bool OpenProject(const std::string& path) override;
  bool SaveProject() override { return false; }
  void CloseProject() override;
  bool IsProjectOpen() const override { return open_; }
  std::string ProjectPath() const override { return path_; }
  std::string ProjectFolder() const override;
  void SetKeilDirectories(const std::string& keilRoot) override { keilRoot_ = keilRoot; }
  std::string GetOpenFileFilter() const override;
  // The frame's build thread runs the builds; the program tells the host
  // how to ask it.
  bool IsBuildRunning() const override { return buildRunning_ && buildRunning_(); }
  void SetBuildRunningQuery(std::function<bool()> query) { buildRunning_ = std::move(query); }
  std::vector<ProjectTreeItem> TreeItems() const override { return items_; }

  const std::string& KeilRoot() const { return keilRoot_; }
  // The settings read from the project's files (a new project's defaults
  // when they cannot be read), edited by the settings sheet; not saved.
  CPrjInfo* ProjectRecord() override { return open_ ? &record_ : nullptr; }
  CProjectToolConsent* ToolConsent() override { return open_ ? &tree_.consent : nullptr; }
  void SetModified() override { modified_ = true; }
  bool IsModified() const { return modified_; }

 private:
  void ReadRecord();
  CPrjInfo record_;
  CWorkspaceTreeCore tree_;
  bool modified_ = false;
  bool open_ = false;
  std::string path_, keilRoot_;
  std::function<bool()> buildRunning_;
  std::vector<ProjectTreeItem> items_;
};

// The tree of a project file's text: the target (or the file's stem) as
// the root, each group, and under it its files' names. False when the
// project file reader refuses the text.
bool ReadProjectTree(const std::string& text, const std::string& fallbackName,
                     std::vector<ProjectTreeItem>& items);

}  // namespace ide
