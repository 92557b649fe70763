// The output window's queue, the msg_out forms and the line rules.
#include "ide/shell/core/OutputWindow.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "ide/shell/core/Document.h"
#include "ide/shell/core/IdeApp.h"

namespace ide {
namespace {

// Shapes tool messages into output lines and carries them from whichever thread wrote them into
// the window's tabs. A message goes through one of the forming functions, ToBuild hands the result
// to the window in g_window, and Put applies it at once on the user-interface thread or queues it
// under mutex_. Queued entries leave through Flush or FlushFor, which pass them to Apply in the
// order they came. Entries in taken_ are older than those in queue_, so both drains finish taken_
// first. The forming functions keep no state and can be called without a window.
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "%s" with a printf format of our own; the texts may be any length.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  // The first pass writes nothing and only measures; a formatting error gives a negative size and
  // so an empty string.
  int size = std::snprintf(nullptr, 0, format, args...);
  if (size <= 0) return {};
  // The extra byte takes the terminating zero that snprintf writes; the resize below drops it
  // again.
  std::string out(static_cast<std::size_t>(size) + 1, '\0');
  std::snprintf(out.data(), out.size(), format, args...);
  out.resize(static_cast<std::size_t>(size));
  return out;
}

// Atomic because any thread may load it while another sets it. It owns nothing: the window must
// outlive the calls that have loaded it.
std::atomic<COutputWindow*> g_window{nullptr};

// AddLine has no test for empty text, so a line that was formed empty still shows as a blank line
// in tab 0.
void ToBuild(OutputLine&& line) {
  if (COutputWindow* w = g_window.load()) w->AddLine(0, line.text, line.file, line.line);
}

std::string Shown(const std::string& file) {
  COutputWindow* w = g_window.load();
  return w ? w->ShownPath(file) : file;
}

}  // namespace

// Splitting a tool line.

ToolLineParts SplitToolLine(const std::string& message) {
  ToolLineParts parts;
  // The length counts line ends too: "abc" is treated as empty, while "ab\r\n" has four characters
  // and gives the text "ab".
  if (message.size() <= 3) {
    parts.empty = true;
    return parts;
  }
  std::size_t begin = 0, end = message.size();
  while (begin < end && (message[begin] == '\r' || message[begin] == '\n')) ++begin;
  while (end > begin && (message[end - 1] == '\r' || message[end - 1] == '\n')) --end;
  std::string m = message.substr(begin, end - begin);
  std::string rest = m;
  std::size_t p = m.find(':');
  // A message of nothing but line ends is empty by now; it has no colon, so the first test keeps
  // back() from running on an empty string.
  if (p != std::string::npos && m.back() != ':') {
    char after = p + 1 < m.size() ? m[p + 1] : '\0';
    // Digits closed by a second colon mark the first part as a file: "main.c:12: bad" gives file
    // "main.c" and rest "12: bad", which the split below turns into line "12" and text "bad".
    std::size_t digits = p + 1;
    while (digits < m.size() && IsDigit(m[digits])) ++digits;
    if (after == '/' || after == '\\') {
      // A drive letter: the file runs to the next colon.
      std::size_t q = m.find(':', p + 1);
      // "C:\a.c:12: bad" gives file "C:\a.c" and rest "12: bad". With no second colon the whole
      // message becomes the file and the rest stays empty.
      parts.file = m.substr(0, q);
      rest = q == std::string::npos ? std::string() : m.substr(q + 1);
    } else if (digits > p + 1 && digits < m.size() && m[digits] == ':') {
      // file:line: (sdcc, sdas8051, a path without a drive).
      parts.file = m.substr(0, p);
      rest = m.substr(p + 1);
    } else {
      // What stands before the colon is neither kept nor taken for a file: "note: see x" ends as
      // the text "see x".
      rest = m.substr(p + 1);
    }
  }
  std::size_t c = rest.find(':');
  if (c == std::string::npos) {
    parts.text = rest;
  } else {
    parts.line = rest.substr(0, c);
    parts.text = rest.substr(c + 1);
  }
  std::size_t blanks = parts.text.find_first_not_of(' ');
  parts.text.erase(0, blanks == std::string::npos ? parts.text.size() : blanks);
  return parts;
}

