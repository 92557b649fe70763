// One start of the IDE over the real workspace tree, for the Qt tests of
// the frame's project, build and tool commands (the debugger is the
// shell's test double: no session runs here).
#pragma once

#include <QtTest/QtTest>
#include <memory>

#include "ide/editor/SampleDoc.h"
#include "ide/project/WorkspaceTree.h"
#include "ide/frame/qt/IdeUi.h"
#include "ide/shell/tests/FakeHosts.h"

namespace ide {

// One start of the IDE over the real workspace tree.
struct TreeIde {
  TreeIde(IProfile& profile, FakeDebugHost& debug, CScriptedPrompt& prompt) {
    app = std::make_unique<CIdeApp>(AppServices{&profile, &prompt, &tree, &debug, "/opt/w/bin/wrenfield",
                                                [] { return std::make_unique<CSampleDoc>(); }});
    ui = std::make_unique<CIdeUi>(*app);
    ok = app->InitInstance(*ui, {}, false) && QTest::qWaitForWindowExposed(ui->Frame());
  }
  ~TreeIde() {
    if (ui && ui->Frame()) ui->Frame()->close();
    ui.reset();
    app.reset();
  }
  CMainFrame* frame() { return ui->Frame(); }
  bool Enabled(uint32_t id) { return frame()->CommandState(id).enabled; }
  CPrjInfo record;
  CWorkspaceTree tree{record};
  std::unique_ptr<CIdeApp> app;
  std::unique_ptr<CIdeUi> ui;
  bool ok = false;
};

}  // namespace ide
