// The device over the link, against virtual emulators on real pseudo-
// terminals: the log-in's frames, the port search and its consent rules,
// the machine-state check, the emulator's faults, the memory transfers and
// the clock.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "debug/emulator/EmuIdentity.h"
#include "debug/emulator/tests/DeviceFixture.h"

namespace {

using devicetest::DeviceTest;

std::string Hex(const unsigned char* bytes, std::size_t n) {
  std::string text;
  char pair[4];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(pair, sizeof pair, " %02X", bytes[i]);
    text += pair;
  }
  return text;
}

std::size_t Count(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<std::size_t>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// The golden log: one line per log line of the emulator; "#" lines are notes.
std::vector<std::string> Golden(const std::string& name) {
  std::ifstream in(devicetest::SourceDir() + "/debug/emulator/tests/golden/" + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

TEST_F(DeviceTest, LogInFramesEqualTheGoldenLog) {
  tarvel::VirtualOptions options;
  options.clockSynth = true;
  tarvel::VirtualEmulator& emulator = StartEmulator(1, options);
  CTarvelDevice& device = MakeDevice(EM_EMULATOR);
  device.SetXtal(12000000.0f);
  ASSERT_EQ(device.CheckMachineState(), MS_READY);
  EXPECT_EQ(device.LoginState(), 1);
  EXPECT_EQ(device.GetMonAddr(), 0x1400) << "80C52: 8 KB of internal code, the monitor in its top 3 KB";
  EXPECT_EQ(device.GetNewMonitor(), 0x1400u);
  EXPECT_EQ(device.ispClockFlag, 1) << "the crystal is not 11.0592 MHz";
  EXPECT_EQ(device.LinkBaudRate(), 57600u);
  std::vector<std::string> log = emulator.Log();
  std::vector<std::string> golden = Golden("login.frames");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(log, golden);
  if (log != golden)
    for (const std::string& line : log) std::cout << line << "\n";
}

// The monitor sits in the top of internal code memory: 7 KB on chip type 9,
// 1 KB on type 10, 3 KB on the others; a chip without internal code has it
// in the top of the 64 KB code space. The jump to it is written through the
// relayed boot loader.
TEST_F(DeviceTest, TheMonitorAddressFollowsTheChip) {
  struct Case {
    unsigned short chipType;
    uint32_t lastCode;
    unsigned short monitor;
  } cases[] = {
      {5, 0x1FFF, 0x1400},   // 80C52: 8 KB
      {4, 0x0FFF, 0x0400},   // 80C51: 4 KB
      {1, 0x0000, 0xF400},   // 80C31: no internal code
      {10, 0x0000, 0xFC00},  // 80C528 as the database has it: no internal code, a 1 KB monitor
      {9, 0x0FFF, 0xF400},   // 83C451: 4 KB less 7 KB, in 16-bit arithmetic
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chipType);
    tarvel::VirtualEmulator& emulator = StartEmulator(1);
    CTarvelDevice& device = MakeDevice(EM_EMULATOR, c.chipType);
    ASSERT_EQ(device.CheckMachineState(), MS_READY);
    ASSERT_EQ(*device.GetChip(), c.chipType);
    ASSERT_EQ(device.GetChipLastCode(), c.lastCode);
    EXPECT_EQ(device.GetMonAddr(), c.monitor);
    unsigned char jump[3] = {0x02, static_cast<unsigned char>(c.monitor >> 8), 0x0C};
    EXPECT_EQ(Count(emulator.Log(), "isp relay " + emulink::DataRecord(0, jump, 3)), 1u);
    device_.reset();
    emulators_.clear();
  }
}

TEST_F(DeviceTest, NoEmulatorOnAnyPort) {
  int masters[4];
  for (int port = 1; port <= 4; ++port) masters[port - 1] = SilentPort(port);
  CTarvelDevice& device = MakeDevice(EM_EMULATOR);
  device.SetSearchAllPorts(1);
  EXPECT_EQ(device.CheckMachineState(), MS_LINKFAIL);
  EXPECT_EQ(device.LoginState(), 0) << "the next operation tries again";
  EXPECT_EQ(device.GetES(), emulink::LR_NOSEND);
  for (int port = 1; port <= 4; ++port) {
    unsigned char bytes[64];
    ssize_t n = read(masters[port - 1], bytes, sizeof bytes);
    ASSERT_GT(n, 0) << "COM" << port << " was not tried";
    EXPECT_EQ(bytes[0], 0x55) << "COM" << port << ": the synchronisation comes first";
  }
  unsigned char byte = 0;
  EXPECT_EQ(device.ReadBlock(LOC_XDATA, 0, 1, &byte, -1), EC_COMMFAIL);
}

TEST_F(DeviceTest, PortsThatDoNotOpenAreSkipped) {
  CTarvelDevice& device = MakeDevice(EM_EMULATOR);
  device.SetSearchAllPorts(1);
  EXPECT_EQ(device.LogIn(), 0);
  EXPECT_EQ(device.GetES(), 0x80);
  StartEmulator(3);
  EXPECT_EQ(device.CheckMachineState(), MS_READY);
  EXPECT_EQ(device.SavedPort(), 3);
}

TEST_F(DeviceTest, AResetFailureAfterLogInRewritesTheBootStatusAndLogsInAgain) {
  tarvel::VirtualOptions options;
  options.faults.push_back({tarvel::Fault::ResetFail, 1});
  tarvel::VirtualEmulator& emulator = StartEmulator(1, options);
  CTarvelDevice& device = MakeDevice(EM_EMULATOR);
  EXPECT_EQ(device.CheckMachineState(), MS_READY);
  EXPECT_EQ(device.LoginState(), 1) << "a second log-in after the boot loader counts as a first one";
  std::vector<std::string> log = emulator.Log();
  EXPECT_EQ(Count(log, "erase bsb relay"), 1u);
  EXPECT_EQ(Count(log, "> 84"), 2u) << "two log-ins, each resets the communication once";

  // LogIn on its own reports the rewrite.
  tarvel::VirtualEmulator& second = StartEmulator(2, options);
  CTarvelDevice& other = MakeDevice(EM_EMULATOR);
  other.SetSavedPort(2);
  EXPECT_EQ(other.LogIn(), 3);
  EXPECT_EQ(Count(second.Log(), "erase bsb relay"), 1u);
}

TEST_F(DeviceTest, APowerUpReportIsHandledBeforeTheOperation) {
  tarvel::VirtualEmulator& emulator = StartEmulator(1);
  CTarvelDevice& device = MakeDevice(EM_EMULATOR);
  ASSERT_EQ(device.CheckMachineState(), MS_READY);
  emulator.ClearLog();
  emulator.SignalPowerUp();
  unsigned char bytes[4] = {};
  // The set-up after a power-up reset the target: the operation that met
  // it fails, and the next one goes on from the reset.
  EXPECT_EQ(device.ReadBlock(LOC_XDATA, 0x40, 4, bytes, -1), EC_COMMFAIL);
  EXPECT_EQ(device.LoginState(), 1);
  ASSERT_EQ(device.ReadBlock(LOC_XDATA, 0x40, 4, bytes, -1), EC_OK);
  std::vector<std::string> requests = Requests(emulator);
  auto at = [&](const std::string& line) {
    return std::find(requests.begin(), requests.end(), line) - requests.begin();
  };
  ASSERT_LT(at("> 84"), static_cast<long>(requests.size())) << "the power-up sequence resets the communication";
  EXPECT_LT(at("> 0C 01 00 0A"), at("> 04 05 00 02 00 40 00 43")) << "set up again before the read";
  EXPECT_LT(at("> 83"), at("> 04 05 00 02 00 40 00 43"));
  EXPECT_EQ(device.GetErrorState(), EC_OK) << "no program had run";
}

// After the program ran, a set-up or log-in that resets the target: the
// runs' error latches and no stop of the reset program is reported.
// - A power-up report (or a status answer the line gave the power-up bit).
//   Before, a run on a noisy line went on from the reset with result 0 (the
//   fourth stop of emu_uart at main again, SP 08).
// - A link lost (the status unanswered) logs in again, at once or, while the
//   emulator stays silent, at a later call. Before, once the emulator
//   answered again the session went on from the reset with success (a line
//   step stopped in the start-up code with result 0 on a noisy line).
TEST_F(DeviceTest, AResetOfTheTargetAfterARunEndsTheRunsWithSeventeen) {
  struct Case {
    const char* name;
    bool powerUp;  // else the link is lost
  };
  for (const Case& c : {Case{"a power-up report", true}, Case{"a log-in again", false}}) {
    SCOPED_TRACE(c.name);
    tarvel::VirtualEmulator& emulator = StartEmulator(1);
    CTarvelDevice& device = MakeDevice(EM_EMULATOR);
    ASSERT_EQ(device.CheckMachineState(), MS_READY);
    const unsigned char loop[] = {0x80, 0xFE};  // SJMP $
    ASSERT_EQ(device.WriteBlock(LOC_CODE, 0x100, 2, const_cast<unsigned char*>(loop), -1), EC_OK);
    ASSERT_EQ(device.WritePCCounter(0x100), EC_OK);
    device.SetGoMode(1);
    ASSERT_EQ(device.Go(), EC_OK);
    ASSERT_EQ(device.Halt(), EC_OK);
    device.SetGoMode(0);
    ASSERT_EQ(device.GetErrorState(), EC_OK);
    unsigned char bytes[4] = {};
    if (c.powerUp) {
      emulator.SignalPowerUp();
      EXPECT_EQ(device.ReadBlock(LOC_XDATA, 0x40, 4, bytes, -1), EC_COMMFAIL);
    } else {
      emulator.AddFault({tarvel::Fault::Silence, 0});
      EXPECT_EQ(device.ReadBlock(LOC_XDATA, 0x40, 4, bytes, -1), EC_COMMFAIL);
      emulator.ClearFaults();
      EXPECT_EQ(device.ReadBlock(LOC_XDATA, 0x40, 4, bytes, -1), EC_OK) << "logged in again";
      EXPECT_EQ(device.RetPCCounter(), device.ResetPCCounter()) << "the target was reset";
    }
    EXPECT_EQ(device.GetErrorState(), EC_COMMFAIL);
  }
}

// Each fault of the virtual emulator, met by a memory read through a device
// that is not yet logged in: the error code, the last link result, the
// log-in state, and the read comes back (the test's time-out bounds it).
TEST_F(DeviceTest, FaultsOfTheEmulatorThroughTheDevice) {
  struct Case {
    const char* fault;
    ERRORCODE error;
    unsigned char lastResult;
    int loginState;
  } cases[] = {
      {"silence", EC_COMMFAIL, emulink::LR_NOSEND, 0},
      {"garbage", EC_COMMFAIL, emulink::LR_NOSEND, 0},
      {"partial:3", EC_COMMFAIL, emulink::LR_NOSEND, 0},
      {"hangup:0", EC_COMMFAIL, emulink::LR_NOSEND, 0},
      {"slow:1500", EC_COMMFAIL, emulink::LR_NOSEND, 0},
      {"busy:2500", EC_COMMFAIL, emulink::LR_BUSY, 0},
      {"error:84", EC_COMMFAIL, 84, 0},
      {"powerup", EC_OK, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    tarvel::VirtualOptions options;
    tarvel::FaultSpec fault;
    ASSERT_TRUE(tarvel::ParseFault(c.fault, fault));
    options.faults.push_back(fault);
    StartEmulator(1, options);
    CTarvelDevice& device = MakeDevice(EM_EMULATOR);
    unsigned char bytes[8] = {};
    EXPECT_EQ(device.ReadBlock(LOC_XDATA, 0x100, 8, bytes, -1), c.error);
    EXPECT_EQ(device.GetES(), c.lastResult);
    EXPECT_EQ(device.LoginState(), c.loginState);
    device_.reset();
    emulators_.clear();
  }
}

TEST_F(DeviceTest, AnIdentityRecordOutOfItsFormRefusesTheLogIn) {
  // The firmware's record as the line may bring it: shifted by a doubled
  // byte ("TTARVEL", the version one byte on, the probe read from a
  // reserved byte), with a version digit flipped ("V2.\xB14"), a name with
  // a control character. Each answers the same twice, so the double read
  // takes it; its form refuses it: no log-in, the last result 36, and
  // nothing written to the target. The firmware's own record logs in.
  INFOINFO good{};
  std::memcpy(good.name, emulink::kIdentName, sizeof good.name);
  std::memcpy(good.version, emulink::kIdentVersion, sizeof good.version);
  good.probe = emulink::kIdentProbe;
  const auto* bytes = reinterpret_cast<const unsigned char*>(&good);
  const std::vector<unsigned char> record(bytes, bytes + sizeof good);
  std::vector<unsigned char> shifted = record;
  shifted.insert(shifted.begin(), record[0]);
  shifted.pop_back();
  std::vector<unsigned char> flipped = record, control = record;
  flipped[13] = 0xB1;
  control[2] = 0x07;
  struct Case {
    const char* name;
    std::vector<unsigned char> record;
    bool logsIn;
  } cases[] = {{"the firmware's", record, true},
               {"shifted", shifted, false},
               {"a version digit flipped", flipped, false},
               {"a control character in the name", control, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tarvel::VirtualOptions options;
    options.identityRecord = c.record;
    tarvel::VirtualEmulator& emulator = StartEmulator(1, options);
    CTarvelDevice& device = MakeDevice(EM_EMULATOR);
    EXPECT_EQ(device.CheckMachineState() == MS_READY, c.logsIn);
    EXPECT_EQ(device.LoginState(), c.logsIn ? 1 : 0);
    if (!c.logsIn) {
      EXPECT_EQ(device.GetES(), 36);
      EXPECT_EQ(Count(emulator.Log(), "> 02"), 0u) << "a memory write";
      EXPECT_EQ(Count(emulator.Log(), "> 03"), 0u) << "a fill";
    }
    device_.reset();
    emulators_.clear();
  }
}

TEST_F(DeviceTest, AnEmulatorThatStopsAnsweringIsLoggedInAgainNextTime) {
  tarvel::VirtualEmulator& emulator = StartEmulator(1);
  CTarvelDevice& device = MakeDevice(EM_EMULATOR);
  ASSERT_EQ(device.CheckMachineState(), MS_READY);
  emulator.Stop();  // the board is switched off: the port stays, nobody answers
  unsigned char bytes[8] = {};
  EXPECT_EQ(device.ReadBlock(LOC_XDATA, 0, 8, bytes, -1), EC_COMMFAIL);
  EXPECT_EQ(device.LoginState(), 0);
  StartEmulator(1);
  EXPECT_EQ(device.ReadBlock(LOC_XDATA, 0, 8, bytes, -1), EC_OK) << "the next operation logs in again";
  EXPECT_EQ(device.LoginState(), 1);
}

// ---- the port search and the firmware update ------------------------------

TEST_F(DeviceTest, TheSearchSkipsABoardInItsBootLoaderAndNeverErasesIt) {
  for (bool consent : {false, true}) {
    SCOPED_TRACE(consent ? "with consent" : "without consent");
    tarvel::VirtualOptions boot;
    boot.bootLoader = true;
    tarvel::VirtualEmulator& first = StartEmulator(1, boot);
    StartEmulator(2);
    CTarvelDevice& device = MakeDevice(EM_EMULATOR);
    device.SetSearchAllPorts(1);
    device.SetFirmwareConsent(consent);
    EXPECT_EQ(device.CheckMachineState(), MS_READY);
    EXPECT_EQ(device.SavedPort(), 2);
    ASSERT_EQ(device.SkippedBootLoaders().size(), 1u);
    EXPECT_EQ(device.SkippedBootLoaders()[0].port, 1);
    EXPECT_EQ(device.SkippedBootLoaders()[0].first, 0x09);
    EXPECT_EQ(device.SkippedBootLoaders()[0].second, 0x03);
    for (const std::string& line : first.Log()) EXPECT_EQ(line.find("erase"), std::string::npos) << line;
    EXPECT_EQ(Count(first.Log(), "isp "), 0u);
    EXPECT_EQ(first.Mode(), "boot-loader");
    device_.reset();
    emulators_.clear();
  }
}

TEST_F(DeviceTest, TheConfiguredPortIsUpdatedOnlyWithConsent) {
  tarvel::VirtualOptions boot;
  boot.bootLoader = true;
  tarvel::VirtualEmulator& refused = StartEmulator(1, boot);
  CTarvelDevice& device = MakeDevice(EM_EMULATOR);
  EXPECT_EQ(device.CheckMachineState(), MS_LINKFAIL);
  EXPECT_EQ(device.LogInReport(), "firmware update needed: board 0903 on COM1");
  for (const std::string& line : refused.Log()) EXPECT_EQ(line.find("erase"), std::string::npos) << line;
  device_.reset();
  emulators_.clear();

  tarvel::VirtualEmulator& updated = StartEmulator(1, boot);
  CTarvelDevice& allowed = MakeDevice(EM_EMULATOR);
  allowed.SetFirmwareConsent(true);
  EXPECT_EQ(allowed.CheckMachineState(), MS_READY);
  EXPECT_EQ(allowed.LogInReport(), "");
  EXPECT_EQ(Count(updated.Log(), "erase full own"), 1u);
  EXPECT_EQ(updated.Mode(), "firmware");
}

// ---- memory transfers -------------------------------------------------------

class LoggedIn : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    emulator_ = &StartEmulator(1);
    device_ = &MakeDevice(EM_EMULATOR);
    ASSERT_EQ(device_->CheckMachineState(), MS_READY);
    emulator_->ClearLog();
  }
  // The memory requests (write, fill, read, configuration) logged since.
  // The requests other than status reads and the memory reads that check
  // a write or fill (read back, each twice).
  std::vector<std::string> Transfers() {
    std::vector<std::string> lines;
    for (const std::string& line : Requests(*emulator_))
      if (line.rfind("> 80", 0) != 0 && line.rfind("> 04 ", 0) != 0) lines.push_back(line);
    return lines;
  }
  tarvel::VirtualEmulator* emulator_ = nullptr;
  CTarvelDevice* device_ = nullptr;
};

TEST_F(LoggedIn, AWriteGoesInPiecesOf64Bytes) {
  std::vector<unsigned char> data(200);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 3);
  ASSERT_EQ(device_->WriteBlock(LOC_XDATA, 0x1000, 200, data.data(), -1), EC_OK);
  std::vector<std::string> frames = Transfers();
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0].substr(0, 25), "> 02 46 00 02 10 00 10 3F") ;
  EXPECT_EQ(frames[1].substr(0, 25), "> 02 46 00 02 10 40 10 7F");
  EXPECT_EQ(frames[2].substr(0, 25), "> 02 46 00 02 10 80 10 BF");
  EXPECT_EQ(frames[3], "> 02 0E 00 02 10 C0 10 C7" + Hex(data.data() + 192, 8));
  std::vector<unsigned char> memory = emulator_->Memory(2);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), memory.begin() + 0x1000));
  std::vector<unsigned char> back(200);
  ASSERT_EQ(device_->ReadBlockEmu(LOC_XDATA, 0x1000, 200, back.data()), EC_OK);
  EXPECT_EQ(back, data);
}

