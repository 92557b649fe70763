// The load of CLucidTextBuffer: the whole file is read into one block and
// cut into lines that point into it; nothing is copied. A line ends where
// the whole separator has matched. A mismatching byte restarts the match
// without being tested again (so in CR LF mode the bytes CR CR LF end no
// line); the scan looks for the separator's first byte 64 bytes at a time,
// which gives the same lines as a byte-by-byte loop.
//
// A small file is read in order, a piece at a time, each piece cut while it
// is still in the processor's cache. A large one is shared among threads:
// most of a load's time is the kernel's zeroing of the fresh memory and
// its copy of the file into it, which one thread does at about a third of
// the speed cat reads the file to /dev/null. The threads read a part each,
// then each cuts the lines from the first line start in its part on; the
// line array is sized once and every thread fills its own lines.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <barrier>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <thread>

#include "ide/editor/core/TextBuffer.h"
#include "ide/editor/core/TextBufferFiles.h"

namespace {

using lucid_text_files::AdviseHugePages;
using lucid_text_files::ErrnoText;
using lucid_text_files::kSeparators;

// Finds a byte in the loaded text 64 bytes at a time: one mask of the
// byte's places per 64-byte block, kept while the block is searched, so a
// file of short lines costs one compare per 16 bytes, not one memchr call
// per line. Blocks not yet wholly read are searched with memchr.
class CLoadLineScanner {
 public:
  // The first place in [from, to) holding c, or to.
  size_t Next(const char* data, char c, size_t from, size_t to) {
    while (from < to) {
      const size_t base = from & ~static_cast<size_t>(63);
      if (base + 64 > to) {
        const void* hit = std::memchr(data + from, c, to - from);
        return hit == nullptr ? to : static_cast<size_t>(static_cast<const char*>(hit) - data);
      }
      if (base != m_base || c != m_byte) {
        m_mask = Mask(data + base, c);
        m_base = base;
        m_byte = c;
      }
      const uint64_t mask = m_mask & (~uint64_t{0} << (from - base));
      if (mask != 0) return base + static_cast<size_t>(__builtin_ctzll(mask));
      from = base + 64;
    }
    return to;
  }

 private:
  static uint64_t Mask(const char* block, char c) {
    uint64_t mask = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(c);
    for (int k = 0; k < 4; ++k) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * k));
      mask |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)))) << (16 * k);
    }
#else
    for (int k = 0; k < 64; ++k) mask |= static_cast<uint64_t>(block[k] == c) << k;
#endif
    return mask;
  }
  size_t m_base = SIZE_MAX;
  char m_byte = 0;
  uint64_t m_mask = 0;
};

// The mode of a text by its first line feed: CR before it, CR after it, or
// neither; no line feed at all is CR LF.
int DetectMode(const char* chunk, size_t n) {
  const char* lf = static_cast<const char*>(std::memchr(chunk, '\n', n));
  if (lf == nullptr) return CRLF_MODE_DOS;
  size_t i = static_cast<size_t>(lf - chunk);
  if (i > 0 && chunk[i - 1] == '\r') return CRLF_MODE_DOS;
  if (i + 1 < n && chunk[i + 1] == '\r') return CRLF_MODE_LFCR;
  return CRLF_MODE_UNIX;
}

// The separator of a mode: its first byte and its second (0 when it has one).
struct SSeparator {
  char first = 0;
  char second = 0;
};

SSeparator SeparatorOf(int mode) {
  const char* sep = kSeparators[mode];
  return {sep[0], sep[1]};
}

// Where a cut of the text into lines stands: the start of the line not yet
// ended, and the first byte not yet looked at.
struct SCut {
  size_t lineStart = 0;
  size_t scan = 0;
};

