// The lines of CLucidTextBuffer: load, atomic save, edits
// without undo, line flags and bookmarks, the views and their contexts.
//
// Loading reads the whole file into one block (growing the block when the
// file grew since its size was taken) and ends a line where
// the whole separator has matched. A mismatching byte restarts the match
// without being tested again (so in CR LF mode the bytes CR CR LF end no
// line); the scan looks for the separator's first byte 64 bytes at a time,
// which gives the same lines as a byte-by-byte loop. The lines point into the
// block; nothing is copied. Saving writes a temporary
// file "CRE.XXXXXX" in the target's own folder, flushes it to the disk,
// gives it the target's mode and renames it over the target, so a failed
// save leaves the old file whole; the temporary file never outlives it.
#include "ide/editor/core/TextBuffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kSeparators[] = {"\r\n", "\n\r", "\n"};

std::string ErrnoText(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// Writes all bytes, retrying after interruptions and partial writes.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Asks for huge pages over the whole 2 MB pages inside [data, data + size),
// so that touching new memory faults once per 2 MB instead of per 4 KB.
void AdviseHugePages(const void* data, size_t size) {
  constexpr uintptr_t kHuge = 2u << 20;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kHuge - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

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

int DetectMode(const char* chunk, size_t n) {
  const char* lf = static_cast<const char*>(std::memchr(chunk, '\n', n));
  if (lf == nullptr) return CRLF_MODE_DOS;
  size_t i = static_cast<size_t>(lf - chunk);
  if (i > 0 && chunk[i - 1] == '\r') return CRLF_MODE_DOS;
  if (i + 1 < n && chunk[i + 1] == '\r') return CRLF_MODE_LFCR;
  return CRLF_MODE_UNIX;
}

}  // namespace

// ---- Update contexts ----

void CInsertContext::RecalcPoint(CTextPos& pos) {
  if (pos.y < m_ptStart.y) return;
  if (pos.y > m_ptStart.y) {
    pos.y += m_ptEnd.y - m_ptStart.y;
    return;
  }
  if (pos.x <= m_ptStart.x) return;
  pos.y += m_ptEnd.y - m_ptStart.y;
  pos.x = m_ptEnd.x + (pos.x - m_ptStart.x);
}

void CDeleteContext::RecalcPoint(CTextPos& pos) {
  if (pos.y < m_ptStart.y) return;
  if (pos.y > m_ptEnd.y) {
    pos.y -= m_ptEnd.y - m_ptStart.y;
    return;
  }
  if (pos.y == m_ptEnd.y && pos.x >= m_ptEnd.x) {
    pos.y = m_ptStart.y;
    pos.x = m_ptStart.x + (pos.x - m_ptEnd.x);
    return;
  }
  if (pos.y == m_ptStart.y) {
    if (pos.x > m_ptStart.x) pos.x = m_ptStart.x;
    return;
  }
  pos = m_ptStart;
}

// ---- Lifecycle ----

CLucidTextBuffer::~CLucidTextBuffer() = default;

bool CLucidTextBuffer::InitNew(int crlfMode) {
  InsertLine("");
  // Records of an earlier text would be redone on this one.
  m_aUndoBuf.clear();
  m_nCRLFMode = crlfMode;
  m_bInit = true;
  m_bReadOnly = false;
  m_bModified = false;
  m_nUndoPosition = 0;
  m_nSyncPosition = 0;
  m_bUndoGroup = m_bUndoBeginGroup = false;
  m_nUndoBufSize = kUndoBufSize;
  m_nDroppedUndoGroups = 0;
  UpdateViews(nullptr, nullptr, UPDATE_RESET, -1);
  return true;
}

void CLucidTextBuffer::FreeAll() {
  m_aLines.clear();
  m_aLines.shrink_to_fit();
  m_loadBlock.Free();
  m_aUndoBuf.clear();
  m_nUndoPosition = 0;
  m_nSyncPosition = 0;
  m_bInit = false;
}

void CLucidTextBuffer::TakeTextOf(CLucidTextBuffer& other) {
  m_aLines.swap(other.m_aLines);
  m_loadBlock.Swap(other.m_loadBlock);  // the loaded lines point into their block
  other.FreeAll();
  m_nCRLFMode = other.m_nCRLFMode;
  m_aUndoBuf.clear();
  m_nUndoPosition = 0;
  m_nSyncPosition = 0;
  m_bUndoGroup = m_bUndoBeginGroup = false;
  m_bInit = true;
  SetModified(false);
  UpdateViews(nullptr, nullptr, UPDATE_RESET, -1);
}

// ---- Lines ----

CLucidTextBuffer::SLineInfo CLucidTextBuffer::MakeLine(const char* text, int length) {
  SLineInfo li;
  if (text == nullptr || length < 0) length = 0;
  li.length = length;
  li.capacity = (length / 16 + 1) * 16;
  li.chars = new char[static_cast<size_t>(li.capacity)];
  li.owned = true;
  if (length > 0) std::memcpy(li.chars, text, static_cast<size_t>(length));
  return li;
}

CLucidTextBuffer::SLineInfo CLucidTextBuffer::MakeLoadedLine(char* text, size_t length) {
  SLineInfo li;
  li.chars = text;
  li.length = static_cast<int32_t>(length);
  li.capacity = static_cast<int32_t>((length / 16 + 1) * 16);  // what an owned copy would take
  return li;
}

bool CLucidTextBuffer::CLoadBlock::Reserve(size_t size) {
  if (size <= m_size) return true;
  size = (size + 4095) & ~static_cast<size_t>(4095);
  // Not mremap: the huge-page advice splits the mapping, which mremap refuses.
  void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (data == MAP_FAILED) return false;
  AdviseHugePages(data, size);
  if (m_data != nullptr) {
    std::memcpy(data, m_data, m_size);
    ::munmap(m_data, m_size);
  }
  m_data = static_cast<char*>(data);
  m_size = size;
  return true;
}

void CLucidTextBuffer::CLoadBlock::Free() {
  if (m_data != nullptr) ::munmap(m_data, m_size);
  m_data = nullptr;
  m_size = 0;
}

void CLucidTextBuffer::InsertLine(const char* text, int length, int index) {
  if (length == -1) length = text == nullptr ? 0 : static_cast<int>(std::strlen(text));
  SLineInfo li = MakeLine(text, length);
  if (index < 0 || index >= GetLineCount()) m_aLines.push_back(std::move(li));
  else m_aLines.insert(m_aLines.begin() + index, std::move(li));
}

void CLucidTextBuffer::AppendLine(int index, const char* text, int length) {
  if (text == nullptr || index < 0 || index >= GetLineCount()) return;
  if (length == -1) length = static_cast<int>(std::strlen(text));
  if (length <= 0) return;
  SLineInfo& li = m_aLines[index];
  // A loaded line's bytes are followed by the next line's: it moves first.
  if (!li.owned || li.length + length >= li.capacity) {
    int capacity = ((li.length + length) / 16 + 1) * 16;
    char* chars = new char[static_cast<size_t>(capacity)];
    if (li.length > 0) std::memcpy(chars, li.chars, static_cast<size_t>(li.length));
    li.Release();
    li.chars = chars;
    li.owned = true;
    li.capacity = capacity;
  }
  std::memcpy(li.chars + li.length, text, static_cast<size_t>(length));
  li.length += length;
}

// ---- Load and save ----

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
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  // The whole file into one block; the size taken by stat is a first guess.
  // It is read in pieces of kReadPiece bytes and each piece is cut into
  // lines while it is still in the processor's cache; the lines are built
  // aside, so a failed load leaves the old text as it was.
  CLoadBlock block;
  std::vector<SLineInfo> lines;
  // A first guess of one line per 32 bytes saves most of the vector's moves.
  lines.reserve(static_cast<size_t>(st.st_size) / 32 + 16);
  AdviseHugePages(lines.data(), lines.capacity() * sizeof(SLineInfo));
  if (crlfMode < CRLF_MODE_AUTO || crlfMode > CRLF_MODE_UNIX) crlfMode = CRLF_MODE_DOS;
  const char* sep = crlfMode == CRLF_MODE_AUTO ? nullptr : kSeparators[crlfMode];
  CLoadLineScanner scanner;
  size_t n = 0, i = 0, lineStart = 0;
  bool tooLong = false, atEnd = false;
  auto storeLine = [&](size_t end) {
    if (end - lineStart > static_cast<size_t>(INT_MAX) || lines.size() >= static_cast<size_t>(INT_MAX)) {
      tooLong = true;
      return;
    }
    lines.push_back(MakeLoadedLine(block.Data() + lineStart, end - lineStart));
  };
  // Ends the lines whose whole separator lies in the bytes read so far. A
  // mismatching byte restarts the match without being tested again.
  auto cutLines = [&] {
    const char* const data = block.Data();
    const char s0 = sep[0], s1 = sep[1];
    while (!tooLong && i < n) {
      const size_t j = scanner.Next(data, s0, i, n);
      if (j == n) {
        i = n;
        break;
      }
      if (s1 == 0) {
        storeLine(j);
        lineStart = i = j + 1;
      } else if (j + 1 >= n) {
        i = j;  // tested again with the next piece; at the end it stays in the last line
        break;
      } else if (data[j + 1] == s1) {
        storeLine(j);
        lineStart = i = j + 2;
      } else {
        i = j + 2;
      }
    }
  };
  while (!atEnd && !tooLong) {
    // Room for the size stat gave and one more read, which normally finds
    // the end; a file that grew since doubles the block.
    if (n + kLoadChunk > block.Size()) {
      const char* const old = block.Data();
      if (!block.Reserve(std::max(static_cast<size_t>(st.st_size) + kLoadChunk, 2 * block.Size()))) {
        errno = ENOMEM;
        m_lastError = ErrnoText("cannot hold", path);
        ::close(fd);
        return false;
      }
      if (old != nullptr && old != block.Data())
        for (SLineInfo& li : lines) li.chars = block.Data() + (li.chars - old);
    }
    const ssize_t got = ::read(fd, block.Data() + n, std::min(static_cast<size_t>(kReadPiece), block.Size() - n));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      m_lastError = ErrnoText("cannot read", path);
      ::close(fd);
      return false;
    }
    if (got == 0) atEnd = true;
    n += static_cast<size_t>(got);
    // The mode is known once a line feed has been read, or at the end.
    if (sep == nullptr) {
      const char* lf = static_cast<const char*>(std::memchr(block.Data() + i, '\n', n - i));
      if (lf == nullptr && !atEnd) {
        i = n;
        continue;
      }
      // Looked at again from the start: the byte after the first line feed
      // decides, and a CR just before it.
      if (lf != nullptr && !atEnd && static_cast<size_t>(lf - block.Data()) + 1 >= n) continue;
      crlfMode = DetectMode(block.Data(), n);
      sep = kSeparators[crlfMode];
      i = 0;
    }
    cutLines();
  }
  ::close(fd);
  if (!tooLong) storeLine(n);  // the last line, even when empty
  if (tooLong) {
    errno = EFBIG;
    m_lastError = ErrnoText("a line is too long, or there are too many lines, in", path);
    return false;  // the old text stays
  }
  m_aLines.swap(lines);
  m_loadBlock.Swap(block);  // the old text's block goes with `block`
  m_nCRLFMode = crlfMode;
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

