// Programs made by sdcc loaded through the device's content sink, on the
// simulator and over the link, compared with the code image objcopy makes
// from the same HEX file; a broken program file and a link that goes away
// in the middle of a load.
#include <fcntl.h>

#include <cstdio>
#include <cstring>
#include <sstream>

#include "debug/emulator/tests/DeviceFixture.h"
#include "debug/loader/Loader.h"

namespace {

using devicetest::DeviceTest;

struct Program {
  const char* base;  // path from the source folder, without extension
};
const Program kPrograms[] = {{"samples/blinky/blinky"}, {"debug/emulator/tests/fixtures/tables"}};

class LoadTest : public DeviceTest {
 protected:
  // Loads the file through the device as a session does: code cleared, the
  // load-code flag set around the load on the emulator.
  ERRORCODE Load(CTarvelDevice& device, const std::string& path, VENDORFORMAT vendor) {
    EXPECT_EQ(device.ClearCode(), EC_OK);
    TTypeTable types(&device, VF_KEIL, LS_C);
    TLoader loader(&types);
    bool emulator = device.GetEmuMode() == EM_EMULATOR;
    if (emulator) {
      device.SetMapCodeFlag(1);
      device.SetLoadCode(1);
    }
    ERRORCODE result = loader.LoadPGM(path.c_str(), nullptr, vendor, 0, LS_C);
    if (emulator) {
      device.SetLoadCode(0);
      if (result == EC_OK || result == EC_HEXLOADED) result = device.LoadFlushResult() != EC_OK ? device.LoadFlushResult() : result;
    }
    return result;
  }
  // How many frames a log-in takes on a fresh virtual emulator, so that a
  // fault can be placed past it; the probe's emulator and device are gone
  // afterwards.
  uint64_t LogInFrames() {
    tarvel::VirtualEmulator& probe = StartEmulator(1);
    CTarvelDevice& device = MakeDevice(EM_EMULATOR);
    EXPECT_EQ(device.InitICE(), EC_OK);
    const uint64_t frames = probe.Frames();
    device_.reset();
    emulators_.clear();
    return frames;
  }
  std::vector<unsigned char> Code(CTarvelDevice& device, std::size_t n) {
    std::vector<unsigned char> code(n);
    EXPECT_EQ(device.ReadBlock(LOC_CODE, 0, static_cast<int32_t>(n), code.data(), -1), EC_OK);
    return code;
  }
};

TEST_F(LoadTest, SdccProgramsArriveByteForByte) {
  for (const Program& program : kPrograms) {
    std::string base = devicetest::SourceDir() + "/" + program.base;
    std::vector<unsigned char> image = ObjcopyImage(base + ".ihx");
    ASSERT_FALSE(image.empty());
    struct Form {
      const char* extension;
      VENDORFORMAT vendor;
      ERRORCODE loaded;
    } forms[] = {{".omf", VF_KEIL, EC_OK}, {".ihx", VF_INTELHEX, EC_HEXLOADED}};
    for (EMUMODE mode : {EM_SIMULATOR, EM_EMULATOR}) {
      for (const Form& form : forms) {
        SCOPED_TRACE(std::string(program.base) + form.extension + (mode == EM_EMULATOR ? " on the emulator" : " simulated"));
        tarvel::VirtualEmulator* emulator = mode == EM_EMULATOR ? &StartEmulator(1) : nullptr;
        CTarvelDevice& device = MakeDevice(mode);
        ASSERT_EQ(device.InitICE(), EC_OK);
        ASSERT_EQ(Load(device, base + form.extension, form.vendor), form.loaded);
        // Read back through the device (over the link on the emulator), and
        // a few bytes past the program, which must be erased (0xFF).
        std::vector<unsigned char> code = Code(device, image.size() + 32);
        EXPECT_TRUE(std::equal(image.begin(), image.end(), code.begin()));
        EXPECT_EQ(std::vector<unsigned char>(code.begin() + static_cast<long>(image.size()), code.end()),
                  std::vector<unsigned char>(32, 0xFF));
        if (emulator != nullptr) {
          std::vector<unsigned char> memory = emulator->Memory(1);
          EXPECT_TRUE(std::equal(image.begin(), image.end(), memory.begin())) << "the emulator's own code memory";
          for (const std::string& line : emulator->Log()) EXPECT_EQ(line.rfind("drop", 0), std::string::npos) << line;
        }
        device_.reset();
        emulators_.clear();
      }
    }
  }
}

TEST_F(LoadTest, ATruncatedFileKeepsWhatWasWritten) {
  std::string source = devicetest::SourceDir() + "/samples/blinky/blinky.ihx";
  std::vector<unsigned char> text = devicetest::ReadFile(source);
  // Cut in the middle of the fourth record.
  std::size_t cut = 0;
  for (int lines = 0; lines < 3; ++lines) cut = static_cast<std::size_t>(std::find(text.begin() + cut, text.end(), '\n') - text.begin()) + 1;
  std::string truncated = dir_ + "/truncated.ihx";
  {
    std::ofstream out(truncated, std::ios::binary);
    out.write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(cut + 9));
  }
  std::string whole = dir_ + "/first.ihx";
  {
    std::ofstream out(whole, std::ios::binary);
    out.write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(cut));
    out << ":00000001FF\n";
  }
  std::vector<unsigned char> first = ObjcopyImage(whole);
  tarvel::VirtualEmulator& emulator = StartEmulator(1);
  CTarvelDevice& device = MakeDevice(EM_EMULATOR);
  ASSERT_EQ(device.InitICE(), EC_OK);
  ERRORCODE result = Load(device, truncated, VF_INTELHEX);
  EXPECT_NE(result, EC_OK);
  EXPECT_NE(result, EC_HEXLOADED);
  std::vector<unsigned char> memory = emulator.Memory(1);
  // The three records before the cut are there, nothing else.
  EXPECT_FALSE(first.empty());
  EXPECT_TRUE(std::equal(first.begin(), first.end(), memory.begin()));
  std::size_t loaded = static_cast<std::size_t>(
      std::count_if(memory.begin(), memory.end(), [](unsigned char b) { return b != tarveldevice::kErasedCode; }));
  EXPECT_LE(loaded, first.size());
  for (const std::string& line : emulator.Log()) EXPECT_EQ(line.rfind("drop", 0), std::string::npos) << line;
}

