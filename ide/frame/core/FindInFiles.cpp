// Find in Files: masks, the collection walk, the block reader and the
// line search. A plain search runs memmem over a whole block (upper-cased
// once without match case) and maps each hit to its line, so lines without
// the text cost no call of their own; a regular expression runs the block
// search, which likewise tries only the lines holding its literal.
#include "ide/frame/core/FindInFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "ide/editor/core/FindText.h"
#include "ide/editor/core/RegExp.h"

namespace ide {
namespace {

constexpr std::size_t kBlock = 1 << 20;       // bytes read at a time
constexpr std::size_t kBinaryProbe = 8192;    // a NUL here makes a file binary
// A line longer than this is searched in its first kMaxLine bytes and the
// rest of it is skipped, so a file of one huge line needs no more memory.
constexpr std::size_t kMaxLine = 16 << 20;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperText(std::string s) {
  for (char& c : s) c = Upper(c);
  return s;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool Cancelled(const CCancelToken* token) { return token && token->IsCancelled(); }

}  // namespace

std::vector<std::string> SplitMasks(const std::string& text) {
  std::vector<std::string> masks;
  std::string piece;
  for (char c : text) {
    if (std::strchr(" \t;,|", c) && c != '\0') {
      if (!piece.empty()) masks.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) masks.push_back(piece);
  return masks;
}

bool MaskMatches(const std::string& mask, const std::string& name) {
  if (mask == "*.*" || mask == "*") return true;
  // Glob match with one back-up point for the last "*" (linear in practice,
  // at most mask x name steps).
  std::size_t m = 0, n = 0, starM = std::string::npos, starN = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || Upper(mask[m]) == Upper(name[n]))) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (starM != std::string::npos) {
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

void CollectFiles(const std::vector<std::string>& masks, const std::string& folder, uint32_t flags,
                  std::vector<std::string>& out, const CCancelToken* token,
                  std::vector<std::string>* problems, const std::function<void(std::size_t)>& collected) {
  std::vector<std::string> work = {folder};
  while (!work.empty() && !Cancelled(token)) {
    std::string dir = work.back();
    work.pop_back();
    DIR* d = opendir(dir.c_str());
    if (!d) {
      if (problems) problems->push_back("Cannot open " + dir + ": " + std::strerror(errno));
      continue;
    }
    std::vector<std::string> files, folders;
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      unsigned char type = e->d_type;
      if (type == DT_UNKNOWN || type == DT_LNK) {
        struct stat st {};
        std::string path = Join(dir, name);
        // A link counts as what it names, except that a link to a folder
        // is not followed.
        if (lstat(path.c_str(), &st) != 0) continue;
        if (S_ISLNK(st.st_mode)) {
          if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        }
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
      }
      if (type == DT_DIR) {
        folders.push_back(std::move(name));
      } else if (type == DT_REG) {
        files.push_back(std::move(name));
      }
    }
    closedir(d);
    std::sort(files.begin(), files.end());
    for (const std::string& mask : masks) {
      for (const std::string& f : files) {
        if (MaskMatches(mask, f)) out.push_back(Join(dir, f));
      }
    }
    if (flags & FIND_SUBFOLDERS) {
      std::sort(folders.begin(), folders.end());
      for (auto it = folders.rbegin(); it != folders.rend(); ++it) work.push_back(Join(dir, *it));
    }
    if (collected) collected(out.size());
  }
}

// The searcher.

CFileSearcher::CFileSearcher(const std::string& findWhat, uint32_t flags) : flags_(flags) {
  std::string pattern = findWhat;
  if (flags & FIND_REGEXP) pattern = UnescapeSearchText(pattern);
  if (!(flags & FIND_MATCH_CASE)) pattern = UpperText(pattern);
  if ((flags & FIND_REGEXP) && (flags & FIND_WHOLE_WORD))
    pattern = "(^|[^a-zA-Z0-9_])" + pattern + "([^a-zA-Z0-9_]|$)";
  pattern_ = pattern;
  if (flags & FIND_REGEXP) {
    // Text and pattern are both upper-cased without match case, so the
    // expression itself needs no case folding.
    regexp_ = std::make_unique<CRegExp>(pattern_.c_str(), false);
    valid_ = regexp_->ErrorCode() == 0;
  }
}

CFileSearcher::~CFileSearcher() = default;

std::string CFileSearcher::ErrorText() const { return regexp_ ? regexp_->ErrorText() : std::string(); }

long CFileSearcher::Find(char* begin, char* end) {
  const char* hay = begin;
  if (!(flags_ & FIND_MATCH_CASE)) {
    upper_.assign(begin, end);
    for (char& c : upper_) c = Upper(c);
    upper_.push_back('\0');
    hay = upper_.data();
  }
  if (flags_ & FIND_REGEXP) {
    const bool hit = regexp_->Match(hay, static_cast<std::size_t>(end - begin), 0);
    return hit ? regexp_->MatchStart(0) : -1;
  }
  return FindStringInLine(hay, static_cast<std::size_t>(end - begin), pattern_.c_str(), (flags_ & FIND_WHOLE_WORD) != 0);
}

long CFileSearcher::SearchLine(const std::string& line) {
  if (!valid_) return -1;
  std::vector<char> copy(line.begin(), line.end());
  copy.push_back('\0');
  return Find(copy.data(), copy.data() + line.size());
}

void CFileSearcher::SearchBlock(char* begin, char* end, int& lineNumber, const Sink& sink) {
  auto report = [&](char* lineStart, char* contentEnd, std::size_t offset, int number) {
    std::size_t piece = offset / kFindPieceLength * kFindPieceLength;
    std::size_t length = std::min<std::size_t>(kFindPieceLength, static_cast<std::size_t>(contentEnd - lineStart) - piece);
    sink(std::string(lineStart + piece, length), number);
  };
  auto contentEndOf = [](char* lineStart, char* lineEnd) {
    return lineEnd > lineStart && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;
  };
  // The line feeds in [from, to).
  auto lineFeeds = [](const char* from, const char* to) {
    int n = 0;
    for (; (from = static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(to - from)))); ++from) ++n;
    return n;
  };
  // Without match case both searches run over an upper-cased copy.
  const char* hay = begin;
  if (!(flags_ & FIND_MATCH_CASE)) {
    upper_.assign(begin, end);
    for (char& c : upper_) c = Upper(c);
    hay = upper_.data();
  }
  const std::size_t size = static_cast<std::size_t>(end - begin);
  if (flags_ & FIND_REGEXP) {
    // The block search tries only the lines holding the literal every
    // match holds; the lines passed over are counted by their line feeds.
    std::size_t from = 0, contentEnd = 0;
    for (long at; (at = regexp_->MatchLine(hay, size, from, contentEnd, true)) >= 0;) {
      lineNumber += lineFeeds(begin + from, begin + at) + 1;
      report(begin + at, begin + contentEnd, static_cast<std::size_t>(regexp_->MatchStart(0)), lineNumber);
      const char* nl = static_cast<const char*>(std::memchr(begin + contentEnd, '\n', size - contentEnd));
      from = nl ? static_cast<std::size_t>(nl - begin) + 1 : size;
    }
    lineNumber += lineFeeds(begin + from, end);
    if (from < size && end[-1] != '\n') ++lineNumber;
    return;
  }
  // Plain: hits over the whole block, mapped to their lines.
  const std::size_t plen = pattern_.size();
  const bool whole = (flags_ & FIND_WHOLE_WORD) != 0;
  std::size_t cur = 0;  // start of the line holding `from`
  int curLine = lineNumber + 1;
  std::size_t from = 0;
  auto advanceTo = [&](std::size_t to) {
    while (const void* nl = std::memchr(begin + cur, '\n', to - cur)) {
      cur = static_cast<std::size_t>(static_cast<const char*>(nl) - begin) + 1;
      ++curLine;
    }
  };
  while (from <= size && plen > 0) {
    const void* hitPtr = memmem(hay + from, size - from, pattern_.data(), plen);
    if (!hitPtr) break;
    std::size_t hit = static_cast<std::size_t>(static_cast<const char*>(hitPtr) - hay);
    advanceTo(hit);
    char* lineStart = begin + cur;
    char* nl = static_cast<char*>(std::memchr(lineStart, '\n', size - cur));
    char* lineEnd = nl ? nl : end;
    char* contentEnd = contentEndOf(lineStart, lineEnd);
    std::size_t hitEnd = hit + plen;
    bool inside = begin + hitEnd <= contentEnd;
    bool before = hit > cur && IsSearchWordChar(begin[hit - 1]);
    bool after = begin + hitEnd < contentEnd && IsSearchWordChar(begin[hitEnd]);
    if (!inside || (whole && (before || after))) {
      from = hit + 1;
      continue;
    }
    report(lineStart, contentEnd, hit - cur, curLine);
    if (!nl) break;
    from = static_cast<std::size_t>(nl - begin) + 1;
    cur = from;
    ++curLine;
  }
  if (plen == 0) {
    // An empty text is in every line.
    for (char* line = begin; line < end;) {
      char* nl = static_cast<char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
      char* lineEnd = nl ? nl : end;
      report(line, contentEndOf(line, lineEnd), 0, ++lineNumber);
      line = lineEnd + 1;
    }
    return;
  }
  // The block's lines: its line feeds, plus a last line without one.
  lineNumber += lineFeeds(begin, end);
  if (end > begin && end[-1] != '\n') ++lineNumber;
}

