/*
 * Connects a project build to the frame. A registered provider supplies the context from which
 * each task sets up its builder, together with the task's own cancel token and lock. Build
 * messages are routed by form to the output window or, for warning boxes and browse reloads,
 * posted to the user-interface thread. Document queries and saves also run on that thread, but
 * there the caller waits for the result.
 */
#include "ide/frame/qt/BuildTask.h"

#include <condition_variable>
#include <mutex>

#include "ide/shell/core/Document.h"
#include "ide/shell/core/OutputWindow.h"

namespace ide {
namespace {

// The provider of the next task's context; the frame sets it once.
std::function<BuildContext()>& ContextProvider() {
  static std::function<BuildContext()> provider;
  return provider;
}

}  // namespace

void CBuildMessageOutput::Show(const std::vector<BuildMessage>& batch) {
  for (const BuildMessage& m : batch) {
    switch (m.form) {
      case BuildMessage::Form::Plain:
        msg_out(0, m.text);
        break;
      case BuildMessage::Form::Linked:
        if (COutputWindow* window = GetOutputWindow()) window->AddLine(0, m.text, m.file, m.line);
        break;
      case BuildMessage::Form::Record:
        msg_out(static_cast<ErrType>(m.type), m.id, m.file.c_str(), m.line, m.text.c_str());
        break;
      case BuildMessage::Form::Tool:
        msg_out(static_cast<MsgType>(m.type), m.tool.c_str(), m.id, m.file.c_str(), m.line, m.text.c_str());
        break;
      case BuildMessage::Form::Warning: {
        // Posted: the build goes on while the box is shown.
        IPrompt* prompt = &prompt_;
        const std::string text = m.text;
        // The closure owns copies of the text and the alive flag, because it may run after Show
        // has returned and the batch is gone.
        ui_.Post([alive = alive_, prompt, text] {
          if (*alive) prompt->Ask({{}, text, PromptButtons::Ok, PromptIcon::Warning});
        });
        break;
      }
      case BuildMessage::Form::ReloadBrowse:
        if (reloadBrowse_)
          ui_.Post([alive = alive_, reload = reloadBrowse_] {
            if (*alive) reload();
          });
        break;
    }
  }
}

// The builder is given the addresses of cancel_ and lock_, so this task must outlive its use of
// them.
CProjectBuildTask::CProjectBuildTask(const BuildContext& context) {
  BuildSetup setup;
  setup.project = context.project;
  setup.output = context.output;
  setup.cancel = &cancel_;
  setup.lock = &lock_;
  setup.documents = context.documents;
  setup.folders = context.folders;
  setup.saveBeforeRunningTools = context.saveBeforeRunningTools;
  setup.c51VersionText = context.c51VersionText;
  setup.toolFoldersConsented = context.toolFoldersConsented;
  builder_ = CreateProjectBuilder(setup);
}

void SetBuildContextProvider(std::function<BuildContext()> provider) { ContextProvider() = std::move(provider); }

CBackgroundTask* CreateProjectBuildTask() {
  if (!ContextProvider()) return nullptr;
  // The first call fetches the provider, the second runs it, so each task gets a context made at
  // its creation.
  return new CProjectBuildTask(ContextProvider()());
}

void CBuildDocuments::OnUiThread(const std::function<void()>& work) {
  // Posting and then waiting on this same thread would block the thread that has to run the work.
  if (ui_.IsUiThread()) {
    work();
    return;
  }
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  ui_.Post([&] {
    work();
    // Notifying under the lock keeps the waiter from returning, and destroying these locals,
    // before notify_one is done.
    std::lock_guard<std::mutex> hold(mutex);
    finished = true;
    done.notify_one();
  });
  std::unique_lock<std::mutex> wait(mutex);
  // The predicate covers work that finished before the wait began, as well as spurious wake-ups.
  done.wait(wait, [&] { return finished; });
}

bool CBuildDocuments::IsModified(const std::string& path) {
  bool modified = false;
  // Capturing by reference works because OnUiThread returns after the work has run.
  OnUiThread([&] {
    for (CDocument* doc : documents_.AllDocuments())
      if (doc->GetPathName() == path && doc->IsModified()) modified = true;
  });
  return modified;
}

void CBuildDocuments::Save(const std::string& path) {
  OnUiThread([&] {
    for (CDocument* doc : documents_.AllDocuments())
      if (doc->GetPathName() == path && doc->IsModified()) doc->OnSaveDocument(path);
  });
}

}  // namespace ide
