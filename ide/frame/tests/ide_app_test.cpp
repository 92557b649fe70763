// The application object's rules, with the scripted prompt, the in-memory
// profile, a registry store in a temporary folder and the project and
// debugger doubles of FakeHosts.h.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "ide/editor/SampleDoc.h"
#include "ide/shell/core/CommandIds.h"
#include "ide/shell/core/FileWatcher.h"
#include "ide/shell/core/IdeApp.h"
#include "ide/shell/tests/FakeHosts.h"
#include "ide/shell/tests/TempFolder.h"

namespace ide {
namespace {

const char kNoKeil[] =
    "No Keil uVision2 installation is detected on your PC.\n"
    "The program may not work correctly without Keil uVision2 installed";

struct FakeUi : IAppUi {
  int frames = 0, shown = 0, splashes = 0, abouts = 0;
  std::vector<std::string> helpOpened;
  bool CreateMainFrame() override { return ++frames, true; }
  void ShowMainFrame() override { ++shown; }
  void ShowSplash() override { ++splashes; }
  void ShowAbout() override { ++abouts; }
  std::optional<std::string> ChooseFileToOpen(const std::string&) override { return std::nullopt; }
  bool OpenHelpFile(const std::string& path) override { helpOpened.push_back(path); return true; }
  bool OpenHelpTopic(const std::string& path, uint32_t contextId, bool contextMenu) override {
    helpOpened.push_back(path + " " + std::to_string(contextId) + (contextMenu ? " menu" : " control"));
    return true;
  }
  void PrintSetup() override {}
};

// One start of the application in a private folder: its own registry file
// and configuration folder.
class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("NORVANE_REGISTRY", dir.File("registry.ini").c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("NORVANE_REGISTRY");
    unsetenv("XDG_CONFIG_HOME");
  }
  // A Keil root holding `c51` (bytes) as c51/bin/c51.exe in lower case.
  std::string InstallKeil(const std::string& c51) {
    std::string root = dir.Path() + "/keil";
    dir.Write("keil/c51/bin/c51.exe", c51);
    dir.Write("registry.ini", "[Software\\Keil\\\xc2\xb5Vision2]\nPath=" + root + "\n");
    return root;
  }
  std::unique_ptr<CIdeApp> Make(std::string programPath = "/opt/w/bin/wrenfield") {
    AppServices s{&profile, &prompt, &project, &debug, programPath,
                  [] { return std::make_unique<CSampleDoc>(); }};
    return std::make_unique<CIdeApp>(s);
  }
  std::unique_ptr<CIdeApp> Start(const std::string& file = {}) {
    auto app = Make();
    EXPECT_TRUE(app->InitInstance(ui, file, false));
    return app;
  }
  std::vector<std::string> Asked() const {
    std::vector<std::string> out;
    for (const auto& r : prompt.Records()) out.push_back(r.request.text);
    return out;
  }
  CSampleDoc* Open(CIdeApp& app, const std::string& name, const std::string& text) {
    return static_cast<CSampleDoc*>(app.OpenDocumentFile(dir.Write(name, text)));
  }

