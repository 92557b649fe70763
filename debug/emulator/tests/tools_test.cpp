// The two developer programs as peers over a pseudo-terminal between two
// processes: tarvel-virtual serves, tarvel-link drives; the lines each
// prints, the exit status, the virtual emulator's log, and the boot-loader
// records of random blocks compared with objcopy's.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

class VirtualProcess {
 public:
  explicit VirtualProcess(std::vector<std::string> args) {
    int in[2], out[2];
    EXPECT_EQ(pipe(in), 0);
    EXPECT_EQ(pipe(out), 0);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]), close(out[0]);
      std::vector<char*> argv{const_cast<char*>(TARVEL_VIRTUAL)};
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(TARVEL_VIRTUAL, argv.data());
      _exit(127);
    }
    close(in[0]), close(out[1]);
    stdin_ = in[1];
    stdout_ = fdopen(out[0], "r");
  }
  ~VirtualProcess() {
    if (stdin_ >= 0) close(stdin_);
    if (stdout_) fclose(stdout_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  std::string Line() {
    char buffer[512];
    if (!fgets(buffer, sizeof buffer, stdout_)) return {};
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }
  // Gives up the process: the caller ends it (the pipes stay open).
  pid_t Release() {
    pid_t pid = pid_;
    pid_ = -1;
    return pid;
  }
  // Ends its standard input; returns its last line and exit status.
  std::pair<std::string, int> Finish() {
    close(stdin_);
    stdin_ = -1;
    std::string line = Line();
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return {line, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  FILE* stdout_ = nullptr;
};

// Runs tarvel-link with `args`; its output lines and exit status.
std::pair<std::vector<std::string>, int> RunLink(const std::string& args) {
  std::string command = std::string(TARVEL_LINK) + " " + args;
  FILE* pipe = popen(command.c_str(), "r");
  std::vector<std::string> lines;
  char buffer[4096];
  while (pipe && fgets(buffer, sizeof buffer, pipe)) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
  }
  int status = pipe ? pclose(pipe) : -1;
  return {lines, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::string PtyPath(VirtualProcess& process) {
  std::string line = process.Line();
  EXPECT_EQ(line.substr(0, 4), "pty ");
  return line.substr(4);
}

// A host that sends requests and reads none of the answers, then goes: the
// terminal's buffer fills and stays full. tarvel-virtual still ends within
// seconds of SIGTERM (before, its thread blocked in the answer's write and
// the program never ended, hanging the noisy-line test's teardown).
TEST(TarvelTools, TheVirtualEmulatorEndsWhenItsHostStopsReading) {
  pid_t pid = -1;
  {
    VirtualProcess process({});
    const std::string pty = PtyPath(process);
    int host = open(pty.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(host, 0) << pty;
    termios raw{};
    ASSERT_EQ(tcgetattr(host, &raw), 0);
    cfmakeraw(&raw);
    ASSERT_EQ(tcsetattr(host, TCSANOW, &raw), 0);
    // Reads of external RAM 0-0xFF: 256 answer bytes each, 512 KB in all,
    // more than the terminal holds.
    std::vector<unsigned char> orders;
    for (int i = 0; i < 2048; ++i) orders.insert(orders.end(), {0x04, 0x05, 0x00, 0x02, 0x00, 0x00, 0x00, 0xFF});
    for (std::size_t done = 0; done < orders.size();) {
      ssize_t n = write(host, orders.data() + done, std::min<std::size_t>(1024, orders.size() - done));
      ASSERT_GT(n, 0);
      done += static_cast<std::size_t>(n);
    }
    sleep(2);  // answers until the buffer is full
    close(host);
    pid = process.Release();
  }
  kill(pid, SIGTERM);
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 500 && !ended; ++i) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) usleep(10000);
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  EXPECT_TRUE(ended) << "tarvel-virtual did not end within 5 s of SIGTERM";
}

TEST(TarvelTools, OperationsOverTwoProcesses) {
  VirtualProcess emulator({"--clock-synth"});
  std::string pty = PtyPath(emulator);
  auto [lines, status] = RunLink("--port " + pty +
                                 " sync version status write 4 0x1234 5A read 4 0x1234 1 clock 11059200 clock 100000000");
  const std::vector<std::string> expected = {
      "sync result 0x00",
      "version TARVEL V2.14 probe 49 clock 1 result 0x00",
      "status 0x00 result 0x00",
      "write 4 0x1234 5A result 0x00",
      "read 4 0x1234 5A result 0x00",
      "clock 11059200 word 0x00049818 bits 22 actual 11059200",
      "clock 100000000 none",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(status, 1);  // the last clock has no word
  auto [last, exitStatus] = emulator.Finish();
  EXPECT_EQ(last.substr(0, 7), "frames ");
  EXPECT_GT(std::stoul(last.substr(7)), 6u);
  EXPECT_EQ(exitStatus, 0);
}

TEST(TarvelTools, SyncWithoutConsentReportsTheBoard) {
  VirtualProcess emulator({"--boot-loader", "0903"});
  std::string pty = PtyPath(emulator);
  auto [lines, status] = RunLink("--port " + pty + " sync");
  EXPECT_EQ(lines, std::vector<std::string>{"sync update-needed 0903 result 0x20"});
  EXPECT_EQ(status, 1);
}

TEST(TarvelTools, FaultsGiveLinkResults) {
  const std::pair<const char*, const char*> cases[] = {
      {"silence", "status 0x00 result 0x20"},
      {"error:71", "write 4 0x10 01 result 0x47"},
      {"hangup", "status 0x00 result 0x20"},
  };
  for (auto [fault, line] : cases) {
    SCOPED_TRACE(fault);
    VirtualProcess emulator({"--fault", fault});
    std::string pty = PtyPath(emulator);
    std::string op = std::string(line).substr(0, 6) == "status" ? "status" : "write 4 0x10 01";
    auto [lines, status] = RunLink("--port " + pty + " " + op);
    EXPECT_EQ(lines, std::vector<std::string>{line});
    EXPECT_EQ(status, 1);
  }
}

// The emulated chip is one of the chip database; a code it lacks is refused.
TEST(TarvelTools, ChipOfTheDatabaseOnly) {
  const std::pair<const char*, int> cases[] = {{"5", 0}, {"32767", 2}, {"x", 2}};
  for (auto [chip, exitStatus] : cases) {
    SCOPED_TRACE(chip);
    std::string command = std::string(TARVEL_VIRTUAL) + " --chip " + chip + " < /dev/null > /dev/null 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), exitStatus);
  }
}

TEST(TarvelTools, IspWriteGivesObjcopyRecords) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tarvel-tools-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string log = (dir / "frames.log").string();
  VirtualProcess emulator({"--log", log});
  std::string pty = PtyPath(emulator);
  std::mt19937 random(4021);
  for (int block = 0; block < 4; ++block) {
    std::size_t size = 1 + random() % 60;
    unsigned address = random() % (0x10000 - size);
    std::vector<unsigned char> bytes(size);
    std::string hex;
    char pair[3];
    for (auto& b : bytes) {
      b = static_cast<unsigned char>(random());
      std::snprintf(pair, sizeof pair, "%02X", b);
      hex += pair;
    }
    SCOPED_TRACE(address);
    std::filesystem::remove(log);
    auto [lines, status] = RunLink("--port " + pty + " isp-write " + std::to_string(address) + " " + hex);
    char expectLine[64];
    std::snprintf(expectLine, sizeof expectLine, "isp-write 0x%04X %zu result 0", address, size);
    EXPECT_EQ(lines, std::vector<std::string>{expectLine});
    EXPECT_EQ(status, 0);

    std::vector<std::string> sent;
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("isp relay ", 0) == 0) sent.push_back(line.substr(10));
    std::string bin = (dir / "block.bin").string(), ihex = (dir / "block.hex").string();
    std::ofstream(bin, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
    std::string command = "objcopy -I binary -O ihex --change-addresses " + std::to_string(address) + " " + bin + " " + ihex;
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<std::string> records;
    std::ifstream hexIn(ihex);
    while (std::getline(hexIn, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() >= 9 && line.substr(7, 2) == "00") records.push_back(line);
    }
    EXPECT_FALSE(records.empty());
    EXPECT_EQ(sent, records);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
