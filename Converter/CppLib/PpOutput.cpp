// Preprocessed output: the growable output buffer, line markers, quoted
// names, the final write of the text, and the make-style dependency list.
//
// The whole text of a run is kept in memory and written once at the end: the
// main output keeps its complete lines in a spool (an anonymous in-memory
// file) and only its last lines in the buffer, which then stays small.
// Writes block SIGPIPE for the calling thread while they write, so a reader
// that closed its end of a pipe turns into a write error ("Broken pipe")
// instead of a signal that ends the process.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <pthread.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include "Converter/CppLib/PpState.h"

namespace pp {

// ---- output buffer ----

OutputBuffer::OutputBuffer(size_t capacity) {
  buf = static_cast<char*>(ppAlloc(capacity ? capacity : 1));
  cap = capacity ? capacity : 1;
}

OutputBuffer::~OutputBuffer() {
  if (mappedBytes)
    munmap(buf, mappedBytes);
  else
    std::free(buf);
  dropSpool();
}

void OutputBuffer::dropSpool() {
  if (spoolFd >= 0) close(spoolFd);
  spoolFd = -1;
  spooled = 0;
}

// Grows when the free room is not larger than the room needed: to twice the
// capacity, or to the used size plus 1.5 times the room when that is larger.
// A spoolable buffer first moves its complete lines to the spool, and grows
// only for a line longer than what it holds.
// From 256 KB on the buffer lives in its own mapping, rounded up to whole
// pages: growing it moves page tables (mremap) instead of copying, and its
// new part is populated in one call. (Huge-page advice was tried as well and
// measured no gain.)
void pp_grow_output(OutputBuffer& op, size_t room) {
  if (op.cap - op.len > room) return;
  if (op.spoolable && op.len >= kSpoolChunk && op.spill() && op.cap - op.len > room) return;
  size_t want = op.cap * 2;
  size_t alt = op.len + room + room / 2 + 1;
  if (alt > want) want = alt;
  constexpr size_t kMapFrom = 256u << 10;
  if (want < kMapFrom) {
    char* nb = static_cast<char*>(std::realloc(op.buf, want));
    if (!nb) pp_fatal("Memory exhausted.");
    op.buf = nb;
    op.cap = want;
    return;
  }
  const size_t page = 4096;
  size_t bytes = (want + page - 1) & ~(page - 1);
  void* nb;
  if (op.mappedBytes) {
    nb = mremap(op.buf, op.mappedBytes, bytes, MREMAP_MAYMOVE);
  } else {
    nb = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  }
  if (nb == MAP_FAILED) pp_fatal("Memory exhausted.");
  size_t oldBytes = op.mappedBytes;
  if (!op.mappedBytes) {
    if (op.len) std::memcpy(nb, op.buf, op.len);
    std::free(op.buf);
  }
  if (bytes > oldBytes)
    madvise(static_cast<char*>(nb) + oldBytes, bytes - oldBytes, MADV_POPULATE_WRITE);
  op.buf = static_cast<char*>(nb);
  op.mappedBytes = bytes;
  op.cap = bytes;
}

// Moves the text up to its last newline into the spool, so that the buffer
// stays small and its pages stay in use. Fresh pages are dear on this
// machine, the spool's kernel pages much less so than pages of the process
// (10 MB plain file, best of 20 runs of ecpp: 31.3 ms with the whole text in
// the buffer, 20.2 ms with the spool; 10 MB copied into fresh process pages
// alone took 20 to 38 ms, written to a spool 3.3 to 4 ms). Only whole lines
// move, because the scanner looks back into the current line (the blanks
// before a directive are taken back) and at the last character; with the
// line's start still in memory, both see what they saw with the whole text.
// Without a spool (none could be made, or writing to it failed) the text
// simply stays in memory.
bool OutputBuffer::spill() {
  const char* nl = static_cast<const char*>(memrchr(buf, '\n', len));
  if (!nl) return false;
  if (spoolFd < 0) {
    spoolFd = memfd_create("ecpp-output", MFD_CLOEXEC);
    if (spoolFd < 0) {
      spoolable = false;
      return false;
    }
  }
  size_t lines = static_cast<size_t>(nl + 1 - buf);
  size_t moved = 0;
  while (moved < lines) {
    ssize_t w = ::write(spoolFd, buf + moved, lines - moved);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      spoolable = false;
      break;
    }
    moved += static_cast<size_t>(w);
  }
  if (moved == 0) return false;
  std::memmove(buf, buf + moved, len - moved);
  len -= moved;
  spooled += moved;
  return true;
}

void ensureLineStart(OutputBuffer& op) {
  if (op.len && op.buf[op.len - 1] != '\n') op.put('\n');
}

