// The lines of CLucidTextBuffer: atomic save, edits without undo, line
// flags and bookmarks, the views and their contexts (the load is in
// TextBufferLoad.cpp). Saving writes a temporary file in the target's own
// folder, flushes it to the disk, gives it the target's mode and renames it
// over the target, so a failed save leaves the old file whole. The
// temporary file is named "CRE~NAME~PID~XXXXXX" (NAME the target's name,
// PID the saving process): one that a killed save left behind is known as
// the editor's own for that file, and the next save of the file removes
// those whose process is gone.
#include "ide/editor/core/TextBuffer.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "ide/editor/core/TextBufferFiles.h"

namespace {

using lucid_text_files::ErrnoText;
using lucid_text_files::kSeparators;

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

// The start of the temporary files' names for a target name, with the
// process's id: "CRE~NAME~PID~". A long name is cut so that the whole
// temporary name fits in a folder entry.
std::string TemporaryPrefix(const std::string& name, pid_t pid) {
  constexpr size_t kNameRoom = 200;
  std::string cut = name.substr(0, kNameRoom);
  return "CRE~" + cut + "~" + std::to_string(pid) + "~";
}

// Removes the temporary files of `name` in `folder` whose saving process
// no longer runs: what a save that was killed before its rename left.
void RemoveStaleTemporaries(const std::string& folder, const std::string& name) {
  const std::string head = "CRE~" + name.substr(0, 200) + "~";
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (dirent* entry = ::readdir(dir)) {
    const std::string file = entry->d_name;
    if (file.size() <= head.size() + 8 || file.compare(0, head.size(), head) != 0) continue;
    // PID~XXXXXX after the head, the pid in decimal digits only.
    const std::string rest = file.substr(head.size());
    const size_t tilde = rest.find('~');
    if (tilde == std::string::npos || tilde == 0 || tilde > 9 || rest.size() != tilde + 7) continue;
    if (rest.find_first_not_of("0123456789") != tilde) continue;
    const pid_t pid = static_cast<pid_t>(std::atol(rest.substr(0, tilde).c_str()));
    if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    const std::string path = folder + "/" + file;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
  }
  ::closedir(dir);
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
  SLineInfo li{};
  if (text == nullptr || length < 0) length = 0;
  li.length = length;
  li.capacity = (length / 16 + 1) * 16;
  li.chars = new char[static_cast<size_t>(li.capacity)];
  li.owned = true;
  if (length > 0) std::memcpy(li.chars, text, static_cast<size_t>(length));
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
  // A file without write permission is not replaced: the rename would
  // succeed in a writable folder all the same.
  if (exists && ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)) {
    m_lastError = "cannot replace " + target + ": the file is read-only";
    return false;
  }
  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  RemoveStaleTemporaries(folder, name);
  std::string tempPath = folder + "/" + TemporaryPrefix(name, ::getpid()) + "XXXXXX";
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