bool CLucidTextBuffer::SaveToFile(const std::string& path, int crlfMode, bool clearModified) {
  m_lastError.clear();
  // A symbolic link is followed: the file it names is replaced, the link stays.
  std::string target = path;
  struct stat st {};
  bool exists = ::stat(path.c_str(), &st) == 0;
  struct stat lst {};
  if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real != nullptr) {
      target = real;
      std::free(real);
    }
  }
  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  std::string tempPath = folder + "/CRE.XXXXXX";
  int fd = ::mkstemp(tempPath.data());
  if (fd < 0) {
    m_lastError = ErrnoText("cannot create a temporary file in", folder);
    return false;
  }
  bool ok = true;
  if (crlfMode == CRLF_MODE_AUTO) crlfMode = m_nCRLFMode;
  if (crlfMode < 0 || crlfMode > 2) crlfMode = CRLF_MODE_DOS;
  const std::string_view sep = kSeparators[crlfMode];
  // The bytes go out as runs of memory that already hold them in order: a
  // text loaded and saved in the same mode is its load block, written in a
  // few large writes. Short runs (edited lines, separators from the table)
  // are gathered into 1 MB writes. Saving 100 MB of C unchanged is then
  // mostly the kernel's copy into the page cache and the flush to disk.
  constexpr size_t kGather = 1 << 20, kDirect = 64 << 10;
  std::string out;
  out.reserve(kGather);
  const char* runStart = nullptr;
  size_t runLength = 0;
  auto flushRun = [&] {
    if (runLength >= kDirect) {
      ok = ok && WriteAll(fd, out.data(), out.size()) && WriteAll(fd, runStart, runLength);
      out.clear();
    } else if (runLength > 0) {
      out.append(runStart, runLength);
      if (out.size() >= kGather) {
        ok = ok && WriteAll(fd, out.data(), out.size());
        out.clear();
      }
    }
    runStart = nullptr;
    runLength = 0;
  };
  auto emit = [&](const char* bytes, size_t length) {
    if (runStart != nullptr && bytes == runStart + runLength) {
      runLength += length;
      return;
    }
    flushRun();
    runStart = bytes;
    runLength = length;
  };
  const char* const blockBegin = m_loadBlock.Data();
  const char* const blockEnd = blockBegin + m_loadBlock.Size();
  const int count = GetLineCount();
  for (int line = 0; ok && line < count; ++line) {
    const char* chars = GetLineChars(line);
    const size_t length = static_cast<size_t>(GetLineLength(line));
    emit(chars, length);
    if (line + 1 == count) break;
    // A loaded line is usually followed in its block by the separator.
    const char* after = chars + length;
    const bool inBlock = blockBegin != nullptr && chars >= blockBegin && after <= blockEnd &&
                         sep.size() <= static_cast<size_t>(blockEnd - after);
    const bool sepFollows = inBlock && after[0] == sep[0] && (sep.size() == 1 || after[1] == sep[1]);
    emit(sepFollows ? after : sep.data(), sep.size());
  }
  flushRun();
  ok = ok && WriteAll(fd, out.data(), out.size());
  if (!ok) m_lastError = ErrnoText("cannot write", tempPath);
  // The new file takes the old one's mode; a new file the umask's.
  mode_t mode = 0;
  if (exists) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (ok && ::fchmod(fd, mode) != 0) {
    ok = false;
    m_lastError = ErrnoText("cannot set the mode of", tempPath);
  }
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    m_lastError = ErrnoText("cannot flush", tempPath);
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    m_lastError = ErrnoText("cannot close", tempPath);
  }
  // One atomic rename replaces the old file; it is never removed first.
  if (ok && ::rename(tempPath.c_str(), target.c_str()) != 0) {
    ok = false;
    m_lastError = ErrnoText("cannot replace", target);
  }
  if (!ok) {
    ::unlink(tempPath.c_str());
    return false;
  }
  if (clearModified) {
    SetModified(false);
    m_nSyncPosition = m_nUndoPosition;
  }
  return true;
}

