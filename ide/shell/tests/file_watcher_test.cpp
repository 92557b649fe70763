// The file watcher over real inotify, with touch, mv, cp, rm and sed -i run
// as child processes. The documents are a small list of the test's own
// behind the watcher's document seam; the prompt is the scripted one.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

#include "ide/shell/core/Document.h"
#include "ide/shell/core/FileWatcher.h"
#include "ide/shell/tests/TempFolder.h"
#include "platform/Process.h"

namespace ide {
namespace {

class CDocumentList : public IWatchedDocuments {
 public:
  std::vector<WatchedDocument> Documents() override { return docs; }
  bool Reload(const std::string& path) override {
    for (const WatchedDocument& d : docs) {
      if (d.path == path) {
        ++reloads[path];
        return true;
      }
    }
    return false;
  }
  void KeepText(const std::string& path) override { ++keeps[path]; }
  std::vector<WatchedDocument> docs;
  std::map<std::string, int> reloads, keeps;
};

// Runs a program with its arguments and waits for it.
void RunTool(std::vector<std::string> argv) {
  platform::ChildProcess child;
  std::string error;
  ASSERT_TRUE(child.start({argv[0], argv, {}, -1, -1, -1, {}}, &error)) << error;
  auto status = child.wait();
  ASSERT_TRUE(status && status->success()) << argv[0];
}

class FileWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    watcher.SetDocuments(&documents);
    watcher.SetAutoReload([this] { return autoReload; });
  }
  // Runs posted work until a condition that the worker changes without
  // posting holds (checked every 5 ms, `ms` at most).
  bool Eventually(const std::function<bool()>& done, int ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
      ui.RunPending();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
  // Waits until `count` FILECHANGE calls were handled (5 s at most).
  bool WaitForChanges(uint64_t count) {
    return ui.RunUntil([&] { return watcher.FileChangeCount() >= count; }, 5000);
  }
  std::string Open(const std::string& name, const std::string& text = "text\n") {
    std::string path = folder.Write(name, text);
    documents.docs.push_back({path, false});
    watcher.AddFile(path);
    // The worker watches the folder before the test changes anything.
    EXPECT_TRUE(Eventually([&] { return watcher.WatchedCount() == watcher.Folders().size(); }, 5000));
    return path;
  }

  TempFolder folder;
  CQueueUiThread ui;
  CScriptedPrompt prompt;
  CDocumentList documents;
  CFileWatcher watcher{ui, prompt};
  bool autoReload = true;
};

TEST_F(FileWatcherTest, FoldersAreCountedPerFileAndComparedExactly) {
  std::string dir = folder.Path() + "/";
  EXPECT_FALSE(watcher.AddFile(dir + "Src/a.c"));
  EXPECT_TRUE(watcher.AddFile(dir + "Src/b.c"));
  EXPECT_FALSE(watcher.AddFile(dir + "src/a.c"));  // another folder
  auto folders = watcher.Folders();
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[0], std::make_pair(dir + "Src/", 2u));
  EXPECT_EQ(folders[1], std::make_pair(dir + "src/", 1u));
  EXPECT_TRUE(watcher.RemoveFile(dir + "Src/a.c"));   // still watched
  EXPECT_FALSE(watcher.RemoveFile(dir + "Src/b.c"));  // removed
  EXPECT_FALSE(watcher.RemoveFile(dir + "Src/b.c"));  // not found
  ASSERT_EQ(watcher.Folders().size(), 1u);
}

TEST_F(FileWatcherTest, EachOutsideChangeReloadsTheShownFile) {
  std::string path = Open("a.c");
  std::string other = folder.Write("b.c", "other\n");
  ASSERT_TRUE(watcher.IsRunning());
  struct Step {
    std::vector<std::string> argv;
  } steps[] = {
      {{"touch", "-d", "2001-01-01", path}},
      {{"sed", "-i", "s/text/changed/", path}},
      {{"cp", other, path}},
      {{"mv", other, path}},
  };
  uint64_t seen = watcher.FileChangeCount();
  int expected = 0;
  for (const Step& s : steps) {
    RunTool(s.argv);
    ++expected;
    ASSERT_TRUE(ui.RunUntil([&] { return documents.reloads[path] >= expected; }, 5000)) << s.argv[0];
    EXPECT_GT(watcher.FileChangeCount(), seen);
    seen = watcher.FileChangeCount();
  }
  EXPECT_TRUE(prompt.Records().empty());
}

TEST_F(FileWatcherTest, AChangeToAnUnshownFilePostsFileChangeAndReloadsNothing) {
  std::string path = Open("a.c");
  RunTool({"touch", folder.File("unshown.c")});
  ASSERT_TRUE(WaitForChanges(1));
  EXPECT_EQ(documents.reloads[path], 0);
  EXPECT_TRUE(prompt.Records().empty());
}

