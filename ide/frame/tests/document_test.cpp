/*
 * Drives documents through opening, editing, saving and closing, using real files in a temporary
 * folder but no windows and no real dialogs. Templates holds a document manager with one
 * CSampleDoc template whose frame callbacks merely count. A typical test opens a document through
 * the manager, changes its text, saves it with DoSave, SaveModified or a command passed to
 * OnCmdMsg, then compares the disk, the document's path and modified flag, and the messages
 * recorded. Answers must be queued in the CScriptedPrompt, path chooser or scripted dialog before
 * the save that uses them. Some tests change modes or swap files between opening and saving,
 * because what a save does depends on what stands at the path by then.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ide/editor/SampleDoc.h"
#include "ide/shell/core/Document.h"
#include "ide/shell/tests/TempFolder.h"

namespace ide {
namespace {

// A document takes this view by address, so a test that adds one has to remove it again before the
// view goes out of scope.
struct Counting : IDocView {
  int updates = 0;
  void OnUpdate(IDocView*, uint32_t) override { ++updates; }
};

// The frame callbacks capture this object's address to reach the counters, so it must stay where
// it was built: a copy or a moved object would leave them counting in the old one.
struct Templates {
  CDocManager manager;
  // Borrowed: the manager owns the template, so the pointer is good for as long as the manager
  // keeps it.
  CDocTemplate* source = nullptr;
  int created = 0, activated = 0, destroyed = 0;
  Templates() {
    auto t = std::make_unique<CDocTemplate>(4010, [] { return std::make_unique<CSampleDoc>(); });
    t->SetFrames({[this](CDocument&) { ++created; return true; },
                  [this](CDocument&) { ++activated; }, [this](CDocument&) { ++destroyed; }});
    // Taken before the move below, which leaves t null.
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
  EXPECT_EQ(first->GetTitle(), "main");
  // The extra "/./" makes this a different string for the same file, so a plain comparison of the
  // two path texts would open a second document. Over both calls one frame is made and one is
  // activated.
  CDocument* again = t.manager.OpenDocumentFile(*t.source, dir.Path() + "/./main.c");
  EXPECT_EQ(again, first);
  EXPECT_EQ(t.created, 1);
  EXPECT_EQ(t.activated, 1);
  EXPECT_EQ(t.manager.AllDocuments().size(), 1u);
}

TEST(Documents, AFileThatCannotBeReadLeavesNoDocument) {
  TempFolder dir;
  Templates t;
  EXPECT_EQ(t.manager.OpenDocumentFile(*t.source, dir.File("missing.c")), nullptr);
  EXPECT_EQ(t.manager.OpenDocumentFile(*t.source, dir.Path()), nullptr);  // a folder
  EXPECT_FALSE(t.manager.HasDocuments());
  // No frame was asked for in either case, so a failed opening has no window to take down again.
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
  EXPECT_EQ(view.updates, 1);
  // The order of the cases matters, as they share one document. Cancel and No write nothing and
  // leave it modified, so the next round asks again; Yes clears the flag and has to come last. No
  // still returns true: the result tells the caller whether it may go on, not whether the file was
  // written.
  struct Case {
    PromptAnswer answer;
    bool result;
    const char* disk;
  } cases[] = {{PromptAnswer::Cancel, false, "old"},
               {PromptAnswer::No, true, "old"},
               {PromptAnswer::Yes, true, "new"}};
  for (const Case& c : cases) {
    CScriptedPrompt prompt;
    prompt.QueueAnswer(c.answer);
    EXPECT_EQ(doc->SaveModified(prompt), c.result);
    ASSERT_EQ(prompt.Records().size(), 1u);
    EXPECT_EQ(prompt.Records()[0].request.text, "Save changes to " + doc->GetPathName() + "?");
    EXPECT_EQ(TempFolder::Read(path), c.disk);
  }
  EXPECT_FALSE(doc->IsModified());
  // The view is declared after the templates and so is destroyed before the document; without this
  // the document would be left holding a pointer to a dead view.
  doc->RemoveView(&view);
}

TEST(Documents, AFailedSaveKeepsTheOldFileAndTheModifiedFlag) {
  TempFolder dir;
  std::string sub = dir.Path() + "/ro";
  mkdir(sub.c_str(), 0755);
  std::string path = dir.Write("ro/a.c", "old");
  // The file itself stays writable for its owner, so overwriting it in place would work. The
  // failure expected below therefore comes from the folder's mode, and shows that a save needs to
  // make a new file beside the old one.
  chmod(path.c_str(), 0640);
  Templates t;
  auto* doc = static_cast<CSampleDoc*>(t.manager.OpenDocumentFile(*t.source, path));
  ASSERT_NE(doc, nullptr);
  doc->SetText("new");
  chmod(sub.c_str(), 0555);  // no new file can be made beside it
  CScriptedPrompt prompt;
  bool saved = doc->DoSave(prompt);
  // The mode is put back before the first check, with the result kept in a variable, because files
  // cannot be deleted from a folder without write permission and cleaning up would otherwise fail
  // for an ordinary user.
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
  // When run by root the save above went through and cleared the flag. Setting it by hand gives
  // both kinds of user the same start for the refused save.
  doc->SetModifiedFlag(true);
  CScriptedPrompt again;
  EXPECT_FALSE(doc->DoSave(again, folder));
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(doc->GetPathName(), path);
  ASSERT_EQ(again.Records().size(), 1u);
  // The message says why.
  const std::string& told = again.Records()[0].request.text;
  // A search that may match only at position 0 tests for a prefix. The rest of the message, which
  // holds the system's reason, is left open here.
  EXPECT_EQ(told.rfind("Cannot save " + folder + ": cannot replace ", 0), 0u) << told;
  // The folder must also hold no leftover from the attempt, such as a temporary file moved into it
  // instead of over it.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(Documents, SavingKeepsTheFileMode) {
  TempFolder dir;
  std::string path = dir.Write("run.sh", "echo a\n");
  // A mode a new file would not get by itself: with the usual umask of 022 a plain file is created
  // as 0644. Finding 0751 afterwards means that the save carried the mode over to what it wrote.
  chmod(path.c_str(), 0751);
  Templates t;
  auto* doc = static_cast<CSampleDoc*>(t.manager.OpenDocumentFile(*t.source, path));
  doc->SetText("echo b\n");
  CScriptedPrompt prompt;
  ASSERT_TRUE(doc->DoSave(prompt));
  struct stat st {};
  stat(path.c_str(), &st);
  // st_mode also holds the file type, so the mask keeps just the permission bits for the
  // comparison.
  EXPECT_EQ(st.st_mode & 0777, 0751u);
  EXPECT_EQ(TempFolder::Read(path), "echo b\n");
}

TEST(Documents, AReadOnlyFileStaysReadOnlyAndIsNotReplaced) {
  TempFolder dir;
  std::string path = dir.Write("ro.c", "old\n");
  chmod(path.c_str(), 0444);
  Templates t;
  auto* doc = static_cast<CSampleDoc*>(t.manager.OpenDocumentFile(*t.source, path));
  ASSERT_NE(doc, nullptr);
  // There is no exception for root here, unlike in the failed save above. Root may open a 0444
  // file for writing, so the state has to come from the mode bits and not from a trial opening.
  EXPECT_TRUE(doc->IsReadOnly());
  doc->SetText("new\n");
  EXPECT_EQ(doc->Text(), "old\n");
  // A debug session's hold and its end leave the file's own state.
  doc->SetReadOnly(true);
  // Read-only has two separate causes, the hold set by SetReadOnly and the file's own mode. If one
  // flag served for both, true followed by false would leave a 0444 file editable.
  doc->SetReadOnly(false);
  EXPECT_TRUE(doc->IsReadOnly());
  // Saved all the same (Save with nothing changed), the file is refused.
  CScriptedPrompt prompt;
  // The folder is writable, and a rename needs no write permission on the file it replaces, so the
  // system would let this save through. The refusal has to come from looking at the target's mode
  // first.
  EXPECT_FALSE(doc->DoSave(prompt));
  ASSERT_EQ(prompt.Records().size(), 1u);
  EXPECT_EQ(prompt.Records()[0].request.text,
            "Cannot save " + path + ": cannot replace " + path + ": the file is read-only.");
  struct stat st {};
  stat(path.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  EXPECT_EQ(TempFolder::Read(path), "old\n");
  // Writable again and reloaded, it can be edited.
  chmod(path.c_str(), 0644);
  ASSERT_TRUE(doc->OnOpenDocument(path));
  EXPECT_FALSE(doc->IsReadOnly());
  doc->SetText("new\n");
  EXPECT_EQ(doc->Text(), "new\n");
}

TEST(Documents, ASaveAsksBeforeWritingToAnotherFileThanTheOneOpened) {
  // What stands at the path when Save comes: the document's file itself
  // (no question), a link to another file, another file renamed into its
  // place, or nothing (the file was deleted: saved without a question).
  enum Swap { kNone, kLink, kRenamed, kDeleted };
  // Where no question is expected the queued answer is No, so a question asked by mistake would
  // also refuse the save and show up in both columns.
  struct Case {
    Swap swap;
    PromptAnswer answer;
    bool asked, saved;
  } cases[] = {
      {kNone, PromptAnswer::No, false, true},    {kLink, PromptAnswer::No, true, false},
      {kLink, PromptAnswer::Yes, true, true},    {kRenamed, PromptAnswer::No, true, false},
      {kRenamed, PromptAnswer::Yes, true, true}, {kDeleted, PromptAnswer::No, false, true},
  };
  for (const Case& c : cases) {
    TempFolder dir;
    std::string path = dir.Write("a.c", "mine\n");
    std::string other = dir.Write("secret.txt", "other\n");
    Templates t;
    auto* doc = static_cast<CSampleDoc*>(t.manager.OpenDocumentFile(*t.source, path));
    ASSERT_NE(doc, nullptr);
    doc->SetText("edited\n");
    if (c.swap == kLink) {
      std::filesystem::remove(path);
      std::filesystem::create_symlink(other, path);
    } else if (c.swap == kRenamed) {
      // The path text stays the same and a regular file still stands there, so comparing names
      // cannot reveal the swap; the identity of the file behind the name has to be compared with
      // the one that was opened.
      std::filesystem::rename(other, path);
    } else if (c.swap == kDeleted) {
      std::filesystem::remove(path);
    }
    CScriptedPrompt prompt;
    prompt.QueueAnswer(c.answer);
    EXPECT_EQ(doc->DoSave(prompt), c.saved) << c.swap;
    // This has to stop the test on a mismatch, since the text check below reads the first record.
    ASSERT_EQ(prompt.Records().size(), c.asked ? 1u : 0u) << c.swap;
    if (c.asked) {
      EXPECT_EQ(prompt.Records()[0].request.text,
                path + " is no longer the file that was opened: it was replaced, or a link now leads to "
                       "another file.\n\nSave the document there all the same?");
    }
    EXPECT_EQ(doc->IsModified(), !c.saved);
    // For a link the target is read, not the path. After Yes secret.txt must hold "edited\n", so
    // the save goes through the link; a save that put a new file in the link's place would leave
    // "other\n" there.
    const std::string at = c.swap == kLink ? other : path;
    EXPECT_EQ(TempFolder::Read(at), c.saved ? "edited\n" : c.swap == kNone ? "mine\n" : "other\n") << c.swap;
    // Once saved, the path is the document's file again: no more questions.
    if (c.saved) {
      doc->SetText("again\n");
      CScriptedPrompt next;
      EXPECT_TRUE(doc->DoSave(next));
      EXPECT_TRUE(next.Records().empty());
    }
  }
}

// A folder made where the open file was: Save writes nothing, the folder
// stays, the document keeps its text and stays modified, and the user is
// told; a later save after the folder went writes the text.
TEST(Documents, ASaveOntoAFolderThatReplacedTheFileKeepsTheText) {
  // Both answers end in a failed save and differ in what is told: No gives the question alone, Yes
  // gives the question and then the reason why the write was refused.
  for (PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
    TempFolder dir;
    std::string path = dir.Write("a.c", "mine\n");
    Templates t;
    auto* doc = static_cast<CSampleDoc*>(t.manager.OpenDocumentFile(*t.source, path));
    ASSERT_NE(doc, nullptr);
    doc->SetText("edited\n");
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    // With a file inside, the folder cannot be taken away by a plain rmdir or rename, and its
    // content shows whether the save touched it.
    dir.Write("a.c/inside.txt", "kept\n");
    CScriptedPrompt prompt;
    prompt.QueueAnswer(answer);
    EXPECT_FALSE(doc->DoSave(prompt));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->Text(), "edited\n");
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(TempFolder::Read(dir.File("a.c/inside.txt")), "kept\n");
    // The question of a replaced file; with Yes, the refused write's reason.
    std::vector<std::string> told;
    for (const auto& r : prompt.Records()) told.push_back(r.request.text);
    std::vector<std::string> expected = {path + " is no longer the file that was opened: it was replaced, or a link "
                                                "now leads to another file.\n\nSave the document there all the same?"};
    if (answer == PromptAnswer::Yes) expected.push_back("Cannot save " + path + ": cannot replace " + path + ": Is a directory.");
    EXPECT_EQ(told, expected);
    std::filesystem::remove_all(path);
    CScriptedPrompt next;
    next.QueueAnswer(PromptAnswer::Yes);
    EXPECT_TRUE(doc->DoSave(next));
    EXPECT_EQ(TempFolder::Read(path), "edited\n");
    EXPECT_FALSE(doc->IsModified());
  }
}

TEST(Documents, ADocumentWithoutAFileAsksForOneAndSaveAsMovesIt) {
  TempFolder dir;
  Templates t;
  // One answer is used up per call, in order: cancelled, new.c, moved.c. The chooser reads the
  // front without testing for an empty list, so the test may cause no more than these three
  // questions.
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
  // True means that the command was handled, not that something was saved. Command 57603 asks for
  // a path here because the document has none, whereas 57604 below asks although it already has
  // one.
  EXPECT_TRUE(doc->OnCmdMsg(57603, CmdMsg::Command, nullptr));  // cancelled
  EXPECT_TRUE(doc->IsModified());
  EXPECT_TRUE(doc->GetPathName().empty());
  doc->OnCmdMsg(57603, CmdMsg::Command, nullptr);
  EXPECT_EQ(TempFolder::Read(dir.File("new.c")), "fresh");
  EXPECT_EQ(doc->GetTitle(), "new");
  EXPECT_FALSE(doc->IsModified());
  doc->SetText("second");
  doc->OnCmdMsg(57604, CmdMsg::Command, nullptr);
  EXPECT_EQ(TempFolder::Read(dir.File("new.c")), "fresh");
  EXPECT_EQ(TempFolder::Read(dir.File("moved.c")), "second");
  EXPECT_EQ(doc->GetPathName(), dir.File("moved.c"));
  // The title passed to the chooser is the current one: the cancelled question left "Untitled",
  // and saving to new.c turned it into "new" before the third question.
  EXPECT_EQ(asked, (std::vector<std::string>{"Untitled", "Untitled", "new"}));
  EXPECT_TRUE(prompt.Records().empty());
}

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
  // No lets a.c pass unsaved, Cancel stops at the second document, and the third is not asked
  // about, hence two records for three modified documents.
  EXPECT_EQ(prompt.Records().size(), 2u);
  EXPECT_EQ(t.manager.AllDocuments().size(), 3u);
  // This closes the documents although they are still modified and without being handed a prompt,
  // so a caller that wants to offer saving has to run SaveAllModified first and stop when it
  // returns false.
  t.manager.CloseAllDocuments();
  EXPECT_EQ(t.destroyed, 3);
  EXPECT_FALSE(t.manager.HasDocuments());
}


TEST(Documents, SourceTitlesEndBeforeTheLastDot) {
  TempFolder dir;
  // Title and extension follow different rules for a leading dot: ".profile" keeps its whole name
  // as title, yet "profile" counts as its extension. With "a.b.c" the last dot decides, giving
  // "a.b" and "c".
  const struct {
    const char* name;
    const char* title;
    const char* extension;
  } cases[] = {{"readme", "readme", ""}, {"a.b.c", "a.b", "c"}, {"main.c", "main", "c"},
               {".profile", ".profile", "profile"}, {"x.", "x", ""}};
  for (const auto& c : cases) {
    Templates t;
    auto* doc = static_cast<CSampleDoc*>(t.manager.OpenDocumentFile(*t.source, dir.Write(c.name, "x")));
    ASSERT_NE(doc, nullptr) << c.name;
    EXPECT_EQ(doc->GetTitle(), c.title) << c.name;
    EXPECT_EQ(doc->GetExtension(), c.extension) << c.name;
  }
}

TEST(Documents, TheSaveTypeDecidesTheExtension) {
  // Types count from 1. The extension after the last dot is replaced, so "a.b.c" with type 3
  // becomes "a.b.h", and a name without one gets it appended. In "/d.x/readme" the dot belongs to
  // the folder and does not count. Types 0 and 7 stand for no extension and give no result.
  const struct {
    const char* name;
    int type;
    std::optional<std::string> result;
  } cases[] = {{"main.txt", 2, "main.cpp"},   {"main", 1, "main.c"},          {"/d.x/readme", 4, "/d.x/readme.a51"},
               {"a.b.c", 3, "a.b.h"},         {"m.", 6, "m.txt"},             {"/p/m.C", 5, "/p/m.inc"},
               {"m.c", 7, std::nullopt},      {"m.c", 0, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(CSampleDoc::WithTypeExtension(c.name, c.type), c.result) << c.name;
}

TEST(Documents, TheDefaultMenuFollowsTheSessionAndTheFrame) {
  // The four combinations give four different numbers; without a session but with the second
  // argument true it is 4010, the number the template above was made with.
  EXPECT_EQ(CSampleDoc::GetDefaultMenu(true, true), 4151u);
  EXPECT_EQ(CSampleDoc::GetDefaultMenu(true, false), 4150u);
  EXPECT_EQ(CSampleDoc::GetDefaultMenu(false, true), 4010u);
  EXPECT_EQ(CSampleDoc::GetDefaultMenu(false, false), 4002u);
}

// The save dialog's answers in order, and what it was asked.
struct ScriptedFileDialog {
  std::vector<std::optional<CDocTemplate::FileDialogAnswer>> answers;
  std::vector<CDocTemplate::FileDialogRequest> asked;
  // The template keeps a callback holding this object's address, so the object must neither move
  // nor go away while the dialog can still be asked for.
  void Install(CDocTemplate& docTemplate) {
    docTemplate.SetFileDialog([this](const CDocTemplate::FileDialogRequest& request) {
      asked.push_back(request);
      // Running out of answers counts as Cancel. A refused name brings the dialog up again, so a
      // test that queued too few answers still ends.
      if (answers.empty()) return std::optional<CDocTemplate::FileDialogAnswer>();
      auto answer = answers.front();
      answers.erase(answers.begin());
      return answer;
    });
  }
};

// A new document of a template with the scripted save dialog and prompt.
struct SaveAsFixture {
  TempFolder dir;
  Templates t;
  ScriptedFileDialog dialog;
  CScriptedPrompt prompt;
  CSampleDoc* doc = nullptr;
  SaveAsFixture() {
    dialog.Install(*t.source);
    t.source->SetPrompt(&prompt);
    doc = static_cast<CSampleDoc*>(t.manager.OpenDocumentFile(*t.source, {}));
  }
};

TEST(Documents, SaveAsAsksWithTheTypesAndPutsOnTheirExtension) {
  SaveAsFixture f;
  // The names bind to the fixture's members by position, as references, so adding or reordering
  // members in SaveAsFixture means changing this line in each test that uses it.
  auto& [dir, t, dialog, prompt, doc] = f;
  ASSERT_NE(doc, nullptr);
  doc->SetText("int main;");
  // "C++ source file" and main.txt write main.cpp.
  dialog.answers = {CDocTemplate::FileDialogAnswer{dir.File("main.txt"), 2}};
  EXPECT_TRUE(doc->OnCmdMsg(57604, CmdMsg::Command, nullptr));
  EXPECT_EQ(TempFolder::Read(dir.File("main.cpp")), "int main;");
  EXPECT_FALSE(std::filesystem::exists(dir.File("main.txt")));
  EXPECT_EQ(doc->GetPathName(), dir.File("main.cpp"));
  EXPECT_EQ(doc->GetTitle(), "main");
  ASSERT_EQ(dialog.asked.size(), 1u);
  EXPECT_EQ(dialog.asked[0].title, "Save As");
  // The filter is a list of description and pattern pairs, and the type number is the position of
  // a pair: the second, *.cpp, is the type 2 chosen above.
  EXPECT_EQ(dialog.asked[0].filter.rfind("C source file(*.c)|*.c|C++ source file(*.cpp)|*.cpp|", 0), 0u);
  EXPECT_EQ(dialog.asked[0].proposed, "Untitled");
  // "Untitled" has no listed extension, so the dialog starts with type 7, which takes the name as
  // typed instead of putting an extension on.
  EXPECT_EQ(dialog.asked[0].type, 7);
  // "Any file" with a name of no listed extension is refused with the
  // message and the dialog comes again, proposing the path and type chosen;
  // an existing document proposes its path with the type of its extension.
  dialog.asked.clear();
  dialog.answers = {CDocTemplate::FileDialogAnswer{dir.File("other.asm"), 7},
                    CDocTemplate::FileDialogAnswer{dir.File("other.asm"), 3}};
  doc->SetText("int other;");
  EXPECT_TRUE(doc->OnCmdMsg(57604, CmdMsg::Command, nullptr));
  ASSERT_EQ(dialog.asked.size(), 2u);
  EXPECT_EQ(dialog.asked[0].proposed, dir.File("main.cpp"));
  EXPECT_EQ(dialog.asked[0].type, 2);
  EXPECT_EQ(dialog.asked[1].proposed, dir.File("other.asm"));
  EXPECT_EQ(dialog.asked[1].type, 7);
  EXPECT_FALSE(std::filesystem::exists(dir.File("other.asm")));
  ASSERT_EQ(prompt.Records().size(), 1u);
  EXPECT_EQ(prompt.Records()[0].request.text,
            "The selected extension is not valid. Choose the right one from the list in ''Save as type''.");
  // The second answer has the same name but type 3, so other.asm becomes other.h. The first
  // document file, main.cpp, keeps its earlier text because Save As moves the document and leaves
  // the old file alone.
  EXPECT_EQ(TempFolder::Read(dir.File("other.h")), "int other;");
  EXPECT_EQ(TempFolder::Read(dir.File("main.cpp")), "int main;");
  // Cancel writes nothing and keeps the document as it was.
  doc->SetText("third");
  dialog.answers = {std::nullopt};
  EXPECT_TRUE(doc->OnCmdMsg(57604, CmdMsg::Command, nullptr));
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(doc->GetPathName(), dir.File("other.h"));
  EXPECT_EQ(TempFolder::Read(dir.File("other.h")), "int other;");
}

// A new document saved with "Any file" (the type its name "Untitled"
// preselects) under a name of a listed extension keeps that name as typed;
// a name without one is refused and the dialog comes again.
TEST(Documents, SaveAsAnyFileKeepsANameOfAListedExtension) {
  struct Case {
    const char* typed;
    const char* saved;  // empty: refused
  };
  // "util.CPP" is accepted and keeps its capitals, so the extension is compared without regard to
  // case. In "dir.c/plain" the dot is in the folder's name, which does not make the file's name
  // valid.
  const Case cases[] = {
      {"main.c", "main.c"},     {"util.CPP", "util.CPP"}, {"regs.h", "regs.h"}, {"start.a51", "start.a51"},
      {"notes.txt", "notes.txt"}, {"dir.c/plain", ""},    {"boot.asm", ""},     {"Makefile", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SaveAsFixture f;
    auto& [dir, t, dialog, prompt, doc] = f;
    ASSERT_NE(doc, nullptr);
    doc->SetText("int x;");
    // The folder has to exist, so that "dir.c/plain" is refused for its name and not for a missing
    // folder.
    std::filesystem::create_directories(dir.File("dir.c"));
    // The second answer, Cancel, is reached just for the refused names and ends the dialog that
    // comes again.
    dialog.answers = {CDocTemplate::FileDialogAnswer{dir.File(c.typed), 7}, std::nullopt};
    EXPECT_TRUE(doc->OnCmdMsg(57604, CmdMsg::Command, nullptr));
    EXPECT_EQ(dialog.asked[0].type, 7);
    if (*c.saved != 0) {
      EXPECT_EQ(dialog.asked.size(), 1u);
      EXPECT_TRUE(prompt.Records().empty());
      EXPECT_EQ(doc->GetPathName(), dir.File(c.saved));
      EXPECT_EQ(TempFolder::Read(dir.File(c.saved)), "int x;");
    } else {
      EXPECT_EQ(dialog.asked.size(), 2u);
      ASSERT_EQ(prompt.Records().size(), 1u);
      EXPECT_FALSE(std::filesystem::exists(dir.File(c.typed)));
      EXPECT_TRUE(doc->IsModified());
      EXPECT_EQ(doc->GetPathName(), "");
    }
  }
}

// A folder nobody can write into, root included (the immutable attribute
// of ext4); false where the file system has no such attribute.
bool MakeImmutable(const std::string& path, bool on) {
  // The path stands between single quotes in a shell command, so it must not contain one itself.
  // The command also fails where chattr is not installed or the user lacks the privilege to set
  // the attribute, and the caller then gets false.
  const std::string command = std::string("chattr ") + (on ? "+i " : "-i ") + "'" + path + "' 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

TEST(Documents, AFailedSaveAsLeavesTheFilesAndSaysWhy) {
  SaveAsFixture f;
  auto& [dir, t, dialog, prompt, doc] = f;
  ASSERT_NE(doc, nullptr);
  doc->SetText("new text");
  // Into a missing folder: nothing is made, the message tells why.
  dialog.answers = {CDocTemplate::FileDialogAnswer{dir.File("missing/main.c"), 1}};
  EXPECT_TRUE(doc->OnCmdMsg(57604, CmdMsg::Command, nullptr));
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
  EXPECT_TRUE(doc->GetPathName().empty());
  EXPECT_TRUE(doc->IsModified());
  ASSERT_EQ(prompt.Records().size(), 1u);
  EXPECT_EQ(prompt.Records()[0].request.text.rfind("Cannot save " + dir.File("missing/main.c") +
                                                    ": cannot create a temporary file in ", 0),
            0u)
      << prompt.Records()[0].request.text;
  // Over the user's file in a folder that refuses writing: the file stays
  // whole and where it was, for Save As and for Save.
  const std::string folder = dir.File("locked");
  mkdir(folder.c_str(), 0755);
  const std::string users = dir.Write("locked/keep.c", "the user's text\n");
  const std::string opened = dir.Write("locked/open.c", "opened text\n");
  auto* other = static_cast<CSampleDoc*>(t.manager.OpenDocumentFile(*t.source, opened));
  ASSERT_NE(other, nullptr);
  other->SetText("edited text\n");
  // Skipping leaves the test here, after the missing folder case has already been checked, so that
  // part counts on other file systems too.
  if (!MakeImmutable(folder, true)) GTEST_SKIP() << "no immutable folders on this file system";
  dialog.answers = {CDocTemplate::FileDialogAnswer{users, 1}};
  const bool savedAs = doc->OnCmdMsg(57604, CmdMsg::Command, nullptr);
  const bool saved = other->DoSave(prompt);
  // Both saves run before this line and their results are checked after it. A failed ASSERT in
  // between would end the test with the folder still immutable, and then not even root could
  // delete its files.
  MakeImmutable(folder, false);
  EXPECT_TRUE(savedAs);  // the command was handled
  EXPECT_FALSE(saved);
  EXPECT_EQ(TempFolder::Read(users), "the user's text\n");
  EXPECT_EQ(TempFolder::Read(opened), "opened text\n");
  EXPECT_TRUE(doc->GetPathName().empty());
  EXPECT_TRUE(doc->IsModified());
  EXPECT_TRUE(other->IsModified());
  ASSERT_EQ(prompt.Records().size(), 3u);
  // Record 0 is the missing folder's message from the start of the test; 1 comes from Save As over
  // keep.c and 2 from the plain save of open.c, which share the prompt.
  for (size_t i = 1; i < 3; ++i)
    EXPECT_NE(prompt.Records()[i].request.text.find(": cannot create a temporary file in " + folder), std::string::npos)
        << prompt.Records()[i].request.text;
}

}  // namespace
}  // namespace ide
