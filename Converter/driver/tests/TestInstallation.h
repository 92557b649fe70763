// A Keil installation of a test's own: a registry file (NORVANE_REGISTRY)
// whose Keil key names a root folder holding C51/BIN/C51.EXE, a PE file
// built with the given product version and padded to the size the
// installation check asks for. The C51 program itself cannot run here;
// its stand-in scripts live in standins/.
#pragma once

#include <unistd.h>

#include <string>

#include "Converter/driver/tests/PeBuilder.h"
#include "Converter/driver/tests/ToolTestUtil.h"
#include "platform/Platform.h"

namespace tooltest {

inline const char* keilKey() { return "Software\\Keil\\\xC2\xB5Vision2"; }

class TestInstallation {
 public:
  // `compiler` is where C51.EXE goes below the root, in the letter case
  // the test wants on disk.
  explicit TestInstallation(const std::u16string& version = u"6.23",
                            const std::string& compiler = "C51/BIN/C51.EXE")
      : registry_("NORVANE_REGISTRY", scratch_ / "config/registry.ini") {
    fs::create_directories(scratch_ / "config");
    const pebuild::Bytes bytes = pebuild::build(false, pebuild::versionInfo({{u"ProductVersion", version}})).bytes;
    const std::string path = root() + "/" + compiler;
    writeFile(path, std::string(bytes.begin(), bytes.end()));
    fs::resize_file(path, 737280);
    platform::RegistryWrite(keilKey(), "Path", root());
  }

  std::string root() const { return scratch_ / "Keil"; }
  std::string registryFile() const { return scratch_ / "config/registry.ini"; }
  std::string log() const { return scratch_ / "config/c51_err.log"; }

 private:
  ScratchFolder scratch_;
  ScopedEnv registry_;
};

// Runs the test in a folder of its own and goes back afterwards.
class ScopedFolder {
 public:
  explicit ScopedFolder(const std::string& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
  ~ScopedFolder() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

}  // namespace tooltest
