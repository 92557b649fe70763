// The project builder as the build holder's task: its four actions on the
// worker, its lines through the output window's forms, its warnings and
// the class view's reload posted to the user-interface thread, the global
// lock of the shell, and the documents asked on the user-interface thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ide/project/ProjectBuilder.h"
#include "ide/shell/core/BackgroundTask.h"
#include "ide/shell/core/IPrompt.h"
#include "ide/shell/core/UiThread.h"

namespace ide {

class CDocManager;

// Where the builder's messages go: the Build tab through msg_out and the
// tool-line writer (from any thread), a warning box and the class view's
// reload on the user-interface thread. Work posted there and not yet run
// when the output goes (its frame closed) is dropped: it would reach the
// frame and the prompt after them.
class CBuildMessageOutput : public IBuildOutput {
 public:
  CBuildMessageOutput(IUiThread& ui, IPrompt& prompt, std::function<void()> reloadBrowse)
      : ui_(ui), prompt_(prompt), reloadBrowse_(std::move(reloadBrowse)) {}
  // On the user-interface thread, where the posted work runs.
  ~CBuildMessageOutput() override { *alive_ = false; }
  void Show(const std::vector<BuildMessage>& batch) override;
  using IBuildOutput::Show;

 private:
  IUiThread& ui_;
  IPrompt& prompt_;
  std::function<void()> reloadBrowse_;
  // Read and cleared on the user-interface thread only.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// What a build needs from the frame when its task is made.
struct BuildContext {
  CPrjInfo* project = nullptr;
  IBuildOutput* output = nullptr;
  IBuildDocuments* documents = nullptr;
  EnvFolders folders;
  bool saveBeforeRunningTools = false;
  std::string c51VersionText;
  bool toolFoldersConsented = false;
};

class CProjectBuildTask : public CBackgroundTask {
 public:
  explicit CProjectBuildTask(const BuildContext& context);
  CProjectBuilder& Builder() { return *builder_; }
  // Stop: the builder's token ends its tool and writes "Cancelled by user...".
  void Cancel() override { builder_->Cancel(); }
  int Action1() override { return builder_->CompileFile(); }
  int Action2() override { return builder_->BuildTarget(); }
  int Action3() override { return builder_->CleanTarget(); }
  int Action4() override { return builder_->RebuildAll(); }
  void Reset() override { builder_->ClearFile(); }

 private:
  class Lock : public IGlobalLock {
   public:
    void lock() override { GlobalLock().lock(); }
    void unlock() override { GlobalLock().unlock(); }
  };
  Lock lock_;
  CBuildCancelToken cancel_;
  std::unique_ptr<CProjectBuilder> builder_;
};

// The build holder's factory: a task made from the context the frame gives
// for the command being started (the builder exists from that command's
// start until the next command releases it).
void SetBuildContextProvider(std::function<BuildContext()> provider);
CBackgroundTask* CreateProjectBuildTask();

// The open documents as the builder asks them, on the user-interface thread.
class CBuildDocuments : public IBuildDocuments {
 public:
  CBuildDocuments(IUiThread& ui, CDocManager& documents) : ui_(ui), documents_(documents) {}
  bool IsModified(const std::string& path) override;
  void Save(const std::string& path) override;

 private:
  // Runs work on the user-interface thread and waits for it (at once when
  // called there).
  void OnUiThread(const std::function<void()>& work);
  IUiThread& ui_;
  CDocManager& documents_;
};

}  // namespace ide
