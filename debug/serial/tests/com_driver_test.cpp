// COMDriver on real pseudo-terminal pairs: the driver opens the slave side
// through the registry's port mapping; the test plays the emulator on the
// master side.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "debug/serial/COMDriver.h"
#include "debug/serial/LineSettings.h"
#include "platform/Registry.h"

namespace {

using Clock = std::chrono::steady_clock;

// Returns the whole file as bytes. A file that cannot be opened gives an empty string, the same as
// an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Gives each test its own directory, registry entry and pseudo-terminal pair, with the slave side
// mapped to COM7. The test keeps its own descriptor of the slave open, through which it can read
// back the line settings the driver made.
class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dirTemplate[] = "/tmp/portwell-test-XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    dir_ = dirTemplate;
    // Must come before the RegistryWrite below, since it names a registry file inside the test's
    // own directory.
    setenv("NORVANE_REGISTRY", (dir_ + "/registry.ini").c_str(), 1);
    char name[256];
    ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    slavePath_ = name;
    ASSERT_TRUE(platform::RegistryWrite(portwell::kPortKey, "COM7", slavePath_));
    tracePath_ = dir_ + "/trace.rtf";
  }
  void TearDown() override {
    // A descriptor of -1 was never opened or was already closed by the test itself, as in the
    // hang-up test, and must not be closed twice.
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    std::string command = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }

  // Reads from the master until `count` bytes came or 2 s passed.
  std::vector<unsigned char> ReadMaster(std::size_t count) {
    // Polls in slices of 100 ms so that the deadline is checked again while nothing comes. The
    // result is shorter than `count` after a time-out, and can be longer, because a read takes up
    // to 256 bytes; comparing whole vectors shows both.
    std::vector<unsigned char> bytes;
    auto deadline = Clock::now() + std::chrono::seconds(2);
    while (bytes.size() < count && Clock::now() < deadline) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      unsigned char buffer[256];
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
  }

  // A short write counts as a failure. The assertion leaves only this function, so the calling
  // test runs on after it.
  void WriteMaster(const std::vector<unsigned char>& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  std::string dir_, slavePath_, tracePath_;
  int master_ = -1, slave_ = -1;
};

TEST_F(PtyTest, OpensConfiguresAndCloses) {
  COMDriver driver(tracePath_);
  EXPECT_FALSE(driver.Connected());
  EXPECT_EQ(driver.GetPortNumber(), 1);
  EXPECT_EQ(driver.GetPortBaudrate(), 9600);
  // The lower-case letter is deliberate: InitCOMPort turns it into 'N'. One stop bit is kept as
  // code 0, so DataBitLen gives 0 + 8 + 0 = 8.
  ASSERT_TRUE(driver.InitCOMPort(7, 9600, 'n', 8, 1)) << driver.LastError();
  EXPECT_TRUE(driver.Connected());
  EXPECT_EQ(driver.Parity(), 'N');
  EXPECT_EQ(driver.DataBits(), 8u);
  EXPECT_EQ(driver.StopBits(), 0u);
  EXPECT_EQ(driver.DataBitLen(), 8u);
  EXPECT_EQ(driver.GetPortNumber(), 7);

  // Line settings belong to the terminal and not to a descriptor, so the test's own slave
  // descriptor shows what the driver set through its own.
  portwell::LineFormat line;
  bool raw = false;
  ASSERT_TRUE(portwell::ReadLineFormat(slave_, line, raw));
  EXPECT_EQ(line.baud, 9600u);
  EXPECT_EQ(line.dataBits, 8u);
  EXPECT_EQ(line.parity, 'N');
  EXPECT_EQ(line.stopBits, 1u);
  EXPECT_TRUE(raw) << "no echo, no line editing";

  driver.CloseCOMPort();
  EXPECT_FALSE(driver.Connected());
  ASSERT_TRUE(driver.InitCOMPort(7, 19200, 'n', 8, 1)) << "reopens after a close";
  EXPECT_EQ(driver.GetPortBaudrate(), 19200);
}