int ToolLineNumber(const std::string& linePart) {
  long value = 0;
  for (char c : linePart) {
    if (!IsDigit(c)) break;
    value = value * 10 + (c - '0');
    // Checked after each digit, so a long run of digits stops early. Too large a number gives 0,
    // which OutputLineTarget treats as no line.
    if (value > 0x7fffffff) return 0;
  }
  return static_cast<int>(value);
}

OutputLine ToolOutputLine(const std::string& message) {
  // Tested before the split, so the colons in such a line are not taken for file and line.
  if (message.find("ASlink") != std::string::npos) return {message, {}, 0};
  ToolLineParts parts = SplitToolLine(message);
  if (parts.empty) return {};
  if (parts.file.empty()) return {parts.text, {}, 0};
  // The line is put together again from its parts, so blanks after the second colon are gone, and
  // the record keeps the path as the tool wrote it.
  return {parts.file + ":" + parts.line + ":" + parts.text, parts.file, ToolLineNumber(parts.line)};
}

// Splits as ToolOutputLine does, but shows the path through `shown` and leaves the record empty,
// so OutputLineTarget finds nothing to open.
OutputLine FormCLine(const std::string& message, const ShownPathFn& shown) {
  ToolLineParts parts = SplitToolLine(message);
  if (parts.empty) return {};
  if (parts.file.empty()) return {parts.text, {}, 0};
  return {(shown ? shown(parts.file) : parts.file) + ":" + parts.line + ":" + parts.text, {}, 0};
}

OutputLine FormDLine(int type, long number, const char* file, long line, const char* text) {
  const char* prefix = type == ERR_WARNING ? "*** WARNING" : type == ERR_ERROR ? "*** ERROR" : "";
  std::string f = Text(file);
  return {Format("%s %ld IN %ld (%s, LINE %ld): %s", prefix, number, line, f.c_str(), line,
                 Text(text).c_str()),
          f, static_cast<int>(line)};
}

OutputLine FormELine(int type, const char* code, const char* file, long line, const char* text) {
  // Fatal and internal messages also read "error"; the range test relies on the MsgType values
  // staying consecutive.
  const char* word = type == MSG_WARNING ? "warning" : (type >= MSG_ERROR && type <= MSG_INTERNAL) ? "error" : "";
  std::string f = Text(file);
  return {Format("%s(%ld): %s %s: %s", f.c_str(), line, word, Text(code).c_str(), Text(text).c_str()),
          f, static_cast<int>(line)};
}

OutputLine FormFLine(int type, const char* tool, int id, const char* file, long line,
                     const char* text, const ShownPathFn& shownPath) {
  if (id <= 0) id = 777;
  std::string f = Text(file);
  std::string shown = f.empty() || !shownPath ? f : shownPath(f);
  if (type == MSG_TEXT) return {shown + Text(text), {}, 0};
  // Indexed by MsgType, so the order must follow the enum; the range test below keeps other values
  // out of the array.
  static const char* const words[] = {"", "WARNING", "ERROR", "FATAL", "INTERNAL"};
  const char* word = type >= MSG_WARNING && type <= MSG_INTERNAL ? words[type] : "";
  std::string t = Text(tool);
  std::string head;
  // These two tools get no line number after the file. They are tested first, so an internal
  // message with id 2 from them still names its file.
  if (strcasecmp(t.c_str(), "l") == 0 || strcasecmp(t.c_str(), "plib") == 0) {
    head = Format("%s(%s:%i):%s:", word, t.c_str(), id, shown.c_str());
  } else if (type == MSG_INTERNAL && id == 2) {
    head = Format("%s(%s:%i):", word, t.c_str(), id);
  } else {
    head = Format("%s(%s:%i):%s(%ld):", word, t.c_str(), id, shown.c_str(), line);
  }
  // The record holds the path as given, not as shown, so a shortened display path does not change
  // what a double click looks for.
  return {head + Text(text), f, static_cast<int>(line)};
}