// ---- line markers ----

void pp_quote_string(std::string& dst, std::string_view name) {
  dst += '"';
  for (unsigned char c : name) {
    if (c == '"' || c == '\\') {
      dst += '\\';
      dst += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      dst += static_cast<char>(c);
    } else {
      char oct[8];
      snprintf(oct, sizeof oct, "\\%03o", c);
      dst += oct;
    }
  }
  dst += '"';
}

void pp_output_line_marker(InputLevel* ip, OutputBuffer& op, bool conditional, int fileChange) {
  if (S->opt.noLineDirectives || !ip->hasFname || S->suppressOutput) {
    op.lineno = ip->lineno;
    return;
  }
  if (conditional) {
    if (ip->lineno == op.lineno) return;
    LineNumber ahead = ip->lineno - op.lineno;
    if (ahead > 0 && ahead <= 7) {
      op.reserve(ahead);
      while (ahead-- > 0) op.buf[op.len++] = '\n';
      op.lineno = ip->lineno;
      return;
    }
  }
  if (ip->lineno == 0 && ip->p && ip->p < ip->limit && *ip->p == '\n') {
    ip->p++;
    ip->lineno++;
  }
  ensureLineStart(op);
  std::string marker = cat({"# ", std::to_string(ip->lineno), " "});
  pp_quote_string(marker, ip->nominal);
  if (fileChange == 1) marker += " 1";
  if (fileChange == 2) marker += " 2";
  if (ip->systemHeader) marker += " 3";
  if (ip->systemHeader == 2 && S->opt.cplusplus) marker += " 4";
  marker += '\n';
  op.write(marker);
  op.lineno = ip->lineno;
}

// ---- writing ----

namespace {

// Blocks SIGPIPE for the calling thread while it lives, so that a reader
// that closed its end of a pipe makes a write fail with EPIPE; the signal
// such a write left pending is taken off before unblocking.
class PipeSignalBlock {
 public:
  PipeSignalBlock() {
    sigemptyset(&pipeSet_);
    sigaddset(&pipeSet_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet_, &oldSet_);
  }
  ~PipeSignalBlock() {
    if (brokenPipe) {
      struct timespec zero = {0, 0};
      while (sigtimedwait(&pipeSet_, nullptr, &zero) == SIGPIPE) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &oldSet_, nullptr);
  }
  PipeSignalBlock(const PipeSignalBlock&) = delete;
  PipeSignalBlock& operator=(const PipeSignalBlock&) = delete;
  bool brokenPipe = false;

 private:
  sigset_t pipeSet_, oldSet_;
};

// Writes all bytes, in blocks of at most 1 MB; an interrupted write is
// repeated. Returns 0 or the system error.
int writeAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n > (1u << 20) ? (1u << 20) : n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return 0;
}

// Sends the `n` bytes of the spool to `fd`: by sendfile, which copies in the
// kernel, or where the target does not take that (a descriptor opened for
// appending, some devices) through a buffer. Returns 0 or the system error.
int sendSpool(int fd, int spoolFd, size_t n) {
  off_t offset = 0;
  while (static_cast<size_t>(offset) < n) {
    ssize_t w = sendfile(fd, spoolFd, &offset, n - static_cast<size_t>(offset));
    if (w > 0) continue;
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EINVAL || errno == ENOSYS)) break;
    return w < 0 ? errno : EIO;
  }
  std::unique_ptr<char[]> block;
  if (static_cast<size_t>(offset) < n) block.reset(new char[kSpoolChunk]);
  while (static_cast<size_t>(offset) < n) {
    ssize_t r = pread(spoolFd, block.get(), kSpoolChunk, offset);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return r < 0 ? errno : EIO;
    if (int err = writeAll(fd, block.get(), static_cast<size_t>(r))) return err;
    offset += r;
  }
  return 0;
}

}  // namespace

void writeToFd(int fd, const char* p, size_t n, const std::string& name) {
  int failure;
  {
    PipeSignalBlock block;
    failure = writeAll(fd, p, n);
    block.brokenPipe = failure == EPIPE;
  }
  if (failure) pp_pfatal_with_name(name.c_str(), failure);
}

void pp_write_output() {
  OutputBuffer& op = *S->outbuf;
  int fd = 1;
  if (S->outputFd >= 0)
    fd = S->outputFd;
  else if (S->outFile) {
    fflush(S->outFile);
    fd = fileno(S->outFile);
  }
  int failure = 0;
  {
    PipeSignalBlock block;
    if (op.spooled) failure = sendSpool(fd, op.spoolFd, op.spooled);
    if (!failure) failure = writeAll(fd, op.buf, op.len);
    block.brokenPipe = failure == EPIPE;
  }
  op.dropSpool();
  if (failure) pp_pfatal_with_name(S->outName.c_str(), failure);
}