// ---- Flags and bookmarks ----

int CLucidTextBuffer::FindLineWithFlag(uint32_t mask) const {
  for (int i = 0; i < GetLineCount(); ++i)
    if (m_aLines[i].flags & mask) return i;
  return -1;
}

int CLucidTextBuffer::GetLineWithFlag(uint32_t mask) const {
  if (mask == 0 || (mask & (mask - 1)) != 0) return -1;
  return FindLineWithFlag(mask);
}

void CLucidTextBuffer::SetLineFlag(int line, uint32_t flag, bool set, bool removeFromPrevious) {
  if (flag == 0 || (flag & (flag - 1)) != 0) return;
  if (line == -1) {
    line = FindLineWithFlag(flag);
    if (line == -1) return;
    removeFromPrevious = false;
  }
  if (line < 0 || line >= GetLineCount()) return;
  uint32_t newFlags = set ? (m_aLines[line].flags | flag) : (m_aLines[line].flags & ~flag);
  if (newFlags == m_aLines[line].flags) return;
  if (removeFromPrevious && set) {
    int previous = FindLineWithFlag(flag);
    if (previous >= 0) {
      m_aLines[previous].flags &= ~flag;
      UpdateViews(nullptr, nullptr, UPDATE_SINGLELINE | UPDATE_FLAGSONLY, previous);
    }
  }
  m_aLines[line].flags = newFlags;
  UpdateViews(nullptr, nullptr, UPDATE_SINGLELINE | UPDATE_FLAGSONLY, line);
}

