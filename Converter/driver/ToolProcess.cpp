// Locating and starting the back-end tools' programs on the process layer
// of platform/.
#include "Converter/driver/ToolProcess.h"

#include <signal.h>
#include <strings.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "Converter/driver/CppException.h"
#include "Converter/driver/PathNoCase.h"
#include "platform/Platform.h"

namespace tools {
namespace {

// Process group of the program being waited for; 0 when none.
std::atomic<pid_t> runningGroup{0};

bool isRegularFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// `name` in `folder` without regard to case, when it is a regular file.
std::string findInFolder(const std::string& folder, const std::string& name) {
  std::string found = findEntryNoCase(folder, name);
  return !found.empty() && isRegularFile(found) ? found : std::string();
}

bool endsWithExe(const std::string& path) {
  return path.size() >= 4 && ::strcasecmp(path.c_str() + path.size() - 4, ".exe") == 0;
}

std::string systemText(int error) { return std::strerror(error); }

}  // namespace

std::string findProgram(const std::string& name, const std::string& searchFolder) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return isRegularFile(name) ? name : std::string();
  if (!searchFolder.empty()) {
    std::string found = findInFolder(searchFolder, name);
    if (!found.empty()) return found;
  }
  const char* path = std::getenv("PATH");
  if (!path) return {};
  const std::string folders = path;
  size_t start = 0;
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    // An empty or relative element would mean the current folder.
    if (!folder.empty() && folder[0] == '/') {
      std::string found = findInFolder(folder, name);
      if (!found.empty()) return found;
    }
    start = end + 1;
  }
  return {};
}

std::string exeLauncher() {
  return platform::RegistryRead("Software\\Norvane\\Tools", "ExeLauncher").value_or(std::string());
}

int runProgram(const std::string& programPath, const std::vector<std::string>& arguments) {
  platform::ProcessStart request;
  const std::string launcher = endsWithExe(programPath) ? exeLauncher() : std::string();
  std::string file = programPath;
  if (!launcher.empty()) {
    file = findProgram(launcher, {});
    if (file.empty()) {
      throw CppComp::CppSpawnException(programPath + ":" + launcher + ": " + systemText(ENOENT));
    }
    request.arguments.push_back(launcher);
  }
  // A bare name was found nowhere; starting it would search PATH again,
  // empty elements (the current folder) included.
  if (file.find('/') == std::string::npos) {
    throw CppComp::CppSpawnException(programPath + ":" + systemText(ENOENT));
  }
  request.program = file;
  request.arguments.push_back(programPath);
  request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());

  platform::ChildProcess child;
  std::string error;
  if (!child.start(request, &error)) {
    // The message names the program itself; the tool's message carries
    // only the system's reason after the path.
    const std::string prefix = "cannot start " + file + ": ";
    if (error.rfind(prefix, 0) == 0) error.erase(0, prefix.size());
    throw CppComp::CppSpawnException(programPath + ":" + error);
  }
  runningGroup.store(child.pid());
  std::optional<platform::ExitStatus> status = child.wait(&error);
  runningGroup.store(0);
  if (!status) throw CppComp::CppSpawnException(programPath + ":" + error);
  if (!status->exited) return 128 + status->signal;
  return status->code;
}

void endRunningProgram() {
  const pid_t group = runningGroup.load();
  if (group > 0) ::kill(-group, SIGKILL);
}

}  // namespace tools
