// COMDriver over POSIX: the port is a terminal device opened non-blocking,
// locked with flock, and set to raw mode through termios2 (LineSettings).
// Reads and writes loop over non-blocking system calls and wait with poll
// until a steady-clock deadline, so a wait costs no processor time. A peer
// that hangs up (a read giving EIO, or poll reporting HUP or ERR) is a line
// error: the read ends at once and keeps what it received.
#include "debug/serial/COMDriver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "debug/serial/LineSettings.h"
#include "platform/Registry.h"

namespace portwell {

std::string DevicePathOf(short port) {
  if (port < 1) return std::string();
  char name[16];
  std::snprintf(name, sizeof name, "COM%d", port);
  if (auto path = platform::RegistryRead(kPortKey, name); path && !path->empty()) return *path;
  return "/dev/ttyS" + std::to_string(port - 1);
}

}  // namespace portwell

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kBlockSize = 64;           // bytes per write call
constexpr uint32_t kNoTimeLimit = 0xFFFFFFFF;  // a read time-out that skips the wait loop

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Milliseconds left until `deadline`, rounded up, at least 0.
int MillisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

// Waits for `events` on `fd` until `deadline`: 1 when something happened
// (`hungUp` is set when that was a hang-up or an error of the line), 0 timed
// out, -1 when poll failed (the reason in `error`).
int WaitFor(int fd, short events, Clock::time_point deadline, bool& hungUp, std::string& error) {
  for (;;) {
    pollfd p{fd, events, 0};
    int result = poll(&p, 1, MillisecondsLeft(deadline));
    if (result < 0 && errno == EINTR) continue;
    if (result < 0) {
      error = SystemError("waiting for the port");
      return -1;
    }
    if (result == 0) return 0;
    if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) hungUp = true;
    return 1;
  }
}

constexpr const char* kHangUp = "line error: the peer hung up";

}  // namespace

COMDriver::COMDriver() : COMDriver("debugger.rtf") {}

COMDriver::COMDriver(const std::string& tracePath) {
  traceFile_ = open(tracePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

COMDriver::~COMDriver() {
  CloseCOMPort();
  if (traceFile_ >= 0) close(traceFile_);
}

bool COMDriver::Connected() const { return port_ >= 0; }
char COMDriver::Parity() const { return format_.parity; }
unsigned int COMDriver::StopBits() const { return format_.stopBitsCode; }
unsigned int COMDriver::DataBits() const { return format_.byteSize; }

unsigned int COMDriver::DataBitLen() const {
  return StopBits() + DataBits() + (Parity() != 'N' ? 1 : 0);
}

bool COMDriver::InitCOMPort(short port, uint32_t baud, char parity, unsigned int dataBits, unsigned int stopBits) {
  CloseCOMPort();
  lastError_.clear();
  std::string name = "COM" + std::to_string(port);
  std::string path = portwell::DevicePathOf(port);
  if (path.empty()) {
    lastError_ = name + ": no such port";
    return false;
  }
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    lastError_ = SystemError(name + " (" + path + ")");
    return false;
  }
  if (!isatty(fd)) {
    close(fd);
    lastError_ = name + " (" + path + ") is not a terminal";
    return false;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) < 0) {
    lastError_ = errno == EWOULDBLOCK ? name + " (" + path + ") is in use" : SystemError(name + " (" + path + ")");
    close(fd);
    return false;
  }
  port_ = fd;
  portNumber_ = port;
  baudRate_ = baud;
  timeouts_ = {1000, 1000, 1000, 1000, 1000};

  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(parity)));
  portwell::LineFormat line{baud, letter, dataBits, stopBits};
  bool modemLines = false;
  if (!portwell::ApplyLineFormat(fd, line, lastError_) || !portwell::DropModemLines(fd, modemLines, lastError_)) {
    lastError_ = name + ": " + lastError_;
    CloseCOMPort();
    return false;
  }
  format_ = {baud, letter, dataBits, stopBits == 2 ? 2u : 0u};
  if (!FlushCOMBuffers()) {
    CloseCOMPort();
    return false;
  }
  return true;
}

void COMDriver::CloseCOMPort() {
  if (port_ < 0) return;
  close(port_);  // also releases the lock
  port_ = -1;
}

bool COMDriver::FlushCOMBuffers() {
  if (!Connected()) return true;
  int unread = 0;
  if (ioctl(port_, FIONREAD, &unread) == 0 && unread > 0) discarded_ += static_cast<uint64_t>(unread);
  return portwell::PurgeInputAndDrain(port_, lastError_);
}

bool COMDriver::ClearLineError() {
  pollfd p{port_, POLLIN, 0};
  int result;
  do result = poll(&p, 1, 0);
  while (result < 0 && errno == EINTR);
  if (result < 0) {
    lastError_ = SystemError("checking the line");
    return false;
  }
  if ((p.revents & (POLLERR | POLLNVAL)) != 0 || ((p.revents & POLLHUP) != 0 && (p.revents & POLLIN) == 0)) {
    lastError_ = kHangUp;
    return false;
  }
  return true;
}

