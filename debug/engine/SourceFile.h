// A read-only view of a text file of any size: a window of at most 0xFFFF
// bytes starting at a multiple of 16 KB, and a table of line ends (the file
// offset of each line's line feed). A line ends at a line feed; a carriage
// return just before it belongs to the line end, so LF and CR LF files read
// alike. The file is open only while it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/DebugRecords.h"

class TSourceFile {
 public:
  static constexpr uint32_t kWindowStep = 0x4000;  // windows start at multiples of this
  static constexpr uint32_t kWindowSize = 0xFFFF;  // bytes in a full window
  static constexpr uint32_t kMaxLines = 65535;     // a text of more lines cannot be indexed
  static constexpr std::size_t kMaxLineCopy = 255; // characters of a line GetLine copies

  explicit TSourceFile(const char* path);
  TSourceFile(const TSourceFile&) = delete;
  TSourceFile& operator=(const TSourceFile&) = delete;
  ~TSourceFile();

  bool PathCopied() const { return pathCopied_; }
  const std::string& Path() const { return path_; }

  // Read-only open; 6 when it fails. Create makes a new empty file.
  ERRORCODE Open();
  ERRORCODE Create();
  // 6 when not open.
  ERRORCODE Close();
  bool IsOpen() const { return fd_ >= 0; }
  // Measures the file (the position is kept); -1 when closed or unknown.
  int64_t Size();
  // -1 when closed.
  int64_t Read(void* buffer, std::size_t length);
  int64_t Seek(int64_t position);

  // Makes the window hold `position` (-1: the first window); 0, or -1 when
  // the file cannot be read.
  int LoadWindow(int64_t position);
  // Indexes the line ends; 1, or 0 for no memory, a file that cannot be
  // read, 65536 lines or more, or an end beyond the file size.
  int BuildLineIndex();
  // Line i (0-based) into buffer, at most `size` characters after tab
  // expansion and a terminator (the buffer holds size + 1); 1, or 0 when
  // nothing was copied.
  int GetLine(uint32_t line, char* buffer, std::size_t size);

  bool Indexed() const { return indexed_; }
  uint32_t LineCount() const { return lineCount_; }
  uint32_t WindowIndex() const { return windowIndex_; }
  uint32_t WindowLength() const { return windowLength_; }
  int TabSize() const { return tabSize_; }
  void SetTabSize(int size) { tabSize_ = size; }

 private:
  // Fills the window from index * kWindowStep; false when nothing could be read.
  bool FillWindow(uint32_t index);

  int fd_ = -1;
  int64_t size_ = -1;
  int tabSize_ = 8;
  std::string path_;
  bool pathCopied_ = false;
  std::vector<char> window_;      // windowLength_ bytes and a terminator
  uint32_t windowIndex_ = 0;
  uint32_t windowLength_ = 0;
  bool windowLoaded_ = false;
  std::vector<uint32_t> lineEnds_;
  uint32_t lineCount_ = 0;
  bool indexed_ = false;
};

// Copies `text` into `buffer`, every tab becoming `tabSize` blanks (one for
// 0); at most `size` characters and a terminator (the buffer holds size + 1).
// Returns the number of characters written.
std::size_t ExpandTabs(int tabSize, const char* text, std::size_t length, char* buffer, std::size_t size);
