// The fixture of the device tests: a registry file of the test's own in
// which COM1 to COM4 name paths that do not exist (so no real serial port is
// ever opened) until a test maps one to a virtual emulator on a real
// pseudo-terminal pair; a device whose serial trace goes to the test's
// folder; and the peer programs (objcopy) the load tests compare against.
#pragma once

#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "debug/emulator/TarvelDevice.h"
#include "debug/emulator/tests/virtual/VirtualEmulator.h"
#include "debug/serial/COMDriver.h"
#include "libs/haltkeeper/Haltkeeper.h"
#include "libs/unweave/Unweave.h"
#include "libs/vaultcell/Vaultcell.h"
#include "platform/Registry.h"

namespace devicetest {

inline std::string SourceDir() {
  return NORVANE_SOURCE_DIR;
}

inline std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/tarvel-device-test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dir_ = folder;
    setenv("NORVANE_REGISTRY", (dir_ + "/registry.ini").c_str(), 1);
    for (int port = 1; port <= 4; ++port) MapPort(port, dir_ + "/no-such-tty" + std::to_string(port));
  }
  void TearDown() override {
    device_.reset();
    emulators_.clear();
    for (int fd : masters_) close(fd);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    emulink::ResetAccessTimeConst();
    ResetLoaderRegistrations();
    ResetHaltkeeper();
    ResetUnweave();
    ResetVaultcell();
  }

  void MapPort(int port, const std::string& path) {
    ASSERT_TRUE(platform::RegistryWrite(portwell::kPortKey, "COM" + std::to_string(port), path));
  }

  // A virtual emulator on COMport.
  tarvel::VirtualEmulator& StartEmulator(int port, tarvel::VirtualOptions options = {}) {
    auto emulator = std::make_unique<tarvel::VirtualEmulator>(options);
    EXPECT_TRUE(emulator->Start());
    MapPort(port, emulator->SlavePath());
    emulators_.push_back(std::move(emulator));
    return *emulators_.back();
  }

  // A terminal on COMport that nobody answers; its master side for reading
  // what the host sent.
  int SilentPort(int port) {
    int master = -1, slave = -1;
    char name[256];
    EXPECT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    close(slave);
    masters_.push_back(master);
    MapPort(port, name);
    return master;
  }

  // A device set up as a session does: defaults, the chip, registered, in
  // the given mode; the port search off and COM1 configured unless a test
  // says otherwise.
  CTarvelDevice& MakeDevice(EMUMODE mode, unsigned short chip = 5) {
    device_ = std::make_unique<CTarvelDevice>(dir_);
    device_->Init();
    *device_->GetChip() = chip;
    device_->SetRefParam();
    device_->SetEmuMode(mode);
    device_->SetSearchAllPorts(0);
    return *device_;
  }

  // The host-side request lines ("> ...") of an emulator's log.
  static std::vector<std::string> Requests(const tarvel::VirtualEmulator& emulator) {
    std::vector<std::string> lines;
    for (const std::string& line : emulator.Log())
      if (line.rfind("> ", 0) == 0) lines.push_back(line);
    return lines;
  }

  // Code space as objcopy makes it from a HEX file, from address 0.
  std::vector<unsigned char> ObjcopyImage(const std::string& ihx) {
    std::string bin = dir_ + "/" + std::filesystem::path(ihx).stem().string() + ".bin";
    // Gaps between the file's blocks hold 0xFF, as unloaded code does.
    std::string command = "objcopy -I ihex -O binary --gap-fill 0xff '" + ihx + "' '" + bin + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadFile(bin);
  }

  std::string dir_;
  std::unique_ptr<CTarvelDevice> device_;
  std::vector<std::unique_ptr<tarvel::VirtualEmulator>> emulators_;
  std::vector<int> masters_;
};

}  // namespace devicetest
