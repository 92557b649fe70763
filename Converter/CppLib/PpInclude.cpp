// #include, #include_next and #import: finding a file in the include chain,
// the include-file table that keeps guarded, imported and "#pragma once"
// files from being read twice, the bracket-directory cache, header.map name
// maps, reading a file onto the input stack, and trigraph replacement.
//
// Files are told apart by the name under which they were opened. A file's
// text is read whole; CR LF line ends become LF as it is read, so the
// scanner only ever sees LF (a backslash before CR LF splices lines).
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "Converter/CppLib/PpState.h"

namespace pp {

namespace {

inline bool isHs(char c) { return horSpace[static_cast<unsigned char>(c)]; }

int depthMark() { return S->systemIncludeDepth != 0 ? 1 : 0; }

IncludeFile* findRecord(const std::string& name) {
  int h = pp_hash(name.data(), static_cast<int>(name.size()), kIncludeBuckets);
  for (IncludeFile* f = S->includeTable[h]; f; f = f->next)
    if (f->name == name) return f;
  return nullptr;
}

// Reads "header.map" pairs of one folder.
std::vector<NameMapEntry> readNameMap(const std::string& dirName) {
  std::vector<NameMapEntry> map;
  std::string path = dirName + "header.map";
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return map;
  std::string text;
  int err = 0;
  readFileText(fd, nullptr, text, 2000, &err);
  close(fd);
  const char* p = text.data();
  const char* end = p + text.size();
  auto word = [&]() {
    const char* s = p;
    while (p < end && !anySpace[static_cast<unsigned char>(*p)]) p++;
    return std::string(s, p);
  };
  for (;;) {
    while (p < end && anySpace[static_cast<unsigned char>(*p)]) p++;
    if (p >= end) break;
    NameMapEntry e;
    e.from = normalizeSeparators(word());
    while (p < end && isHs(*p)) p++;
    e.to = normalizeSeparators(word());
    while (p < end && *p != '\n') p++;
    pp_simplify_file_name(e.from);
    pp_simplify_file_name(e.to);
    if (!pp_absolute_name(e.to)) e.to = dirName + e.to;
    map.push_back(std::move(e));
  }
  return map;
}

const std::vector<NameMapEntry>& mapOfFolder(const std::string& dirName) {
  for (auto& [name, map] : S->otherNameMaps)
    if (name == dirName) return map;
  S->otherNameMaps.emplace_back(dirName, readNameMap(dirName));
  return S->otherNameMaps.back().second;
}

const NameMapEntry* findMapping(const std::vector<NameMapEntry>& map, std::string_view from) {
  for (const NameMapEntry& e : map)
    if (e.from == from) return &e;
  return nullptr;
}

}  // namespace

void pp_remap_name(std::string& name, IncludeDir* dir) {
  if (dir) {
    if (!dir->nameMapRead) {
      dir->nameMap = readNameMap(dir->name);
      dir->nameMapRead = true;
    }
    if (name.compare(0, dir->name.size(), dir->name) == 0)
      if (const NameMapEntry* e = findMapping(dir->nameMap, std::string_view(name).substr(dir->name.size()))) {
        name = e->to;
        return;
      }
  }
  size_t slash = name.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  std::string base = name.substr(folder.size());
  if (const NameMapEntry* e = findMapping(mapOfFolder(folder), base)) name = e->to;
}

// `known` is the file's status when the caller has it, else null. A regular
// file is read in one call: a read shorter than asked ends there (include-
// heavy input: two status calls and a read per header less, best of 40 runs
// 22.2 ms before, 19.0 ms after).
bool readFileText(int fd, const struct stat* known, std::string& text, size_t firstChunk,
                  int* errOut) {
  struct stat st {};
  if (known)
    st = *known;
  else if (fstat(fd, &st) != 0)
    st.st_mode = 0;
  const bool regular = S_ISREG(st.st_mode);
  size_t room = regular ? static_cast<size_t>(st.st_size) + 1 : firstChunk;
  text.clear();
  size_t used = 0;
  text.resize(room);
  for (;;) {
    if (used == text.size()) text.resize(text.size() * 2);
    size_t asked = text.size() - used;
    ssize_t n = read(fd, text.data() + used, asked);
    if (n < 0) {
      if (errno == EINTR) continue;
      *errOut = errno;
      text.clear();
      return false;
    }
    if (n == 0) break;
    used += n;
    if (regular && static_cast<size_t>(n) < asked) break;
  }
  text.resize(used);
  return true;
}

// Files from this size on are mapped instead of read: no zero-filling, no
// copy out of the page cache (measured: a third of the wall time of a 10 MB
// file went to memset, copy and the page faults of both).
constexpr size_t kMapThreshold = 256 * 1024;

// A mapping of a file this large starts on a 2 MB boundary and asks for huge
// pages, so that the page cache's large folios are mapped whole: the first
// pass over a 10 MB file then took 0.4 ms instead of 4.2 ms, each fresh page
// being dear on this machine.
constexpr size_t kHugePage = 2u << 20;

// Reserves `total` bytes of address space, on a 2 MB boundary when `aligned`.
void* reserveRegion(size_t total, bool aligned) {
  size_t extra = aligned ? kHugePage : 0;
  void* region = mmap(nullptr, total + extra, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (region == MAP_FAILED || !aligned) return region;
  char* raw = static_cast<char*>(region);
  char* start = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(raw) + kHugePage - 1) &
                                        ~(uintptr_t{kHugePage} - 1));
  if (start > raw) munmap(raw, static_cast<size_t>(start - raw));
  size_t tail = static_cast<size_t>(raw + total + extra - (start + total));
  if (tail) munmap(start + total, tail);
  return start;
}