TEST_F(LoggedIn, RangesOutsideTheirSpaceSendNothing) {
  struct Case {
    LOCATE space;
    uint32_t address;
    int32_t length;
    ERRORCODE expected;
  } cases[] = {
      {LOC_XDATA, 0x10000, 1, static_cast<ERRORCODE>(15)},  // start offset equal to the size
      {LOC_XDATA, 0xFFF0, 32, static_cast<ERRORCODE>(15)},  // runs past the end: no wrap to 0
      {LOC_SFR, 0x7F, 1, static_cast<ERRORCODE>(15)},       // below the space's start
      {LOC_IDATA, 0x100, 4, static_cast<ERRORCODE>(15)},
      {LOC_XDATA, 0x2000, 0, EC_OK},                        // nothing to send
  };
  unsigned char buffer[64] = {};
  for (const Case& c : cases) {
    EXPECT_EQ(device_->WriteBlockEmu(c.space, c.address, c.length, buffer), c.expected) << c.space << " " << c.address;
    EXPECT_EQ(device_->ReadBlockEmu(c.space, c.address, c.length, buffer), c.expected) << c.space << " " << c.address;
    EXPECT_EQ(device_->FillBlockEmu(c.space, c.address, c.length, 0), c.expected) << c.space << " " << c.address;
  }
  EXPECT_EQ(Requests(*emulator_), std::vector<std::string>{});
}