std::vector<OutputLine> UserToolOutputLines(const std::vector<std::string>& lines) {
  std::vector<OutputLine> out;
  out.reserve(lines.size());
  for (const std::string& line : lines) {
    OutputLine parsed = ToolOutputLine(line);
    // Both a file and a positive line are needed. Otherwise the original line goes in, so a short
    // "ok", which the split treats as empty, still appears.
    if (!parsed.file.empty() && parsed.line > 0) out.push_back(std::move(parsed));
    else if (!line.empty()) out.push_back({line, {}, 0});
  }
  return out;
}

// Double click, Copy, Save to....

std::optional<OutputTarget> OutputLineTarget(const OutputLine& line, int tab,
                                             const std::string& projectFolder) {
  if (line.file.empty() || line.line <= 0 || tab < 0 || tab >= kOutputTabs) return std::nullopt;
  std::string path = line.file;
  // The test above has ruled out an empty name, so path[0] is a real character. An absolute path
  // is used unchanged.
  if (path[0] != '/') path = projectFolder.empty() ? NormalPath(path) : FindPathNoCase(projectFolder, path);
  static const char* const closed[] = {".obj", ".abs", ".hex", ".opt", ".lib", ".aof"};
  for (const char* ext : closed) {
    std::size_t n = std::strlen(ext);
    // The length test keeps the pointer from starting before the path; the comparison ignores
    // case, so "A.OBJ" is refused too.
    if (path.size() >= n && strcasecmp(path.c_str() + path.size() - n, ext) == 0) return std::nullopt;
  }
  OutputTarget target;
  target.path = path;
  target.line = line.line;
  target.goToLine = tab != 1;
  target.mark = tab == 0;
  return target;
}

std::string LinesWithCrLf(const COutputLines& lines, std::size_t first, std::size_t count) {
  std::string out;
  const auto& all = lines.Lines();
  // Comparing i - first with count avoids first + count, which could overflow for a very large
  // count.
  for (std::size_t i = first; i < all.size() && i - first < count; ++i) out += all[i].text + "\r\n";
  return out;
}

bool SaveOutputLines(const COutputLines& lines, const std::string& path, std::string* error) {
  auto fail = [&](int code) {
    if (error) *error = path + ": " + std::strerror(code);
    return false;
  };
  // The file lies in the target's folder because rename replaces atomically only within one file
  // system. mkstemp needs the six X at the end and writes the real name over them, hence the
  // writable copy.
  std::string temp = path + ".wrenfield-XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) return fail(errno);
  // mkstemp creates the file for its owner only; this lets others read the saved text.
  fchmod(fd, 0644);
  std::string text = LinesWithCrLf(lines, 0, lines.Lines().size());
  std::size_t done = 0;
  int code = 0;
  // write may take only part of the text, so the loop goes on from `done`; a call interrupted by a
  // signal is repeated.
  while (done < text.size()) {
    ssize_t put = write(fd, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      code = errno;
      break;
    }
    done += static_cast<std::size_t>(put);
  }
  // The data must reach the disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  if (!code && fsync(fd) != 0) code = errno;
  // Runs after a failed write as well, so the descriptor is released, and the first error is the
  // one kept.
  if (close(fd) != 0 && !code) code = errno;
  if (!code && rename(name.data(), path.c_str()) != 0) code = errno;
  if (code) {
    // The code was saved earlier because unlink may change errno. The old target is still as it
    // was.
    unlink(name.data());
    return fail(code);
  }
  return true;
}

// The window.

COutputWindow::COutputWindow(IUiThread& ui) : ui_(ui), self_(std::make_shared<COutputWindow*>(this)) {}

