// Serial driver over a pseudo-terminal pair: the cost of the emulator link's
// typical exchanges on the host side (a request frame written in 64-byte
// blocks with its trace line, an answer read back).
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "debug/serial/COMDriver.h"
#include "platform/Registry.h"

namespace {

// Gives COMDriver a pseudo-terminal in place of a serial port and times frames going out and
// answers coming in. PtyPort enters the slave's name as COM5, the driver opens port 5, and the
// benchmark plays the device on the master end. The PtyPort must exist before the driver, which is
// given a path in its directory; being declared first, it also outlives the driver.
struct PtyPort {
  int master = -1, slave = -1;
  std::string dir;
  PtyPort() {
    char dirTemplate[] = "/tmp/portwell-bench-XXXXXX";
    if (mkdtemp(dirTemplate) == nullptr) return;
    dir = dirTemplate;
    setenv("NORVANE_REGISTRY", (dir + "/registry.ini").c_str(), 1);
    char name[256];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
    platform::RegistryWrite(portwell::kPortKey, "COM5", name);
  }
  ~PtyPort() {
    close(master);
    close(slave);
    std::string command = "rm -rf '" + dir + "'";
    if (std::system(command.c_str()) != 0) return;
  }
  void Drain(std::size_t count) {
    unsigned char buffer[512];
    while (count > 0) {
      pollfd p{master, POLLIN, 0};
      // A second without data ends the drain early, so lost bytes cannot block the benchmark for
      // good.
      if (poll(&p, 1, 1000) <= 0) return;
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) return;
      // The clamp keeps the unsigned count from wrapping below zero when a read returns more than
      // was still expected.
      count -= std::min<std::size_t>(count, static_cast<std::size_t>(n));
    }
  }
};

void BM_WriteFrame(benchmark::State& state) {
  PtyPort pty;
  COMDriver driver(pty.dir + "/debugger.rtf");
  if (!driver.InitCOMPort(5, 115200, 'n', 8, 1)) {
    state.SkipWithError(driver.LastError().c_str());
    return;
  }
  std::vector<unsigned char> frame(static_cast<std::size_t>(state.range(0)), 0x5A);
  for (auto _ : state) {
    driver.WriteCOMPort(frame.data(), static_cast<uint32_t>(frame.size()), 0);
    // Emptying the master is part of the measured time; left unread, the frames would fill the
    // terminal's buffer.
    pty.Drain(frame.size());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_WriteFrame)->Arg(6)->Arg(130)->Arg(1030);

void BM_ReadAnswer(benchmark::State& state) {
  PtyPort pty;
  COMDriver driver(pty.dir + "/debugger.rtf");
  if (!driver.InitCOMPort(5, 115200, 'n', 8, 1)) {
    state.SkipWithError(driver.LastError().c_str());
    return;
  }
  std::vector<unsigned char> answer(static_cast<std::size_t>(state.range(0)), 0xA5), buffer(answer.size());
  for (auto _ : state) {
    // Bytes written to the master become input on the slave, so the whole answer is sent before
    // the driver starts to read.
    if (write(pty.master, answer.data(), answer.size()) != static_cast<ssize_t>(answer.size())) break;
    uint32_t got = 0;
    driver.ReadCOMPort(buffer.data(), static_cast<uint32_t>(buffer.size()), 1000, &got);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ReadAnswer)->Arg(1)->Arg(40)->Arg(256);

}  // namespace
