// The configuration orders of the device (code and data mapping, general
// configuration, forced reset, the set-up after a log-in) and the clock
// synthesizer's programming. Every order goes through OrderSend, which
// needs a ready machine and records the link result.
#include "debug/emulator/TarvelDevice.h"

namespace {

enum OrderKind { kConfiguration = 1, kGoMode = 5, kControlRead = 12, kControl = 13, kExecuteControl = 15 };

struct Bytes3 {
  unsigned char b[3];
};

}  // namespace

unsigned char CTarvelDevice::OrderSend(int kind, unsigned short length, const unsigned char* bytes,
                                       unsigned char* answer) {
  if (CheckMachineState() != MS_READY) return GetES();
  unsigned char result = emulink::LR_CLOSED;
  switch (kind) {
    case kConfiguration:
      // A configuration sets a mapping or a mode, so it is sent again while
      // the line spoils the exchange (a frame the line cut leaves one of the
      // firmware's errors 0x51-0x54; a status answer lost). The control
      // writes are not: one of them resets the target.
      result = SystemConfig(bytes[0], bytes[1], bytes[2]);
      for (int attempt = 1; tarveldevice::LineSpoilt(result) && attempt < kAnswerTries; ++attempt)
        result = SystemConfig(bytes[0], bytes[1], bytes[2]);
      break;
    case kGoMode: result = CommonGoMode(length, bytes); break;
    case kControlRead: {
      unsigned char ignored = 0;
      result = ReadICEControl(bytes[0], bytes[1], bytes[2], answer != nullptr ? answer : &ignored);
      break;
    }
    case kControl: result = WriteICEControl(bytes[0], bytes[1], bytes[2]); break;
    case kExecuteControl: result = ExecuteControl(bytes[0]); break;
    default: return emulink::LR_CLOSED;
  }
  return Record(result);
}

namespace {

// The three order bytes of a record, low byte first.
Bytes3 Split(uint32_t record) {
  return {{static_cast<unsigned char>(record), static_cast<unsigned char>(record >> 8),
           static_cast<unsigned char>(record >> 16)}};
}

}  // namespace

unsigned char CTarvelDevice::SetSystemConfigHW(SysConfig config) {
  Bytes3 bytes = Split(config);
  return OrderSend(kConfiguration, 3, bytes.b, nullptr);
}

unsigned char CTarvelDevice::SetSystemControlHW(SysControl control) {
  Bytes3 bytes = Split(control);
  return OrderSend(kControl, 3, bytes.b, nullptr);
}

unsigned char CTarvelDevice::SetExeControlHW(ExeControl control) { return OrderSend(kExecuteControl, 1, &control, nullptr); }

unsigned char CTarvelDevice::SetForceReset() {
  const unsigned char bytes[] = {0x81, 0x00, 0x00};
  return OrderSend(kControl, 3, bytes, nullptr);
}

unsigned char CTarvelDevice::SetMapCodeFlag(MapOp op) {
  if (op != 1 && op != 2) return 0;
  const unsigned char bytes[] = {0x02, 0x01, 0x01};
  return OrderSend(kConfiguration, 3, bytes, nullptr);
}

unsigned char CTarvelDevice::SetMapData(MapOp op) {
  if (op >= 1 && op <= 3) {
    const unsigned char bytes[] = {0x06, static_cast<unsigned char>(op - 1), 0x03};
    if (unsigned char result = OrderSend(kControl, 3, bytes, nullptr); result != 0) return result;
  }
  return SetMapDataFlag(op);
}

unsigned char CTarvelDevice::SetMapDataFlag(MapOp op) {
  static const unsigned char kFlags[3][3] = {{0x02, 0x02, 0x22}, {0x02, 0x00, 0x22}, {0x02, 0x22, 0x22}};
  if (op < 1 || op > 3) return 0;
  return OrderSend(kConfiguration, 3, kFlags[op - 1], nullptr);
}

unsigned char CTarvelDevice::SetGeneral(GeneralOp op) {
  static const unsigned char kGeneral[7][3] = {{0x03, 0x00, 0x01}, {0x03, 0x01, 0x01}, {0x03, 0x02, 0x02},
                                               {0x03, 0x00, 0x02}, {0x02, 0x00, 0x0C}, {0x02, 0x08, 0x0C},
                                               {0x02, 0x04, 0x0C}};
  if (op < 1 || op > 7) return 0;
  return OrderSend(kConfiguration, 3, kGeneral[op - 1], nullptr);
}

unsigned char CTarvelDevice::SetUp() {
  if (unsigned char result = SetForceReset(); result != 0) return result;
  const unsigned char control[] = {0x06, 0x04, 0x0C};
  if (unsigned char result = OrderSend(kControl, 3, control, nullptr); result != 0) return result;
  if (unsigned char result = SetMapCodeFlag(1); result != 0) return result;
  return SetGeneral(ChipRecord().descriptor17 != 0 ? 3 : 4);
}

ERRORCODE CTarvelDevice::SendUserConfig() {
  if (CheckMachineState() != MS_READY) return EC_COMMFAIL;
  MAPXDATA map = GetMapData();
  int op = map == MAP_TARGET ? 1 : static_cast<int>(map) == 2 ? 3 : 2;
  if (SetMapData(op) != 0 || CheckMachineState() != MS_READY) return EC_COMMFAIL;
  if (SetGeneral(generalConfig_ ? 2 : 1) != 0) return EC_COMMFAIL;
  tpInfo_ = 0;
  return EC_OK;
}

// ---- clock ---------------------------------------------------------------

unsigned char CTarvelDevice::SetFrequency() {
  float hz = ispClockFlag ? 11059200.0f : GetXtal();
  return SetClock(hz, 1, nullptr);
}

unsigned char CTarvelDevice::SetClock(float hz, int send, long* actual) {
  constexpr unsigned char kFailed = 32;
  auto word = emulink::ComputeClockWord(hz, emulink::SynthReference(*GetChip()));
  if (!word) return kFailed;
  if (send) {
    unsigned char bytes[4] = {static_cast<unsigned char>(word->word >> 24), static_cast<unsigned char>(word->word >> 16),
                              static_cast<unsigned char>(word->word >> 8), static_cast<unsigned char>(word->word)};
    // The synthesizer's write: the bit count stands where an address would.
    if (WriteBlockPtr(vaultcell::LOC_CLOCK, word->bits, 4, bytes) != EC_OK) return kFailed;
  }
  if (actual != nullptr) *actual = word->actual;
  return 0;
}

int CTarvelDevice::HWQuery(emulink::HWQType type, void* data, unsigned size) {
  return emulink::HWQuery(type, data, size, emulink::SynthReference(*GetChip()));
}

void CTarvelDevice::SetEETIM(float hz) {
  unsigned char sfr8F = 0;
  ReadBlockEmu(LOC_SFR, 0x8F, 1, &sfr8F);  // a failed read counts as bit 0 clear
  unsigned char value = emulink::EETIMValue(hz, sfr8F);
  WriteBlockEmu(LOC_SFR, 0xD3, 1, &value);
}
