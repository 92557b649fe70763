// Find in Files without widgets: the masks, the collection of files, the
// search of one file and a whole search writing its lines into a tab of the
// output window, on a worker of its own with a cancel token.
//
// Files are collected folder by folder with a work stack (no recursion):
// in each folder first its files matching each mask in turn, in byte order
// of their names, then its sub-folders in byte order. Masks match without
// regard to case ("*.*" matches every name, as on the original system);
// symbolic links to folders are not followed. A file with a NUL byte in its
// first 8 KB is skipped.
//
// A file is read in blocks and searched a whole line at a time, so a match
// anywhere in a long line is found (a line past 16 MB in its first 16 MB); the shown text is the 999-character
// piece of the line that holds the match, as the original's reading in
// pieces showed it. The pattern is prepared and compiled once per search.
// Without match case the text and the pattern are compared in upper case
// (ASCII letters only; bytes from 0x80 are no letters).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ide/shell/core/BackgroundTask.h"
#include "ide/shell/core/OutputWindow.h"

class CRegExp;

namespace ide {

// The search flags.
constexpr uint32_t FIND_MATCH_CASE = 0x1;
constexpr uint32_t FIND_WHOLE_WORD = 0x2;
constexpr uint32_t FIND_REGEXP = 0x200;
constexpr uint32_t FIND_SUBFOLDERS = 0x800;

constexpr std::size_t kFindPieceLength = 999;

// The mask text split at " \t;,|"; empty pieces dropped.
std::vector<std::string> SplitMasks(const std::string& text);
// Whether a file name matches a mask ("*" and "?"), without regard to case.
bool MaskMatches(const std::string& mask, const std::string& name);

// Appends the files to search; folders that cannot be read add a message
// to `problems` (when given). Ends early when the token is cancelled.
// `collected`, when given, is told the number of files in `out` after each
// folder.
void CollectFiles(const std::vector<std::string>& masks, const std::string& folder, uint32_t flags,
                  std::vector<std::string>& out, const CCancelToken* token = nullptr,
                  std::vector<std::string>* problems = nullptr,
                  const std::function<void(std::size_t)>& collected = {});

// One search's prepared pattern.
class CFileSearcher {
 public:
  using Sink = std::function<void(const std::string& text, int line)>;
  CFileSearcher(const std::string& findWhat, uint32_t flags);
  ~CFileSearcher();
  CFileSearcher(const CFileSearcher&) = delete;
  CFileSearcher& operator=(const CFileSearcher&) = delete;

  // False when the regular expression does not compile.
  bool IsValid() const { return valid_; }
  // The compile error of a regular expression that does not compile.
  std::string ErrorText() const;
  // Searches one file; each matching line goes to the sink (its shown text
  // and number). False with "Cannot open PATH: REASON" when the file
  // cannot be read; a binary file is no failure and gives nothing.
  bool SearchFile(const std::string& path, const Sink& sink, const CCancelToken* token,
                  std::string* error);
  // The search of one line (no line feed), for tests: the match offset or -1.
  long SearchLine(const std::string& line);

 private:
  long Find(char* begin, char* end);  // [begin, end) one line; writes a NUL at end
  void SearchBlock(char* begin, char* end, int& lineNumber, const Sink& sink);

  uint32_t flags_;
  bool valid_ = true;
  std::string pattern_;            // upper-cased without match case
  std::unique_ptr<CRegExp> regexp_;
  std::vector<char> upper_;        // the block in upper case
  // The read buffer, kept from file to file and never zero-filled: most
  // files are small, and clearing a fresh block for each cost more than
  // searching it.
  std::unique_ptr<char[]> buffer_;
  std::size_t bufferSize_ = 0;
};

struct FindInFilesQuery {
  std::string findWhat;
  std::vector<std::string> masks;
  std::string folder;
  uint32_t flags = 0;
  bool secondTab = false;  // "Find in Files 2"
};

// How far a running search is: while it collects, the files found so far;
// then the files searched of all it found.
struct FindInFilesProgress {
  bool collecting = true;
  std::size_t files = 0;
  std::size_t searched = 0;
};
using FindProgressSink = std::function<void(const FindInFilesProgress&)>;
// The status bar's text for a search's progress.
std::string FindProgressText(const FindInFilesProgress& progress);

// The whole search into tab 2 or 3: the tab emptied, "Searching for '...'
// ...", the result lines {path, line}, then "N occurrence(s) have been
// found.", "Cannot find the string '...'." or "Search cancelled.". The
// number of result lines. `progress` (on the searching thread) is told at
// the start of the collection, at the start of the search and then at
// most every kFindProgressPeriodMs.
constexpr int kFindProgressPeriodMs = 100;
int FindInFiles(const FindInFilesQuery& query, COutputWindow& output, const CCancelToken& token,
                const FindProgressSink& progress = {});

// The search on a worker of its own. A new search, Cancel and the
// destructor cancel the running one and wait for it (the user-interface
// thread keeps answering meanwhile). A wait runs the event loop, so a
// second caller may come while a first one waits: whichever finds the
// worker ended first joins it, once; the others find it joined, and none
// touches a runner that was destroyed meanwhile.
class CFindInFilesRunner {
 public:
  CFindInFilesRunner(IUiThread& ui, COutputWindow& output);
  ~CFindInFilesRunner();
  CFindInFilesRunner(const CFindInFilesRunner&) = delete;
  CFindInFilesRunner& operator=(const CFindInFilesRunner&) = delete;
  void Start(const FindInFilesQuery& query);
  // True when a search was running.
  bool Cancel();
  bool IsRunning() const;
  // Waits (with the event loop) until the search ended; false on time-out.
  bool Wait(int milliseconds = -1);
  // Told on the user-interface thread when a search ended.
  std::function<void(int results)> onEnded;
  // Told on the user-interface thread how far the running search is (the
  // reports of FindInFiles, each posted as it comes).
  FindProgressSink onProgress;

 private:
  struct Search;
  // Waits for the search's worker and joins it unless a nested caller did;
  // false on time-out. A cancelled search is joined even when the wait was
  // cut short (the event loop ended).
  bool Finish(const std::shared_ptr<Search>& search, int milliseconds);

  IUiThread& ui_;
  COutputWindow& output_;
  std::shared_ptr<Search> search_;  // the last search until it is joined
  std::shared_ptr<bool> alive_;     // false once destroyed: what posted ends and waits check
};

}  // namespace ide