int CLucidTextBuffer::FindNextBookmarkLine(int line) const {
  const int count = GetLineCount();
  if (count == 0) return -1;
  if (line < 0 || line >= count) line = 0;
  if (m_aLines[line].flags & LF_BOOKMARK) ++line;
  for (int i = line; i < count; ++i)
    if (m_aLines[i].flags & LF_BOOKMARK) return i;
  for (int i = 0; i < count; ++i)
    if (m_aLines[i].flags & LF_BOOKMARK) return i;
  return -1;
}

int CLucidTextBuffer::FindPrevBookmarkLine(int line) const {
  const int count = GetLineCount();
  if (count == 0) return -1;
  if (line < 0 || line >= count) line = count - 1;
  if (m_aLines[line].flags & LF_BOOKMARK) --line;
  for (int i = line; i >= 0; --i)
    if (m_aLines[i].flags & LF_BOOKMARK) return i;
  for (int i = count - 1; i >= 0; --i)
    if (m_aLines[i].flags & LF_BOOKMARK) return i;
  return -1;
}

// ---- Text ----

void CLucidTextBuffer::GetText(int startLine, int startChar, int endLine, int endChar, std::string& text,
                               const char* separator) const {
  text.clear();
  const int count = GetLineCount();
  if (startLine < 0 || endLine >= count || startLine > endLine) return;
  startChar = std::clamp(startChar, 0, GetLineLength(startLine));
  endChar = std::clamp(endChar, 0, GetLineLength(endLine));
  const std::string_view sep = separator != nullptr ? separator : "\r\n";
  if (startLine == endLine) {
    if (endChar > startChar) text.assign(GetLineChars(startLine) + startChar, static_cast<size_t>(endChar - startChar));
  } else {
    size_t size = static_cast<size_t>(GetLineLength(startLine) - startChar) + static_cast<size_t>(endChar);
    for (int i = startLine + 1; i < endLine; ++i) size += static_cast<size_t>(GetLineLength(i));
    size += sep.size() * static_cast<size_t>(endLine - startLine);
    text.reserve(size);
    text.append(GetLineChars(startLine) + startChar, static_cast<size_t>(GetLineLength(startLine) - startChar));
    for (int i = startLine + 1; i < endLine; ++i) {
      text.append(sep);
      text.append(GetLineChars(i), static_cast<size_t>(GetLineLength(i)));
    }
    text.append(sep);
    text.append(GetLineChars(endLine), static_cast<size_t>(endChar));
  }
  text.shrink_to_fit();
}

