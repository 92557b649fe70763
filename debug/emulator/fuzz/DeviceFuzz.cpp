// Fuzz target of the device object over the link: any bytes as the
// emulator's answers to a log-in and to the memory transfers, orders and
// clock write after it. The port is opened for real (a pseudo-terminal of
// the target's own, named COM1 in a registry file of its own), but a
// driver serves the reads from the input and drops the writes: a real line
// cannot be driven at fuzzing speed. The input is cut to 256 bytes, as every
// status answer that shows the busy bit costs a 50 ms period of the waits.
#include <pty.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "debug/emulator/TarvelDevice.h"
#include "debug/emulator/fuzz/InputDriver.h"
#include "debug/serial/COMDriver.h"
#include "platform/Registry.h"

namespace {

constexpr std::size_t kMaxInput = 256;


// COM1 names a terminal that opens; kept for the whole run.
bool MapPort() {
  static bool mapped = [] {
    char folder[] = "/tmp/tarvel-device-fuzz-XXXXXX";
    if (mkdtemp(folder) == nullptr) return false;
    setenv("NORVANE_REGISTRY", (std::string(folder) + "/registry.ini").c_str(), 1);
    int master = -1, slave = -1;
    char name[256];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return false;
    return platform::RegistryWrite(portwell::kPortKey, "COM1", name);
  }();
  return mapped;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (!MapPort()) return 0;
  CTarvelDevice device(new InputDriver(data, std::min(size, kMaxInput)));
  device.Init();
  *device.GetChip() = 5;
  device.SetEmuMode(EM_EMULATOR);
  device.SetSearchAllPorts(0);
  device.InitChip();
  device.InitICE();
  unsigned char buffer[200] = {};
  device.ReadBlock(LOC_XDATA, 0x100, 130, buffer, -1);
  device.WriteBlock(LOC_IDATA, 0x10, 20, buffer, -1);
  device.WriteBlock(LOC_CODE, 0x200, 70, buffer, -1);
  device.SetLoadCode(1);
  device.WriteBlock(LOC_CODE, 0x300, 16, buffer, -1);
  device.SetLoadCode(0);
  device.ReadBlock(LOC_CODE, 0, 70, buffer, -1);
  device.SetFrequency();
  device.SendUserConfig();
  return 0;
}