TEST_F(LoggedIn, ACodeWriteIsFramedByTheCodeMap) {
  unsigned char code[] = {0x75, 0x90, 0xFE, 0x80, 0xFE};
  ASSERT_EQ(device_->WriteBlock(LOC_CODE, 0x0200, 5, code, -1), EC_OK);
  std::vector<std::string> requests = Requests(*emulator_);
  std::vector<std::string> transfers = Transfers();
  ASSERT_EQ(transfers.size(), 3u);
  EXPECT_EQ(transfers[0], "> 01 03 00 02 01 01");
  EXPECT_EQ(transfers[1], "> 02 0B 00 01 02 00 02 04 75 90 FE 80 FE");
  EXPECT_EQ(transfers[2], "> 01 03 00 02 01 01");
  // Between the data and the second map the busy wait reads the status.
  auto data = std::find(requests.begin(), requests.end(), transfers[1]);
  auto map = std::find(data, requests.end(), transfers[2]);
  EXPECT_GE(std::count(data, map, "> 80"), 3) << "the write's own wait, then the busy wait's two reads";

  // While a program is loaded the mapping is left alone.
  emulator_->ClearLog();
  device_->SetLoadCode(1);
  ASSERT_EQ(device_->WriteBlock(LOC_CODE, 0x0300, 5, code, -1), EC_OK);
  device_->SetLoadCode(0);
  EXPECT_EQ(Transfers(), std::vector<std::string>{"> 02 0B 00 01 03 00 03 04 75 90 FE 80 FE"});
  std::vector<unsigned char> memory = emulator_->Memory(1);
  EXPECT_TRUE(std::equal(code, code + 5, memory.begin() + 0x300));
}