bool CLucidTextBuffer::InternalDeleteText(ILucidTextBufferView* source, int startLine, int startChar, int endLine,
                                          int endChar) {
  if (m_bReadOnly) return false;
  const int count = GetLineCount();
  if (startLine < 0 || endLine >= count || startLine > endLine) return false;
  if (startChar < 0 || startChar > GetLineLength(startLine) || endChar < 0 || endChar > GetLineLength(endLine))
    return false;
  if (startLine == endLine && endChar < startChar) return false;
  CDeleteContext context({startChar, startLine}, {endChar, endLine});
  uint32_t hints;
  if (startLine == endLine) {
    SLineInfo& li = m_aLines[startLine];
    if (endChar < li.length)
      std::memmove(li.chars + startChar, li.chars + endChar, static_cast<size_t>(li.length - endChar));
    li.length -= endChar - startChar;
    hints = UPDATE_SINGLELINE | UPDATE_HORZRANGE;
  } else {
    std::string rest(GetLineChars(endLine) + endChar, static_cast<size_t>(GetLineLength(endLine) - endChar));
    m_aLines.erase(m_aLines.begin() + startLine + 1, m_aLines.begin() + endLine + 1);
    m_aLines[startLine].length = startChar;
    AppendLine(startLine, rest.data(), static_cast<int>(rest.size()));
    hints = UPDATE_HORZRANGE | UPDATE_VERTRANGE;
  }
  UpdateViews(source, &context, hints, startLine);
  if (!m_bModified) SetModified(true);
  return true;
}

