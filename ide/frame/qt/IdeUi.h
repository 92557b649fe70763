// The application's windows: the main frame, the splash, About, the file
// and page dialogs. The application object reaches them through IAppUi.
#pragma once

#include <memory>

#include "ide/shell/core/IdeApp.h"
#include "ide/shell/core/ResourceTables.h"
#include "ide/frame/qt/MainFrame.h"

namespace ide {

// The menus, accelerators and toolbars compiled into the program.

class CIdeUi : public IAppUi {
 public:
  explicit CIdeUi(CIdeApp& app) : app_(app) {}
  ~CIdeUi() override;

  bool CreateMainFrame() override;
  void ShowMainFrame() override;
  void ShowSplash() override;
  void ShowAbout() override;
  std::optional<std::string> ChooseFileToOpen(const std::string& filter) override;
  bool OpenHelpFile(const std::string& path) override;
  bool OpenHelpTopic(const std::string& path, uint32_t contextId, bool contextMenu) override;
  void PrintSetup() override;

  CMainFrame* Frame() { return frame_.get(); }

 private:
  CIdeApp& app_;
  std::unique_ptr<CMainFrame> frame_;
};

}  // namespace ide