bool CFileSearcher::SearchFile(const std::string& path, const Sink& sink, const CCancelToken* token,
                               std::string* error) {
  auto fail = [&](int code) {
    if (error) *error = "Cannot open " + path + ": " + std::strerror(code);
    return false;
  };
  if (!valid_) return true;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fail(errno);
  // Room for what is kept plus a block and a terminator; grows keeping the
  // first have bytes.
  auto reserve = [this](std::size_t have) {
    const std::size_t need = have + kBlock + 1;
    if (bufferSize_ >= need) return;
    std::unique_ptr<char[]> grown(new char[need]);
    if (have > 0) std::memcpy(grown.get(), buffer_.get(), have);
    buffer_ = std::move(grown);
    bufferSize_ = need;
  };
  std::size_t have = 0;
  bool first = true;
  bool skipping = false;  // inside the rest of an over-long line
  int lineNumber = 0;
  for (;;) {
    if (Cancelled(token)) break;
    reserve(have);
    char* const data = buffer_.get();
    ssize_t got = read(fd, data + have, kBlock);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      int code = errno;
      close(fd);
      return fail(code);
    }
    if (first) {
      first = false;
      std::size_t probe = std::min<std::size_t>(kBinaryProbe, static_cast<std::size_t>(got));
      if (std::memchr(data, '\0', probe)) break;
    }
    if (got == 0) {
      if (have > 0 && !skipping) SearchBlock(data, data + have, lineNumber, sink);
      break;
    }
    have += static_cast<std::size_t>(got);
    if (skipping) {
      char* nl = static_cast<char*>(std::memchr(data, '\n', have));
      if (!nl) {
        have = 0;
        continue;
      }
      std::size_t after = static_cast<std::size_t>(nl - data) + 1;
      std::memmove(data, data + after, have - after);
      have -= after;
      skipping = false;
    }
    char* last = static_cast<char*>(memrchr(data, '\n', have));
    if (!last) {
      if (have >= kMaxLine) {
        // The line so far is searched as the whole line; the rest is skipped.
        SearchBlock(data, data + have, lineNumber, sink);
        have = 0;
        skipping = true;
      }
      continue;  // a line longer than what is read so far
    }
    std::size_t end = static_cast<std::size_t>(last - data) + 1;
    SearchBlock(data, data + end, lineNumber, sink);
    std::memmove(data, data + end, have - end);
    have -= end;
  }
  close(fd);
  return true;
}