  TempFolder dir;
  CMemoryProfile profile;
  CScriptedPrompt prompt;
  FakeProjectHost project;
  FakeDebugHost debug;
  FakeUi ui;
};

TEST_F(AppFixture, WithoutTheKeilKeyItWarnsOnceAndKnowsNoVersion) {
  auto app = Start();
  EXPECT_EQ(Asked(), std::vector<std::string>{kNoKeil});
  EXPECT_EQ(prompt.Records()[0].request.icon, PromptIcon::Warning);
  EXPECT_EQ(app->C51Version(), "");
  EXPECT_EQ(app->KeilRoot(), "");
  EXPECT_TRUE(project.keilRoots.empty());
}

TEST_F(AppFixture, TheKeilCompilersVersionIsReadWithoutRegardToCase) {
  std::string source = std::string(NORVANE_SOURCE_DIR) +
                       "/Converter/driver/tests/fixtures/pe/c51-623-pe32.exe";
  std::string root = InstallKeil(TempFolder::Read(source));
  auto app = Start();
  EXPECT_TRUE(prompt.Records().empty());
  EXPECT_EQ(app->KeilRoot(), root);
  EXPECT_EQ(app->C51Version(), "6.23");
  EXPECT_EQ(project.keilRoots, std::vector<std::string>{root});
}

TEST_F(AppFixture, ACompilerThatIsNoProgramFileGivesAnEmptyVersion) {
  InstallKeil("MZ this is not a PE file at all");
  auto app = Start();
  EXPECT_TRUE(prompt.Records().empty());
  EXPECT_EQ(app->C51Version(), "");
  EXPECT_EQ(project.keilRoots.size(), 1u);
}

TEST_F(AppFixture, AnUnreadableRegistryFileCountsAsNoInstallation) {
  dir.Write("registry.ini", std::string("\xff\xfe[[[\0garbage", 13));
  auto app = Start();
  EXPECT_EQ(Asked(), std::vector<std::string>{kNoKeil});
}

TEST_F(AppFixture, AnUnknownProgramPathEndsTheProgramAtOnce) {
  auto app = Make("");
  EXPECT_TRUE(app->EndedAtConstruction());
  EXPECT_EQ(Asked(), std::vector<std::string>{"Cannot determine the application location!"});
}

// A file on the command line opens as a document; a project file then
// also as the project.
TEST_F(AppFixture, ACommandLineFileOpensAsADocumentAndAProjectFileAlsoAsTheProject) {
  std::string main = dir.Write("main.c", "void main(void) {}\n");
  std::string uv2 = dir.Write("p.UV2", "[project]\n");
  {
    auto app = Start(main);
    EXPECT_EQ(app->DocManager().AllDocuments().size(), 1u);
    EXPECT_TRUE(project.opened.empty());
  }
  {
    auto app = Start(uv2);
    ASSERT_EQ(app->DocManager().AllDocuments().size(), 1u);
    EXPECT_EQ(app->DocManager().AllDocuments()[0]->GetPathName(), uv2);
    EXPECT_EQ(project.opened, std::vector<std::string>{uv2});
    ASSERT_EQ(app->RecentProjects()->Count(), 1);
    EXPECT_EQ((*app->RecentProjects())[0], uv2);
    EXPECT_EQ(app->RecentFiles()->Count(), 0);
  }
}

TEST_F(AppFixture, AMissingFileOrAFolderOnTheCommandLineIsToldNotOpened) {
  for (std::string path : {dir.File("gone.c"), dir.Path()}) {
    prompt.Clear();
    auto app = Start(path);
    EXPECT_FALSE(app->DocManager().HasDocuments());
    EXPECT_EQ(Asked().back(), "Cannot open " + path + ".");
  }
}

// A file the document cannot load, on the command line: the message says
// why, as the document gave it.
TEST_F(AppFixture, AFileThatCannotBeLoadedIsToldWithItsReason) {
  struct Refusing : CDocument {
    bool OnOpenDocument(const std::string& path) override {
      reason = "cannot open " + path + ": it needs more memory than the editor may take";
      return false;
    }
    std::string FailureReason() const override { return reason; }
    std::string reason;
  };
  const std::string path = dir.Write("big.c", "text\n");
  AppServices s{&profile, &prompt, &project, &debug, "/opt/w/bin/wrenfield",
                [] { return std::make_unique<Refusing>(); }};
  CIdeApp app(s);
  ASSERT_TRUE(app.InitInstance(ui, path, false));
  EXPECT_FALSE(app.DocManager().HasDocuments());
  EXPECT_EQ(Asked().back(), "Cannot open " + path + ": it needs more memory than the editor may take.");
}

TEST_F(AppFixture, SaveAllWithoutThePromptSavesEveryDocument) {
  auto app = Start();
  prompt.Clear();
  for (const char* n : {"a.c", "b.c", "c.c"}) Open(*app, n, "old")->SetText("new");
  project.open = true;
  app->OnCmdMsg(ID_FILE_SAVE_ALL, CmdMsg::Command, nullptr);
  EXPECT_TRUE(prompt.Records().empty());
  for (const char* n : {"a.c", "b.c", "c.c"}) EXPECT_EQ(TempFolder::Read(dir.File(n)), "new");
  EXPECT_EQ(project.saves, 1);
}

TEST_F(AppFixture, SaveAllWithThePromptStopsAtCancelAndStillSavesTheProject) {
  auto app = Start();
  app->GetOptions()->m_bPromptBeforeSave = 1;
  prompt.Clear();
  for (const char* n : {"a.c", "b.c", "c.c"}) Open(*app, n, "old")->SetText("new");
  project.open = true;
  prompt.QueueAnswer(PromptAnswer::Yes);
  prompt.QueueAnswer(PromptAnswer::Cancel);
  app->OnFileSaveAll();
  EXPECT_EQ(Asked(), (std::vector<std::string>{"Save changes to " + dir.File("a.c") + "?",
                                               "Save changes to " + dir.File("b.c") + "?"}));
  EXPECT_EQ(TempFolder::Read(dir.File("a.c")), "new");
  EXPECT_EQ(TempFolder::Read(dir.File("b.c")), "old");
  EXPECT_EQ(TempFolder::Read(dir.File("c.c")), "old");
  EXPECT_EQ(project.saves, 1);
}

TEST_F(AppFixture, ARecentProjectThatIsGoneLeavesTheListAndEntriesAreDisabledInASession) {
  std::string kept = dir.Write("kept.uv2", "x");
  profile.WriteProfileString("RecentProjectList", "Project1", dir.File("gone.uv2"));
  profile.WriteProfileString("RecentProjectList", "Project2", kept);
  auto app = Start();
  ASSERT_EQ(app->RecentProjects()->Count(), 2);
  CCmdUI entry;
  entry.id = ID_FILE_MRU_PROJECT1;
  ASSERT_TRUE(app->OnCmdMsg(entry.id, CmdMsg::Update, &entry));
  EXPECT_TRUE(entry.enabled);
  debug.session = true;
  CCmdUI inSession;
  inSession.id = ID_FILE_MRU_PROJECT1 + 1;
  app->OnCmdMsg(inSession.id, CmdMsg::Update, &inSession);
  EXPECT_FALSE(inSession.enabled);
  debug.session = false;
  app->OnCmdMsg(ID_FILE_MRU_PROJECT1, CmdMsg::Command, nullptr);
  EXPECT_EQ(app->RecentProjects()->Paths(), std::vector<std::string>{kept});
  app->ExitInstance();
  EXPECT_EQ(profile.GetProfileString("RecentProjectList", "Project1"), kept);
  EXPECT_EQ(profile.GetProfileString("RecentProjectList", "Project2", "x"), "");
}

TEST_F(AppFixture, ABuildSeesUnsavedTextAndTheDiskGetsItsOldTextBack) {
  auto app = Start();
  app->GetOptions()->m_bSaveBeforeTools = 0;
  CSampleDoc* doc = Open(*app, "main.c", "old text\n");
  std::string main = dir.File("main.c"), twin = dir.File("main__temp.c");
  chmod(main.c_str(), 0640);
  int64_t before = FileTime(main);
  doc->SetText("edited text\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a later modification time
  ASSERT_TRUE(app->SaveDocumentsForBuild());
  EXPECT_EQ(TempFolder::Read(main), "edited text\n");
  EXPECT_EQ(TempFolder::Read(twin), "old text\n");
  EXPECT_TRUE(doc->IsModified());
  int64_t during = FileTime(main);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(app->RestoreTempCopies());
  int watcherStops = 0;
  app->SetFileWatcherStop([&] {
    EXPECT_TRUE(std::filesystem::exists(twin));  // stopped before the twins go
    ++watcherStops;
  });
  EXPECT_TRUE(app->DeleteTempCopies());
  EXPECT_EQ(watcherStops, 1);
  EXPECT_EQ(TempFolder::Read(main), "old text\n");
  EXPECT_FALSE(std::filesystem::exists(twin));
  EXPECT_GT(FileTime(main), during);  // the next build compiles it again
  EXPECT_GT(FileTime(main), before);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(doc->Text(), "edited text\n");
  EXPECT_EQ(doc->DiskTime(), FileTime(main));  // the watcher sees no outside change
  struct stat st {};
  stat(main.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_TRUE(app->TempCopies().empty());
  // The buffer knows its text is unsaved too: a character typed and undone
  // leaves it modified, and Close asks.
  int endLine = 0, endChar = 0;
  CTextPos cursor;
  ASSERT_TRUE(doc->m_TextBuffer.InsertText(nullptr, 0, 0, "x", endLine, endChar));
  ASSERT_TRUE(doc->m_TextBuffer.Undo(cursor));
  EXPECT_TRUE(doc->m_TextBuffer.IsModified());
  EXPECT_TRUE(doc->IsModified());
  // Undone back to the text the file holds again, it is unmodified; redone,
  // modified again.
  ASSERT_TRUE(doc->m_TextBuffer.Undo(cursor));
  EXPECT_EQ(doc->Text(), "old text\n");
  EXPECT_FALSE(doc->m_TextBuffer.IsModified());
  EXPECT_FALSE(doc->IsModified());
  ASSERT_TRUE(doc->m_TextBuffer.Redo(cursor));
  EXPECT_TRUE(doc->IsModified());
  CScriptedPrompt closing;
  closing.QueueAnswer(PromptAnswer::Yes);
  EXPECT_TRUE(doc->SaveModified(closing));
  // The restored file is the document's own: it is saved without a question.
  ASSERT_EQ(closing.Records().size(), 1u);
  EXPECT_EQ(closing.Records()[0].request.text, "Save changes to " + main + "?");
  EXPECT_EQ(TempFolder::Read(main), "edited text\n");
  EXPECT_FALSE(doc->IsModified());
}

// A random session on three documents: edits, undo and redo, saves,
// outside changes handled by the file watcher (reloaded at once, or asked
// about and answered Yes or No, modified or not), and builds through
// temporary twins. After every step, for every document: the document's
// and the buffer's modified flags agree, an unmodified document is what
// its file holds (nothing would be lost by closing it), Close asks exactly
// when the document is modified, and during a build the file holds the
// text the build must see. The converse, a modified document differs from
// its file, does not hold in general: a text put back by a second edit
// rather than by Undo stays modified, as in every editor. It is checked
// where it holds: a text kept over an outside change is modified, and
// stays so through Undo, since no place in its history is the file's.
TEST_F(AppFixture, ARandomSessionNeverLosesAnEditOrAsksWrongly) {
  auto app = Start();
  app->GetOptions()->m_bSaveBeforeTools = 0;
  app->GetOptions()->m_bPromptBeforeSave = 0;
  std::vector<CSampleDoc*> docs;
  for (const char* name : {"a.c", "b.c", "c.h"}) docs.push_back(Open(*app, name, "first line\nsecond line\n"));
  for (CSampleDoc* d : docs) ASSERT_NE(d, nullptr);
  prompt.Clear();  // the start's word on the missing Keil installation
  // The IDE's watcher over the application's documents, with a prompt of
  // its own. Its worker is not started: a step hands it FILECHANGE as the
  // worker would after the outside write.
  CQueueUiThread ui;
  CScriptedPrompt asking;
  CWatchedDocManager watched(app->DocManager());
  CFileWatcher watcher(ui, asking);
  watcher.SetDocuments(&watched);
  bool autoReload = true;
  watcher.SetAutoReload([&] { return autoReload; });
  watcher.OnFileChange();  // learns the files as they are now
  ASSERT_TRUE(asking.Records().empty());
  // Per document: the text kept over an outside change, while no save or
  // reload has made the file the document's again.
  std::map<const CSampleDoc*, std::string> kept;
  unsigned seed = 20261224;
  auto next = [&](unsigned bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % bound;
  };
  // The file as the document's text gives it: lines joined by "\n".
  auto disk = [](const CSampleDoc* d) {
    std::string bytes = TempFolder::Read(d->GetPathName()), out;
    for (size_t i = 0; i < bytes.size(); ++i)
      if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) out += bytes[i];
    return out;
  };
  auto check = [&](int step, const char* what) {
    for (CSampleDoc* d : docs) {
      ASSERT_EQ(d->IsModified(), d->m_TextBuffer.IsModified()) << step << " " << what << " " << d->GetPathName();
      if (!d->IsModified()) { ASSERT_EQ(disk(d), d->Text()) << step << " " << what << " " << d->GetPathName(); }
      CScriptedPrompt closing;
      closing.QueueAnswer(PromptAnswer::Cancel);
      ASSERT_EQ(d->SaveModified(closing), !d->IsModified()) << step << " " << what;
      ASSERT_EQ(closing.Records().size(), d->IsModified() ? 1u : 0u) << step << " " << what;
      if (kept.count(d)) {
        ASSERT_TRUE(d->IsModified()) << step << " " << what << " kept over an outside change " << d->GetPathName();
      }
    }
  };
  const char* pieces[] = {"x", "yz", " ", "\r\n", "word"};
  for (int step = 0; step < 10000; ++step) {
    CSampleDoc* d = docs[next(3)];
    CLucidTextBuffer& b = d->m_TextBuffer;
    CTextPos cursor;
    const unsigned op = next(20);
    const char* what = "";
    if (op < 8) {
      what = "insert";
      const int line = static_cast<int>(next(static_cast<unsigned>(b.GetLineCount())));
      const int at = static_cast<int>(next(static_cast<unsigned>(b.GetLineLength(line) + 1)));
      int endLine = 0, endChar = 0;
      ASSERT_TRUE(b.InsertText(nullptr, line, at, pieces[next(5)], endLine, endChar));
    } else if (op < 11) {
      what = "delete";
      const int line = static_cast<int>(next(static_cast<unsigned>(b.GetLineCount())));
      const int length = b.GetLineLength(line);
      if (length > 0) {
        const int from = static_cast<int>(next(static_cast<unsigned>(length)));
        b.DeleteText(nullptr, line, from, line, from + 1 + static_cast<int>(next(static_cast<unsigned>(length - from))));
      } else if (line + 1 < b.GetLineCount()) {
        b.DeleteText(nullptr, line, 0, line + 1, 0);  // joins the empty line with the next
      }
    } else if (op < 14) {
      what = "undo";
      if (b.CanUndo()) b.Undo(cursor);
    } else if (op < 16) {
      what = "redo";
      if (b.CanRedo()) b.Redo(cursor);
    } else if (op < 17) {
      what = "save";
      CScriptedPrompt saving;
      ASSERT_TRUE(d->DoSave(saving));
      ASSERT_TRUE(saving.Records().empty());
      kept.erase(d);
    } else if (op < 18) {
      // Another program writes the file; the watcher reloads it at once
      // (an unmodified document with automatic reloads) or asks.
      what = "outside change";
      autoReload = next(2) == 0;
      const bool modified = d->IsModified(), yes = next(2) == 0;
      const bool asks = modified || !autoReload;
      const std::string before = d->Text();
      const std::string text = disk(d) + "outside " + std::to_string(step) + "\n";
      const std::string path = d->GetPathName();
      std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
      // The file system's clock may not have moved since the document's
      // last write; a later writer's time is a later one.
      const int64_t later = d->DiskTime() + 1000;
      const timespec times[2] = {{later / 1000000000, long(later % 1000000000)},
                                 {later / 1000000000, long(later % 1000000000)}};
      ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
      asking.Clear();
      if (asks) asking.QueueAnswer(yes ? PromptAnswer::Yes : PromptAnswer::No);
      watcher.OnFileChange();
      std::string question = path + " has been changed by another application!\nDo you want to reload it?";
      if (modified) question += "\nYour changes in the editor will be lost.";
      ASSERT_EQ(asking.Records().size(), asks ? 1u : 0u) << step;
      if (asks) { ASSERT_EQ(asking.Records()[0].request.text, question) << step; }
      if (!asks || yes) {
        ASSERT_EQ(d->Text(), text) << step << " reloaded";
        ASSERT_FALSE(d->IsModified()) << step << " reloaded";
        kept.erase(d);
      } else {
        ASSERT_EQ(d->Text(), before) << step << " No keeps the text";
        kept[d] = before;
      }
      // Asked or not, the change is seen once.
      asking.Clear();
      watcher.OnFileChange();
      ASSERT_TRUE(asking.Records().empty()) << step;
    } else {
      what = "build";
      ASSERT_TRUE(app->SaveDocumentsForBuild());
      for (CSampleDoc* e : docs) ASSERT_EQ(disk(e), e->Text()) << step << " the build sees every edit";
      app->RestoreTempCopies();
      ASSERT_TRUE(app->DeleteTempCopies());
    }
    check(step, what);
    if (HasFatalFailure()) return;
    // Saves and builds are the IDE's own writes, no outside change: the
    // watcher asks nothing.
    watcher.OnFileChange();
    ASSERT_TRUE(asking.Records().empty()) << step << " " << what;
    ASSERT_EQ(Asked(), std::vector<std::string>{}) << step << " " << what;
  }
}

TEST_F(AppFixture, SavingBeforeToolsMakesNoTwins) {
  auto app = Start();
  CSampleDoc* doc = Open(*app, "main.c", "old");
  doc->SetText("new");
  ASSERT_TRUE(app->SaveDocumentsForBuild());
  EXPECT_TRUE(app->TempCopies().empty());
  EXPECT_EQ(TempFolder::Read(dir.File("main.c")), "old");
}

TEST_F(AppFixture, AStaleTwinRefusesTheBuildAndRestoresWhatWasSaved) {
  auto app = Start();
  app->GetOptions()->m_bSaveBeforeTools = 0;
  prompt.Clear();
  Open(*app, "a.c", "a old")->SetText("a new");
  Open(*app, "main.c", "main old")->SetText("main new");
  dir.Write("main__temp.c", "stale");
  EXPECT_FALSE(app->SaveDocumentsForBuild());
  EXPECT_EQ(Asked(), std::vector<std::string>{"Can't create temporary file for " +
                                              dir.File("main.c") + "?"});
  EXPECT_EQ(TempFolder::Read(dir.File("a.c")), "a old");
  EXPECT_EQ(TempFolder::Read(dir.File("main.c")), "main old");
  EXPECT_FALSE(std::filesystem::exists(dir.File("a__temp.c")));
  EXPECT_EQ(TempFolder::Read(dir.File("main__temp.c")), "stale");  // perhaps the only old copy
  EXPECT_TRUE(app->TempCopies().empty());
}

TEST_F(AppFixture, ClosingIsRefusedDuringABuildAndADebugSession) {
  auto app = Start();
  EXPECT_FALSE(app->CloseRefusal());
  project.building = true;
  EXPECT_EQ(app->CloseRefusal(), "Can't close while compiling!");
  project.building = false;
  debug.session = true;
  EXPECT_EQ(app->CloseRefusal(), "Can't close while debugger is running!");
}

TEST_F(AppFixture, CloseAllAsksForEachModifiedDocumentAndCancelKeepsThemAll) {
  auto app = Start();
  prompt.Clear();
  Open(*app, "a.c", "a")->SetText("a2");
  Open(*app, "b.c", "b")->SetText("b2");
  Open(*app, "c.c", "c");
  prompt.QueueAnswer(PromptAnswer::No);
  prompt.QueueAnswer(PromptAnswer::Cancel);
  app->OnCmdMsg(ID_WINDOW_CLOSE_ALL, CmdMsg::Command, nullptr);
  EXPECT_EQ(prompt.Records().size(), 2u);
  EXPECT_EQ(app->DocManager().AllDocuments().size(), 3u);
  prompt.QueueAnswer(PromptAnswer::No);
  prompt.QueueAnswer(PromptAnswer::No);
  app->OnCloseAll();
  EXPECT_FALSE(app->DocManager().HasDocuments());
}

TEST_F(AppFixture, IdlePollsOnlyARunningTargetAndTellsItsHalt) {
  auto app = Start();
  EXPECT_FALSE(app->WantsIdle());
  EXPECT_FALSE(app->OnIdle());
  EXPECT_EQ(debug.polls, 0);
  debug.session = debug.running = true;
  debug.stopAfter = 3;
  int passes = 0;
  while (app->OnIdle()) ++passes;
  EXPECT_EQ(passes, 3);
  EXPECT_EQ(debug.polls, 3);
  EXPECT_EQ(debug.halts, 1);
  EXPECT_FALSE(app->WantsIdle());
}

TEST_F(AppFixture, HelpFileAndInstallationFolders) {
  auto app = Start();
  EXPECT_EQ(app->GetInstallFolder(), "/opt/w/");
  EXPECT_EQ(app->GetStdDirectory(true), "/opt/w/Include");
  prompt.Clear();
  app->OpenHelp();
  EXPECT_EQ(Asked(), std::vector<std::string>{"Cannot open the help file /opt/w/Help/Wrenfield.hlp."});
  EXPECT_TRUE(ui.helpOpened.empty());
}

// Context help opens the help file at the control's topic, for a control
// or its context menu; a missing help file gives the help command's message.
TEST_F(AppFixture, ContextHelpOpensTheHelpFileAtTheTopic) {
  auto missing = Start();
  prompt.Clear();
  missing->OpenHelpTopic(0x507F3, false);
  EXPECT_EQ(Asked(), std::vector<std::string>{"Cannot open the help file /opt/w/Help/Wrenfield.hlp."});
  EXPECT_TRUE(ui.helpOpened.empty());
  const std::string help = dir.Write("w/Help/Wrenfield.hlp", "help");
  auto app = Make(dir.File("w/bin/wrenfield"));
  ASSERT_TRUE(app->InitInstance(ui, {}, false));
  prompt.Clear();
  app->OpenHelpTopic(0x507F3, false);
  app->OpenHelpTopic(0x507FD, true);
  EXPECT_TRUE(prompt.Records().empty());
  EXPECT_EQ(ui.helpOpened, (std::vector<std::string>{help + " 329715 control", help + " 329725 menu"}));
}

TEST_F(AppFixture, RecentFilesAndProjectsGoToTheirOwnLists) {
  auto app = Start();
  app->AddToRecentFileList("/p/x.PRJ");
  app->AddToRecentFileList("/p/y.uv2");
  app->AddToRecentFileList("/p/main.c");
  EXPECT_EQ(app->RecentProjects()->Paths(), (std::vector<std::string>{"/p/y.uv2", "/p/x.PRJ"}));
  EXPECT_EQ(app->RecentFiles()->Paths(), std::vector<std::string>{"/p/main.c"});
  app->ExitInstance();
  EXPECT_EQ(profile.GetProfileString("Recent File List", "File1"), "/p/main.c");
  EXPECT_EQ(profile.GetProfileString("RecentProjectList", "Project1"), "/p/y.uv2");
}

}  // namespace
}  // namespace ide