TEST_F(PtyTest, KeepsTheParityLetterThatWasSet) {
  struct Case {
    char parity;
    unsigned dataBits, stopBits;
    char letter;
    unsigned stopCode, bitLen;
  };
  // The last column is stop code + data bits + 1 with parity: 'M' with 8 data bits and 2 stop bits
  // gives 2 + 8 + 1 = 11, 'e' with 7 and 1 gives 0 + 7 + 1 = 8.
  const Case cases[] = {
      {'e', 7, 1, 'E', 0, 8}, {'o', 7, 1, 'O', 0, 8}, {'M', 8, 2, 'M', 2, 11},
      {'s', 8, 1, 'S', 0, 9}, {'N', 8, 2, 'N', 2, 10},
  };
  COMDriver driver(tracePath_);
  for (const Case& c : cases) {
    // No close is needed between the cases: InitCOMPort first closes the port that is open, which
    // also releases its lock.
    ASSERT_TRUE(driver.InitCOMPort(7, 9600, c.parity, c.dataBits, c.stopBits)) << c.parity << driver.LastError();
    EXPECT_EQ(driver.Parity(), c.letter);
    EXPECT_EQ(driver.StopBits(), c.stopCode);
    EXPECT_EQ(driver.DataBitLen(), c.bitLen) << c.parity;
    portwell::LineFormat line;
    bool raw = false;
    ASSERT_TRUE(portwell::ReadLineFormat(slave_, line, raw));
    // A pseudo-terminal keeps the stop bits but forces 8 data bits without
    // parity, so only the stop bits can be seen on the line here.
    EXPECT_EQ(line.stopBits, c.stopBits);
  }
  // The device opens, so port and baud rate are stored before ApplyLineFormat refuses the letter
  // 'X'. The port is then closed, but 4800 stays.
  EXPECT_FALSE(driver.InitCOMPort(7, 4800, 'x', 8, 1));
  EXPECT_FALSE(driver.Connected()) << "a format the line refuses closes the port";
  EXPECT_EQ(driver.GetPortBaudrate(), 4800) << "an opened port is remembered even when its set-up fails";
  EXPECT_NE(driver.LastError().find("parity"), std::string::npos) << driver.LastError();
  EXPECT_FALSE(driver.InitCOMPort(7, 9600, 'n', 9, 1));
  EXPECT_FALSE(driver.InitCOMPort(7, 9600, 'n', 8, 3));
}

TEST_F(PtyTest, SetsEveryRateOfTheEmulatorLink) {
  COMDriver driver(tracePath_);
  for (uint32_t baud : {9600u, 19200u, 28800u, 38400u, 57600u, 115200u}) {
    ASSERT_TRUE(driver.InitCOMPort(7, baud, 'n', 8, 1)) << baud << ": " << driver.LastError();
    portwell::LineFormat line;
    bool raw = false;
    ASSERT_TRUE(portwell::ReadLineFormat(slave_, line, raw));
    // The rate comes back as the number in c_ospeed, so a rate rounded to a neighbouring one would
    // fail here.
    EXPECT_EQ(line.baud, baud);
    EXPECT_EQ(driver.GetPortBaudrate(), static_cast<int>(baud));
  }
}

TEST_F(PtyTest, Writes130BytesIn64ByteBlocksWithATraceLineEach) {
  COMDriver driver(tracePath_);
  ASSERT_TRUE(driver.InitCOMPort(7, 28800, 'n', 8, 1));
  // WriteCOMPort sends full blocks while more than 64 bytes remain, so 130 bytes go out as 64, 64
  // and 2, with one trace line for each block.
  std::vector<unsigned char> data(130);
  // Multiplying by the odd number 7 keeps all 130 values distinct even after they wrap at 256, so
  // a lost, repeated or swapped block cannot go unnoticed.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7 + 3);
  ASSERT_TRUE(driver.WriteCOMPort(data.data(), 130, 0)) << driver.LastError();
  EXPECT_EQ(ReadMaster(130), data);

  std::string expected;
  for (std::size_t start : {0, 64, 128}) {
    expected += "IN  ";
    for (std::size_t i = start; i < std::min<std::size_t>(start + 64, 130); ++i) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02X ", data[i]);
      expected += hex;
    }
    expected += '\n';
  }
  // The driver is still open here. Trace writes straight to the descriptor without a buffer, so
  // the lines can be read at once.
  EXPECT_EQ(ReadFile(tracePath_), expected);
}