// The whole search.

std::string FindProgressText(const FindInFilesProgress& progress) {
  if (progress.collecting) return "Find in Files: collecting files (" + std::to_string(progress.files) + " so far) ...";
  return "Find in Files: " + std::to_string(progress.searched) + " of " + std::to_string(progress.files) +
         " files searched ...";
}

int FindInFiles(const FindInFilesQuery& query, COutputWindow& output, const CCancelToken& token,
                const FindProgressSink& progress) {
  int tab = query.secondTab ? 3 : 2;
  output.ClearTab(tab);
  output.AddLine(tab, "Searching for '" + query.findWhat + "' ...");
  CFileSearcher searcher(query.findWhat, query.flags);
  int results = 0;
  // Reports at once, then at most one a period.
  using Clock = std::chrono::steady_clock;
  Clock::time_point nextReport = Clock::now();
  FindInFilesProgress state;
  auto report = [&](bool now) {
    if (!progress) return;
    const Clock::time_point at = Clock::now();
    if (!now && at < nextReport) return;
    nextReport = at + std::chrono::milliseconds(kFindProgressPeriodMs);
    progress(state);
  };
  if (searcher.IsValid()) {
    std::vector<std::string> files, problems;
    report(true);
    CollectFiles(query.masks, query.folder, query.flags, files, &token, &problems, [&](std::size_t n) {
      state.files = n;
      report(false);
    });
    for (const std::string& p : problems) output.AddLine(tab, p);
    state = {false, files.size(), 0};
    report(true);
    for (const std::string& path : files) {
      if (token.IsCancelled()) break;
      report(false);
      ++state.searched;
      std::string error;
      auto sink = [&](const std::string& text, int line) {
        output.AddLine(tab, path + "(" + std::to_string(line) + "):    " + text, path, line);
        ++results;
      };
      if (!searcher.SearchFile(path, sink, &token, &error)) output.AddLine(tab, error);
    }
  }
  if (!searcher.IsValid()) {
    output.AddLine(tab, RefusedRegExpMessage(query.findWhat, searcher.ErrorText()));
  } else if (token.IsCancelled()) {
    output.AddLine(tab, "Search cancelled.");
  } else if (results > 0) {
    output.AddLine(tab, std::to_string(results) + " occurrence(s) have been found.");
  } else {
    output.AddLine(tab, "Cannot find the string '" + query.findWhat + "'.");
  }
  return results;
}

