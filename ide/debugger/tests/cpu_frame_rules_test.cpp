// The CPU window's document and frame rules.
#include <gtest/gtest.h>

#include "ide/debugger/CpuDoc.h"
#include "ide/debugger/CpuFrameRules.h"
#include "ide/debugger/tests/CpuTestSession.h"

namespace ide::test {
namespace {

TEST(CpuDoc, TheTitleIsTheChipsNameDuringASession) {
  EXPECT_EQ(CpuDocTitle(nullptr, "CPU1"), "CPU1");
  CpuSession session(SourceDir() + "/samples/pulse/pulse.omf");
  EXPECT_EQ(CpuDocTitle(&session.debug(), "CPU1"), "80C52");
  EXPECT_EQ(CpuDocDefaultMenu(true), 4151u);
  EXPECT_EQ(CpuDocDefaultMenu(false), 4150u);
}

TEST(CpuDoc, ANewDocumentOfTheTemplateIsTitledWithTheChip) {
  CpuSession session(SourceDir() + "/samples/pulse/pulse.omf");
  TDebugClass* debug = &session.debug();
  // The CPU template as the frame's debugger registers it: documents told
  // of the session, no windows (the window callbacks are the Qt layer's).
  CDocManager manager;
  manager.AddDocTemplate(std::make_unique<CDocTemplate>(4002, [&debug] {
    auto doc = std::make_unique<CCpuDoc>();
    doc->debugger = [&debug] { return debug; };
    return doc;
  }));
  CDocTemplate& cpu = *manager.FindTemplate(4002);
  CDocument* doc = cpu.OpenDocumentFile("");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetTitle(), "80C52");
  doc->SetTitle("anything");  // the given title is ignored
  EXPECT_EQ(doc->GetTitle(), "80C52");
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(static_cast<CCpuDoc*>(doc)->GetDefaultMenu(true), 4151u);
  // Outside a session the title stays as it was.
  debug = nullptr;
  CDocument* later = cpu.OpenDocumentFile("");
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(later->GetTitle(), "Untitled");
  later->SetTitle("x");
  EXPECT_EQ(later->GetTitle(), "Untitled");
  EXPECT_EQ(cpu.Documents().size(), 2u);
  cpu.CloseDocument(doc);
  cpu.CloseDocument(later);
  EXPECT_TRUE(cpu.Documents().empty());
}

TEST(CpuFrame, ShowCommandAndMenus) {
  EXPECT_EQ(CpuFrameShowCommand(false, 1), 3);
  EXPECT_EQ(CpuFrameShowCommand(true, 1), 1);
  const struct {
    bool activate;
    uint32_t alternative, documentMenu;
    bool lastClosed, session;
    bool install;
    uint32_t menu;
  } cases[] = {
      {true, 0, 4151, false, true, true, 4151},   // the document's default menu
      {true, 4010, 4151, false, true, true, 4010},  // an alternative given
      {true, 0, 0, false, true, true, 4151},      // no menu: 4151 on activation
      {false, 0, 4151, true, true, true, 4150},   // the last child closed in a session
      {false, 0, 4151, true, false, true, 0},     // ... outside one: the frame's default
      {false, 0, 4151, false, true, false, 0},    // otherwise only a refresh
  };
  for (const auto& c : cases) {
    const FrameMenuChoice choice = CpuFrameMenu(c.activate, c.alternative, c.documentMenu, c.lastClosed, c.session);
    EXPECT_EQ(choice.install, c.install);
    EXPECT_EQ(choice.menu, c.menu);
  }
}

}  // namespace
}  // namespace ide::test
