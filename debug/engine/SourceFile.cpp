// The source text view. BuildLineIndex reads the file once from the start in
// large blocks and finds the line feeds sixteen bytes at a time; GetLine moves the window
// to the 16 KB step below the line's start when the line is not inside it,
// so a line of up to 255 characters always lies wholly in the window (a
// window reaches at least 48 KB past its step). Nothing is taken from the
// window beyond what was read: a file that shrank or vanished after it was
// indexed gives "no line", never bytes past the buffer.
#include "debug/engine/SourceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Writes the offset of every line feed of `bytes` (at file offset `base`)
// into `table` from entry `count` on, and returns the new count; it stops
// after the block that passes `limit` entries (the table has 64 entries of
// room past it). 64 bytes are compared at once and the line feeds taken from
// the bit mask. A memchr per line cost about as much as reading the file
// (60000 lines of 78 bytes: indexing took 2.2 times the read), 16 bytes a
// step with push_back 2.9, this 1.5.
std::size_t NoteLineFeeds(const char* bytes, std::size_t length, uint32_t base, uint32_t* table, std::size_t count,
                          std::size_t limit) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i feed = _mm_set1_epi8('\n');
  for (; i + 64 <= length && count <= limit; i += 64) {
    const char* at = bytes + i;
    uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
      mask |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, feed)))} << (16 * part);
    }
    const uint32_t offset = base + static_cast<uint32_t>(i);
    while (mask != 0) {
      table[count++] = offset + static_cast<uint32_t>(__builtin_ctzll(mask));
      mask &= mask - 1;
    }
  }
#endif
  for (; i < length && count <= limit; ++i)
    if (bytes[i] == '\n') table[count++] = base + static_cast<uint32_t>(i);
  return count;
}

}  // namespace

TSourceFile::TSourceFile(const char* path) {
  if (path == nullptr) return;
  try {
    path_ = path;
    pathCopied_ = true;
  } catch (const std::bad_alloc&) {
    pathCopied_ = false;
  }
}

TSourceFile::~TSourceFile() {
  if (fd_ >= 0) ::close(fd_);
}

ERRORCODE TSourceFile::Open() {
  if (fd_ >= 0) return EC_OK;
  if (!pathCopied_) return EC_NOFILE;
  do {
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) return EC_NOFILE;
  struct stat info;
  if (::fstat(fd_, &info) != 0 || S_ISDIR(info.st_mode)) {
    Close();
    return EC_NOFILE;
  }
  return EC_OK;
}

ERRORCODE TSourceFile::Create() {
  if (fd_ >= 0 || !pathCopied_) return EC_NOFILE;
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return fd_ < 0 ? EC_NOFILE : EC_OK;
}

ERRORCODE TSourceFile::Close() {
  if (fd_ < 0) return EC_NOFILE;
  ::close(fd_);
  fd_ = -1;
  return EC_OK;
}

int64_t TSourceFile::Size() {
  if (fd_ < 0) return -1;
  struct stat info;
  if (::fstat(fd_, &info) != 0) return -1;
  size_ = info.st_size;
  return size_;
}