TEST_F(FileWatcherTest, WithReloadOffNoKeepsTheTextAndIsNotAskedAgain) {
  autoReload = false;
  std::string path = Open("a.c");
  prompt.QueueAnswer(PromptAnswer::No);
  RunTool({"sed", "-i", "s/text/other/", path});
  ASSERT_TRUE(ui.RunUntil([&] { return !prompt.Records().empty(); }, 5000));
  EXPECT_EQ(prompt.Records()[0].request.text,
            path + " has been changed by another application!\nDo you want to reload it?");
  EXPECT_EQ(documents.reloads[path], 0);
  EXPECT_EQ(documents.keeps[path], 1);
  // Another change in the folder, not to this file: no second question.
  uint64_t count = watcher.FileChangeCount();
  RunTool({"touch", folder.File("x.c")});
  ASSERT_TRUE(WaitForChanges(count + 1));
  EXPECT_EQ(prompt.Records().size(), 1u);
}

TEST_F(FileWatcherTest, AModifiedDocumentIsAskedEvenWithAutomaticReload) {
  std::string path = Open("a.c");
  documents.docs[0].modified = true;
  prompt.QueueAnswer(PromptAnswer::Yes);
  RunTool({"sed", "-i", "s/text/other/", path});
  ASSERT_TRUE(ui.RunUntil([&] { return documents.reloads[path] == 1; }, 5000));
  ASSERT_EQ(prompt.Records().size(), 1u);
  EXPECT_EQ(prompt.Records()[0].request.text,
            path + " has been changed by another application!\nDo you want to reload it?"
                   "\nYour changes in the editor will be lost.");
}

TEST_F(FileWatcherTest, ADeletedOpenFileIsReportedOnceAndTheDocumentStays) {
  std::string path = Open("a.c");
  RunTool({"rm", path});
  ASSERT_TRUE(ui.RunUntil([&] { return !prompt.Records().empty(); }, 5000));
  EXPECT_EQ(prompt.Records()[0].request.text, "Cannot open " + path + ": No such file or directory");
  uint64_t count = watcher.FileChangeCount();
  RunTool({"touch", folder.File("x.c")});
  ASSERT_TRUE(WaitForChanges(count + 1));
  EXPECT_EQ(prompt.Records().size(), 1u);
  EXPECT_EQ(documents.docs.size(), 1u);
  // Back again: read, and reported again only after it goes once more.
  RunTool({"touch", path});
  ASSERT_TRUE(WaitForChanges(count + 2));
  EXPECT_EQ(prompt.Records().size(), 1u);
}

TEST_F(FileWatcherTest, StartAfterStopPostsOneFileChange) {
  Open("a.c");
  watcher.Stop();
  EXPECT_FALSE(watcher.IsRunning());
  EXPECT_EQ(watcher.LastResult(), WATCHER_STOPPED);
  uint64_t count = watcher.FileChangeCount();
  watcher.Start();
  EXPECT_TRUE(WaitForChanges(count + 1));
  ui.RunUntil([] { return false; }, 100);
  EXPECT_EQ(watcher.FileChangeCount(), count + 1);
}

TEST_F(FileWatcherTest, AChangeDuringTheQuestionRunsOnceMoreAfterIt) {
  autoReload = false;
  std::string path = Open("a.c");
  int inner = 0;
  prompt.SetListener([&](const CScriptedPrompt::Record&) {
    if (inner++ == 0) watcher.OnFileChange();  // a FILECHANGE while the box is open
  });
  RunTool({"sed", "-i", "s/text/other/", path});
  ASSERT_TRUE(ui.RunUntil([&] { return !prompt.Records().empty(); }, 5000));
  ui.RunUntil([] { return false; }, 100);
  EXPECT_EQ(prompt.Records().size(), 1u);
  EXPECT_GE(watcher.FileChangeCount(), 2u);  // the second pass ran after the question
}

TEST_F(FileWatcherTest, AWatchedFolderDeletedOrMissingNeverHangs) {
  std::string path = Open("sub/a.c");
  std::string sub = folder.File("sub");
  RunTool({"rm", "-r", sub});
  ASSERT_TRUE(ui.RunUntil([&] { return !prompt.Records().empty(); }, 5000));
  // The only folder went: the worker ends by itself.
  ASSERT_TRUE(Eventually([&] { return !watcher.IsRunning(); }, 5000));
  EXPECT_EQ(watcher.LastResult(), WATCHER_NO_FOLDERS);
  // A folder that does not exist is reported once, with the caption.
  prompt.Clear();
  watcher.AddFile(folder.File("none/x.c"));
  ASSERT_TRUE(ui.RunUntil([&] { return !prompt.Records().empty(); }, 5000));
  EXPECT_EQ(prompt.Records()[0].request.caption, "ThreadFunction Last Error");
  watcher.Stop();
}