bool COMDriver::WriteBlock(const unsigned char* data, uint32_t count, uint32_t& written) {
  written = 0;
  auto deadline = Clock::now() + std::chrono::milliseconds(uint64_t(timeouts_.writeTotalMultiplier) * count +
                                                           timeouts_.writeTotalConstant);
  while (written < count) {
    ssize_t n = write(port_, data + written, count - written);
    if (n > 0) {
      written += static_cast<uint32_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) {
      lastError_ = "the port accepted no bytes";
      return false;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      lastError_ = errno == EIO ? kHangUp : SystemError("writing to the port");
      return false;
    }
    bool hungUp = false;
    int ready = WaitFor(port_, POLLOUT, deadline, hungUp, lastError_);
    if (ready < 0) return false;
    if (hungUp) {
      lastError_ = kHangUp;
      return false;
    }
    if (ready == 0) {
      lastError_ = "write timed out";
      return true;  // the caller sees the short count
    }
  }
  return true;
}

bool COMDriver::WriteCOMPort(unsigned char* data, uint32_t count, uint32_t /*timeout*/) {
  if (!Connected()) {
    lastError_ = "port not open";
    return false;
  }
  if (data == nullptr && count != 0) return false;
  if (!FlushCOMBuffers()) return false;
  lastError_.clear();
  uint32_t offset = 0;
  while (count - offset > kBlockSize) {
    ClearLineError();
    uint32_t written = 0;
    bool ok = WriteBlock(data + offset, kBlockSize, written);
    if (written != 0) Trace("IN  ", data + offset, written);
    if (!ok || written < kBlockSize) return false;
    offset += kBlockSize;
  }
  ClearLineError();
  uint32_t rest = count - offset, written = 0;
  bool ok = WriteBlock(data + offset, rest, written);
  if (written != 0) Trace("IN  ", data + offset, written);
  return ok && written == rest;
}

bool COMDriver::ReadCOMPort(unsigned char* buffer, uint32_t count, uint32_t timeout, uint32_t* countRead) {
  uint32_t ignored = 0;
  if (countRead == nullptr) countRead = &ignored;
  *countRead = count;
  if (count == 0) return true;
  *countRead = 0;
  if (!Connected()) {
    lastError_ = "port not open";
    return false;
  }
  if (buffer == nullptr || !ClearLineError()) return false;
  lastError_.clear();

  uint32_t remaining = count;
  bool failed = false;
  if (timeout != kNoTimeLimit) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout);
    // With answer limits, the wait for the first byte and the wait after
    // each byte end that much later at most.
    auto wakeUp = firstByteLimit_ != 0 ? std::min(deadline, Clock::now() + std::chrono::milliseconds(firstByteLimit_))
                                       : deadline;
    bool hungUp = false;  // poll saw a hang-up: a read that finds nothing more ends the call
    while (remaining != 0) {
      ssize_t n = read(port_, buffer + (count - remaining), std::min(remaining, kBlockSize));
      if (n > 0) {
        remaining -= static_cast<uint32_t>(n);
        wakeUp = quietLimit_ != 0 ? std::min(deadline, Clock::now() + std::chrono::milliseconds(quietLimit_)) : deadline;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // In raw mode with VMIN = VTIME = 0 an empty queue reads as 0 bytes;
      // a hang-up shows in poll (or as EIO).
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        lastError_ = errno == EIO ? kHangUp : SystemError("reading from the port");
        failed = true;
        break;
      }
      if (hungUp) {
        lastError_ = kHangUp;
        failed = true;
        break;
      }
      if (Clock::now() >= wakeUp) break;
      int ready = WaitFor(port_, POLLIN, wakeUp, hungUp, lastError_);
      if (ready < 0) {
        failed = true;
        break;
      }
      if (ready == 0) break;
    }
  }
  uint32_t got = count - remaining;
  Trace("OUT ", buffer, got);
  *countRead = got;
  if (!failed && remaining != 0) lastError_ = "read timed out";
  return !failed && remaining == 0;
}

void COMDriver::Trace(const char* word, const unsigned char* data, uint32_t count) {
  if (traceFile_ < 0) return;
  std::string line(word);
  line.reserve(line.size() + 3 * std::size_t(count) + 1);
  static const char kDigits[] = "0123456789ABCDEF";
  for (uint32_t i = 0; i < count; ++i) {
    line += kDigits[data[i] >> 4];
    line += kDigits[data[i] & 15];
    line += ' ';
  }
  line += '\n';
  std::size_t done = 0;
  while (done < line.size()) {
    ssize_t n = write(traceFile_, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a failing trace never fails the transfer
    done += static_cast<std::size_t>(n);
  }
}