bool CLucidTextBuffer::InternalInsertText(ILucidTextBufferView* source, int line, int pos, const char* text,
                                          int& endLine, int& endChar) {
  return InternalInsertText(source, line, pos, std::string_view(text != nullptr ? text : ""), endLine, endChar);
}

bool CLucidTextBuffer::InternalInsertText(ILucidTextBufferView* source, int line, int pos, std::string_view text,
                                          int& endLine, int& endChar) {
  // Segments end at a CR or at the end; CR LF is one separator, a lone LF
  // an ordinary character.
  std::vector<std::string_view> parts;
  for (;;) {
    size_t segment = std::min(text.find('\r'), text.size());
    parts.push_back(text.substr(0, segment));
    if (segment == text.size()) break;
    ++segment;                                                       // the CR
    if (segment < text.size() && text[segment] == '\n') ++segment;  // CR LF
    text.remove_prefix(segment);
  }
  return InternalInsertParts(source, line, pos, parts, endLine, endChar);
}

bool CLucidTextBuffer::InternalInsertParts(ILucidTextBufferView* source, int line, int pos,
                                           const std::vector<std::string_view>& parts, int& endLine, int& endChar) {
  if (m_bReadOnly || parts.empty()) return false;
  if (line < 0 || line >= GetLineCount() || pos < 0 || pos > GetLineLength(line)) return false;
  std::string rest(GetLineChars(line) + pos, static_cast<size_t>(GetLineLength(line) - pos));
  m_aLines[line].length = pos;
  AppendLine(line, parts[0].data(), static_cast<int>(parts[0].size()));
  // The further parts become new lines, inserted in one step so that a
  // paste of many lines moves the lines after it once.
  if (parts.size() > 1) {
    std::vector<SLineInfo> added;
    added.reserve(parts.size() - 1);
    for (size_t i = 1; i < parts.size(); ++i) added.push_back(MakeLine(parts[i].data(), static_cast<int>(parts[i].size())));
    m_aLines.insert(m_aLines.begin() + line + 1, std::make_move_iterator(added.begin()),
                    std::make_move_iterator(added.end()));
  }
  endLine = line + static_cast<int>(parts.size()) - 1;
  endChar = GetLineLength(endLine);
  AppendLine(endLine, rest.data(), static_cast<int>(rest.size()));
  const bool newLines = parts.size() > 1;
  CInsertContext context({pos, line}, {endChar, endLine});
  UpdateViews(source, &context, newLines ? (UPDATE_HORZRANGE | UPDATE_VERTRANGE) : (UPDATE_SINGLELINE | UPDATE_HORZRANGE),
              line);
  if (!m_bModified) SetModified(true);
  return true;
}

// ---- Views ----

void CLucidTextBuffer::AddView(ILucidTextBufferView* view) {
  if (view != nullptr) m_views.push_back(view);
}

void CLucidTextBuffer::RemoveView(ILucidTextBufferView* view) {
  auto it = std::find(m_views.begin(), m_views.end(), view);
  if (it != m_views.end()) m_views.erase(it);
}

void CLucidTextBuffer::UpdateViews(ILucidTextBufferView* source, CUpdateContext* context, uint32_t hints, int line) {
  // A view may detach itself while being told; walk a copy.
  std::vector<ILucidTextBufferView*> views = m_views;
  for (ILucidTextBufferView* view : views) view->UpdateView(source, context, hints, line);
}

ILucidTextBufferView* CLucidTextBuffer::GetNextView(int& position) const {
  if (position < 0 || position >= static_cast<int>(m_views.size())) {
    position = -1;
    return nullptr;
  }
  ILucidTextBufferView* view = m_views[static_cast<size_t>(position)];
  ++position;
  if (position >= static_cast<int>(m_views.size())) position = -1;
  return view;
}
