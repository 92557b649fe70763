// Locating and starting the back-end tools' programs on the process layer
// of platform/.
#include "Converter/driver/ToolProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "Converter/driver/CppException.h"
#include "Converter/driver/PathNoCase.h"
#include "platform/Platform.h"

extern char** environ;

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

bool endsWithExe(const std::string& path) { return platform::IsExeProgram(path); }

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

void removeOldOutput(const std::string& path) { ::unlink(path.c_str()); }

std::string exeLauncher() { return platform::ExeLauncher(); }

namespace {

// Starts the program (through the launcher when it applies) with the given
// descriptor and environment set-up; throws when it cannot be started.
platform::ChildProcess startChild(const std::string& programPath, const std::vector<std::string>& arguments,
                                  platform::ProcessStart request) {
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
  return child;
}

// Marks the child as the program being run until the object goes, so the
// compile's interrupt can end its group meanwhile.
class RunningMark {
 public:
  explicit RunningMark(const platform::ChildProcess& child) { runningGroup.store(child.pid()); }
  ~RunningMark() { runningGroup.store(0); }
  RunningMark(const RunningMark&) = delete;
  RunningMark& operator=(const RunningMark&) = delete;
};

int waitForChild(platform::ChildProcess& child, const std::string& programPath) {
  std::string error;
  std::optional<platform::ExitStatus> status = child.wait(&error);
  if (!status) throw CppComp::CppSpawnException(programPath + ":" + error);
  if (!status->exited) return 128 + status->signal;
  return status->code;
}

}  // namespace

int runProgram(const std::string& programPath, const std::vector<std::string>& arguments,
               const Environment& environment) {
  platform::ProcessStart request;
  request.environment = environment;
  platform::ChildProcess child = startChild(programPath, arguments, std::move(request));
  RunningMark mark(child);
  return waitForChild(child, programPath);
}

PipedRun::~PipedRun() {
  platform::CloseDescriptor(readEnd_);
  platform::CloseDescriptor(writeEnd_);
  platform::CloseDescriptor(nullInput_);
}

bool PipedRun::prepare(std::string* error) {
  platform::Pipe pipe;
  if (!platform::MakePipe(pipe, error)) return false;
  readEnd_ = pipe.readEnd;
  writeEnd_ = pipe.writeEnd;
  nullInput_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (nullInput_ < 0) {
    if (error) *error = "cannot open /dev/null: " + systemText(errno);
    return false;
  }
  return true;
}

int PipedRun::run(const std::string& programPath, const std::vector<std::string>& arguments,
                  const std::function<void(std::string_view)>& onOutput) {
  if (readEnd_ < 0 || writeEnd_ < 0 || nullInput_ < 0) {
    throw CppComp::CppSpawnException(programPath + ":" + systemText(EBADF));
  }
  platform::ProcessStart request;
  request.standardInput = nullInput_;
  request.standardOutput = writeEnd_;
  request.standardError = writeEnd_;
  platform::ChildProcess child = startChild(programPath, arguments, std::move(request));
  RunningMark mark(child);
  // Only the child holds the write end now: the read ends when it (and any
  // program it started) is gone.
  platform::CloseDescriptor(writeEnd_);
  platform::CloseDescriptor(nullInput_);
  readUntilExit(child, onOutput);
  platform::CloseDescriptor(readEnd_);
  return waitForChild(child, programPath);
}

// Reads the pipe until its end, or until the child has ended: a program it
// started and left behind may hold the pipe open; it has outlived its job
// and is ended with the child's group, then what is in the pipe is read.
// The child's end is seen through a process descriptor in the same wait as
// the pipe, so nothing spins; without one the read goes on to the pipe's
// end.
void PipedRun::readUntilExit(platform::ChildProcess& child, const std::function<void(std::string_view)>& onOutput) {
  char buffer[65536];
  auto readOnce = [&]() -> bool {
    const ssize_t got = ::read(readEnd_, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR)) return true;
    if (got <= 0) return false;
    onOutput(std::string_view(buffer, static_cast<size_t>(got)));
    return true;
  };
  int exitWatch = static_cast<int>(::syscall(SYS_pidfd_open, child.pid(), 0));
  if (exitWatch < 0) {
    while (readOnce()) {
    }
    return;
  }
  for (;;) {
    pollfd watched[2] = {{readEnd_, POLLIN, 0}, {exitWatch, POLLIN, 0}};
    if (::poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (watched[1].revents != 0) {
      // Ended: end what it left behind, then take what is in the pipe.
      child.endGroup();
      ::fcntl(readEnd_, F_SETFL, ::fcntl(readEnd_, F_GETFL) | O_NONBLOCK);
      while (readOnce()) {
      }
      break;
    }
    if (!readOnce()) break;
  }
  platform::CloseDescriptor(exitWatch);
}

std::vector<std::string> environmentWith(const std::string& name, const std::string& value) {
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    const size_t length = equals ? static_cast<size_t>(equals - *entry) : std::strlen(*entry);
    if (length == name.size() && ::strncasecmp(*entry, name.c_str(), length) == 0) continue;
    entries.emplace_back(*entry);
  }
  entries.push_back(name + "=" + value);
  return entries;
}

void endRunningProgram() {
  const pid_t group = runningGroup.load();
  if (group > 0) ::kill(-group, SIGKILL);
}

}  // namespace tools