COutputWindow::~COutputWindow() {
  *self_ = nullptr;
  COutputWindow* me = this;
  // Clears the global only if it still points here, so a window set later stays in place.
  g_window.compare_exchange_strong(me, nullptr);
}

void COutputWindow::Put(Entry&& entry) {
  if (ui_.IsUiThread()) {
    // Older queued entries go first, or this line would overtake them.
    Flush();
    std::vector<Entry> one;
    one.push_back(std::move(entry));
    Apply(std::move(one));
    return;
  }
  bool wake;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // Only the write that finds the queue empty posts a wake-up. Later ones rely on the drain
    // taking the whole queue, after which the next write posts again.
    wake = queue_.empty();
    queue_.push_back(std::move(entry));
  }
  if (wake) {
    // The posted call may run after the window is gone; a weak pointer lets it notice that instead
    // of using a dead `this`.
    std::weak_ptr<COutputWindow*> self = self_;
    ui_.Post([self] {
      if (auto w = self.lock(); w && *w && (*w)->onQueued) (*w)->onQueued();
    });
  }
}

int COutputWindow::AddText(int tab, const std::string& text) {
  if (tab < 0 || tab >= kOutputTabs) return -1;
  if (!text.empty()) Put({Entry::Add, tab, {text, {}, 0}});
  return tab;
}

void COutputWindow::AddLine(int tab, const std::string& text, const std::string& file, int line) {
  if (tab < 0 || tab >= kOutputTabs) return;
  Put({Entry::Add, tab, {text, file, line}});
}

void COutputWindow::AddLines(int tab, std::vector<OutputLine>&& lines) {
  if (tab < 0 || tab >= kOutputTabs || lines.empty()) return;
  if (ui_.IsUiThread()) {
    Flush();
    tabs_[tab].AddLines(std::move(lines));
    return;
  }
  // Each line takes the lock by itself, so lines from other threads can fall between those of this
  // batch.
  for (OutputLine& line : lines) Put({Entry::Add, tab, std::move(line)});
}

void COutputWindow::ClearTab(int tab) {
  if (tab >= 0 && tab < kOutputTabs) Put({Entry::Clear, tab, {}});
}

void COutputWindow::SelectTab(int tab) {
  if (tab >= 0 && tab < kOutputTabs) Put({Entry::Select, tab, {}});
}

std::string COutputWindow::ProjectFolder() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return projectFolder_;
}

void COutputWindow::SetProjectFolder(const std::string& folder) {
  std::lock_guard<std::mutex> hold(mutex_);
  projectFolder_ = folder;
}

void COutputWindow::SetPathForm(OutputPathForm form) {
  std::lock_guard<std::mutex> hold(mutex_);
  pathForm_ = std::move(form);
}

std::string COutputWindow::ShownPath(const std::string& file) const {
  std::string folder;
  OutputPathForm form;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    folder = projectFolder_;
    form = pathForm_;
  }
  // Called on copies outside the lock, because mutex_ is not recursive and a form that asked the
  // window for its folder would deadlock.
  return form ? form(file, folder) : file;
}

std::size_t COutputWindow::QueuedCount() const {
  std::lock_guard<std::mutex> hold(mutex_);
  // taken_ and takenAt_ are not guarded by the mutex, so this is a call for the user-interface
  // thread.
  return queue_.size() + (taken_.size() - takenAt_);
}

void COutputWindow::Flush() {
  if (takenAt_ < taken_.size()) {
    std::vector<Entry> rest(std::make_move_iterator(taken_.begin() + static_cast<std::ptrdiff_t>(takenAt_)),
                            std::make_move_iterator(taken_.end()));
    // Emptied before Apply, because onSelectTab may write a line and so enter Flush again, which
    // must not find these entries a second time.
    taken_.clear();
    takenAt_ = 0;
    Apply(std::move(rest));
  }
  std::vector<Entry> entries;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // Only the swap is done under the lock, so writers never wait for the tabs to take the lines.
    entries.swap(queue_);
  }
  Apply(std::move(entries));
}