// A load hands over records of 16 bytes; while the load-code flag is set
// they go out in whole 64-byte pieces, a gap sends what was gathered, and
// clearing the flag sends the rest.
TEST_F(LoggedIn, ALoadGathersItsRecordsIntoWholePieces) {
  std::vector<unsigned char> code(0x60);
  for (std::size_t i = 0; i < code.size(); ++i) code[i] = static_cast<unsigned char>(0x40 + i);
  device_->SetLoadCode(1);
  for (uint32_t at = 0; at < 0x50; at += 0x10)
    ASSERT_EQ(device_->WriteBlock(LOC_CODE, 0x100 + at, 0x10, code.data() + at, -1), EC_OK);
  EXPECT_EQ(Transfers().size(), 1u) << "one whole piece so far";
  ASSERT_EQ(device_->WriteBlock(LOC_CODE, 0x400, 0x10, code.data() + 0x50, -1), EC_OK);  // a gap
  EXPECT_EQ(Transfers().size(), 2u) << "the gap sent the 16 bytes gathered before it";
  device_->SetLoadCode(0);
  EXPECT_EQ(device_->LoadFlushResult(), EC_OK);
  std::vector<std::string> frames = Transfers();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].substr(0, 25), "> 02 46 00 01 01 00 01 3F");
  EXPECT_EQ(frames[1], "> 02 16 00 01 01 40 01 4F" + Hex(code.data() + 0x40, 16));
  EXPECT_EQ(frames[2], "> 02 16 00 01 04 00 04 0F" + Hex(code.data() + 0x50, 16));
  std::vector<unsigned char> memory = emulator_->Memory(1);
  EXPECT_TRUE(std::equal(code.begin(), code.begin() + 0x50, memory.begin() + 0x100));
  EXPECT_TRUE(std::equal(code.begin() + 0x50, code.end(), memory.begin() + 0x400));
}