TEST_F(PtyTest, AWriteFirstDiscardsStaleInput) {
  COMDriver driver(tracePath_);
  // Opening comes first because it turns echo off; with echo on, the bytes written to the master
  // below would come back to it and mix with the order.
  ASSERT_TRUE(driver.InitCOMPort(7, 9600, 'n', 8, 1));
  WriteMaster({0xEE, 0xEE, 0xEE});
  // Gives the three bytes time to reach the input queue. Any that arrived after the purge would be
  // taken for the answer.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  unsigned char order = 0x80;
  ASSERT_TRUE(driver.WriteCOMPort(&order, 1, 0));
  EXPECT_EQ(ReadMaster(1), std::vector<unsigned char>{0x80});
  WriteMaster({0x42});
  unsigned char answer[2] = {};
  uint32_t got = 0;
  // Asks for one byte more than the answer has. Had a stale byte survived the purge, the read
  // would return 0xEE first and count 2 instead of 1.
  EXPECT_FALSE(driver.ReadCOMPort(answer, 2, 200, &got));
  EXPECT_EQ(got, 1u) << "only the answer after the write is read";
  EXPECT_EQ(answer[0], 0x42);
}

// The purge before a write takes unread input only: a request the peer has
// not read yet stays on its way when the next write follows at once.
TEST_F(PtyTest, BackToBackWritesBothArriveWhole) {
  COMDriver driver(tracePath_);
  ASSERT_TRUE(driver.InitCOMPort(7, 57600, 'n', 8, 1));
  struct Case {
    std::size_t first, second;
  };
  // Nothing reads the master until both writes are done, so the first request is still queued when
  // the second write purges. The sizes cover single blocks, exactly 64 bytes, which is still one
  // block, and several blocks: 130 is 64 + 64 + 2 and 70 is 64 + 6.
  const Case cases[] = {{1, 1}, {9, 3}, {64, 64}, {130, 70}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + "+" + std::to_string(c.second));
    std::vector<unsigned char> first(c.first), second(c.second);
    // The first request counts up from 1 to at most 0x82 and the second down from 0xF0 to at least
    // 0xAB. The ranges do not meet, so a mismatch shows which request lost bytes.
    for (std::size_t i = 0; i < first.size(); ++i) first[i] = static_cast<unsigned char>(i + 1);
    for (std::size_t i = 0; i < second.size(); ++i) second[i] = static_cast<unsigned char>(0xF0 - i);
    ASSERT_TRUE(driver.WriteCOMPort(first.data(), static_cast<uint32_t>(first.size()), 0)) << driver.LastError();
    ASSERT_TRUE(driver.WriteCOMPort(second.data(), static_cast<uint32_t>(second.size()), 0)) << driver.LastError();
    std::vector<unsigned char> expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(ReadMaster(expected.size()), expected);
  }
}

TEST_F(PtyTest, ShortReadReturnsFalseWithWhatArrivedAfterItsTimeOut) {
  COMDriver driver(tracePath_);
  ASSERT_TRUE(driver.InitCOMPort(7, 9600, 'n', 8, 1));
  // 0xFF and 0x00 are among the bytes because a line that is not raw may treat them specially;
  // with PARMRK, for instance, 0xFF would be read as two bytes.
  WriteMaster({0x0A, 0x05, 0xFF, 0x00});
  unsigned char buffer[10] = {};
  // Starts at a value the read cannot produce, to show that the count is written on failure too.
  uint32_t got = 99;
  auto start = Clock::now();
  EXPECT_FALSE(driver.ReadCOMPort(buffer, 10, 300, &got));
  auto elapsed = Clock::now() - start;
  EXPECT_EQ(got, 4u);
  EXPECT_GE(elapsed, std::chrono::milliseconds(300)) << "waited for the whole time-out";
  EXPECT_EQ(buffer[0], 0x0A);
  EXPECT_EQ(buffer[3], 0x00);
  EXPECT_EQ(ReadFile(tracePath_), "OUT 0A 05 FF 00 \n");
}

