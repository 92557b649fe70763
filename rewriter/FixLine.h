// One fix-line table: for each line of a generated C file, the line of the
// EC++ source it came from (0: none), and the reader of fix-line files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CFixLine {
 public:
  // Copies the name and the `count` numbers; the table has count + 1 entries.
  CFixLine(std::string name, int32_t count, const int32_t* numbers);
  // A zeroed table with one entry per line of the file (newlines + 1; 0
  // when the file cannot be opened).
  explicit CFixLine(const char* fileName);

  const std::string& Name() const { return name_; }
  int32_t Count() const { return count_; }
  // Entry i (0 to count); 0 outside the table.
  int32_t Get(int64_t i) const;
  void Set(int64_t i, int32_t value);

 private:
  std::string name_;
  std::vector<int32_t> table_;  // count + 1 entries
  int32_t count_ = 0;
};

// Reads a fix-line file: the magic "%%__LINE__??" and a zero byte, the name
// length and the name, the table count and the numbers. False for a file
// that is missing or is not a well-formed fix-line file.
bool ReadFixLineFile(const std::string& path, std::vector<CFixLine>& into);
