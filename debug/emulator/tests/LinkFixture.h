// The fixture of the link tests: a virtual emulator on a real pseudo-
// terminal pair, its slave made "COM7" through a registry file of the
// test's own, and a CTarvelEmu whose driver notes the time-out of every
// write and read it is given (the port itself is the real one).
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "debug/emulator/EmuLink.h"
#include "debug/emulator/tests/virtual/VirtualEmulator.h"
#include "debug/serial/COMDriver.h"
#include "platform/Registry.h"

namespace linktest {

struct Transfer {
  bool write;        // a write, else a read
  uint32_t count;    // bytes asked for
  uint32_t timeout;  // the time-out given
};

class RecordingDriver : public COMDriver {
 public:
  using COMDriver::COMDriver;
  bool WriteCOMPort(unsigned char* data, uint32_t count, uint32_t timeout) override {
    transfers.push_back({true, count, timeout});
    return COMDriver::WriteCOMPort(data, count, timeout);
  }
  bool ReadCOMPort(unsigned char* buffer, uint32_t count, uint32_t timeout, uint32_t* countRead) override {
    transfers.push_back({false, count, timeout});
    return COMDriver::ReadCOMPort(buffer, count, timeout, countRead);
  }
  std::vector<Transfer> transfers;
};

// The device's parts as the link tests need them: the clock is sent as
// the space-34 write the device makes.
class TestLink : public CTarvelEmu {
 public:
  explicit TestLink(RecordingDriver* driver) : CTarvelEmu(driver), driver(driver) {}
  int GetEraseForce() override { return eraseForce; }
  int GetDevice() override { return device; }
  unsigned char SetFrequency() override {
    ++frequencySets;
    auto word = emulink::ComputeClockWord(ispClockFlag ? 11059200.0f : xtal, emulink::kReference);
    if (!word) return 0x20;
    unsigned char bytes[4] = {static_cast<unsigned char>(word->word >> 24), static_cast<unsigned char>(word->word >> 16),
                              static_cast<unsigned char>(word->word >> 8), static_cast<unsigned char>(word->word)};
    return WriteSpace(static_cast<LOCATE>(34), static_cast<uint16_t>(word->bits), static_cast<uint16_t>(word->bits + 3), bytes);
  }
  void MarkBusyWait(unsigned long ms) { lastBusyWait_ = ms; }  // a value no wait leaves
  RecordingDriver* driver;
  int eraseForce = 0;
  int device = 0;
  int frequencySets = 0;
  float xtal = 12000000.0f;
};

class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/emulink-test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
    setenv("NORVANE_REGISTRY", (dir_ + "/registry.ini").c_str(), 1);
  }
  void TearDown() override {
    link_.reset();
    emulator_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    emulink::ResetAccessTimeConst();
  }

  // Starts a virtual emulator with `options` and opens the link to it.
  void Connect(tarvel::VirtualOptions options = {}) {
    emulator_ = std::make_unique<tarvel::VirtualEmulator>(options);
    ASSERT_TRUE(emulator_->Start());
    ASSERT_TRUE(platform::RegistryWrite(portwell::kPortKey, "COM7", emulator_->SlavePath()));
    link_ = std::make_unique<TestLink>(new RecordingDriver(dir_ + "/trace.rtf"));
    ASSERT_EQ(link_->InitPort(7, 57600), 1);
  }

  // Lines of the emulator's log starting with `prefix`, after waiting up
  // to two seconds for at least `atLeast` of them.
  std::vector<std::string> Lines(const std::string& prefix, std::size_t atLeast = 0) {
    std::vector<std::string> found;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    do {
      found.clear();
      for (const std::string& line : emulator_->Log())
        if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
      if (found.size() >= atLeast) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < deadline);
    return found;
  }

  std::string dir_;
  std::unique_ptr<tarvel::VirtualEmulator> emulator_;
  std::unique_ptr<TestLink> link_;
};

inline tarvel::VirtualOptions WithFault(tarvel::Fault kind, uint32_t arg = 0) {
  tarvel::VirtualOptions options;
  options.faults.push_back({kind, arg});
  return options;
}

}  // namespace linktest