struct CFindInFilesRunner::Search {
  std::thread thread;
  CCancelToken token;
  std::atomic<bool> running{true};
};

CFindInFilesRunner::CFindInFilesRunner(IUiThread& ui, COutputWindow& output)
    : ui_(ui), output_(output), alive_(std::make_shared<bool>(true)) {}

CFindInFilesRunner::~CFindInFilesRunner() {
  Cancel();
  *alive_ = false;
}

bool CFindInFilesRunner::IsRunning() const { return search_ && search_->running.load(); }

void CFindInFilesRunner::Start(const FindInFilesQuery& query) {
  // A nested call may start another search while Cancel waits: cancel
  // until none is left.
  std::shared_ptr<bool> alive = alive_;
  while (search_) {
    Cancel();
    if (!*alive) return;
  }
  auto search = std::make_shared<Search>();
  IUiThread* ui = &ui_;
  COutputWindow* output = &output_;
  std::function<void(int)>* ended = &onEnded;
  FindProgressSink* progressed = &onProgress;
  std::weak_ptr<bool> weak = alive_;
  Search* s = search.get();
  search_ = search;
  s->thread = std::thread([query, s, ui, output, ended, progressed, weak] {
    auto post = [&](const FindInFilesProgress& state) {
      ui->Post([weak, progressed, state] {
        if (auto a = weak.lock(); a && *a && *progressed) (*progressed)(state);
      });
    };
    int results = FindInFiles(query, *output, s->token, post);
    s->running.store(false);
    ui->Post([weak, ended, results] {
      if (auto a = weak.lock(); a && *a && *ended) (*ended)(results);
    });
  });
}

bool CFindInFilesRunner::Finish(const std::shared_ptr<Search>& search, int milliseconds) {
  std::shared_ptr<bool> alive = alive_;
  bool ended = ui_.RunUntil([&search] { return !search->running.load(); }, milliseconds);
  if (!ended && !search->token.IsCancelled()) return false;
  // Cancelled: the worker ends at its next check even if the wait was cut short.
  if (search->thread.joinable()) search->thread.join();
  if (*alive && search_ == search) search_.reset();
  return true;
}

bool CFindInFilesRunner::Cancel() {
  std::shared_ptr<Search> search = search_;
  if (!search) return false;
  bool was = search->running.load();
  search->token.Cancel();
  Finish(search, -1);
  return was;
}

bool CFindInFilesRunner::Wait(int milliseconds) {
  std::shared_ptr<Search> search = search_;
  return !search || Finish(search, milliseconds);
}

}  // namespace ide
