// Fuzz target of the host side of the emulator link: any bytes as the
// emulator's answers. A driver that serves its reads from the input stands
// in for the serial port (a real line cannot be driven at fuzzing speed);
// the operations are those whose waits end at once when the answers run
// out: data answers, the identity record, a control read, a memory write
// and its acknowledgement, the synchronisation probe, the boot-loader
// synchronisation and the identity answer; for an input that starts with
// ":", the answers to a boot-loader data record and its repeats (each try
// pauses 10 ms, so only those inputs send one).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "debug/emulator/EmuLink.h"
#include "debug/emulator/fuzz/InputDriver.h"
#include "debug/serial/COMDriver.h"

namespace {

class FuzzLink : public CTarvelEmu {
 public:
  using CTarvelEmu::CTarvelEmu;
  int GetEraseForce() override { return 0; }
  int GetDevice() override { return 0; }
  unsigned char SetFrequency() override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzLink link(new InputDriver(data, size));
  unsigned char buffer[256];
  uint16_t word = 0;
  unsigned char first = 0, second = 0;
  link.ReadStatus();
  link.ReadVersion(buffer);
  link.ReadICEControl(1, 2, 3, &first);
  std::memset(buffer, 0x5A, 32);
  link.WriteSpace(LOC_XDATA, 0x40, 0x5F, buffer);
  link.ReadSpace(LOC_XDATA, 0x10, 0x2F, buffer);
  link.ReadPCOnly(&word);
  link.ReadFastReg(buffer);
  link.ReadTraceData(0, 40, 3, buffer);
  link.ReadTraceLines(&word);
  link.DeviceStatusError();
  link.DeviceStatusBusy(0);
  link.CheckSyncPattern();
  link.ISP_Sync();
  link.ISP_GetID(first, second);
  link.WaitForAcknowledge(0);
  if (size != 0 && data[0] == ':') link.ISP_WriteData(0x0100, buffer, 3, 1);
  return 0;
}