TEST_F(PtyTest, ReadCollectsBytesThatArriveInParts) {
  COMDriver driver(tracePath_);
  ASSERT_TRUE(driver.InitCOMPort(7, 9600, 'n', 8, 1));
  // The second piece of 97 bytes is larger than the 64 bytes the driver takes in one system call,
  // so the read has to loop both over the pause and within the piece.
  std::thread peer([this] {
    WriteMaster({1, 2, 3});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<unsigned char> rest(97, 0x55);
    WriteMaster(rest);
  });
  std::vector<unsigned char> buffer(100);
  uint32_t got = 0;
  EXPECT_TRUE(driver.ReadCOMPort(buffer.data(), 100, 2000, &got));
  peer.join();
  EXPECT_EQ(got, 100u);
  EXPECT_EQ(buffer[2], 3);
  EXPECT_EQ(buffer[99], 0x55);

  EXPECT_TRUE(driver.ReadCOMPort(buffer.data(), 0, 100, &got));
  EXPECT_EQ(got, 0u) << "a read of 0 bytes succeeds at once";
}

// A quiet limit ends a read that got part of its bytes once the line stays
// quiet that long, a first-byte limit one that got nothing by then; without
// them the read waits its whole time-out.
// The peer's pauses are five times the limit, so the load of the machine
// cannot move a byte across it.
TEST_F(PtyTest, AQuietLimitEndsAReadThatStoppedHalfway) {
  // A quiet limit starts to count only after a byte has come, so with 300 ms it does not cut off a
  // first byte that takes 1500 ms; the first-byte limit does. Without limits, the pause of 1500 ms
  // fits into the time-out of 6000 ms and all 10 bytes arrive.
  struct Case {
    const char* name;
    uint32_t firstByteMs, quietMs;
    int firstPauseMs;  // before the first piece
    std::size_t firstPiece;
    uint32_t expected;
  } cases[] = {
      {"cut after three bytes", 0, 300, 0, 3, 3},
      {"no limit: the rest comes within the time-out", 0, 0, 0, 3, 10},
      {"a late first byte is waited for", 0, 300, 1500, 10, 10},
      {"a first byte later than its limit", 300, 0, 1500, 10, 0},
      {"a first byte within its limit", 3000, 300, 1500, 10, 10},
      {"all at once", 300, 300, 0, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    COMDriver driver(tracePath_);
    ASSERT_TRUE(driver.InitCOMPort(7, 9600, 'n', 8, 1));
    driver.SetAnswerLimits(c.firstByteMs, c.quietMs);
    std::thread peer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(c.firstPauseMs));
      WriteMaster(std::vector<unsigned char>(c.firstPiece, 0x11));
      if (c.firstPiece == 10) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      WriteMaster(std::vector<unsigned char>(10 - c.firstPiece, 0x22));
    });
    unsigned char buffer[10] = {};
    uint32_t got = 0;
    // The read succeeds exactly when all 10 bytes are expected; a read ended by a limit returns
    // false with its partial count.
    EXPECT_EQ(driver.ReadCOMPort(buffer, 10, 6000, &got), c.expected == 10);
    // The peer may still be sleeping when a limit has ended the read. Only after the join are its
    // late bytes written, such as the seven 0x22 of the first case, so that the flush below can
    // discard them before the next case.
    peer.join();
    EXPECT_EQ(got, c.expected);
    if (c.expected != 0) {
      EXPECT_EQ(buffer[0], 0x11);
    }
    driver.CloseCOMPort();
    tcflush(master_, TCIOFLUSH);
  }
}