TEST_F(LoggedIn, ClearCodeFillsTheTargetsCodeToo) {
  emulator_->PokeMemory(1, 0x0123, {0x11, 0x22});
  ASSERT_EQ(device_->ClearCode(), EC_OK);
  EXPECT_EQ(Transfers(), (std::vector<std::string>{"> 01 03 00 02 01 01", "> 03 06 00 01 00 00 FF FF FF",
                                                   "> 01 03 00 02 01 01"}));
  // The fill is read back at both ends of its range (each read twice: the
  // answer is taken when two agree).
  EXPECT_EQ(Count(Requests(*emulator_), "> 04 05 00 01 00 00 00 00"), 2u);
  EXPECT_EQ(Count(Requests(*emulator_), "> 04 05 00 01 FF FF FF FF"), 2u);
  EXPECT_EQ(emulator_->Memory(1)[0x0123], 0xFF);
}

// A read whose end address the line changed (its top bit set) is answered
// with 32 KB more than asked, as the emulator answers the range it
// received. The bytes past the answer spoil it: the host reads them away
// and asks again, so neither that read nor the next one takes an answer
// from them. Before, the long answer's first 64 bytes agreed with the
// second read's, and the next read's two answers, both cut from its zeros,
// agreed as well: R0-R7 read as zeros with success (seen on a noisy line).
// The spoilt request is the read's first or its second.
TEST_F(LoggedIn, AnAnswerLongerThanAskedIsSpoiltAndReadAway) {
  std::vector<unsigned char> sfr(64), data(8);
  for (std::size_t i = 0; i < sfr.size(); ++i) sfr[i] = static_cast<unsigned char>(0x40 + i);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(0x11 * (i + 1));
  emulator_->PokeMemory(5, 0xC0, sfr);
  emulator_->PokeMemory(4, 0, data);
  std::size_t spoilt = 0;
  for (uint32_t skip : {0u, 1u}) {
    SCOPED_TRACE(skip);
    emulator_->AddFault({tarvel::Fault::LongRead, 0xC0, 0, skip});
    std::vector<unsigned char> got(64), bank(8);
    ASSERT_EQ(device_->ReadBlock(LOC_SFR, 0xC0, 64, got.data(), -1), EC_OK);
    EXPECT_EQ(got, sfr);
    ASSERT_EQ(device_->ReadBlock(LOC_IDATA, 0, 8, bank.data(), -1), EC_OK);
    EXPECT_EQ(bank, data);
    EXPECT_EQ(Count(emulator_->Log(), "long read"), ++spoilt);
  }
}