TEST_F(FileWatcherTest, TenThousandFoldersAreWatchedOrTheLimitIsReported) {
  // In memory when the machine has /dev/shm, to spare the shared disk ten
  // thousand folders.
  std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/ide-watch-XXXXXX" : folder.File("many-XXXXXX");
  std::string root = mkdtemp(pattern.data());
  struct Remove {
    std::string path;
    ~Remove() { std::filesystem::remove_all(path); }
  } remove{root};
  std::vector<std::string> files;
  for (int i = 0; i < 10000; ++i) {
    std::string dir = root + "/d" + std::to_string(i);
    mkdir(dir.c_str(), 0755);
    files.push_back(dir + "/f.c");
  }
  for (const std::string& f : files) watcher.AddFile(f);
  EXPECT_EQ(watcher.Folders().size(), 10000u);
  // Whatever the system's watch limit, the worker watches them all or
  // reports the limit once, and a change in the last folder ends in a
  // FILECHANGE, never in a hang.
  ASSERT_TRUE(Eventually([&] { return watcher.WatchedCount() == 10000 || !prompt.Records().empty(); }, 20000));
  RunTool({"touch", files.back()});
  bool answered = ui.RunUntil([&] { return watcher.FileChangeCount() > 0 || !prompt.Records().empty(); }, 10000);
  EXPECT_TRUE(answered);
  EXPECT_LE(prompt.Records().size(), 1u);
  watcher.Stop();
}

TEST_F(FileWatcherTest, AtTheWatchLimitTheWatcherSaysSoOnceAndKeepsWatching) {
  // The system's limit is not lowered for the test (it holds for every
  // program of the user): past two watches the call fails as at the limit.
  std::atomic<int> added{0};
  watcher.addWatch = [&](int fd, const char* path, uint32_t mask) {
    if (added.load() >= 2) {
      errno = ENOSPC;
      return -1;
    }
    int wd = inotify_add_watch(fd, path, mask);
    if (wd >= 0) ++added;
    return wd;
  };
  std::string first = Open("one/a.c");
  Open("two/b.c");
  for (const char* name : {"three/c.c", "four/d.c", "five/e.c"}) {
    documents.docs.push_back({folder.Write(name, "x\n"), false});
    watcher.AddFile(documents.docs.back().path);
  }
  ASSERT_TRUE(ui.RunUntil([&] { return !prompt.Records().empty(); }, 5000));
  ASSERT_TRUE(Eventually([&] { return watcher.WatchedCount() == 2; }, 5000));
  ui.RunPending();
  // One message for the three folders past the limit, naming it.
  ASSERT_EQ(prompt.Records().size(), 1u);
  EXPECT_EQ(prompt.Records()[0].request.caption, "ThreadFunction Last Error");
  EXPECT_NE(prompt.Records()[0].request.text.find("No space left on device (the system's limit of inotify watches)"),
            std::string::npos)
      << prompt.Records()[0].request.text;
  // The folders within the limit are still watched: a change there is seen.
  EXPECT_TRUE(watcher.IsRunning());
  RunTool({"touch", first});
  ASSERT_TRUE(WaitForChanges(1));
  EXPECT_EQ(documents.reloads[first], 1);
  // A folder given up makes room to tell the limit again.
  ASSERT_FALSE(watcher.RemoveFile(folder.File("three/c.c")));
  watcher.AddFile(folder.Write("six/f.c", "x\n"));
  ASSERT_TRUE(ui.RunUntil([&] { return prompt.Records().size() >= 2; }, 5000));
  EXPECT_NE(prompt.Records()[1].request.text.find(folder.File("six")), std::string::npos);
  EXPECT_TRUE(watcher.IsRunning());
  watcher.Stop();
}

TEST_F(FileWatcherTest, AFileTheDocumentWroteItselfIsNoOutsideChange) {
  autoReload = false;
  std::string path = Open("a.c");
  folder.Write("a.c", "saved by the editor\n");
  documents.docs[0].diskTime = FileTime(path);
  ASSERT_TRUE(WaitForChanges(1));
  EXPECT_TRUE(prompt.Records().empty());
  EXPECT_EQ(documents.reloads[path], 0);
}

TEST(FileIdentityTest, IdentityChangesWithContentSizeAndInodeAndFailsForMissingFiles) {
  TempFolder folder;
  std::string path = folder.Write("a.c", "one");
  FileIdentity a, b;
  ASSERT_TRUE(GetFileWriteTime(path, a));
  folder.Write("a.c", "two!");
  ASSERT_TRUE(GetFileWriteTime(path, b));
  EXPECT_NE(a, b);
  std::string error;
  EXPECT_FALSE(GetFileWriteTime(folder.File("none"), a, &error));
  EXPECT_EQ(error, "Cannot open " + folder.File("none") + ": No such file or directory");
}

}  // namespace
}  // namespace ide
