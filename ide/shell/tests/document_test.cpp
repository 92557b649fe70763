/*
 * Exercises documents from opening to closing, on real files in a temporary folder. Templates
 * joins a document manager to one template whose frame callbacks only count, so a test can tell
 * whether a window was made, activated or destroyed. A scripted prompt gives the answers and
 * records each question or message. The tests change the text, save, and then compare the file on
 * disk with the document's path, title and modified flag.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ide/editor/SampleDoc.h"
#include "ide/shell/core/Document.h"
#include "ide/shell/tests/TempFolder.h"

namespace ide {
namespace {

// Stands in for a window and counts how often the document reports a change.
struct Counting : IDocView {
  int updates = 0;
  void OnUpdate(IDocView*, uint32_t) override { ++updates; }
};

// The callbacks hold this object's address, so it must not be copied or moved once built. The
// manager owns the template; source is a plain pointer that is good as long as the manager lives.
struct Templates {
  CDocManager manager;
  CDocTemplate* source = nullptr;
  int created = 0, activated = 0, destroyed = 0;
  Templates() {
    auto t = std::make_unique<CDocTemplate>(4010, [] { return std::make_unique<CSampleDoc>(); });
    t->SetFrames({[this](CDocument&) { ++created; return true; },
                  [this](CDocument&) { ++activated; }, [this](CDocument&) { ++destroyed; }});
    // Taken before the move below, which leaves t empty.
    source = t.get();
    manager.AddDocTemplate(std::move(t));
  }
};

TEST(Documents, OpeningAnOpenPathActivatesItsWindow) {
  TempFolder dir;
  std::string main = dir.Write("main.c", "int x;\n");
  Templates t;
  CDocument* first = t.manager.OpenDocumentFile(*t.source, main);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetTitle(), "main.c");
  // The same file spelled another way: the match cannot rest on comparing the given strings alone.
  CDocument* again = t.manager.OpenDocumentFile(*t.source, dir.Path() + "/./main.c");
  EXPECT_EQ(again, first);
  EXPECT_EQ(t.created, 1);
  // Only the second opening activates; the first one creates the window.
  EXPECT_EQ(t.activated, 1);
  EXPECT_EQ(t.manager.AllDocuments().size(), 1u);
}

TEST(Documents, AFileThatCannotBeReadLeavesNoDocument) {
  TempFolder dir;
  Templates t;
  EXPECT_EQ(t.manager.OpenDocumentFile(*t.source, dir.File("missing.c")), nullptr);
  EXPECT_EQ(t.manager.OpenDocumentFile(*t.source, dir.Path()), nullptr);  // a folder
  EXPECT_FALSE(t.manager.HasDocuments());
  // The failed openings never got as far as making a window.
  EXPECT_EQ(t.created, 0);
}

TEST(Documents, SaveModifiedAsksAndFollowsTheAnswer) {
  TempFolder dir;
  std::string path = dir.Write("a.c", "old");
  Templates t;
  auto* doc = static_cast<CSampleDoc*>(t.manager.OpenDocumentFile(*t.source, path));
  ASSERT_NE(doc, nullptr);
  Counting view;
  doc->AddView(&view);
  doc->SetText("new");
  // One change of the text brings one update to the view.
  EXPECT_EQ(view.updates, 1);
  struct Case {
    PromptAnswer answer;
    bool result;
    const char* disk;
  } cases[] = {{PromptAnswer::Cancel, false, "old"},
               {PromptAnswer::No, true, "old"},
               {PromptAnswer::Yes, true, "new"}};
  // The order matters. After Cancel and after No the document is still modified, so the next case
  // is asked again; Yes saves and clears the flag, so it has to come last.
  for (const Case& c : cases) {
    CScriptedPrompt prompt;
    prompt.QueueAnswer(c.answer);
    EXPECT_EQ(doc->SaveModified(prompt), c.result);
    ASSERT_EQ(prompt.Records().size(), 1u);
    EXPECT_EQ(prompt.Records()[0].request.text, "Save changes to " + doc->GetPathName() + "?");
    EXPECT_EQ(TempFolder::Read(path), c.disk);
  }
  EXPECT_FALSE(doc->IsModified());
  // The view is destroyed before the document, which belongs to the longer-lived manager, so it
  // must be taken off the document's list first.
  doc->RemoveView(&view);
}

// Makes a save fail in two ways, first through a read-only folder and then through a target that
// is itself a folder.
TEST(Documents, AFailedSaveKeepsTheOldFileAndTheModifiedFlag) {
  TempFolder dir;
  std::string sub = dir.Path() + "/ro";
  mkdir(sub.c_str(), 0755);
  std::string path = dir.Write("ro/a.c", "old");
  chmod(path.c_str(), 0640);
  Templates t;
  auto* doc = static_cast<CSampleDoc*>(t.manager.OpenDocumentFile(*t.source, path));
  ASSERT_NE(doc, nullptr);
  doc->SetText("new");
  chmod(sub.c_str(), 0555);  // no new file can be made beside it
  CScriptedPrompt prompt;
  bool saved = doc->DoSave(prompt);
  // Write permission comes back before any check, so the temporary folder can be removed however
  // the test ends.
  chmod(sub.c_str(), 0755);
  if (geteuid() != 0) {  // root writes into a read-only folder all the same
    EXPECT_FALSE(saved);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(TempFolder::Read(path), "old");
    EXPECT_EQ(prompt.Records().size(), 1u);
  }
  // A target that is a folder refuses the rename, for root as well.
  std::string folder = dir.Path() + "/folder.c";
  mkdir(folder.c_str(), 0755);
  // For root the first save succeeded and cleared the flag, so it is set again to have something
  // to keep.
  doc->SetModifiedFlag(true);
  CScriptedPrompt again;
  EXPECT_FALSE(doc->DoSave(again, folder));
  EXPECT_TRUE(doc->IsModified());
  // A failed save under another name must not move the document there.
  EXPECT_EQ(doc->GetPathName(), path);
  ASSERT_EQ(again.Records().size(), 1u);
  EXPECT_EQ(again.Records()[0].request.text, "Cannot save " + folder + ".");
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(Documents, SavingKeepsTheFileMode) {
  TempFolder dir;
  std::string path = dir.Write("run.sh", "echo a\n");
  // An unusual mode that a newly created file would not get by itself, so the check passes only if
  // saving carries the old mode over.
  chmod(path.c_str(), 0751);
  Templates t;
  auto* doc = static_cast<CSampleDoc*>(t.manager.OpenDocumentFile(*t.source, path));
  doc->SetText("echo b\n");
  CScriptedPrompt prompt;
  ASSERT_TRUE(doc->DoSave(prompt));
  struct stat st {};
  stat(path.c_str(), &st);
  // The mask cuts off the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 0777, 0751u);
  EXPECT_EQ(TempFolder::Read(path), "echo b\n");
}

TEST(Documents, ADocumentWithoutAFileAsksForOneAndSaveAsMovesIt) {
  TempFolder dir;
  Templates t;
  // One answer for each time a path is asked for: cancel, then new.c, then moved.c.
  std::vector<std::optional<std::string>> answers = {std::nullopt, dir.File("new.c"),
                                                     dir.File("moved.c")};
  std::vector<std::string> asked;
  t.source->SetSavePathChooser([&](const std::string& title) {
    asked.push_back(title);
    auto a = answers.front();
    answers.erase(answers.begin());
    return a;
  });
  CScriptedPrompt prompt;
  t.source->SetPrompt(&prompt);
  // An empty path makes a new document without a file, titled "Untitled".
  auto* doc = static_cast<CSampleDoc*>(t.manager.OpenDocumentFile(*t.source, {}));
  ASSERT_NE(doc, nullptr);
  doc->SetText("fresh");
  // The command counts as handled even though the path was cancelled; the text stays modified and
  // without a path.
  EXPECT_TRUE(doc->OnCmdMsg(57603, CmdMsg::Command, nullptr));  // cancelled
  EXPECT_TRUE(doc->IsModified());
  EXPECT_TRUE(doc->GetPathName().empty());
  doc->OnCmdMsg(57603, CmdMsg::Command, nullptr);
  EXPECT_EQ(TempFolder::Read(dir.File("new.c")), "fresh");
  EXPECT_EQ(doc->GetTitle(), "new.c");
  EXPECT_FALSE(doc->IsModified());
  doc->SetText("second");
  // This command asks for a path although the document has one, and offers the present title. The
  // document then belongs to moved.c, while new.c keeps the text of its last save.
  doc->OnCmdMsg(57604, CmdMsg::Command, nullptr);
  EXPECT_EQ(TempFolder::Read(dir.File("new.c")), "fresh");
  EXPECT_EQ(TempFolder::Read(dir.File("moved.c")), "second");
  EXPECT_EQ(doc->GetPathName(), dir.File("moved.c"));
  EXPECT_EQ(asked, (std::vector<std::string>{"Untitled", "Untitled", "new.c"}));
  // Neither the cancelled choice nor the saves that worked show a message.
  EXPECT_TRUE(prompt.Records().empty());
}

// The first document is answered with No and the second with Cancel, so the third is never asked
// about: two questions, three documents still open.
TEST(Documents, SaveAllModifiedStopsAtCancelAndClosesNothing) {
  TempFolder dir;
  Templates t;
  for (const char* name : {"a.c", "b.c", "c.c"}) {
    auto* d = static_cast<CSampleDoc*>(t.manager.OpenDocumentFile(*t.source, dir.Write(name, "x")));
    d->SetText(std::string("changed ") + name);
  }
  CScriptedPrompt prompt;
  prompt.QueueAnswer(PromptAnswer::No);
  prompt.QueueAnswer(PromptAnswer::Cancel);
  EXPECT_FALSE(t.manager.SaveAllModified(prompt));
  EXPECT_EQ(prompt.Records().size(), 2u);
  EXPECT_EQ(t.manager.AllDocuments().size(), 3u);
  // Closes the documents although they are still modified; this call takes no prompt and asks
  // nothing.
  t.manager.CloseAllDocuments();
  EXPECT_EQ(t.destroyed, 3);
  EXPECT_FALSE(t.manager.HasDocuments());
}

}  // namespace
}  // namespace ide