// ---- dependencies ----

size_t pp_quote_for_make(std::string* dst, std::string_view name) {
  size_t size = 0;
  auto put = [&](char c) {
    if (dst) *dst += c;
    size++;
  };
  size_t n = name.size();
  for (size_t i = 0; i < n; i++) {
    char c = name[i];
    if (c == ' ' || c == '\t') {
      // Double the backslashes directly before the blank, then escape it.
      size_t back = 0;
      while (back < i && name[i - 1 - back] == '\\') back++;
      for (size_t k = 0; k < back; k++) put('\\');
      put('\\');
      put(c);
    } else if (c == '$') {
      put('$');
      put('$');
    } else if (c == '\\') {
      bool trailing = true;
      for (size_t k = i; k < n; k++)
        if (name[k] != '\\') {
          trailing = false;
          break;
        }
      put('\\');
      if (trailing) put('\\');
    } else {
      put(c);
    }
  }
  return size;
}

void pp_deps_output(std::string_view name, int spacer) {
  size_t size = pp_quote_for_make(nullptr, name);
  if (size == 0) return;
  if (S->depsColumn + static_cast<int>(size) > 69 && S->depsColumn > 1) {
    S->depsBuffer += " \\\n ";
    S->depsColumn = 1;
    if (spacer == ' ') spacer = 0;
  }
  if (spacer == ' ') {
    S->depsBuffer += ' ';
    S->depsColumn++;
  }
  pp_quote_for_make(&S->depsBuffer, name);
  S->depsColumn += static_cast<int>(size);
  if (spacer == ':') {
    S->depsBuffer += ':';
    S->depsColumn++;
  }
}

namespace {

std::string objectName(std::string_view input) {
  std::string base(pp_base_name(input));
  const std::string& suffix = S->opt.objectSuffix;
  size_t len = base.size();
  auto endsWith = [&](const char* ext) {
    size_t e = std::strlen(ext);
    return len > e && base.compare(len - e, e, ext) == 0;
  };
  if (len >= 2 && base[len - 2] == '.' && std::strchr("cCsSm", base[len - 1]))
    base.resize(len - 2);
  else if (endsWith(".cc"))
    base.resize(len - 3);
  else if (endsWith(".cxx") || endsWith(".cpp"))
    base.resize(len - 4);
  return base + suffix;
}

}  // namespace

void setupDependencies() {
  Options& o = S->opt;
  if (o.printDepsMissing && !o.depsSuppressOutput)
    pp_fatal("-MG must be specified with one of -M or -MM");
  if (o.printDeps == 0) {
    const char* spec = getenv("DEPENDENCIES_OUTPUT");
    int kind = 1;
    if (!spec) {
      spec = getenv("SUNPRO_DEPENDENCIES");
      kind = 2;
    }
    if (spec) {
      o.printDeps = kind;
      std::string value(spec);
      size_t blank = value.find(' ');
      if (blank != std::string::npos) {
        o.depsTarget = value.substr(blank + 1);
        o.hasDepsTarget = true;
        value.resize(blank);
      }
      o.depsFile = value;
      o.hasDepsFile = true;
      o.depsMode = "a";
    }
  }
  if (o.printDeps == 0) return;
  S->depsBuffer.reserve(200);
  if (o.hasDepsTarget) {
    pp_deps_output(o.depsTarget, ':');
  } else if (!o.inFname.empty()) {
    std::string obj = objectName(o.inFname);
    if (o.hasMtTarget) {
      pp_deps_output(obj, 0);
      pp_deps_output(o.mtTarget, ' ');
      S->depsBuffer += ':';
      S->depsColumn++;
    } else {
      pp_deps_output(obj, ':');
    }
    pp_deps_output(o.inFname, ' ');
  } else {
    pp_deps_output("-", ':');
  }
}

void writeDependencies() {
  const Options& o = S->opt;
  std::string text = S->depsBuffer + "\n";
  if (o.hasDepsFile) {
    FILE* f = fopen(o.depsFile.c_str(), o.depsMode);
    if (!f) pp_pfatal_with_name(o.depsFile.c_str(), errno);
    size_t w = fwrite(text.data(), 1, text.size(), f);
    bool bad = w != text.size() || ferror(f);
    if (fclose(f) != 0 || bad) pp_fatal("I/O error on output");
  } else {
    writeToFd(1, text.data(), text.size(), "stdout");
  }
}

}  // namespace pp
