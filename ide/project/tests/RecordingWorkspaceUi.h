// The frame, the application and the dialogs as the workspace tree sees
// them in the core's tests: every call recorded, the dialogs' answers set
// by the test.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ide/project/WorkspaceTree.h"
#include "ide/shell/core/IPrompt.h"

namespace ide {

// The frame, the application and the dialogs as the tree sees them.
class RecordingUi : public IWorkspaceUi {
 public:
  IPrompt& Prompt() override { return prompt; }
  void SetFrameTitle(const std::string& t) override { title = t; }
  std::string AppTitle() const override { return "Wrenfield"; }
  void ShowProjectTabs(bool show) override { tabsShown = show; }
  void AddToRecentProjectList(const std::string& path) override { recent.push_back(path); }
  void CloseAllDocuments() override { ++closeAlls; }
  // OpenDocument and LoadModuleFile share `log`, so a test can check their order; "/a.c" opened
  // here is kept as "open /a.c".
  void OpenDocument(const std::string& path) override { log.push_back("open " + path); }
  bool IsDebugSessionActive() const override { return session; }
  void LoadModuleFile(const std::string& path) override { log.push_back("load " + path); }
  void WriteBuildLine(const std::string& text) override { buildLines.push_back(text); }
  EnvFolders GetEnvFolders() const override { return env; }
  // Replaces what GetEnvFolders returns from now on; `envSets` also counts a call that sets the
  // same folders again.
  void SetEnvFolders(const EnvFolders& f) override { env = f; ++envSets; }
  std::string KeilRoot() const override { return keil; }
  std::string ProgramFolder() const override { return "/opt/w/bin/"; }
  // The answer is not used up: each call returns `toOpen` until the test changes it.
  std::optional<std::string> ChooseProjectToOpen(const std::string& filter) override {
    filters.push_back(filter);
    return toOpen;
  }
  std::optional<NewProjectChoice> ChooseNewProject() override { return newProject; }
  // `filters` also takes ChooseProjectToOpen's filters, so its indexes match those of
  // `startFolders` only while no project has been asked for.
  std::vector<std::string> ChooseFilesToAdd(const std::string& filter, const std::string& startFolder) override {
    filters.push_back(filter);
    startFolders.push_back(startFolder);
    return toAdd;
  }
  // Keeps the last offer only, unlike the lists above that grow with each call.
  std::optional<std::vector<std::string>> ChooseFilesToRemove(const std::vector<std::string>& o) override {
    offered = o;
    return toRemove;
  }

  // The texts of the boxes recorded by `prompt`, in the order of its records, without their
  // buttons or answers.
  std::vector<std::string> Texts() const {
    std::vector<std::string> t;
    for (const auto& r : prompt.Records()) t.push_back(r.request.text);
    return t;
  }

  CScriptedPrompt prompt;
  std::string title, keil;
  bool tabsShown = false, session = false;
  int closeAlls = 0, envSets = 0;
  EnvFolders env{"/k/bin", "/k/inc", "/k/lib", ""};
  std::vector<std::string> recent, log, buildLines, filters, startFolders, offered, toAdd;
  // Unset until a test assigns them, so these dialogs return no value by default; for `toRemove`
  // that differs from an empty list.
  std::optional<std::string> toOpen;
  std::optional<NewProjectChoice> newProject;
  std::optional<std::vector<std::string>> toRemove;
};

}  // namespace ide