// Reads a file into the level's own buffer, which is left as it is (not
// zero-filled) and grown only when the file does not fit: a regular file is
// read in one call, asking for one byte more than its size so that a short
// read shows its end. Two bytes stay free behind the text for a newline and
// the NUL. (Include-heavy input, callgrind: 3.06 M of 46.5 M instructions
// went to zero-filling a fresh string per include before.)
static bool readIntoLevel(int fd, const struct stat& st, size_t firstChunk, InputLevel* lv,
                          int* errOut) {
  const bool regular = S_ISREG(st.st_mode);
  size_t want = (regular ? static_cast<size_t>(st.st_size) + 1 : firstChunk) + 2;
  if (lv->readCap < want) {
    lv->readBuf.reset(new char[want]);
    lv->readCap = want;
  }
  size_t used = 0;
  for (;;) {
    if (used + 2 == lv->readCap) {
      size_t bigger = lv->readCap * 2;
      std::unique_ptr<char[]> grown(new char[bigger]);
      std::memcpy(grown.get(), lv->readBuf.get(), used);
      lv->readBuf = std::move(grown);
      lv->readCap = bigger;
    }
    size_t asked = lv->readCap - 2 - used;
    ssize_t n = read(fd, lv->readBuf.get() + used, asked);
    if (n < 0) {
      if (errno == EINTR) continue;
      *errOut = errno;
      return false;
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
    if (regular && static_cast<size_t>(n) < asked) break;
  }
  lv->fileText = lv->readBuf.get();
  lv->fileLen = used;
  return true;
}

bool loadFileText(int fd, const struct stat* known, size_t firstChunk, InputLevel* lv,
                  int* errOut) {
  struct stat st {};
  if (known)
    st = *known;
  else if (fstat(fd, &st) != 0)
    st.st_mode = 0;
  if (S_ISREG(st.st_mode) &&
      static_cast<size_t>(st.st_size) >= kMapThreshold) {
    size_t size = static_cast<size_t>(st.st_size);
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t total = (size + 2 + page - 1) / page * page;  // room for the newline and the NUL
    const bool huge = size >= kHugePage;
    void* base = reserveRegion(total, huge);
    if (base != MAP_FAILED) {
      void* file = mmap(base, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED,
                        fd, 0);
      if (file != MAP_FAILED) {
        if (huge) madvise(file, size, MADV_HUGEPAGE);
        madvise(file, size, MADV_POPULATE_READ);  // one call instead of a fault per 16 pages
        lv->mapping = std::shared_ptr<char>(static_cast<char*>(base),
                                            [total](char* p) { munmap(p, total); });
        lv->fileText = lv->mapping.get();
        lv->fileLen = size;
        return true;
      }
      munmap(base, total);
    }
  }
  return readIntoLevel(fd, st, firstChunk, lv, errOut);
}

namespace {

// CR LF becomes LF, in place; returns the new length.
size_t dropCarriageReturns(char* d, size_t n) {
  size_t w = 0;
  for (size_t r = 0; r < n; r++) {
    if (d[r] == '\r' && r + 1 < n && d[r + 1] == '\n') continue;
    d[w++] = d[r];
  }
  return w;
}

// The nine trigraphs, in place; returns the new length.
size_t replaceTrigraphs(char* d, size_t n, unsigned long* count) {
  static const char kFrom[] = "=(/)'<!>-";
  static const char kTo[] = "#[\\]^{|}~";
  size_t w = 0;
  for (size_t r = 0; r < n; r++) {
    if (d[r] == '?' && r + 2 < n && d[r + 1] == '?' && d[r + 2]) {
      if (const char* hit = std::strchr(kFrom, d[r + 2])) {
        d[w++] = kTo[hit - kFrom];
        r += 2;
        ++*count;
        continue;
      }
    }
    d[w++] = d[r];
  }
  return w;
}

}  // namespace

void finishFileText(InputLevel* ip) {
  char* d = ip->fileText;
  size_t n = ip->fileLen;
  if (std::memchr(d, '\r', n)) n = dropCarriageReturns(d, n);
  if ((n > 0 && d[n - 1] != '\n') || (n >= 2 && d[n - 2] == '\\')) {
    ip->appendedNewline = true;
    d[n++] = '\n';
  }
  if (S->opt.trigraphs) {
    unsigned long count = 0;
    n = replaceTrigraphs(d, n, &count);
    ip->buf = ip->p = d;
    ip->limit = d + n;
    if (count && S->opt.warnTrigraphs)
      pp_warning_with_line(0, "%lu trigraph(s) encountered", count);
  }
  d[n] = '\0';
  ip->buf = ip->p = d;
  ip->limit = d + n;
}

void pp_trigraphs(InputLevel* ip) {
  char* d = ip->fileText;
  size_t n = static_cast<size_t>(ip->limit - ip->buf);
  unsigned long count = 0;
  n = replaceTrigraphs(d, n, &count);
  d[n] = '\0';
  ip->buf = ip->p = d;
  ip->limit = d + n;
  if (count && S->opt.warnTrigraphs) pp_warning_with_line(0, "%lu trigraph(s) encountered", count);
}

namespace {

// Opens a file for reading. A name inside the chain entry `dir` is opened
// relative to the entry's folder, kept open for the run: the system then
// looks up one name instead of the whole path (300 headers four folders
// deep, best of 20: 3.2 ms for open, status, read and close by full path,
// 2.8 ms relative to the folder).
int openForReading(const std::string& path, IncludeDir* dir) {
  if (dir && dir->folderFd != -2 && !dir->name.empty() && path.size() > dir->name.size() &&
      path.compare(0, dir->name.size(), dir->name) == 0) {
    if (dir->folderFd == -1) {
      dir->folderFd = open(dir->name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      if (dir->folderFd < 0) dir->folderFd = -2;
    }
    if (dir->folderFd >= 0)
      return openat(dir->folderFd, path.c_str() + dir->name.size(), O_RDONLY | O_CLOEXEC);
  }
  return open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

}  // namespace

int pp_open_include_file(const std::string& name, IncludeDir* dir, bool importing,
                         IncludeFile** recordOut, int* errOut) {
  std::string path = name;
  if (S->opt.remap) pp_remap_name(path, dir);
  IncludeFile* rec = findRecord(path);
  if (rec && rec->hasGuard &&
      (rec->guard.empty() ||
       pp_lookup(rec->guard.data(), static_cast<int>(rec->guard.size()), -1))) {
    if (importing) rec->guard.clear();
    *recordOut = rec;
    return -2;
  }
  int fd = openForReading(path, dir);
  if (fd < 0) {
    *errOut = errno;
    return -1;
  }
  // The status taken here also serves the reading of the file (include-heavy
  // input: 1217 status calls a run with a second one there, 617 without).
  struct stat st {};
  bool haveStatus = fstat(fd, &st) == 0;
  if (!rec) {
    if (!haveStatus) {
      int err = errno;
      close(fd);
      pp_pfatal_with_name(path.c_str(), err);
    }
    rec = &S->includeArena.emplace_back();
    rec->name = path;
    int h = pp_hash(path.data(), static_cast<int>(path.size()), kIncludeBuckets);
    rec->next = S->includeTable[h];
    S->includeTable[h] = rec;
  }
  rec->st = st;  // a mode of 0 when the status of a file opened again is unknown
  if (!rec->depsListed && S->opt.printDeps > depthMark()) {
    pp_deps_output(path, ' ');
    rec->depsListed = true;
  }
  if (S->opt.printIncludeNames) {
    char width[32];
    snprintf(width, sizeof width, "%*s", S->top, "");
    diagWrite(cat({width, path, "\n"}));
  }
  if (importing) {
    rec->hasGuard = true;
    rec->guard.clear();
  }
  *recordOut = rec;
  return fd;
}

void pp_read_include_file(int fd, IncludeFile* inc, OutputBuffer& op, int systemHeader,
                          IncludeDir* dir, bool noGuard) {
  if (S->top + 1 >= kMaxLevels) {
    // The run ends here: a header that includes itself more than once would
    // otherwise go on down every path of a tree 400 levels deep, reporting
    // the error (and its include chain) at each leaf.
    close(fd);
    pp_error("macro or `#include' recursion too deep");
    exitRun(33);
  }
  // The status of the open descriptor, taken when it was opened.
  struct stat st = inc->st;
  if (st.st_mode == 0 && fstat(fd, &st) != 0) st.st_mode = 0;
  if (S_ISDIR(st.st_mode)) {
    pp_error("directory `%s' specified in #include", inc->name.c_str());
    close(fd);
    return;
  }
  // A device has no end a header could rely on (/dev/zero would be read
  // until memory runs out); a FIFO ends when its writer closes it, and is
  // read as it comes.
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISSOCK(st.st_mode)) {
    pp_error("`%s' specified in #include is not a regular file", inc->name.c_str());
    close(fd);
    return;
  }
  const int outerIndex = S->top;
  InputLevel* lv = pushLevel(LevelKind::File);
  int err = 0;
  bool ok = loadFileText(fd, st.st_mode ? &st : nullptr, 2000, lv, &err);
  close(fd);
  if (!ok) {
    popLevel();
    pp_perror_with_name(inc->name.c_str(), err);
    return;
  }
  lv->hasFname = true;
  lv->fname = lv->nominal = inc->name;
  lv->inc = inc;
  lv->dir = dir;
  lv->lineno = 1;
  lv->systemHeader = static_cast<uint8_t>(systemHeader);
  lv->noGuard = noGuard;
  finishFileText(lv);
  S->includeChangeCount++;
  pp_output_line_marker(lv, op, false, 1);
  pp_rescan(op, false);
  lv = topLevel();
  if (lv->appendedNewline) {
    lv->lineno--;
    if (S->opt.pedantic) pp_pedwarn("file does not end in newline");
  }
  pp_end_file_conditionals(lv);
  popLevel();
  S->includeChangeCount++;
  InputLevel* outer = &S->levels[outerIndex];
  outer->lineno += outer->pendingLines;
  pp_output_line_marker(outer, op, false, 2);
  outer->lineno -= outer->pendingLines;
}

void pp_do_include(const char* buf, const char* limit, OutputBuffer& op, const DirectiveEntry& kt) {
  const bool importing = kt.kind == DirKind::Import;
  const bool next = kt.kind == DirKind::IncludeNext;
  const Options& o = S->opt;
  if (o.pedantic && !inSystemHeader()) {
    if (importing) pp_pedwarn("ANSI C does not allow `#import'");
    if (next) pp_pedwarn("ANSI C does not allow `#include_next'");
  }
  if (importing && o.warnImport && !o.inhibitWarnings && !inSystemHeader() && !S->importWarned) {
    S->importWarned = true;
    pp_warning("using `#import' is not recommended");
    pp_notice(
        "The fact that a certain header file need not be processed more than once\n"
        "should be indicated in the header file, not where it is used.\n"
        "The best way to do this is with a conditional of this form:\n\n"
        "  #ifndef _FOO_H_INCLUDED\n"
        "  #define _FOO_H_INCLUDED\n"
        "  ... <real contents of file> ...\n"
        "  #endif /* Not _FOO_H_INCLUDED */\n\n"
        "Then users can use `#include' any number of times.\n"
        "This preprocessor automatically avoids processing the file more than once\n"
        "when it is equipped with such a conditional.\n");
  }

  std::string operand(buf, limit);
  auto trim = [](std::string& s) {
    size_t b = 0;
    while (b < s.size() && anySpace[static_cast<unsigned char>(s[b])]) b++;
    size_t e = s.size();
    while (e > b && anySpace[static_cast<unsigned char>(s[e - 1])]) e--;
    s = s.substr(b, e - b);
  };
  auto isName = [](const std::string& s) {
    if (s.size() < 2) return false;
    if (s.front() == '"') return s.back() == '"' && s.find('"', 1) == s.size() - 1;
    if (s.front() == '<') return s.back() == '>' && s.find('>', 1) == s.size() - 1;
    return false;
  };
  trim(operand);
  if (!isName(operand)) {
    int errorsBefore = S->errors;
    std::string expanded = pp_expand_to_temp(operand.data(), operand.size(), false);
    if (S->errors != errorsBefore) return;
    std::string joined;
    for (size_t i = 0; i < expanded.size(); i++) {
      if (expanded[i] == '\\' && i + 1 < expanded.size() && expanded[i + 1] == '\n') {
        i++;
        continue;
      }
      joined += expanded[i];
    }
    operand = joined;
    trim(operand);
    if (!isName(operand)) {
      pp_error("`#%s' expects \"FILENAME\" or <FILENAME>", kt.name);
      return;
    }
  }
  const bool angle = operand.front() == '<';
  std::string fname = normalizeSeparators(operand.substr(1, operand.size() - 2));
  if (fname.empty()) {
    pp_error("empty file name in `#%s'", kt.name);
    return;
  }

  InputLevel* ip = topLevel();
  IncludeDir sourceDir;  // the including file's own folder, for "name"
  sourceDir.folderFd = -2;  // lives for this directive only
  IncludeDir* start = nullptr;
  if (next && ip->dir) {
    start = ip->dir->next;
  } else if (angle) {
    start = S->firstBracket;
  } else if (o.ignoreSrcdir) {
    start = S->includeHead;
  } else {
    start = S->includeHead;
    if (const InputLevel* f = innermostFileLevel()) {
      std::string folder = normalizeSeparators(f->nominal);
      pp_simplify_file_name(folder);
      size_t slash = folder.rfind('/');
      folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
      if (!S->includeHead || S->includeHead->name != folder) {
        sourceDir.name = folder;
        sourceDir.next = S->includeHead;
        start = &sourceDir;
      }
    } else {
      sourceDir.next = S->includeHead;
      start = &sourceDir;
    }
  }
  if (angle) S->systemIncludeDepth++;
  struct DepthGuard {
    bool on;
    ~DepthGuard() {
      if (on) S->systemIncludeDepth--;
    }
  } depthGuard{angle};

  IncludeFile* rec = nullptr;
  int fd = -1;
  int err = ENOENT;
  IncludeDir* foundDir = nullptr;
  std::string path;
  bool tried = false;
  if (pp_absolute_name(fname)) {
    path = fname;
    tried = true;
    fd = pp_open_include_file(path, nullptr, importing, &rec, &err);
  } else {
    bool cacheChecked = false;
    bool passedBracket = false;
    bool cacheHit = false;
    int ch = pp_hash(fname.data(), static_cast<int>(fname.size()), kIncludeBuckets);
    for (IncludeDir* d = start; d; d = d->next) {
      if (d == S->firstBracket && !cacheChecked) {
        cacheChecked = true;
        passedBracket = true;
        for (BracketCacheEntry* e = S->bracketCache[ch]; e; e = e->next)
          if (e->name == fname) {
            d = e->dir;
            cacheHit = true;
            break;
          }
      }
      tried = true;
      path = d->name + fname;
      fd = pp_open_include_file(path, d, importing, &rec, &err);
      if (fd >= 0 || fd == -2) {
        foundDir = d;
        break;
      }
      if (err != ENOENT && err != ENOTDIR) break;
    }
    if (foundDir && fd >= 0 && passedBracket && !cacheHit && foundDir != S->firstBracket) {
      BracketCacheEntry& e = S->bracketArena.emplace_back();
      e.name = fname;
      e.dir = foundDir;
      e.next = S->bracketCache[ch];
      S->bracketCache[ch] = &e;
    }
  }
  if (fd == -2) return;
  if (fd < 0) {
    if (o.printDepsMissing && o.printDeps > depthMark()) {
      if (angle && S->firstBracket)
        pp_deps_output(S->firstBracket->name + fname, ' ');
      else
        pp_deps_output(fname, ' ');
    } else if (o.printDeps && o.printDeps <= depthMark()) {
      pp_warning("No include path in which to find %s", fname.c_str());
    } else if (!tried) {
      pp_error("No include path in which to find %s", fname.c_str());
    } else {
      pp_error_from_errno(fname.c_str(), err);
    }
    return;
  }
  if (foundDir == &sourceDir) foundDir = nullptr;
  pp_read_include_file(fd, rec, op, pp_system_include_kind(path), foundDir, false);
}

}  // namespace pp