// A timer count keeps what is written while its timer is stopped, and is
// read back. A running timer counts on while the target is halted (on the
// hardware), so a read-back would differ without any fault of the line:
// its run bits are cleared for the write (each through the bit space, so
// the flags the chip sets in TCON or T2CON are not written), the count is
// written and read back, and the run bits are set again and read back.
// TH0 counts with TR1 too (timer 0 in mode 3).
TEST_F(LoggedIn, ATimersCountIsWrittenAndReadBackWithItsTimerStopped) {
  struct Case {
    const char* name;
    uint16_t control;        // TCON or T2CON
    unsigned char value;     // its run bits
    uint16_t count;          // the count written
    std::vector<uint16_t> stopped;  // the run bits cleared for the write
  };
  const Case cases[] = {
      {"TL0, timer 0 stopped", 0x88, 0x40, 0x8A, {}},
      {"TL0, timer 0 running", 0x88, 0x10, 0x8A, {0x8C}},
      {"TH0, timer 1 running (mode 3)", 0x88, 0x40, 0x8C, {0x8E}},
      {"TH0, both running", 0x88, 0xFF, 0x8C, {0x8C, 0x8E}},
      {"TH0, both stopped", 0x88, 0xAF, 0x8C, {}},
      {"TH1, timer 1 stopped", 0x88, 0x10, 0x8D, {}},
      {"TH1, timer 1 running", 0x88, 0x40, 0x8D, {0x8E}},
      {"TL2, timer 2 stopped", 0xC8, 0x80, 0xCC, {}},
      {"TH2, timer 2 running", 0xC8, 0x04, 0xCD, {0xCA}},
  };
  char line[64];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    emulator_->PokeMemory(5, c.control, {c.value});
    emulator_->ClearLog();
    unsigned char value = 0x5A;
    ASSERT_EQ(device_->WriteBlock(LOC_SFR, c.count, 1, &value, -1), EC_OK);
    std::snprintf(line, sizeof line, "> 04 05 00 05 00 %02X 00 %02X", c.count, c.count);
    EXPECT_EQ(Count(Requests(*emulator_), line), 2u);
    for (uint16_t bit : c.stopped) {
      for (int state : {0, 1}) {
        std::snprintf(line, sizeof line, "> 02 07 00 07 00 %02X 00 %02X %02X", bit, bit, state);
        EXPECT_EQ(Count(Requests(*emulator_), line), 1u) << line;
      }
    }
    EXPECT_EQ(Count(Requests(*emulator_), "> 02 07 00 07 "), 2 * c.stopped.size());
    EXPECT_EQ(emulator_->Memory(5)[c.count], 0x5A);
    EXPECT_EQ(emulator_->Memory(5)[c.control], c.value) << "the run bits and flags as they were";
  }
  // A count the line changed is written again, with the timer stopped or
  // running; a run bit the line left clear is set again.
  const struct {
    const char* name;
    unsigned char tcon;
    tarvel::FaultSpec fault;
  } faults[] = {
      {"the count, timer stopped", 0x00, {tarvel::Fault::FlipWrite, 0x8A, 0, 0, 5}},
      {"the count, timer running", 0x10, {tarvel::Fault::FlipWrite, 0x8A, 0, 0, 5}},
      {"the run bit set again", 0x10, {tarvel::Fault::FlipWrite, 0x8C, 0, 1, 7}},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.name);
    emulator_->PokeMemory(5, 0x88, {f.tcon});
    emulator_->ClearLog();
    emulator_->AddFault(f.fault);
    unsigned char value = 0x38;
    ASSERT_EQ(device_->WriteBlock(LOC_SFR, 0x8A, 1, &value, -1), EC_OK);
    EXPECT_EQ(Count(emulator_->Log(), "flip write"), 1u);
    EXPECT_EQ(emulator_->Memory(5)[0x8A], 0x38);
    EXPECT_EQ(emulator_->Memory(5)[0x88], f.tcon);
  }
}

