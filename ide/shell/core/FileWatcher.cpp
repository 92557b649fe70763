// The watcher's worker and the user-interface side of FILECHANGE. The
// worker keeps a map from inotify watch to folder; each pass compares it
// with the folder list (under the mutex, briefly) and adds or removes
// watches, then polls the inotify and event descriptors. A folder whose
// watch cannot be made (missing, no right, the system's watch limit) is
// reported once and tried again at the next list change.
#include "ide/shell/core/FileWatcher.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ide/shell/core/Document.h"

namespace ide {
namespace {

// Folders are watched rather than single files, and an event says only that something in them may
// have changed. The worker thread waits on inotify and on an event descriptor, then posts one call
// to the user-interface thread, where OnFileChange compares the file of each open document with
// its last known identity and reloads or asks. AddFile and RemoveFile count files per folder and
// queue changes for the worker under the mutex. identities_ and unreadable_ have no lock, so the
// methods using them belong on the user-interface thread.
constexpr uint32_t kWatchMask = IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE |
                                IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;
const char kThreadCaption[] = "ThreadFunction Last Error";

}  // namespace

bool GetFileWriteTime(const std::string& path, FileIdentity& identity, std::string* error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (error) *error = "Cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  int r = fstat(fd, &st);
  // Saved at once, because close may overwrite errno.
  int code = errno;
  close(fd);
  if (r != 0) {
    if (error) *error = "Cannot open " + path + ": " + std::strerror(code);
    return false;
  }
  identity.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  identity.size = st.st_size;
  identity.inode = st.st_ino;
  return true;
}

void ShowLastErrorBox(IPrompt& prompt, const std::string& caption, const std::string& systemText) {
  prompt.Ask({caption, systemText, PromptButtons::Ok, PromptIcon::Information});
}

CFileWatcher::CFileWatcher(IUiThread& ui, IPrompt& prompt)
    : ui_(ui), prompt_(prompt), self_(std::make_shared<CFileWatcher*>(this)) {
  // Non-blocking, because the worker reads until EAGAIN to empty the queue. A failed descriptor is
  // noticed only when ThreadFunction starts.
  inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  event_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

CFileWatcher::~CFileWatcher() {
  // The worker has to be joined before the descriptors it uses are closed. Calls already posted
  // hold a weak pointer to self_ and do nothing once it is cleared.
  Stop();
  *self_ = nullptr;
  if (inotify_ >= 0) close(inotify_);
  if (event_ >= 0) close(event_);
}

std::string CFileWatcher::FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  // The slash stays: "/a/b.txt" gives "/a/", "/b.txt" gives "/", and a bare "b.txt" gives "./".
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

void CFileWatcher::Wake() {
  if (event_ < 0) return;
  uint64_t one = 1;
  // Several wake-ups add up in the event's counter and are cleared by one read. Only an
  // interrupted write is repeated.
  while (write(event_, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void CFileWatcher::Start() {
  if (running_.load()) return;
  // Assigning to a std::thread that is still joinable would end the program.
  if (thread_.joinable()) thread_.join();  // a worker that ended by itself
  stop_.store(false);
  result_.store(WATCHER_RUNNING);
  // Set before the thread exists, so a second Start right afterwards returns early.
  running_.store(true);
  thread_ = std::thread([this] {
    // The result is stored before running_ drops, so whoever sees the worker ended can read its
    // final result.
    result_.store(ThreadFunction());
    running_.store(false);
  });
  // Changes made while the watcher was stopped raised no event; one check of all documents catches
  // up with them.
  if (stoppedOnce_) {
    stoppedOnce_ = false;
    PostFileChange();
  }
}

void CFileWatcher::Stop() {
  if (!thread_.joinable()) return;
  // The flag goes before the wake-up. The other way round, the worker could wake, see no stop and
  // wait again, and join would never return.
  stop_.store(true);
  Wake();
  thread_.join();
  stoppedOnce_ = true;
}

bool CFileWatcher::AddFile(const std::string& path) {
  std::string folder = FolderOf(path);
  bool known;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    unsigned& count = folders_[folder];
    // The first file of a folder takes the count from 0 to 1 and queues a watch; the second takes
    // it from 1 to 2 and only reports the folder as known.
    known = count++ > 0;
    if (!known) changes_.emplace_back(true, folder);
  }
  FileIdentity id;
  // A file that cannot be read gets no identity; OnFileChange takes the first one it can read as
  // the base.
  if (GetFileWriteTime(path, id)) identities_[path] = id;
  if (!known) {
    if (running_.load()) {
      Wake();
    } else {
      Start();
    }
  }
  return known;
}

bool CFileWatcher::RemoveFile(const std::string& path) {
  std::string folder = FolderOf(path);
  bool kept = false, removed = false;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = folders_.find(folder);
    if (it != folders_.end()) {
      // Only the last file of a folder removes its watch; with two files open the count goes from
      // 2 to 1 and the folder is kept.
      if (--it->second == 0) {
        folders_.erase(it);
        changes_.emplace_back(false, folder);
        // Forgotten with the folder, so a failure is reported again if the folder is added later.
        unwatchable_.erase(folder);
        limitReported_ = false;
        removed = true;
      } else {
        kept = true;
      }
    }
  }
  identities_.erase(path);
  unreadable_.erase(path);
  if (removed && running_.load()) Wake();
  return kept;
}

void CFileWatcher::RememberFile(const std::string& path) {
  FileIdentity id;
  if (GetFileWriteTime(path, id)) identities_[path] = id;
}

std::vector<std::pair<std::string, unsigned>> CFileWatcher::Folders() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return {folders_.begin(), folders_.end()};
}

void CFileWatcher::PostFileChange() {
  // A burst of events becomes one queued call. The flag stays set until OnFileChange begins a
  // pass.
  if (pending_.exchange(true)) return;
  std::weak_ptr<CFileWatcher*> self = self_;
  ui_.Post([self] {
    if (auto w = self.lock(); w && *w) (*w)->OnFileChange();
  });
}

void CFileWatcher::PostReport(const std::string& caption, const std::string& text) {
  std::weak_ptr<CFileWatcher*> self = self_;
  ui_.Post([self, caption, text] {
    if (auto w = self.lock(); w && *w) ShowLastErrorBox((*w)->prompt_, caption, text);
  });
}

int CFileWatcher::ThreadFunction() {
  if (inotify_ < 0 || event_ < 0) {
    PostReport(kThreadCaption, std::string("Cannot watch files: ") + std::strerror(EMFILE));
    return WATCHER_NO_HANDLES;
  }
  std::map<int, std::string> watches;      // watch descriptor -> folder
  std::map<std::string, int> byFolder;     // folder -> watch descriptor
  auto forget = [&](int wd) {
    auto it = watches.find(wd);
    if (it == watches.end()) return;
    byFolder.erase(it->second);
    watches.erase(it);
  };
  int result = WATCHER_RUNNING;
  std::vector<char> buffer(64 * 1024);
  // Step 1 of a pass: the watches follow the folder list's changes.
  auto watch = [&](const std::string& folder) {
    // Makes a repeated request for a watched folder harmless.
    if (byFolder.count(folder)) return;
    // addWatch replaces the system call when set; it must set errno on failure, since the report
    // is built from it.
    int wd = addWatch ? addWatch(inotify_, folder.c_str(), kWatchMask)
                      : inotify_add_watch(inotify_, folder.c_str(), kWatchMask);
    if (wd < 0) {
      int code = errno;
      std::string text = folder + ": " + std::strerror(code);
      if (code == ENOSPC) text += " (the system's limit of inotify watches)";
      bool report;
      {
        std::lock_guard<std::mutex> hold(mutex_);
        // insert tells whether the folder is new to the set, so each failing folder is reported
        // once. The report itself is posted after the lock is released.
        report = unwatchable_.insert(folder).second;
        // The watch limit is told once, not for every folder past it.
        if (code == ENOSPC) {
          report = report && !limitReported_;
          limitReported_ = true;
        }
      }
      if (report) PostReport(kThreadCaption, text);
      return;
    }
    {
      std::lock_guard<std::mutex> hold(mutex_);
      unwatchable_.erase(folder);
    }
    watches[wd] = folder;
    byFolder[folder] = wd;
  };
  auto unwatch = [&](const std::string& folder) {
    auto it = byFolder.find(folder);
    if (it == byFolder.end()) return;
    // The kernel answers a removal with IN_IGNORED. The maps are cleared here already, so forget
    // finds nothing for that descriptor.
    inotify_rm_watch(inotify_, it->second);
    watches.erase(it->second);
    byFolder.erase(it);
  };
  bool first = true;
  while (result == WATCHER_RUNNING) {
    if (stop_.load()) {
      result = WATCHER_STOPPED;
      break;
    }
    // Step 1: the whole list at the start, then its changes.
    std::vector<std::pair<bool, std::string>> changes;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      // The list already contains whatever was queued before this pass, so the queue is dropped
      // under the same lock; replaying it would repeat the work.
      if (first) {
        for (const auto& [folder, count] : folders_) changes.emplace_back(true, folder);
        changes_.clear();
        first = false;
      } else {
        changes.swap(changes_);
      }
    }
    for (const auto& [add, folder] : changes) add ? watch(folder) : unwatch(folder);
    watched_.store(watches.size());
    // Step 2: nothing to watch.
    if (watches.empty()) {
      result = WATCHER_NO_FOLDERS;
      break;
    }
    // Step 3: wait without a time limit.
    pollfd fds[2] = {{event_, POLLIN, 0}, {inotify_, POLLIN, 0}};
    int n = poll(fds, 2, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      PostReport(kThreadCaption, std::string("poll: ") + std::strerror(errno));
      result = WATCHER_WAIT_FAILED;
      break;
    }
    // Unless the counter is read, poll would return at once for ever. The stop flag and the queued
    // changes are then looked at on the next pass.
    if (fds[0].revents & POLLIN) {
      uint64_t count = 0;
      while (read(event_, &count, sizeof count) < 0 && errno == EINTR) {
      }
    }
    if (fds[1].revents & POLLIN) {
      bool changed = false;
      for (;;) {
        ssize_t got = read(inotify_, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) break;
        if (got <= 0) {
          PostReport(kThreadCaption, std::string("read: ") + std::strerror(errno));
          result = WATCHER_WAIT_FAILED;
          // Leaves only the reading loop; the changed result ends the outer one.
          break;
        }
        // Records vary in length: a 16-byte header with 16 bytes of name puts the next one at
        // offset 32.
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
          auto* e = reinterpret_cast<inotify_event*>(buffer.data() + at);
          if (e->mask & IN_IGNORED) {
            // The folder went (deleted or unmounted): watched again after
            // the next list change, if it is back.
            forget(e->wd);
            watched_.store(watches.size());
            // A lost folder counts as a change, so its documents are checked and a missing file is
            // reported.
            changed = true;
          } else if (e->mask & (IN_Q_OVERFLOW | kWatchMask)) {
            // An overflow means events were dropped. That costs nothing here, since the check
            // covers all open documents and not the files named in events.
            changed = true;
          }
          at += ssize_t(sizeof(inotify_event)) + e->len;
        }
      }
      // Posted once the queue is empty, however many events were read.
      if (changed) PostFileChange();
    }
    if (watches.empty() && result == WATCHER_RUNNING) result = WATCHER_NO_FOLDERS;
  }
  for (const auto& [wd, folder] : watches) inotify_rm_watch(inotify_, wd);
  // Drain what the removed watches still queued, so a restart starts clean.
  while (read(inotify_, buffer.data(), buffer.size()) > 0) {
  }
  return result;
}