TEST_F(LoadTest, AHangUpInTheMiddleOfALoad) {
  std::string ihx = devicetest::SourceDir() + "/debug/emulator/tests/fixtures/tables.ihx";
  const uint64_t logInFrames = LogInFrames();
  tarvel::VirtualOptions options;
  // Past the clearing of code (a fill read back at its ends), inside the load.
  options.faults.push_back({tarvel::Fault::HangUp, static_cast<uint32_t>(logInFrames + 120)});
  StartEmulator(1, options);
  CTarvelDevice& device = MakeDevice(EM_EMULATOR);
  ASSERT_EQ(device.InitICE(), EC_OK);
  EXPECT_EQ(Load(device, ihx, VF_INTELHEX), EC_COMMFAIL);
  unsigned char byte = 0;
  EXPECT_EQ(device.ReadBlock(LOC_XDATA, 0, 1, &byte, -1), EC_COMMFAIL);
  EXPECT_EQ(device.GetES(), 0x80) << "the next operation tried to log in again: the port no longer opens";
  EXPECT_EQ(device.LoginState(), 0);
}

// The emulator fails in the middle of a load, past the clearing of code:
// it hangs up, falls silent or answers garbage from then on. The load ends
// with 17 in bounded time; the target's code holds only bytes of the file
// where the load wrote and the erased value elsewhere, and its external RAM
// was never written; once the line is sound again (a new emulator on the
// port for the hang-up, the same one for the others) the same device logs
// in again and loads the whole program.
TEST_F(LoadTest, AnEmulatorThatFailsInTheMiddleOfALoadLeavesAUsableSession) {
  const std::string ihx = devicetest::SourceDir() + "/debug/emulator/tests/fixtures/tables.ihx";
  const std::vector<unsigned char> image = ObjcopyImage(ihx);
  ASSERT_FALSE(image.empty());
  const uint64_t logInFrames = LogInFrames();
  struct Case {
    const char* what;
    tarvel::Fault fault;
  } cases[] = {{"hang-up", tarvel::Fault::HangUp}, {"silence", tarvel::Fault::Silence}, {"garbage", tarvel::Fault::Garbage}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint64_t at = logInFrames + 120;
    tarvel::VirtualOptions options;
    options.faults.push_back({c.fault, c.fault == tarvel::Fault::HangUp ? static_cast<uint32_t>(at) : 0u, at});
    tarvel::VirtualEmulator* emulator = &StartEmulator(1, options);
    const std::vector<unsigned char> xdataBefore = emulator->Memory(2);
    CTarvelDevice& device = MakeDevice(EM_EMULATOR);
    ASSERT_EQ(device.InitICE(), EC_OK);
    EXPECT_EQ(Load(device, ihx, VF_INTELHEX), EC_COMMFAIL);
    const std::vector<unsigned char> code = emulator->Memory(1);
    EXPECT_FALSE(std::equal(image.begin(), image.end(), code.begin())) << "the fault came after the load";
    for (std::size_t a = 0; a < code.size(); ++a)
      if (code[a] != tarveldevice::kErasedCode) {
        ASSERT_LT(a, image.size()) << "a byte past the program written at " << a;
        ASSERT_EQ(code[a], image[a]) << "a byte the file does not hold at " << a;
      }
    EXPECT_EQ(emulator->Memory(2), xdataBefore) << "external RAM written";

    if (c.fault == tarvel::Fault::HangUp) {
      emulators_.clear();
      emulator = &StartEmulator(1);
    } else {
      emulator->ClearFaults();
    }
    ASSERT_EQ(device.InitICE(), EC_OK);
    EXPECT_EQ(Load(device, ihx, VF_INTELHEX), EC_HEXLOADED);
    const std::vector<unsigned char> reloaded = Code(device, image.size());
    EXPECT_EQ(reloaded, image);
    device_.reset();
    emulators_.clear();
  }
}

