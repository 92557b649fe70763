// The file-change watcher: watches the folders of the open documents on a
// thread of its own and, when something in one of them changes, posts one
// "FILECHANGE" call to the user-interface thread, which compares each open
// document's file with the identity it remembered and reloads changed ones
// (at once, or after asking).
//
// One inotify descriptor watches every folder (each alone, not its
// sub-folders); an eventfd wakes the worker for Stop and for changes of the
// folder list, so the worker blocks in poll without a time-out and is not
// restarted per change. Events coalesce: while a FILECHANGE is on its way
// no other is posted. A file's identity is its modification time in
// nanoseconds, its size and its inode, so a rewrite within one second or a
// replacement by rename is noticed.
//
// Documents are reached through IWatchedDocuments (path, modified flag,
// reload), which the source documents fill.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ide/shell/core/IPrompt.h"
#include "ide/shell/core/UiThread.h"

namespace ide {

struct FileIdentity {
  int64_t mtimeNs = 0;
  int64_t size = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity& o) const {
    return mtimeNs == o.mtimeNs && size == o.size && inode == o.inode;
  }
  bool operator!=(const FileIdentity& o) const { return !(*this == o); }
};

// Opens the file for reading and reads its identity; false with "Cannot
// open PATH: REASON" in `error` when it cannot be opened or read.
bool GetFileWriteTime(const std::string& path, FileIdentity& identity, std::string* error = nullptr);

// An information box with the caption and the system's text.
void ShowLastErrorBox(IPrompt& prompt, const std::string& caption, const std::string& systemText);

struct WatchedDocument {
  std::string path;       // empty: no file
  bool modified = false;  // edited since it was loaded or saved
  // The modification time (ns) the document itself last read or wrote;
  // a file at that time changed only through the IDE. 0: unknown.
  int64_t diskTime = 0;
};

class IWatchedDocuments {
 public:
  virtual ~IWatchedDocuments() = default;
  // Every open document of every template.
  virtual std::vector<WatchedDocument> Documents() = 0;
  // Reloads the document of that path when it is still open; false when it
  // is not or the reload failed.
  virtual bool Reload(const std::string& path) = 0;
  // The user kept the document's text over its changed file: no state of
  // the text is the file's any more, so Close must ask, even after Undo
  // back to the last save.
  virtual void KeepText(const std::string& path) = 0;
};

class CDocManager;

// The open documents of a document manager as the watcher sees them.
class CWatchedDocManager : public IWatchedDocuments {
 public:
  explicit CWatchedDocManager(CDocManager& documents) : documents_(documents) {}
  std::vector<WatchedDocument> Documents() override;
  // Reads the file again; the document is unmodified and remembers the
  // file's time, and its views show the new text.
  bool Reload(const std::string& path) override;
  void KeepText(const std::string& path) override;

 private:
  CDocManager& documents_;
};

// Results of the worker.
enum WatcherResult : int {
  WATCHER_RUNNING = 0,
  WATCHER_STOPPED = 1,      // Stop asked it to end
  WATCHER_WAIT_FAILED = 2,  // poll or read failed
  WATCHER_NO_HANDLES = 3,   // the inotify or event descriptor could not be made
  WATCHER_NO_FOLDERS = 4,   // nothing to watch
};

class CFileWatcher {
 public:
  CFileWatcher(IUiThread& ui, IPrompt& prompt);
  virtual ~CFileWatcher();
  CFileWatcher(const CFileWatcher&) = delete;
  CFileWatcher& operator=(const CFileWatcher&) = delete;

  void SetDocuments(IWatchedDocuments* documents) { documents_ = documents; }
  // The option "&Automatically reloads externally modified files".
  void SetAutoReload(std::function<bool()> autoReload) { autoReload_ = std::move(autoReload); }

  // Starts the worker (nothing when it runs); after a Stop it posts one
  // FILECHANGE, since what changed meanwhile was not seen.
  void Start();
  // Asks the worker to end and joins it.
  void Stop();
  // Watches the file's folder; TRUE when it was watched already.
  bool AddFile(const std::string& path);
  // FALSE when the folder went (its count reached 0) or was not watched.
  bool RemoveFile(const std::string& path);
  // A document's file was written by the IDE: its identity now.
  void RememberFile(const std::string& path);

  // FILECHANGE, on the user-interface thread.
  virtual void OnFileChange();

  bool IsRunning() const { return running_.load(); }
  int LastResult() const { return result_.load(); }
  std::vector<std::pair<std::string, unsigned>> Folders() const;
  // Folders the worker watches now.
  std::size_t WatchedCount() const { return watched_.load(); }
  // FILECHANGE calls handled so far.
  uint64_t FileChangeCount() const { return fileChanges_; }
  // Told after each handled FILECHANGE (tests, benchmarks).
  std::function<void()> onFileChangeHandled;
  // The call that adds a folder's watch, inotify_add_watch's arguments and
  // result (errno set on failure); set before Start. Tests make it fail as
  // at the system's watch limit, which they must not lower for the machine.
  std::function<int(int fd, const char* folder, uint32_t mask)> addWatch;

 private:
  int ThreadFunction();
  void Wake();
  void PostFileChange();
  void PostReport(const std::string& caption, const std::string& text);
  static std::string FolderOf(const std::string& path);

  IUiThread& ui_;
  IPrompt& prompt_;
  IWatchedDocuments* documents_ = nullptr;
  std::function<bool()> autoReload_;
  int inotify_ = -1;
  int event_ = -1;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> stop_{false};
  std::atomic<bool> pending_{false};  // a FILECHANGE is on its way
  std::atomic<int> result_{WATCHER_RUNNING};
  std::atomic<std::size_t> watched_{0};
  bool stoppedOnce_ = false;
  std::shared_ptr<CFileWatcher*> self_;

  mutable std::mutex mutex_;  // guards the folders, the changes and the unwatchable set
  std::map<std::string, unsigned> folders_;  // folder -> files that need it
  std::vector<std::pair<bool, std::string>> changes_;  // folders added (true) or gone, for the worker
  std::set<std::string> unwatchable_;  // reported once until watched again
  bool limitReported_ = false;         // the watch limit was told; again after a removal

  // User-interface thread only.
  std::map<std::string, FileIdentity> identities_;
  std::set<std::string> unreadable_;  // reported once until readable again
  bool asking_ = false;
  bool again_ = false;
  uint64_t fileChanges_ = 0;
};

}  // namespace ide
