// A user tool's run: start, read, wait on a worker thread.
#include "ide/project/ToolRun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ide/project/Tools.h"

namespace ide {

// Runs one tool from command line to exit, splitting the work between the caller's thread and a
// worker. Start resolves the program, wires its streams and launches it, then gives the pipe's
// read end to Work. Work reads bytes, has CToolLineSplitter cut them into lines, and passes these
// through Hand to the sink before it reaps the child. handMutex_ guards the batch handshake, while
// mutex_ keeps Stop and the reaping apart.
void CToolLineSplitter::Feed(const char* data, std::size_t size, std::vector<std::string>& lines) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != '\n') continue;
    pending_.append(data + start, i - start);
    // The CR is looked for after joining with the kept text, so a CR LF pair split over two reads
    // still loses its CR.
    if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
    lines.push_back(std::move(pending_));
    pending_.clear();
    start = i + 1;
  }
  pending_.append(data + start, size - start);
  // A line without an end is cut so that memory stays bounded.
  while (pending_.size() >= kMaxLine) {
    lines.push_back(pending_.substr(0, kMaxLine));
    pending_.erase(0, kMaxLine);
  }
}

void CToolLineSplitter::Flush(std::vector<std::string>& lines) {
  if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
  // A rest of "abc\r" gives the line "abc"; a lone "\r" gives no line.
  if (!pending_.empty()) lines.push_back(std::move(pending_));
  pending_.clear();
}

UserToolRequest MakeUserToolRequest(const std::string& name, const std::string& command, bool background) {
  UserToolRequest r;
  r.name = name;
  r.executable = SplitExecutable(command);
  r.arguments = SplitToolArguments(SplitParameters(command));
  r.background = background;
  return r;
}

CToolRun::~CToolRun() {
  // Stop must come before the join, because the worker may be waiting for a Consumed() that will
  // not come.
  Stop();
  if (worker_.joinable()) worker_.join();
}

void CToolRun::Stop() {
  {
    // Setting the flag under the lock keeps the worker from missing the wake-up between testing
    // its condition and going to sleep.
    std::lock_guard<std::mutex> lock(handMutex_);
    stopping_ = true;
  }
  handed_.notify_all();
  std::lock_guard<std::mutex> lock(mutex_);
  if (!finished_) child_.endGroup();
}

void CToolRun::Consumed() {
  {
    std::lock_guard<std::mutex> lock(handMutex_);
    pending_ = false;
  }
  handed_.notify_all();
}

void CToolRun::Hand(const LineSink& sink, std::vector<std::string>& lines) {
  // With 25000 lines the batches hold 10000, 10000 and 5000.
  for (std::size_t at = 0; at < lines.size(); at += kBatchLines) {
    std::size_t end = std::min(lines.size(), at + kBatchLines);
    std::vector<std::string> batch(std::make_move_iterator(lines.begin() + at),
                                   std::make_move_iterator(lines.begin() + end));
    std::unique_lock<std::mutex> lock(handMutex_);
    handed_.wait(lock, [this] { return !pending_ || stopping_; });
    if (stopping_ || !sink) return;
    // Set before the sink runs, so a Consumed() that comes at once is not overwritten. The lock is
    // released first because Consumed() takes the same mutex.
    pending_ = true;
    lock.unlock();
    sink(std::move(batch));
  }
  lines.clear();
}

bool CToolRun::Start(const UserToolRequest& request, LineSink lines, DoneSink done, std::string& error) {
  const std::string program = FindToolProgram(request.executable);
  if (program.empty()) {
    error = "Cannot run " + request.name + ": " + request.executable + " could not be found";
    return false;
  }
  int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0) {
    error = "Cannot run " + request.name + ": " + std::strerror(errno);
    return false;
  }
  platform::Pipe pipe;
  std::string why;
  if (request.background && !platform::MakePipe(pipe, &why)) {
    ::close(null);
    error = "Cannot run " + request.name + ": " + why;
    return false;
  }
  platform::ProcessStart start;
  start.program = program;
  start.arguments.push_back(program);
  start.arguments.insert(start.arguments.end(), request.arguments.begin(), request.arguments.end());
  start.workingFolder = request.folder;
  start.standardInput = null;
  start.standardOutput = request.background ? pipe.writeEnd : null;
  start.standardError = request.background ? pipe.writeEnd : null;
  bool ok = child_.start(start, &why);
  ::close(null);
  // The parent's copy of the write end must go, or read would not report the end after the tool
  // exits.
  platform::CloseDescriptor(pipe.writeEnd);
  if (!ok) {
    platform::CloseDescriptor(pipe.readEnd);
    error = "Cannot run " + request.name + ": " + why;
    return false;
  }
  pid_ = child_.pid();
  // One object serves one run: assigning over a joinable std::thread terminates the program. pid_
  // is set beforehand because the worker reads it without a lock.
  worker_ = std::thread(&CToolRun::Work, this, pipe.readEnd, std::move(lines), std::move(done));
  return true;
}

void CToolRun::Work(int readEnd, LineSink lines, DoneSink done) {
  if (readEnd >= 0) {
    CToolLineSplitter splitter;
    char buffer[65536];
    for (;;) {
      ssize_t n = ::read(readEnd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      std::vector<std::string> batch;
      splitter.Feed(buffer, static_cast<std::size_t>(n), batch);
      Hand(lines, batch);
    }
    std::vector<std::string> last;
    splitter.Flush(last);
    Hand(lines, last);
    // The last batch is written before the run counts as done.
    std::unique_lock<std::mutex> lock(handMutex_);
    handed_.wait(lock, [this] { return !pending_ || stopping_; });
    platform::CloseDescriptor(readEnd);
  }
  // The child stays unreaped until the lock is held, so Stop never signals
  // a group whose id was reused.
  siginfo_t info{};
  // WNOWAIT reports the exit but leaves the child to be reaped below; an interrupted wait is
  // repeated.
  while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    child_.wait();
    finished_ = true;
  }
  // Called without a lock and after finished_ is set, so the callback finds Finished() true.
  if (done) done();
}

}  // namespace ide