bool COutputWindow::FlushFor(std::chrono::microseconds budget) {
  // A slice is small enough that its insertion into the views stays a few
  // milliseconds, large enough that a model insertion per slice costs
  // little beside its lines.
  constexpr std::size_t kSlice = 8192;
  const auto end = std::chrono::steady_clock::now() + budget;
  // At least one slice is applied even with a budget of zero, so repeated calls make progress. The
  // time is checked between slices and can be overrun by one.
  do {
    if (takenAt_ == taken_.size()) {
      taken_.clear();
      takenAt_ = 0;
      std::lock_guard<std::mutex> hold(mutex_);
      taken_.swap(queue_);
    }
    if (taken_.empty()) return false;
    const std::size_t n = std::min(kSlice, taken_.size() - takenAt_);
    auto first = taken_.begin() + static_cast<std::ptrdiff_t>(takenAt_);
    std::vector<Entry> slice(std::make_move_iterator(first), std::make_move_iterator(first + static_cast<std::ptrdiff_t>(n)));
    // Advanced before Apply for the sake of a nested Flush. With 20000 entries the slices are
    // 8192, 8192 and 3616.
    takenAt_ += n;
    Apply(std::move(slice));
  } while (std::chrono::steady_clock::now() < end);
  // The caller must call again on true: entries left in taken_ cause no further wake-up.
  if (takenAt_ < taken_.size()) return true;
  std::lock_guard<std::mutex> hold(mutex_);
  return !queue_.empty();
}

// Add, Add, Clear, Add on one tab gives a batch of two, the clear, then a batch of one, so a
// single line remains.
void COutputWindow::Apply(std::vector<Entry>&& entries) {
  // The additions to each tab go in as one batch (one model insertion) up
  // to the next Clear or Select, which sees every line written before it.
  std::array<std::vector<OutputLine>, kOutputTabs> batches;
  auto flushBatches = [&] {
    for (int tab = 0; tab < kOutputTabs; ++tab) {
      if (!batches[tab].empty()) tabs_[tab].AddLines(std::move(batches[tab]));
      // Leaves the batch empty whatever AddLines did with it, so no line goes in twice.
      batches[tab].clear();
    }
  };
  for (Entry& e : entries) {
    if (e.kind == Entry::Add) {
      batches[e.tab].push_back(std::move(e.line));
      continue;
    }
    flushBatches();
    if (e.kind == Entry::Clear) {
      tabs_[e.tab].Clear();
    } else if (onSelectTab) {
      onSelectTab(e.tab);
    }
  }
  flushBatches();
}

void SetOutputWindow(COutputWindow* window) { g_window.store(window); }
COutputWindow* GetOutputWindow() { return g_window.load(); }

// The exported forms.

int msg_out(int tab, const char* text, int) {
  // Checked here as well as in AddText, so a bad tab gives -1 even without a window.
  if (tab < 0 || tab >= kOutputTabs) return -1;
  if (COutputWindow* w = g_window.load()) return w->AddText(tab, Text(text));
  return tab;
}

// Passing c_str() ends the text at its first zero character.
int msg_out(int tab, const std::string& text) { return msg_out(tab, text.c_str(), 0); }

int msg_out(const char* message) {
  ToBuild(FormCLine(Text(message), Shown));
  return 0;
}

int msg_out(ErrType type, long number, const char* file, long line, const char* text) {
  ToBuild(FormDLine(type, number, file, line, text));
  return 0;
}

int msg_out(MsgType type, const char*, const char* code, const char* file, long line,
            const char* text) {
  ToBuild(FormELine(type, code, file, line, text));
  return 0;
}

int msg_out(MsgType type, const char* tool, int id, const char* file, long line, const char* text) {
  ToBuild(FormFLine(type, tool, id, file, line, text, Shown));
  return 0;
}

void AddToolOutputLine(const char* message) { ToBuild(ToolOutputLine(Text(message))); }

}  // namespace ide