TEST_F(PtyTest, AWaitCostsNoProcessorTime) {
  COMDriver driver(tracePath_);
  ASSERT_TRUE(driver.InitCOMPort(7, 9600, 'n', 8, 1));
  timespec before{}, after{};
  // This clock counts the processor time of the whole process and stands still while poll sleeps.
  // A loop spinning through the 1 s wait would use about 1 s, ten times the bound.
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
  unsigned char buffer[10];
  uint32_t got = 0;
  EXPECT_FALSE(driver.ReadCOMPort(buffer, 10, 1000, &got));
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
  double cpu = (after.tv_sec - before.tv_sec) + (after.tv_nsec - before.tv_nsec) / 1e9;
  EXPECT_EQ(got, 0u);
  EXPECT_LT(cpu, 0.1) << "a 1 s wait used " << cpu << " s of processor time";
}

TEST_F(PtyTest, APeerThatHangsUpEndsTheReadAndKeepsItsBytes) {
  COMDriver driver(tracePath_);
  ASSERT_TRUE(driver.InitCOMPort(7, 9600, 'n', 8, 1));
  // Leaves the driver as the only holder of the slave side; -1 keeps TearDown from closing the
  // descriptor again.
  close(slave_);
  slave_ = -1;
  std::thread peer([this] {
    WriteMaster({0x11, 0x22, 0x33});
    // The pause lets the driver take the three bytes and go back to waiting, so the hang-up meets
    // it inside poll.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    close(master_);
    master_ = -1;
  });
  unsigned char buffer[10] = {};
  uint32_t got = 0;
  auto start = Clock::now();
  EXPECT_FALSE(driver.ReadCOMPort(buffer, 10, 5000, &got));
  auto elapsed = Clock::now() - start;
  peer.join();
  EXPECT_EQ(got, 3u);
  EXPECT_EQ(buffer[2], 0x33);
  EXPECT_LT(elapsed, std::chrono::seconds(3)) << "the hang-up ended the wait";
  EXPECT_NE(driver.LastError().find("line error"), std::string::npos) << driver.LastError();
  EXPECT_EQ(ReadFile(tracePath_), "OUT 11 22 33 \n");
  // A read on the dead line fails without waiting for its 5 s and sets the count from 3 back to 0.
  EXPECT_FALSE(driver.ReadCOMPort(buffer, 10, 5000, &got));
  EXPECT_EQ(got, 0u);
  start = Clock::now();
  EXPECT_FALSE(driver.WriteCOMPort(buffer, 10, 0)) << "nobody to write to";
  // The write time-out for 10 bytes would be 1000 * 10 + 1000 ms = 11 s, so returning within 1 s
  // shows that the hang-up was noticed and not waited out.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
}

TEST_F(PtyTest, ClosedPortRefusesReadAndWriteWithoutTracing) {
  COMDriver driver(tracePath_);
  unsigned char data[4] = {1, 2, 3, 4};
  uint32_t got = 77;
  EXPECT_FALSE(driver.WriteCOMPort(data, 4, 0));
  EXPECT_FALSE(driver.ReadCOMPort(data, 4, 10, &got));
  EXPECT_EQ(got, 0u);
  // The same refusals must hold for a port that was open before. Opening and closing write no
  // trace either, so the file stays empty to the end.
  ASSERT_TRUE(driver.InitCOMPort(7, 9600, 'n', 8, 1));
  driver.CloseCOMPort();
  EXPECT_FALSE(driver.WriteCOMPort(data, 4, 0));
  EXPECT_FALSE(driver.ReadCOMPort(data, 4, 10, &got));
  EXPECT_EQ(ReadFile(tracePath_), "");
}

