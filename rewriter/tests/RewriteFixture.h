// Test helpers of the rewriter: a temporary folder per test, files read and
// written whole, and the records of an OMF file split with every checksum
// checked.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "debug/loader/tests/OmfBuilder.h"

struct OmfRecord {
  uint8_t type;
  std::vector<uint8_t> payload;  // without the checksum

  std::string Text(std::size_t from = 0) const { return std::string(payload.begin() + from, payload.end()); }
};

// The records of a file; a record that runs past the end or whose bytes do
// not sum to 0 fails the test.
inline std::vector<OmfRecord> Records(const std::vector<uint8_t>& file) {
  std::vector<OmfRecord> records;
  std::size_t at = 0;
  while (at < file.size()) {
    EXPECT_GE(file.size() - at, 3u) << "record header cut at " << at;
    if (file.size() - at < 3) break;
    std::size_t length = file[at + 1] | file[at + 2] << 8;
    EXPECT_GE(length, 1u);
    EXPECT_LE(length, file.size() - at - 3) << "record at " << at << " runs past the end";
    if (length < 1 || length > file.size() - at - 3) break;
    unsigned sum = 0;
    for (std::size_t i = at; i < at + 3 + length; ++i) sum += file[i];
    EXPECT_EQ(sum & 0xFF, 0u) << "checksum of the record at " << at;
    records.push_back({file[at], std::vector<uint8_t>(file.begin() + at + 3, file.begin() + at + 2 + length)});
    at += 3 + length;
  }
  return records;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A fix-line file: the magic, the name, the table.
inline std::string FixLineFile(const std::string& name, const std::vector<int>& table) {
  std::string text("%%__LINE__??\0", 13);
  text += std::to_string(name.size()) + name + " " + std::to_string(table.size());
  for (int n : table) text += " " + std::to_string(n);
  return text + "\n";
}

inline std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class RewriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/unfurl_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    std::filesystem::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
};