// Cuts the text of n bytes into lines from `at` up to `to`, calling
// line(start, end) for each line ended by a separator before `to` until it
// answers false, and gives where the cut then stands. A mismatching byte
// restarts the match without being tested again. A separator's first byte
// at the end of the n bytes stays to be looked at again (the next bytes
// read, or at the text's very end it stays in the last line).
template <class LineFn>
SCut CutLines(const char* data, SCut at, size_t to, size_t n, SSeparator sep, LineFn&& line) {
  CLoadLineScanner scanner;
  while (at.scan < to) {
    const size_t j = scanner.Next(data, sep.first, at.scan, to);
    if (j == to) {
      at.scan = to;
      break;
    }
    if (sep.second == 0) {
      const bool more = line(at.lineStart, j);
      at.lineStart = at.scan = j + 1;
      if (!more) break;
    } else if (j + 1 >= n) {
      at.scan = j;
      break;
    } else if (data[j + 1] == sep.second) {
      const bool more = line(at.lineStart, j);
      at.lineStart = at.scan = j + 2;
      if (!more) break;
    } else {
      at.scan = j + 2;
    }
  }
  return at;
}

// The first line start after from and at most limit, or limit. The place
// after the separator's last byte (after any line feed in CR LF mode, any
// CR in LF CR mode, anywhere in LF mode) is one the scan reaches in the
// same state from wherever it began, since that byte can neither start a
// separator nor be the byte a mismatch skips; so the first separator found
// from there is one the scan of the whole text finds.
size_t FirstLineStart(const char* data, size_t from, size_t limit, size_t n, SSeparator sep) {
  size_t clean = from;
  if (sep.second != 0) {
    const void* hit = std::memchr(data + from, sep.second, limit - from);
    if (hit == nullptr) return limit;
    clean = static_cast<size_t>(static_cast<const char*>(hit) - data) + 1;
  }
  const size_t after = CutLines(data, {clean, clean}, limit, n, sep, [](size_t, size_t) { return false; }).lineStart;
  return after == clean ? limit : after;
}

}  // namespace

void CLucidTextBuffer::SetLoadedLine(SLineInfo& li, char* text, size_t length) {
  li.chars = text;
  li.length = static_cast<int32_t>(length);
  li.capacity = static_cast<int32_t>((length / 16 + 1) * 16);  // what an owned copy would take
  li.flags = 0;
  li.owned = false;
}

bool CLucidTextBuffer::CLoadBlock::Reserve(size_t size) {
  if (size <= m_size) return true;
  size = (size + 4095) & ~static_cast<size_t>(4095);
  // Not mremap: the huge-page advice splits the mapping, which mremap refuses.
  // A large block starts on a huge page, so that a load shared among
  // threads gives each thread whole huge pages of it.
  constexpr size_t kHuge = size_t{2} << 20;
  const size_t slack = size >= 2 * kHuge ? kHuge : 0;
  void* raw = ::mmap(nullptr, size + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return false;
  char* data = static_cast<char*>(raw);
  if (slack > 0) {
    data = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(raw) + kHuge - 1) & ~uintptr_t{kHuge - 1});
    const size_t head = static_cast<size_t>(data - static_cast<char*>(raw));
    if (head > 0) ::munmap(raw, head);
    ::munmap(data + size, slack - head);
  }
  AdviseHugePages(data, size);
  if (m_data != nullptr) {
    std::memcpy(data, m_data, m_size);
    ::munmap(m_data, m_size);
  }
  m_data = data;
  m_size = size;
  return true;
}

void CLucidTextBuffer::CLoadBlock::Free() {
  if (m_data != nullptr) ::munmap(m_data, m_size);
  m_data = nullptr;
  m_size = 0;
}

bool CLucidTextBuffer::FitsLoadBound(size_t bytes, size_t lines, const std::string& path) {
  size_t bound = m_loadMemoryBound;
  if (bound == 0) {
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    bound = pages > 0 && pageSize > 0 ? static_cast<size_t>(pages) * static_cast<size_t>(pageSize) / 2 : SIZE_MAX;
  }
  const size_t table = lines > SIZE_MAX / sizeof(SLineInfo) ? SIZE_MAX : lines * sizeof(SLineInfo);
  const size_t need = table > SIZE_MAX - bytes ? SIZE_MAX : bytes + table;
  if (need <= bound) return true;
  constexpr size_t kMB = size_t{1} << 20;
  m_lastError = "cannot open " + path + ": it needs more than the " + std::to_string(bound / kMB) +
                " MB of memory the editor may take (its text and line table at least " + std::to_string(need / kMB) +
                " MB)";
  return false;
}