TEST_F(PtyTest, RefusesUnknownPortsAndFilesThatAreNoTerminal) {
  std::string plain = dir_ + "/plain.txt";
  std::ofstream(plain) << "not a tty";
  ASSERT_TRUE(platform::RegistryWrite(portwell::kPortKey, "COM8", plain));
  ASSERT_TRUE(platform::RegistryWrite(portwell::kPortKey, "COM9", dir_ + "/missing"));
  COMDriver driver(tracePath_);
  struct Case {
    short port;
    const char* message;
  };
  // Each port fails at a different step: COM9 at open, COM8 at the terminal check after a
  // successful open, and 0 and -3 already in DevicePathOf, which gives an empty path below 1.
  const Case cases[] = {{9, "No such file"}, {8, "is not a terminal"}, {0, "no such port"}, {-3, "no such port"}};
  for (const Case& c : cases) {
    EXPECT_FALSE(driver.InitCOMPort(c.port, 19200, 'n', 8, 1)) << c.port;
    EXPECT_FALSE(driver.Connected());
    EXPECT_NE(driver.LastError().find(c.message), std::string::npos) << driver.LastError();
    // InitCOMPort stores the port number and the rate only after open, terminal check and lock
    // have succeeded, so the defaults remain.
    EXPECT_EQ(driver.GetPortNumber(), 1) << "a port that does not open is not remembered";
    EXPECT_EQ(driver.GetPortBaudrate(), 9600);
  }
}

TEST_F(PtyTest, ASecondOpenOfTheSamePortIsRefused) {
  // A flock lock belongs to one opening of the file, so two drivers in the same process exclude
  // each other as two processes would. The second gets its own trace file because creating a
  // driver truncates the file.
  COMDriver first(tracePath_), second(dir_ + "/second.rtf");
  ASSERT_TRUE(first.InitCOMPort(7, 9600, 'n', 8, 1));
  EXPECT_FALSE(second.InitCOMPort(7, 9600, 'n', 8, 1));
  EXPECT_NE(second.LastError().find("in use"), std::string::npos) << second.LastError();
  first.CloseCOMPort();
  EXPECT_TRUE(second.InitCOMPort(7, 9600, 'n', 8, 1)) << second.LastError();
}

TEST_F(PtyTest, PortNamesMapThroughTheRegistry) {
  EXPECT_EQ(portwell::DevicePathOf(7), slavePath_);
  // COM1 and COM4 have no registry entry here, so the number minus one names the device.
  EXPECT_EQ(portwell::DevicePathOf(1), "/dev/ttyS0");
  EXPECT_EQ(portwell::DevicePathOf(4), "/dev/ttyS3");
  EXPECT_EQ(portwell::DevicePathOf(0), "");
}

TEST_F(PtyTest, TimeOutOfAllOnesReadsNothing) {
  COMDriver driver(tracePath_);
  ASSERT_TRUE(driver.InitCOMPort(7, 9600, 'n', 8, 1));
  WriteMaster({1, 2});
  unsigned char buffer[2];
  uint32_t got = 9;
  // The value equals kNoTimeLimit, which skips the read loop altogether: even the two bytes sent
  // before are not fetched. The trace still gets its line, with no bytes after the word.
  EXPECT_FALSE(driver.ReadCOMPort(buffer, 2, 0xFFFFFFFF, &got));
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(ReadFile(tracePath_), "OUT \n");
}

TEST_F(PtyTest, DefaultTraceIsDebuggerRtfInTheCurrentDirectory) {
  // The current directory belongs to the whole process. It is restored at the end for the tests
  // that follow and because TearDown deletes dir_.
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  // Old content in the file makes the truncation by the new driver visible.
  std::ofstream(dir_ + "/debugger.rtf") << "old trace";
  {
    COMDriver driver;
    EXPECT_EQ(ReadFile(dir_ + "/debugger.rtf"), "") << "a new driver truncates the trace";
    ASSERT_TRUE(driver.InitCOMPort(7, 9600, 'n', 8, 1));
    unsigned char byte = 0xA5;
    ASSERT_TRUE(driver.WriteCOMPort(&byte, 1, 0));
  }
  EXPECT_EQ(ReadFile(dir_ + "/debugger.rtf"), "IN  A5 \n");
  ASSERT_EQ(chdir(old), 0);
}

}  // namespace
