// Golden files of the builder-made UBROF, IEEE-695 and 2500AD fixtures.
// Each fixture is committed under tests/fixtures/vendors/ beside the dump
// that loaddump prints for it. The check sees that the builder still makes
// exactly the committed bytes and that the loaddump program prints exactly
// the committed dump (file lines reduced to the bare file name). With
// NORVANE_UPDATE_GOLDEN=1 in the environment both files are rewritten from
// the builder and the tool instead, for a deliberate change of a fixture.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "debug/loader/Loader.h"

namespace vendor_golden {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The dump with each file line reduced to its bare name.
inline std::string Normalised(const std::string& dump) {
  std::istringstream in(dump);
  std::string line, out;
  while (std::getline(in, line)) {
    if (line.rfind("file ", 0) == 0) line = "file " + std::string(FileNameOf(line.c_str() + 5));
    out += line + "\n";
  }
  return out;
}

// What loaddump prints for the file, and its exit status.
inline std::string RunLoaddump(const std::string& path, int vendor, int& status) {
  std::string command = std::string("'") + LOADDUMP_PATH + "' -v " + std::to_string(vendor) + " '" + path + "'";
  std::string output;
  status = -1;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 4096> chunk;
  std::size_t got;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) output.append(chunk.data(), got);
  status = ::pclose(pipe);
  return output;
}

inline void ExpectGolden(const std::string& name, int vendor, const std::vector<uint8_t>& built) {
  SCOPED_TRACE(name);
  std::string folder = std::string(LOADER_SOURCE_DIR) + "/tests/fixtures/vendors/";
  std::string fixture = folder + name;
  std::string golden = fixture + ".dump";
  std::string bytes(built.begin(), built.end());
  const char* update = std::getenv("NORVANE_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    WriteFile(fixture, bytes);
    int status = 0;
    WriteFile(golden, Normalised(RunLoaddump(fixture, vendor, status)));
  }
  EXPECT_TRUE(ReadFile(fixture) == bytes) << "the builder no longer makes the committed " << name;
  int status = 0;
  std::string dump = Normalised(RunLoaddump(fixture, vendor, status));
  EXPECT_EQ(status, 0) << dump;
  EXPECT_EQ(dump, ReadFile(golden));
}

}  // namespace vendor_golden
