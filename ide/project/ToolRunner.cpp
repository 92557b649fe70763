// The tool runner on platform::ChildProcess. One poll waits for the pipe,
// the child's end (a process descriptor) and the cancel token's descriptor,
// so nothing spins and a Stop is seen while the tool is silent.
#include "ide/project/ToolRunner.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/ExeLauncher.h"

namespace ide {

namespace {

constexpr auto kBatchInterval = std::chrono::milliseconds(50);
constexpr std::size_t kBatchLines = 4096;

// Owns a descriptor for one scope.
struct Descriptor {
  int fd = -1;
  ~Descriptor() { platform::CloseDescriptor(fd); }
};

}  // namespace

ToolRunOutcome RunToolProcess(const ToolRunRequest& request, CToolLineCollector& filter, IBuildOutput* output,
                              const CBuildCancelToken* cancel) {
  ToolRunOutcome outcome;
  std::string error;
  std::optional<platform::LaunchCommand> command =
      platform::LaunchCommandFor(request.program, request.arguments, &error);
  if (!command) {
    outcome.reason = error;
    return outcome;
  }
  platform::Pipe pipe;
  if (!platform::MakePipe(pipe, &error)) {
    outcome.reason = error;
    return outcome;
  }
  Descriptor readEnd{pipe.readEnd}, writeEnd{pipe.writeEnd};
  Descriptor nullInput{::open("/dev/null", O_RDONLY | O_CLOEXEC)};
  if (nullInput.fd < 0) {
    outcome.reason = std::string("cannot open /dev/null: ") + std::strerror(errno);
    return outcome;
  }
  platform::ProcessStart start;
  start.program = command->program;
  start.arguments = command->arguments;
  start.standardInput = nullInput.fd;
  start.standardOutput = writeEnd.fd;
  start.standardError = writeEnd.fd;
  start.workingFolder = request.workingFolder;
  platform::ChildProcess child;
  if (!child.start(start, &error)) {
    // The reason without the layer's own "cannot start PROGRAM: " head.
    const std::size_t colon = error.find(": ");
    outcome.reason = colon == std::string::npos ? error : error.substr(colon + 2);
    return outcome;
  }
  outcome.started = true;
  platform::CloseDescriptor(writeEnd.fd);
  platform::CloseDescriptor(nullInput.fd);

  CLineSplitter splitter(filter);
  auto lastFlush = std::chrono::steady_clock::now();
  auto flushIfDue = [&](bool force) {
    if (filter.Pending() == 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (force || filter.Pending() >= kBatchLines || now - lastFlush >= kBatchInterval) {
      filter.Flush(output);
      lastFlush = now;
    }
  };
  // Our end reads without blocking and the pipe holds a megabyte, so one
  // wake-up takes everything there is (measured: a poll before each 64 KB
  // read doubled the context switches against cat's blocking reads).
  ::fcntl(readEnd.fd, F_SETFL, ::fcntl(readEnd.fd, F_GETFL) | O_NONBLOCK);
  ::fcntl(readEnd.fd, F_SETPIPE_SZ, 1 << 20);
  std::vector<char> buffer(1 << 17);
  bool ended = false;  // the pipe reported its end
  // Reads what the pipe holds now; false at its end or on an error.
  auto readAvailable = [&]() -> bool {
    for (int rounds = 0; rounds < 64; ++rounds) {
      const ssize_t got = ::read(readEnd.fd, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
      if (got <= 0) {
        ended = true;
        return false;
      }
      splitter.Add(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
    return true;
  };
  Descriptor exitWatch{static_cast<int>(::syscall(SYS_pidfd_open, child.pid(), 0))};
  const int wake = cancel ? cancel->WakeDescriptor() : -1;
  for (;;) {
    if (cancel && cancel->IsCancelled()) {
      outcome.cancelled = true;
      break;
    }
    pollfd watched[3] = {{readEnd.fd, POLLIN, 0}, {exitWatch.fd, POLLIN, 0}, {wake, POLLIN, 0}};
    // A pending batch, or a token without a descriptor, sets a deadline.
    const bool needTimer = filter.Pending() > 0 || (cancel && wake < 0);
    const int rc = ::poll(watched, 3, needTimer ? static_cast<int>(kBatchInterval.count()) : -1);
    if (rc < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (watched[2].revents != 0) continue;  // cancelled: seen at the loop's head
    if (watched[1].revents != 0) {
      // The tool has ended: a program it left behind holding the pipe has
      // outlived its job and is ended with the group; then what is in the
      // pipe is taken.
      child.endGroup();
      while (readAvailable() && !ended) {
        // Until the pipe is empty: a read that finds nothing ends the loop.
        pollfd rest = {readEnd.fd, POLLIN, 0};
        if (::poll(&rest, 1, 0) <= 0) break;
      }
      break;
    }
    if (watched[0].revents != 0 && !readAvailable()) break;
    flushIfDue(false);
  }
  // The pipe has ended; wait for the child's end, still seeing a Stop.
  while (!outcome.cancelled && exitWatch.fd >= 0) {
    pollfd watched[2] = {{exitWatch.fd, POLLIN, 0}, {wake, POLLIN, 0}};
    const int rc = ::poll(watched, 2, cancel && wake < 0 ? static_cast<int>(kBatchInterval.count()) : -1);
    if (rc < 0 && errno == EINTR) continue;
    if (cancel && cancel->IsCancelled()) outcome.cancelled = true;
    if (rc < 0 || watched[0].revents != 0) break;
  }
  splitter.Finish();
  flushIfDue(true);
  platform::CloseDescriptor(readEnd.fd);
  if (outcome.cancelled) {
    child.endGroup();
    child.wait();
    return outcome;
  }
  std::optional<platform::ExitStatus> status = child.wait(&error);
  if (status) outcome.status = *status;
  return outcome;
}

}  // namespace ide