bool CLucidTextBuffer::LoadFromFile(const std::string& path, int crlfMode) {
  m_lastError.clear();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    m_lastError = ErrnoText("cannot read the attributes of", path);
    return false;
  }
  // A folder, a FIFO or a device is refused before it is opened, so none
  // can block the open or feed an endless read.
  if (!S_ISREG(st.st_mode)) {
    m_lastError = "cannot load " + path + ": not a regular file";
    return false;
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    m_lastError = ErrnoText("cannot open", path);
    return false;
  }
  if (crlfMode < CRLF_MODE_AUTO || crlfMode > CRLF_MODE_UNIX) crlfMode = CRLF_MODE_DOS;
  // The lines are built aside, so a failed load leaves the old text as it was.
  CLoadBlock block;
  CLineArray lines;
  const size_t size = static_cast<size_t>(st.st_size);
  ELoadRead read = ELoadRead::ReadInOrder;
  int threads = 1;
  if (size >= m_loadSplit.parallelFrom) read = ReadLinesInParallel(fd, size, crlfMode, block, lines, path, threads);
  if (read == ELoadRead::ReadInOrder) {
    threads = 1;
    block.Free();
    lines = CLineArray();
    read = ReadLinesInOrder(fd, size, crlfMode, block, lines, path) ? ELoadRead::Done : ELoadRead::Failed;
  }
  ::close(fd);
  if (read == ELoadRead::Failed) return false;
  m_aLines.swap(lines);
  m_loadBlock.Swap(block);  // the old text's block goes with `block`
  m_nCRLFMode = crlfMode;
  m_nLoadThreads = threads;
  m_bInit = true;
  m_bReadOnly = (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
  m_bModified = false;
  m_bUndoGroup = m_bUndoBeginGroup = false;
  m_aUndoBuf.clear();  // records of an earlier text would be redone on this one
  m_nUndoPosition = 0;
  m_nSyncPosition = 0;
  m_nUndoBufSize = kUndoBufSize;
  m_nDroppedUndoGroups = 0;
  UpdateViews(nullptr, nullptr, UPDATE_RESET, -1);
  return true;
}

bool CLucidTextBuffer::ReadLinesInOrder(int fd, size_t sizeGuess, int& crlfMode, CLoadBlock& block,
                                        CLineArray& lines, const std::string& path) {
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  // The whole file into one block; the size taken by stat is a first guess.
  // It is read in pieces of kReadPiece bytes and each piece is cut into
  // lines while it is still in the processor's cache.
  // A first guess of one line per 32 bytes saves most of the vector's moves.
  lines.reserve(sizeGuess / 32 + 16);
  AdviseHugePages(lines.data(), lines.capacity() * sizeof(SLineInfo));
  bool modeKnown = crlfMode != CRLF_MODE_AUTO;
  size_t n = 0, i = 0;  // bytes read; before the mode is known, those searched for a line feed
  SCut cut;
  bool tooLong = false, tooBig = false, atEnd = false;
  auto storeLine = [&](size_t start, size_t end) {
    if (end - start > static_cast<size_t>(INT_MAX) || lines.size() >= static_cast<size_t>(INT_MAX)) {
      tooLong = true;
      return false;
    }
    // The table grows to twice its room: within the bound, or not at all.
    if (lines.size() == lines.capacity() && !FitsLoadBound(block.Size(), 2 * lines.capacity(), path)) {
      tooBig = true;
      return false;
    }
    lines.emplace_back();
    SetLoadedLine(lines.back(), block.Data() + start, end - start);
    return true;
  };
  while (!atEnd && !tooLong && !tooBig) {
    // Room for the size stat gave and one more read, which normally finds
    // the end; a file that grew since doubles the block.
    if (n + kLoadChunk > block.Size()) {
      const char* const old = block.Data();
      if (!block.Reserve(std::max(sizeGuess + kLoadChunk, 2 * block.Size()))) {
        errno = ENOMEM;
        m_lastError = ErrnoText("cannot hold", path);
        return false;
      }
      if (old != nullptr && old != block.Data())
        for (SLineInfo& li : lines) li.chars = block.Data() + (li.chars - old);
    }
    const ssize_t got = ::read(fd, block.Data() + n, std::min(static_cast<size_t>(kReadPiece), block.Size() - n));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      m_lastError = ErrnoText("cannot read", path);
      return false;
    }
    if (got == 0) atEnd = true;
    n += static_cast<size_t>(got);
    // The mode is known once a line feed has been read, or at the end.
    if (!modeKnown) {
      const char* lf = static_cast<const char*>(std::memchr(block.Data() + i, '\n', n - i));
      if (lf == nullptr && !atEnd) {
        i = n;
        continue;
      }
      // Looked at again from the start: the byte after the first line feed
      // decides, and a CR just before it.
      if (lf != nullptr && !atEnd && static_cast<size_t>(lf - block.Data()) + 1 >= n) continue;
      crlfMode = DetectMode(block.Data(), n);
      modeKnown = true;
    }
    // The lines whose whole separator lies in the bytes read so far.
    cut = CutLines(block.Data(), cut, n, n, SeparatorOf(crlfMode), storeLine);
  }
  if (!tooLong && !tooBig) storeLine(cut.lineStart, n);  // the last line, even when empty
  if (tooBig) return false;
  if (tooLong) {
    errno = EFBIG;
    m_lastError = ErrnoText("a line is too long, or there are too many lines, in", path);
    return false;
  }
  return true;
}