// IPH (0xB7) keeps what is written on the chips whose interrupt logic has
// four levels from it (the simulator's interrupt families), and is read
// back there; on the others the host's read-modify-write of it goes to no
// register, and a read-back would differ without any fault of the line.
// The register tables list IPH for no chip.
TEST_F(DeviceTest, TheHighPriorityRegisterIsReadBackOnTheChipsThatHaveIt) {
  struct Case {
    const char* name;
    unsigned short chip;
    bool readBack;
  };
  const Case cases[] = {
      {"80C52", 5, true},         {"80C32", 2, true},     {"89C660", 163, true}, {"80C591", 160, true},
      {"80C51", 4, false},        {"AT89C52", 151, false}, {"80C552", 14, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tarvel::VirtualEmulator& emulator = StartEmulator(1);
    CTarvelDevice& device = MakeDevice(EM_EMULATOR, c.chip);
    ASSERT_EQ(device.CheckMachineState(), MS_READY);
    emulator.ClearLog();
    unsigned char value = 0x15;
    ASSERT_EQ(device.WriteBlock(LOC_SFR, 0xB7, 1, &value, -1), EC_OK);
    EXPECT_EQ(Count(Requests(emulator), "> 04 05 00 05 00 B7 00 B7"), c.readBack ? 2u : 0u);
    if (!c.readBack) continue;
    // A write the line changed is written again.
    emulator.AddFault({tarvel::Fault::FlipWrite, 0xB7, 0, 0, 5});
    value = 0x04;
    ASSERT_EQ(device.WriteBlock(LOC_SFR, 0xB7, 1, &value, -1), EC_OK);
    EXPECT_EQ(Count(emulator.Log(), "flip write"), 1u);
    EXPECT_EQ(emulator.Memory(5)[0xB7], 0x04);
  }
}

// 0xCC is TL2, run by TR2 (0xC8 bit 2), on the chips with the 8052's timer
// 2 only, as the simulator decides it; elsewhere 0xC8 is another register
// (the 80C552's TM2IR, whose bit 2 is an interrupt flag; the 80C515's
// T2CON, whose bit 2 is no run bit) though the register tables name it
// T2CON, and no bit of it is written around a write of 0xCC.
TEST_F(DeviceTest, OnlyThe8052sTimer2IsStoppedForAWriteOfItsCount) {
  struct Case {
    const char* name;
    unsigned short chip;
    bool timer2;
  };
  const Case cases[] = {{"80C52", 5, true}, {"80C552", 14, false}, {"80C515", 35, false}, {"80C51", 4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tarvel::VirtualEmulator& emulator = StartEmulator(1);
    CTarvelDevice& device = MakeDevice(EM_EMULATOR, c.chip);
    ASSERT_EQ(device.CheckMachineState(), MS_READY);
    emulator.PokeMemory(5, 0xC8, {0x04});
    emulator.ClearLog();
    unsigned char value = 0x77;
    ASSERT_EQ(device.WriteBlock(LOC_SFR, 0xCC, 1, &value, -1), EC_OK);
    EXPECT_EQ(Count(Requests(emulator), "> 02 07 00 07 00 CA 00 CA "), c.timer2 ? 2u : 0u);
    EXPECT_EQ(Count(Requests(emulator), "> 04 05 00 05 00 CC 00 CC"), c.timer2 ? 2u : 0u);
    EXPECT_EQ(emulator.Memory(5)[0xC8], 0x04);
  }
}

// A code read goes between two configuration orders (the code map). A
// configuration sets a mapping or a mode, so one the line cut (the
// firmware's error 0x51) is sent again and the read gives the code; before,
// the read failed with 17 (a stack walk on a noisy line ended there). The
// same when a leftover byte 0x88 of the cut frame reads the error at once:
// its answer, which the host never asked for, spoils the exchange (before,
// the error was gone when the host asked for the status, and the order was
// taken as done).
TEST_F(LoggedIn, AConfigurationOrderTheLineCutIsSentAgain) {
  const std::vector<unsigned char> code = {0x12, 0x01, 0x40};
  emulator_->PokeMemory(1, 0x0130, code);
  for (const tarvel::Fault fault : {tarvel::Fault::CutConfig, tarvel::Fault::EatError})
  for (uint32_t order : {0u, 1u}) {  // the one before the read, the one after it
    SCOPED_TRACE(std::string(fault == tarvel::Fault::CutConfig ? "error read by the host" : "error read by a leftover") +
                 " " + std::to_string(order));
    emulator_->ClearLog();
    emulator_->AddFault({fault, 0, emulator_->Frames(), order});
    std::vector<unsigned char> got(3);
    ASSERT_EQ(device_->ReadBlock(LOC_CODE, 0x0130, 3, got.data(), -1), EC_OK);
    EXPECT_EQ(got, code);
    EXPECT_EQ(Count(emulator_->Log(), "config cut"), 1u);
    EXPECT_EQ(Count(Requests(*emulator_), "> 01 03 00 02 01 01"), 3u);
  }
}

TEST_F(LoggedIn, SetFrequencySendsTheSynthesizerWord) {
  device_->SetXtal(11059200.0f);
  device_->ispClockFlag = 0;
  ASSERT_EQ(device_->SetFrequency(), 0);
  auto word = emulink::ComputeClockWord(11059200.0f, emulink::kReference);
  ASSERT_TRUE(word);
  unsigned char bytes[4] = {static_cast<unsigned char>(word->word >> 24), static_cast<unsigned char>(word->word >> 16),
                            static_cast<unsigned char>(word->word >> 8), static_cast<unsigned char>(word->word)};
  EXPECT_EQ(Transfers(), std::vector<std::string>{"> 02 0A 00 14 00 16 00 19" + Hex(bytes, 4)});
  EXPECT_EQ(emulator_->ClockBits(), 22u);
  EXPECT_EQ(emulator_->ClockWord(), std::vector<unsigned char>(bytes, bytes + 4));
  device_->SetXtal(100e6f);
  emulator_->ClearLog();
  EXPECT_EQ(device_->SetFrequency(), 32) << "no word above 90 MHz";
  EXPECT_EQ(Requests(*emulator_), std::vector<std::string>{});
}

TEST_F(LoggedIn, TheIdentitysProbeAboveFiveMeansNoProbe) {
  ASSERT_GT(emulink::kIdentProbe, 5);
  ASSERT_EQ(device_->InitICE(), EC_OK);
  EXPECT_EQ(device_->ProbeCode(), 255);
  EXPECT_STREQ(device_->deviceInfo.Name(), "TARVEL");
}

TEST_F(LoggedIn, OrdersOfEveryKind) {
  unsigned char bytes[3] = {0x05, 0x02, 0xFF};
  unsigned char answer = 0xEE;
  EXPECT_EQ(device_->OrderSend(12, 3, bytes, &answer), 0);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(device_->OrderSend(13, 3, bytes, nullptr), 0);
  EXPECT_EQ(device_->SetExeControlHW(1), 0);
  EXPECT_EQ(device_->OrderSend(7, 3, bytes, nullptr), 0xFF) << "no such kind: nothing sent";
  EXPECT_EQ(device_->SetSystemConfigHW(0x0C0402), 0);
  // The control read is asked twice: its answer is taken when two agree.
  EXPECT_EQ(Transfers(), (std::vector<std::string>{"> 0C 03 00 05 02 FF", "> 0C 03 00 05 02 FF", "> 0D 03 00 05 02 FF",
                                                   "> 0F 01 00 01", "> 01 03 00 02 04 0C"}));
}

}  // namespace

namespace {

using devicetest::DeviceTest;

// The Communication dialog's baud-rate choice: the log-in opens the port at
// the chosen rate; an index the link does not support is refused and the
// choice stays.
TEST_F(DeviceTest, TheLogInOpensThePortAtTheChosenRate) {
  struct Case {
    int index;
    ERRORCODE set;
    unsigned long rate;
  } cases[] = {{0, EC_OK, 9600}, {2, EC_OK, 28800}, {5, EC_OK, 115200}, {6, EC_FAIL, 57600}, {-1, EC_FAIL, 57600}};
  StartEmulator(1);
  for (const Case& c : cases) {
    device_.reset();
    CTarvelDevice& device = MakeDevice(EM_EMULATOR);
    EXPECT_EQ(device.GetBaudChoice(), tarveldevice::kDefaultBaudChoice);
    EXPECT_EQ(device.SetBaudChoice(c.index), c.set) << c.index;
    ASSERT_EQ(device.CheckMachineState(), MS_READY) << c.index;
    EXPECT_EQ(device.LinkBaudRate(), c.rate) << c.index;
  }
}

// IsRun: set by a run the device starts, cleared at its stop, so that only
// code spaces may be read while the target runs.
TEST_F(DeviceTest, TheRunFlagIsSetWhileTheTargetRuns) {
  unsigned char reset[] = {0x02, 0x01, 0x00};  // LJMP 0x100
  unsigned char loop[] = {0x80, 0xFE};         // SJMP $
  for (EMUMODE mode : {EM_SIMULATOR, EM_EMULATOR}) {
    SCOPED_TRACE(mode);
    device_.reset();
    if (mode == EM_EMULATOR) StartEmulator(1);
    CTarvelDevice& device = MakeDevice(mode);
    if (mode == EM_EMULATOR) {
      ASSERT_EQ(device.CheckMachineState(), MS_READY);
    }
    ASSERT_EQ(device.WriteBlock(LOC_CODE, 0, 3, reset, -1), EC_OK);
    ASSERT_EQ(device.WriteBlock(LOC_CODE, 0x100, 2, loop, -1), EC_OK);
    device.SetSavedPC(0);
    ASSERT_EQ(device.PrepareGoMode(), EC_OK);
    EXPECT_EQ(device.IsRun(), 0);
    ASSERT_EQ(device.Go(), EC_OK);
    EXPECT_EQ(device.IsRun(), 1);
    EXPECT_EQ(device.IsSpaceOnTheFly(LOC_DEFDATA, 1), 0);
    EXPECT_EQ(device.IsSpaceOnTheFly(LOC_CODE, 1), 1);
    int running = 0;
    device.GoActions(100, running);
    EXPECT_EQ(running, 1);
    EXPECT_EQ(device.IsRun(), 1);
    device.Halt();
    for (int polls = 0; polls < 100 && running != 0; ++polls) device.GoActions(100, running);
    EXPECT_EQ(running, 0);
    EXPECT_EQ(device.IsRun(), 0);
    EXPECT_EQ(device.IsSpaceOnTheFly(LOC_DEFDATA, 1), 1);
  }
}

}  // namespace
