// The fixture of the 8051 tool tests. The Keil, Raisonance and C-XA programs
// cannot run here, so the tools run the stand-in scripts of standins/ (test
// doubles that record their vector and environment, print the tools' line
// forms and write the files they are asked for). The fixture points the
// registry store at a file of its own (so no launcher applies), names the
// record files and clears every other stand-in variable and the message
// list; `set` chooses what a stand-in does.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Converter/driver/tests/ToolTestUtil.h"
#include "Converter/frontend/Library.h"

namespace tooltest {

using Args = std::vector<std::string>;

// The folder of the stand-ins, the tools' search folder in these tests.
inline std::string standIns() { return STANDINS_DIR; }
inline std::string standIn(const std::string& program) { return standIns() + "/" + program; }

// The vectors of the runs recorded in `path`, oldest first.
inline std::vector<Args> recordedRuns(const std::string& path) {
  std::vector<Args> runs;
  Args current;
  const std::string text = readFile(path);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    std::string element = text.substr(start, end - start);
    if (element == "--end-of-run--") {
      runs.push_back(current);
      current.clear();
    } else {
      current.push_back(element);
    }
    start = end + 1;
  }
  return runs;
}

// The environment recorded in `path`, by name.
inline std::map<std::string, std::string> recordedEnvironment(const std::string& path) {
  std::map<std::string, std::string> entries;
  const std::string text = readFile(path);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    const std::string entry = text.substr(start, end - start);
    const size_t equals = entry.find('=');
    if (equals != std::string::npos) entries[entry.substr(0, equals)] = entry.substr(equals + 1);
    start = end + 1;
  }
  return entries;
}

// Descriptors open in this process.
inline int openDescriptors() {
  int count = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (const dirent* entry = ::readdir(dir)) count += entry->d_name[0] != '.';
    ::closedir(dir);
    --count;  // the one of the listing itself
  }
  return count;
}

class StandInTest : public ::testing::Test {
 protected:
  static constexpr const char* kVariables[] = {
      "STANDIN_EXIT",  "STANDIN_CREATE_EXIT", "STANDIN_MESSAGES", "STANDIN_SILENT",
      "STANDIN_PRINT", "STANDIN_PRINT_LATER", "STANDIN_PAUSE",    "STANDIN_BIG",
      "STANDIN_SIGNAL", "STANDIN_NO_OBJECT",  "STANDIN_CODE",     "STANDIN_LISTING",
      "STANDIN_LINGER", "STANDIN_LINGER_PID"};

  void SetUp() override {
    ASSERT_FALSE(scratch.path().empty());
    env.push_back(std::make_unique<ScopedEnv>("NORVANE_REGISTRY", scratch / "registry.ini"));
    env.push_back(std::make_unique<ScopedEnv>("STANDIN_RECORD", record()));
    env.push_back(std::make_unique<ScopedEnv>("STANDIN_ENV", environmentRecord()));
    for (const char* name : kVariables) env.push_back(std::make_unique<ScopedEnv>(name, std::nullopt));
    cpppState().messages.clear();
  }
  void TearDown() override {
    cpppState().messages.clear();
    while (!env.empty()) env.pop_back();  // newest first, so each restores what it found
  }

  // Sets a stand-in variable until the end of the test.
  void set(const char* name, const std::string& value) {
    env.push_back(std::make_unique<ScopedEnv>(name, value));
  }
  std::string record() const { return scratch / "record"; }
  std::string environmentRecord() const { return scratch / "environment"; }
  // Forgets the runs recorded so far.
  void clearRecord() const { fs::remove(record()); }

  ScratchFolder scratch;
  std::vector<std::unique_ptr<ScopedEnv>> env;
};

}  // namespace tooltest