int64_t TSourceFile::Read(void* buffer, std::size_t length) {
  if (fd_ < 0) return -1;
  std::size_t done = 0;
  while (done < length) {
    ssize_t got = ::read(fd_, static_cast<char*>(buffer) + done, length - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return done == 0 ? -1 : static_cast<int64_t>(done);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<int64_t>(done);
}

int64_t TSourceFile::Seek(int64_t position) {
  if (fd_ < 0) return -1;
  return ::lseek(fd_, position, SEEK_SET);
}

bool TSourceFile::FillWindow(uint32_t index) {
  const int64_t start = int64_t{index} * kWindowStep;
  if (Seek(start) != start) return false;
  int64_t got = Read(window_.data(), kWindowSize);
  if (got < 0) return false;
  windowIndex_ = index;
  windowLength_ = static_cast<uint32_t>(got);
  window_[windowLength_] = '\0';
  windowLoaded_ = true;
  return true;
}

int TSourceFile::LoadWindow(int64_t position) {
  if (position >= 0 && windowLoaded_) {
    const int64_t start = int64_t{windowIndex_} * kWindowStep;
    if (position >= start && position < start + windowLength_) return 0;
  }
  const bool opened = fd_ < 0;
  if (opened && Open() != EC_OK) return -1;
  int result = 0;
  try {
    if (window_.size() != kWindowSize + 1) window_.assign(kWindowSize + 1, '\0');
    if (position < 0) {
      if (size_ < 0 && Size() < 0) result = -1;
      else if (!FillWindow(0)) result = -1;
    } else if (position / kWindowStep > UINT32_MAX || !FillWindow(static_cast<uint32_t>(position / kWindowStep))) {
      result = -1;
    }
  } catch (const std::bad_alloc&) {
    result = -1;
  }
  if (result != 0) windowLoaded_ = false;
  if (opened) Close();
  return result;
}

int TSourceFile::BuildLineIndex() {
  const bool opened = fd_ < 0;
  if (opened && Open() != EC_OK) return 0;
  int result = 0;
  indexed_ = false;
  lineCount_ = 0;
  lineEnds_.clear();
  try {
    int64_t size = Size();
    // Line ends are 32-bit offsets.
    if (size >= 0 && size <= int64_t{UINT32_MAX} && Seek(0) == 0) {
      // Blocks of 256 KB: four times fewer reads than window-sized blocks.
      std::vector<char> block(static_cast<std::size_t>(std::clamp<int64_t>(size, 1, 0x40000)));
      // Room for every line the table may hold (a file has no more lines
      // than bytes), one more, and a block's worth.
      std::vector<uint32_t> ends(static_cast<std::size_t>(std::min<int64_t>(kMaxLines, size)) + 1 + 64);
      const std::size_t limit = static_cast<std::size_t>(std::min<int64_t>(kMaxLines, size));
      std::size_t count = 0;
      int64_t offset = 0;
      while (offset < size && count <= limit) {
        int64_t got = Read(block.data(), static_cast<std::size_t>(std::min<int64_t>(block.size(), size - offset)));
        if (got <= 0) break;
        count = NoteLineFeeds(block.data(), static_cast<std::size_t>(got), static_cast<uint32_t>(offset), ends.data(),
                              count, limit);
        offset += got;
      }
      bool ok = count <= limit;
      ends.resize(count);
      // A file that changed size while it was read is not indexed.
      if (ok && offset == size) {
        if (ends.empty() ? size > 0 : ends.back() + int64_t{1} < size) {
          if (ends.size() >= kMaxLines) ok = false;
          else ends.push_back(static_cast<uint32_t>(size));
        }
        if (ok) {
          ends.shrink_to_fit();
          lineEnds_ = std::move(ends);
          lineCount_ = static_cast<uint32_t>(lineEnds_.size());
          windowLoaded_ = false;
          indexed_ = LoadWindow(-1) == 0;
          result = indexed_ ? 1 : 0;
        }
      }
    }
  } catch (const std::bad_alloc&) {
    result = 0;
  }
  if (result == 0) {
    lineEnds_.clear();
    lineCount_ = 0;
  }
  if (opened && fd_ >= 0) Close();
  return result;
}

int TSourceFile::GetLine(uint32_t line, char* buffer, std::size_t size) {
  if (buffer == nullptr || size < 2 || !indexed_ || line >= lineCount_) return 0;
  const uint32_t start = line == 0 ? 0 : lineEnds_[line - 1] + 1;
  const uint32_t entry = lineEnds_[line];
  // The last entry is the file size when the last line has no line end.
  const bool terminated = int64_t{entry} < size_;
  uint32_t end = entry;
  if (end < start) return 0;
  std::size_t length = std::min<std::size_t>(end - start, kMaxLineCopy);
  // The window must hold the whole copy; otherwise it moves to the line.
  const int64_t loadedStart = int64_t{windowIndex_} * kWindowStep;
  if (!windowLoaded_ || start < loadedStart || int64_t{start} + int64_t(length) > loadedStart + windowLength_)
    windowLoaded_ = false;
  if (LoadWindow(start) != 0) return 0;
  const int64_t windowStart = int64_t{windowIndex_} * kWindowStep;
  const int64_t inWindow = int64_t{start} - windowStart;
  if (inWindow < 0 || inWindow > windowLength_) return 0;
  const char* text = window_.data() + inWindow;
  std::size_t available = windowLength_ - static_cast<std::size_t>(inWindow);
  if (length > available) return 0;
  // A carriage return before the line feed belongs to the line end.
  if (terminated && length == end - start && length > 0 && text[length - 1] == '\r') --length;
  ExpandTabs(tabSize_, text, length, buffer, size);
  return 1;
}

std::size_t ExpandTabs(int tabSize, const char* text, std::size_t length, char* buffer, std::size_t size) {
  if (buffer == nullptr) return 0;
  const std::size_t blanks = tabSize > 0 ? static_cast<std::size_t>(tabSize) : 1;
  std::size_t out = 0;
  for (std::size_t i = 0; text != nullptr && i < length && out < size; ++i) {
    if (text[i] == '\t') {
      for (std::size_t k = 0; k < blanks && out < size; ++k) buffer[out++] = ' ';
    } else {
      buffer[out++] = text[i];
    }
  }
  buffer[out] = '\0';
  return out;
}
