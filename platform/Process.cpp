// Child processes on posix_spawn. The child is put into a new process group
// (its own pid) by the spawn attributes, gets its standard descriptors through
// spawn file actions (so this process never redirects its own descriptors),
// and has SIGPIPE back at its default action and an empty signal mask, so a
// child writing into a pipe whose reader has gone ends instead of spinning on
// EPIPE even when this process ignores the signal. glibc's posix_spawn
// reports a failed exec as its result, so the reason of a program that cannot
// be started is known at the start call.
#include "platform/Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

extern char** environ;

namespace platform {

namespace {

void SetError(std::string* error, const std::string& what, int code) {
  if (error) *error = what + ": " + std::strerror(code);
}

bool IsExecutableFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// Pointers into `texts` with a terminating null, as exec wants them.
std::vector<char*> PointerVector(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// Owns the spawn attribute and file-action objects for one start.
class SpawnSetup {
 public:
  SpawnSetup() {
    attrOk_ = posix_spawnattr_init(&attr_) == 0;
    actionsOk_ = posix_spawn_file_actions_init(&actions_) == 0;
  }
  ~SpawnSetup() {
    if (attrOk_) posix_spawnattr_destroy(&attr_);
    if (actionsOk_) posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // Fills in the group, signal and descriptor set-up; an error code or 0.
  int prepare(const ProcessStart& request) {
    if (!attrOk_ || !actionsOk_) return ENOMEM;
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    int rc = posix_spawnattr_setflags(
        &attr_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (rc == 0) rc = posix_spawnattr_setpgroup(&attr_, 0);
    if (rc == 0) rc = posix_spawnattr_setsigmask(&attr_, &none);
    if (rc == 0) rc = posix_spawnattr_setsigdefault(&attr_, &defaults);
    const int sources[3] = {request.standardInput, request.standardOutput, request.standardError};
    for (int target = 0; rc == 0 && target < 3; ++target) {
      if (sources[target] >= 0) rc = posix_spawn_file_actions_adddup2(&actions_, sources[target], target);
    }
    if (rc == 0 && !request.workingFolder.empty()) {
      rc = posix_spawn_file_actions_addchdir_np(&actions_, request.workingFolder.c_str());
    }
    return rc;
  }

  posix_spawnattr_t* attr() { return &attr_; }
  posix_spawn_file_actions_t* actions() { return &actions_; }

 private:
  posix_spawnattr_t attr_;
  posix_spawn_file_actions_t actions_;
  bool attrOk_ = false;
  bool actionsOk_ = false;
};

}  // namespace

bool MakePipe(Pipe& pipe, std::string* error) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    SetError(error, "cannot create pipe", errno);
    return false;
  }
  pipe.readEnd = fds[0];
  pipe.writeEnd = fds[1];
  return true;
}

void CloseDescriptor(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::optional<std::string> FindProgram(const std::string& name,
                                       const std::vector<std::string>& folders) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string::npos) {
    if (IsExecutableFile(name)) return name;
    return std::nullopt;
  }
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    std::string path = JoinPath(folder, name);
    if (IsExecutableFile(path)) return path;
  }
  const char* searchPath = std::getenv("PATH");
  if (!searchPath) return std::nullopt;
  std::string rest = searchPath;
  size_t begin = 0;
  while (begin <= rest.size()) {
    size_t end = rest.find(':', begin);
    if (end == std::string::npos) end = rest.size();
    // A tool is never taken from the current folder: an empty element
    // (which the shell reads as ".") and a relative one are skipped.
    std::string folder = rest.substr(begin, end - begin);
    if (!folder.empty() && folder[0] == '/') {
      std::string path = JoinPath(folder, name);
      if (IsExecutableFile(path)) return path;
    }
    begin = end + 1;
  }
  return std::nullopt;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    if (running()) {
      endGroup();
      wait();
    }
    pid_ = std::exchange(other.pid_, -1);
  }
  return *this;
}

ChildProcess::~ChildProcess() {
  if (running()) {
    endGroup();
    wait();
  }
}

bool ChildProcess::start(const ProcessStart& request, std::string* error) {
  if (running()) {
    if (error) *error = "cannot start " + request.program + ": a child is still running";
    return false;
  }
  if (request.program.empty() || request.arguments.empty()) {
    SetError(error, "cannot start program", EINVAL);
    return false;
  }
  SpawnSetup setup;
  int rc = setup.prepare(request);
  if (rc != 0) {
    SetError(error, "cannot start " + request.program, rc);
    return false;
  }
  std::vector<char*> argv = PointerVector(request.arguments);
  std::vector<char*> envp;
  if (request.environment) envp = PointerVector(*request.environment);
  char** env = request.environment ? envp.data() : environ;
  pid_t child = -1;
  rc = posix_spawnp(&child, request.program.c_str(), setup.actions(), setup.attr(), argv.data(), env);
  if (rc != 0) {
    SetError(error, "cannot start " + request.program, rc);
    return false;
  }
  pid_ = child;
  return true;
}

std::optional<ExitStatus> ChildProcess::wait(std::string* error) {
  if (!running()) {
    SetError(error, "cannot wait for child", ECHILD);
    return std::nullopt;
  }
  int status = 0;
  pid_t rc;
  do {
    rc = ::waitpid(pid_, &status, 0);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) {
    SetError(error, "cannot wait for child", errno);
    pid_ = -1;  // the child is not ours to wait for any more
    return std::nullopt;
  }
  pid_ = -1;
  ExitStatus result;
  if (WIFEXITED(status)) {
    result.exited = true;
    result.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

bool ChildProcess::endGroup(int signal, std::string* error) {
  if (!running()) {
    SetError(error, "cannot end process group", ESRCH);
    return false;
  }
  if (::kill(-pid_, signal) != 0) {
    SetError(error, "cannot end process group", errno);
    return false;
  }
  return true;
}

}  // namespace platform