CLucidTextBuffer::ELoadRead CLucidTextBuffer::ReadLinesInParallel(int fd, size_t size, int& crlfMode,
                                                                  CLoadBlock& block, CLineArray& lines,
                                                                  const std::string& path, int& threads) {
  constexpr size_t kHuge = size_t{2} << 20;
  threads = m_loadSplit.maxThreads;
  if (threads <= 0) threads = static_cast<int>(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
  const size_t minPart = std::max<size_t>(1, m_loadSplit.minPart);
  const size_t wanted = std::min(static_cast<size_t>(threads), (size + minPart - 1) / minPart);
  if (wanted < 2) return ELoadRead::ReadInOrder;
  // Parts of whole huge pages where they are large, so that no two threads
  // fault the same one.
  size_t per = (size + wanted - 1) / wanted;
  if (per >= 2 * kHuge) per = (per + kHuge - 1) & ~(kHuge - 1);
  const int parts = static_cast<int>((size + per - 1) / per);
  if (parts < 2) return ELoadRead::ReadInOrder;
  if (!block.Reserve(size + kLoadChunk)) {
    errno = ENOMEM;
    m_lastError = ErrnoText("cannot hold", path);
    return ELoadRead::Failed;
  }
  char* const data = block.Data();

  // Each part's slots are written by its thread alone; the barrier's step
  // between phases runs on one thread while the others wait.
  struct SPart {
    size_t begin = 0, end = 0;  // bytes read by the part's thread
    int readErrno = 0;
    bool shortRead = false;     // the file ended early: it shrank
    size_t lineFrom = 0;        // the part's lines start here and end before the next part's
    size_t lines = 0, longest = 0, openLine = 0, firstLine = 0;
  };
  std::vector<SPart> part(static_cast<size_t>(parts));
  for (int k = 0; k < parts; ++k) {
    part[k].begin = static_cast<size_t>(k) * per;
    part[k].end = std::min(size, part[k].begin + per);
  }
  ELoadRead result = ELoadRead::Done;
  bool stop = false, allStarted = true;
  SSeparator sep;
  int phase = 0;
  size_t total = 0;
  auto betweenPhases = [&]() noexcept {
    if (phase == 0) {
      // After the reads: errors, a file that changed size, the mode, and
      // where each part's lines begin (from the end, so each search stops
      // at the next part's first line start and all of them read each byte
      // at most once).
      char extra = 0;
      for (const SPart& p : part)
        if (p.readErrno != 0) {
          errno = p.readErrno;
          m_lastError = ErrnoText("cannot read", path);
          result = ELoadRead::Failed;
        }
      if (result != ELoadRead::Failed) {
        bool changed = !allStarted;
        for (const SPart& p : part) changed = changed || p.shortRead;
        ssize_t more;
        while ((more = ::pread(fd, &extra, 1, static_cast<off_t>(size))) < 0 && errno == EINTR) {
        }
        if (changed || more != 0) result = ELoadRead::ReadInOrder;
      }
      stop = result != ELoadRead::Done;
      if (!stop) {
        if (crlfMode == CRLF_MODE_AUTO) crlfMode = DetectMode(data, size);
        sep = SeparatorOf(crlfMode);
        size_t next = size;
        for (int k = parts - 1; k > 0; --k) part[k].lineFrom = next = FirstLineStart(data, part[k].begin, next, size, sep);
        part[0].lineFrom = 0;
      }
    } else if (phase == 1 && !stop) {
      // After the count: the limits, and the line array sized at once.
      size_t longest = 0;
      for (SPart& p : part) {
        p.firstLine = total;
        total += p.lines;
        longest = std::max(longest, p.longest);
      }
      size_t openLine = 0;  // the last line opens after the last separator
      for (int k = parts - 1; k >= 0; --k)
        if (part[k].lineFrom < (k + 1 < parts ? part[k + 1].lineFrom : size)) {
          openLine = part[k].openLine;
          break;
        }
      longest = std::max(longest, size - openLine);
      ++total;
      if (longest > static_cast<size_t>(INT_MAX) || total > static_cast<size_t>(INT_MAX)) {
        errno = EFBIG;
        m_lastError = ErrnoText("a line is too long, or there are too many lines, in", path);
        result = ELoadRead::Failed;
      } else if (!FitsLoadBound(size, total, path)) {
        result = ELoadRead::Failed;
      } else {
        try {
          lines.reserve(total);
          AdviseHugePages(lines.data(), total * sizeof(SLineInfo));
          lines.resize(total);  // left unset: the threads fill them
          SetLoadedLine(lines.back(), data + openLine, size - openLine);
        } catch (const std::bad_alloc&) {
          errno = ENOMEM;
          m_lastError = ErrnoText("cannot hold", path);
          result = ELoadRead::Failed;
        }
      }
      stop = result != ELoadRead::Done;
    }
    ++phase;
  };
  threads = parts;
  std::barrier sync(parts, betweenPhases);
  auto work = [&](int k) {
    SPart& p = part[static_cast<size_t>(k)];
    for (size_t at = p.begin; at < p.end;) {
      const ssize_t got = ::pread(fd, data + at, std::min<size_t>(p.end - at, size_t{1} << 30), static_cast<off_t>(at));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) p.readErrno = errno;
      if (got == 0) p.shortRead = true;
      if (got <= 0) break;
      at += static_cast<size_t>(got);
    }
    sync.arrive_and_wait();
    const size_t to = k + 1 < parts ? part[static_cast<size_t>(k) + 1].lineFrom : size;
    if (!stop)
      p.openLine = CutLines(data, {p.lineFrom, p.lineFrom}, to, size, sep, [&](size_t start, size_t end) {
        ++p.lines;
        p.longest = std::max(p.longest, end - start);
        return true;
      }).lineStart;
    sync.arrive_and_wait();
    if (!stop) {
      SLineInfo* line = lines.data() + p.firstLine;
      CutLines(data, {p.lineFrom, p.lineFrom}, to, size, sep,
               [&](size_t start, size_t end) {
                 SetLoadedLine(*line++, data + start, end - start);
                 return true;
               });
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<size_t>(parts) - 1);
  for (int k = 1; k < parts; ++k) {
    try {
      helpers.emplace_back(work, k);
    } catch (const std::exception&) {
      // Fewer threads than parts: the parts not read make the load fall
      // back to reading in order; the barrier stops waiting for them.
      allStarted = false;
      for (int missing = k; missing < parts; ++missing) sync.arrive_and_drop();
      break;
    }
  }
  work(0);
  for (std::thread& t : helpers) t.join();
  return result;
}
