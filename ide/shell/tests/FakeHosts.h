// Test doubles of the project and debugger subsystems, which are not built
// yet: they record what the shell asked and answer as the test sets them.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "ide/shell/core/IDebugHost.h"
#include "ide/shell/core/IProjectHost.h"

namespace ide {

// The public fields are both the answers a test sets and the record of the calls made.
class FakeProjectHost : public IProjectHost {
 public:
  // The path is recorded before the check, so failed attempts are listed too. Anything that exists
  // at the path opens, even a folder; a failure leaves open and current as they were.
  bool OpenProject(const std::string& path) override {
    opened.push_back(path);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    open = true;
    current = path;
    return true;
  }
  bool SaveProject() override { ++saves; return true; }
  // The path and the tree items outlast the close; only ProjectFolder turns empty.
  bool CloseProject() override { open = false; ++closes; return true; }
  bool IsProjectOpen() const override { return open; }
  std::string ProjectPath() const override { return current; }
  std::string ProjectFolder() const override { return open ? folder : ""; }
  void SetKeilDirectories(const std::string& root) override { keilRoots.push_back(root); }
  std::string GetOpenFileFilter() const override { return "All files (*)"; }
  bool IsBuildRunning() const override { return building; }
  std::vector<ProjectTreeItem> TreeItems() const override { return items; }

  bool open = false;
  std::string folder = "/p/";
  bool building = false;
  int saves = 0, closes = 0;
  std::string current;
  std::vector<std::string> opened, keilRoots;
  std::vector<ProjectTreeItem> items;
};

class FakeDebugHost : public IDebugHost {
 public:
  bool IsDebugSessionActive() const override { return session; }
  bool IsProgramRunning() const override { return running; }
  // The poll that brings the count to stopAfter ends the run: with 3, two polls leave running
  // alone and the third returns false.
  bool PollRunningProgram() override {
    ++polls;
    if (polls >= stopAfter) running = false;
    return running;
  }
  void OnDebugHalt() override { ++halts; }
  int PollInterval() const override { return interval; }

  bool session = false, running = false;
  // The large default of stopAfter keeps a running program running however often a test is likely
  // to poll.
  int polls = 0, halts = 0, stopAfter = 1 << 30, interval = 0;
};

}  // namespace ide
