// The fixture of the options-file mode's program tests: a Keil installation
// of the test's own (registry file, C51.EXE as a PE file with a version)
// whose registry also names the launcher of keil/ as the "ExeLauncher", so
// that the compile driver's C51 and the test's BL51 run the sdcc-backed
// stand-ins (test doubles: the Keil programs cannot run here); a project
// folder for the µVision2 project, its sources and options files; and the
// record of every vector the launcher was given.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Converter/driver/tests/StandInTest.h"
#include "Converter/driver/tests/TestInstallation.h"
#include "cmdline/tests/QuillonRun.h"
#include "platform/Platform.h"

namespace tooltest {

inline std::string keilStandIn(const std::string& name) { return std::string(KEIL_STANDINS_DIR) + "/" + name; }

class UvisionProject : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::RegistryWrite("Software\\Norvane\\Tools", "ExeLauncher", keilStandIn("launcher")));
    fs::create_directories(scratch / "sources");
  }

  // The project file µVision2 writes for `files` (paths as in the project,
  // '\' separated), then `options` lines.
  void writeProject(const std::vector<std::string>& files, const std::string& options = " OutName (project)\r\n",
                    const std::string& name = "project.uv2") {
    std::string text = "### uVision2 Project, (C) Keil Software\r\n\r\nTarget (Target 1), 0x0000 // Tools: 'MCS-51'\r\n"
                       "Group (Source Group 1)\r\n\r\n";
    for (const std::string& file : files) {
      const size_t slash = file.find_last_of("\\/");
      text += "File 1,8,<" + file + "><" + (slash == std::string::npos ? file : file.substr(slash + 1)) + ">\r\n";
    }
    text += "\r\nOptions 1,0,0  // Target 'Target 1'\r\n Device (AT89C51)\r\n EnvInc ()\r\n" + options;
    writeFile(project / name, text);
  }

  // The options file µVision2 writes for the C51 run of `source`.
  void writeOptions(const std::string& source, const std::string& controls = "BROWSE DEBUG OBJECTEXTEND CODE") {
    const std::string base = source.substr(0, source.rfind('.'));
    writeFile(project / (base + ".__i"), "\"" + source + "\" " + controls + " PRINT(.\\" + base + ".lst) OBJECT(.\\" +
                                             base + ".obj) \r\n");
  }

  Outcome quillonIn(const std::string& optionsFile) { return quillon(project.path(), {"@" + optionsFile}); }

  // The vectors the launcher started, oldest first, and forgetting them.
  std::vector<Args> launched() const { return recordedRuns(record()); }
  void forgetLaunched() const { fs::remove(record()); }
  std::string record() const { return scratch / "launched"; }
  // The C file of each compile, as the compiler got it.
  std::string compiledSource(const std::string& name) const { return readFile(scratch / ("sources/" + name)); }

  TestInstallation installation;
  ScratchFolder project, scratch;
  ScopedEnv launcherRecord{"LAUNCHER_RECORD", scratch / "launched"};
  ScopedEnv launcherSources{"LAUNCHER_SOURCES", scratch / "sources"};
};

}  // namespace tooltest
