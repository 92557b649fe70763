// The lines of CLucidTextBuffer: load, atomic save, edits
// without undo, line flags and bookmarks, the views and their contexts.
//
// Loading reads 32 KB chunks and ends a line where the whole separator has
// matched. A mismatching byte restarts the match without being tested
// again (so in CR LF mode the bytes CR CR LF end no line); the scan looks
// for the separator's first byte with memchr and copies runs, which gives
// the same lines as a byte-by-byte loop. Saving writes a temporary
// file "CRE.XXXXXX" in the target's own folder, flushes it to the disk,
// gives it the target's mode and renames it over the target, so a failed
// save leaves the old file whole; the temporary file never outlives it.
#include "ide/editor/core/TextBuffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
  UpdateViews(nullptr, nullptr, UPDATE_RESET, -1);
  return true;
}

void CLucidTextBuffer::FreeAll() {
  m_aLines.clear();
  m_aLines.shrink_to_fit();
  m_loadBlocks.clear();
  m_loadNext = nullptr;
  m_loadLeft = 0;
  m_aUndoBuf.clear();
  m_nUndoPosition = 0;
  m_nSyncPosition = 0;
  m_bInit = false;
}

void CLucidTextBuffer::TakeTextOf(CLucidTextBuffer& other) {
  m_aLines.swap(other.m_aLines);
  m_loadBlocks.swap(other.m_loadBlocks);
  std::swap(m_loadNext, other.m_loadNext);
  std::swap(m_loadLeft, other.m_loadLeft);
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

CLucidTextBuffer::SLineInfo CLucidTextBuffer::MakeLoadedLine(const char* text, size_t length) {
  constexpr size_t kBlock = 4 << 20;
  SLineInfo li;
  li.length = static_cast<int32_t>(length);
  li.capacity = static_cast<int32_t>((length / 16 + 1) * 16);
  const size_t capacity = static_cast<size_t>(li.capacity);
  if (capacity > m_loadLeft) {
    if (capacity > kBlock / 4) return MakeLine(text, static_cast<int>(length));  // a long line: its own
    m_loadBlocks.emplace_back(new char[kBlock]);
    m_loadNext = m_loadBlocks.back().get();
    m_loadLeft = kBlock;
  }
  li.chars = m_loadNext;
  m_loadNext += capacity;
  m_loadLeft -= capacity;
  if (length > 0) std::memcpy(li.chars, text, length);
  return li;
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
  if (li.length + length >= li.capacity) {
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
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    m_lastError = ErrnoText("cannot open", path);
    return false;
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  std::unique_ptr<char[]> chunk(new char[kLoadChunk]);
  auto readChunk = [&](size_t& got) {
    got = 0;
    while (got < static_cast<size_t>(kLoadChunk)) {
      ssize_t n = ::read(fd, chunk.get() + got, kLoadChunk - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        m_lastError = ErrnoText("cannot read", path);
        return false;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    return true;
  };
  size_t n = 0;
  if (!readChunk(n)) {
    ::close(fd);
    return false;
  }
  if (crlfMode == CRLF_MODE_AUTO) crlfMode = DetectMode(chunk.get(), n);
  if (crlfMode < 0 || crlfMode > 2) crlfMode = CRLF_MODE_DOS;
  m_nCRLFMode = crlfMode;
  const char* sep = kSeparators[crlfMode];
  const size_t sepLength = std::strlen(sep);
  const char s0 = sep[0], s1 = sep[1];

  m_aLines.clear();
  m_loadBlocks.clear();
  m_loadNext = nullptr;
  m_loadLeft = 0;
  // Growing the array by 4096 entries at a time is quadratic; a geometric growth (the
  // vector's) keeps a load of millions of lines linear, and a first guess
  // of one line per 32 bytes saves most of the moves.
  m_aLines.reserve(static_cast<size_t>(st.st_size / 32 + 16));
  std::string pending;  // the line assembly buffer: the start of a line begun in an earlier chunk
  pending.reserve(256);
  bool matchedFirst = false;  // the previous byte matched the separator's first byte
  auto storeLine = [&](const char* data, size_t length, bool dropLast) {
    // The line is pending + data[0, length); dropLast removes its last byte
    // (the separator's first byte, when the separator has two).
    if (dropLast) {
      if (length > 0) --length;
      else if (!pending.empty()) pending.pop_back();
    }
    if (pending.empty()) {
      m_aLines.push_back(MakeLoadedLine(data, length));
    } else {
      pending.append(data, length);
      m_aLines.push_back(MakeLoadedLine(pending.data(), pending.size()));
      pending.clear();
    }
  };
  for (;;) {
    const char* data = chunk.get();
    size_t i = 0, lineStart = 0;
    while (i < n) {
      if (matchedFirst) {
        matchedFirst = false;
        char b = data[i++];
        if (b == s1) storeLine(data + lineStart, i - 1 - lineStart, true), lineStart = i;
        continue;  // a mismatch restarts the match without testing this byte
      }
      const void* hit = std::memchr(data + i, s0, n - i);
      if (hit == nullptr) {
        i = n;
        break;
      }
      size_t j = static_cast<size_t>(static_cast<const char*>(hit) - data);
      i = j + 1;
      if (sepLength == 1) {
        storeLine(data + lineStart, j - lineStart, false);
        lineStart = i;
      } else {
        matchedFirst = true;
      }
    }
    if (lineStart < n) pending.append(data + lineStart, n - lineStart);
    if (pending.size() > static_cast<size_t>(INT_MAX) - kLoadChunk) {
      errno = EFBIG;
      m_lastError = ErrnoText("a line is too long in", path);
      ::close(fd);
      return false;
    }
    if (n < static_cast<size_t>(kLoadChunk)) break;
    if (!readChunk(n)) {
      ::close(fd);
      return false;  // the lines so far stay; the buffer stays uninitialised
    }
    if (n == 0) break;
  }
  ::close(fd);
  storeLine(pending.data(), 0, false);  // the last line, even when empty
  m_bInit = true;
  m_bReadOnly = (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
  m_bModified = false;
  m_bUndoGroup = m_bUndoBeginGroup = false;
  m_aUndoBuf.clear();  // records of an earlier text would be redone on this one
  m_nUndoPosition = 0;
  m_nSyncPosition = 0;
  m_nUndoBufSize = kUndoBufSize;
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
  // Lines are gathered into 1 MB writes.
  std::string out;
  out.reserve(1 << 20);
  const int count = GetLineCount();
  for (int line = 0; ok && line < count; ++line) {
    out.append(GetLineChars(line), static_cast<size_t>(GetLineLength(line)));
    if (line + 1 < count) out.append(sep);
    if (out.size() >= (1 << 20) || line + 1 == count) {
      ok = WriteAll(fd, out.data(), out.size());
      out.clear();
    }
  }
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