// ---- tarvel-run -----------------------------------------------------------

std::string RunTool(const std::string& arguments, int& status) {
  std::string command = std::string(TARVEL_RUN) + " " + arguments + " 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  status = pclose(pipe);
  return output;
}

// The code bytes of the tool's "code ADDR: HH ..." lines.
std::vector<unsigned char> DumpedCode(const std::string& output) {
  std::vector<unsigned char> bytes;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("code ", 0) != 0) continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    for (std::string word; words >> word;) bytes.push_back(static_cast<unsigned char>(std::stoul(word, nullptr, 16)));
  }
  return bytes;
}

TEST_F(LoadTest, TheToolLoadsOnTheSimulatorAndOnTheVirtualEmulator) {
  for (const Program& program : kPrograms) {
    std::string base = devicetest::SourceDir() + "/" + program.base;
    std::vector<unsigned char> image = ObjcopyImage(base + ".ihx");
    std::string dump = " --dump code:0:" + std::to_string(image.size());
    for (const char* mode : {"--mode sim", "--mode emu --virtual-emulator"}) {
      SCOPED_TRACE(std::string(program.base) + " " + mode);
      int status = -1;
      std::string output = RunTool(std::string(mode) + dump + " " + base + ".omf", status);
      EXPECT_EQ(status, 0) << output;
      EXPECT_NE(output.find("load 0 bytes "), std::string::npos) << output;
      EXPECT_NE(output.find("result 0 (success)\n"), std::string::npos) << output;
      EXPECT_EQ(DumpedCode(output), image) << output;
      if (std::string(mode).find("emu") != std::string::npos) {
        EXPECT_NE(output.find("identity TARVEL V2.14 probe 49 port 1\n"), std::string::npos) << output;
        EXPECT_NE(output.find(" link-frames "), std::string::npos) << output;
      }
    }
  }
}

// A virtual emulator as a program of its own, its terminal given to the tool.
TEST_F(LoadTest, TheToolLoadsThroughASeparateVirtualEmulator) {
  std::string command = std::string(TARVEL_VIRTUAL) + " --log " + dir_ + "/virtual.log";
  int toChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  fcntl(toChild[1], F_SETFD, FD_CLOEXEC);  // only we hold the write end
  FILE* child = nullptr;
  {
    // Standard input of the emulator is our pipe: closing it ends the program.
    std::string full = command + " < /dev/fd/" + std::to_string(toChild[0]);
    child = popen(full.c_str(), "r");
  }
  close(toChild[0]);
  ASSERT_NE(child, nullptr);
  char line[512] = {};
  ASSERT_NE(std::fgets(line, sizeof line, child), nullptr);
  std::string pty = line;
  ASSERT_EQ(pty.rfind("pty ", 0), 0u) << pty;
  pty = pty.substr(4, pty.find('\n') - 4);
  std::string base = devicetest::SourceDir() + "/debug/emulator/tests/fixtures/tables";
  std::vector<unsigned char> image = ObjcopyImage(base + ".ihx");
  int status = -1;
  std::string output = RunTool("--mode emu --port " + pty + " --dump code:0:" + std::to_string(image.size()) + " " +
                                   base + ".ihx",
                               status);
  close(toChild[1]);
  while (std::fgets(line, sizeof line, child) != nullptr) {
  }
  pclose(child);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("load 21 bytes " + std::to_string(image.size()) + " "), std::string::npos) << output;
  EXPECT_EQ(DumpedCode(output), image) << output;
  std::vector<unsigned char> logBytes = devicetest::ReadFile(dir_ + "/virtual.log");
  std::string log(logBytes.begin(), logBytes.end());
  EXPECT_NE(log.find("> 02 "), std::string::npos) << "the code went over the link";
}

TEST_F(LoadTest, TheToolReportsABoardThatNeedsItsFirmware) {
  int status = -1;
  std::string output = RunTool("--mode emu --virtual-emulator --virtual-option boot-loader=0903 " +
                                   devicetest::SourceDir() + "/samples/blinky/blinky.ihx",
                               status);
  EXPECT_NE(status, 0);
  EXPECT_NE(output.find("firmware update needed: board 0903 on COM1\n"), std::string::npos) << output;
  EXPECT_NE(output.find("result 17 (communication failure)\n"), std::string::npos) << output;
}

}  // namespace