std::vector<WatchedDocument> CWatchedDocManager::Documents() {
  std::vector<WatchedDocument> out;
  for (CDocument* doc : documents_.AllDocuments()) out.push_back({doc->GetPathName(), doc->IsModified(), doc->DiskTime()});
  return out;
}

bool CWatchedDocManager::Reload(const std::string& path) {
  for (CDocument* doc : documents_.AllDocuments()) {
    if (doc->GetPathName() != path) continue;
    // A failed read returns before the disk state is refreshed or the views are told.
    if (!doc->OnOpenDocument(path)) return false;
    doc->SetModifiedFlag(false);
    doc->RememberDiskState();
    // With no sender every view is updated, and hint 0 means everything changed.
    doc->UpdateAllViews(nullptr, 0);
    return true;
  }
  return false;
}

void CWatchedDocManager::KeepText(const std::string& path) {
  for (CDocument* doc : documents_.AllDocuments())
    if (doc->GetPathName() == path) doc->ForgetSavedState();
}

void CFileWatcher::OnFileChange() {
  // A posted call can arrive while a question is open. It is only noted, and the loop below makes
  // another pass instead of opening a second box.
  if (asking_) {
    again_ = true;
    return;
  }
  do {
    again_ = false;
    // Cleared before the files are examined, so a change during the pass posts a new call.
    pending_.store(false);
    ++fileChanges_;
    // A list of values, so documents may close while a question is open; Reload and KeepText look
    // the path up again.
    std::vector<WatchedDocument> docs = documents_ ? documents_->Documents() : std::vector<WatchedDocument>();
    for (const WatchedDocument& doc : docs) {
      if (doc.path.empty()) continue;
      FileIdentity now;
      std::string error;
      if (!GetFileWriteTime(doc.path, now, &error)) {
        // An unreadable file is reported once, until it can be read again or is removed from the
        // watcher.
        if (unreadable_.insert(doc.path).second) {
          asking_ = true;
          prompt_.Ask({{}, error, PromptButtons::Ok, PromptIcon::Warning});
          asking_ = false;
        }
        continue;
      }
      unreadable_.erase(doc.path);
      auto known = identities_.find(doc.path);
      if (known == identities_.end() || now.mtimeNs == doc.diskTime) {
        // Opened before the watcher saw it, or written by the document itself.
        identities_[doc.path] = now;
        continue;
      }
      // Most events concern other files of the folder or repeat a state already handled; such
      // documents end here.
      if (known->second == now) continue;
      // Stored before the question, so a No is not asked again until the file changes once more.
      known->second = now;
      bool reload = false;
      // Automatic reloading applies only to unmodified documents; one with edits gets the
      // question.
      if (!doc.modified && autoReload_ && autoReload_()) {
        reload = true;
      } else {
        std::string text = doc.path + " has been changed by another application!\nDo you want to reload it?";
        if (doc.modified) text += "\nYour changes in the editor will be lost.";
        asking_ = true;
        reload = prompt_.Ask({{}, text, PromptButtons::YesNo, PromptIcon::Question}) == PromptAnswer::Yes;
        asking_ = false;
      }
      // Tested again because the pointer may have been cleared while the question was open.
      if (!documents_) continue;
      if (!reload) {
        documents_->KeepText(doc.path);
      } else if (documents_->Reload(doc.path)) {
        // Takes in a write that happened between the check and the reload, so the text just read
        // is not asked about again.
        RememberFile(doc.path);
      }
    }
  } while (again_);
  // Runs once after the last pass; a call that was only noted returns without it.
  if (onFileChangeHandled) onFileChangeHandled();
}

}  // namespace ide
