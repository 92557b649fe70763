// CTarvelEmu: the emulator model over the link engine. Its access times, the
// synchronisation probe, the program-counter write, the trace reads, and the
// boot-loader exchange: text records in the Intel HEX form answered by one
// character, used for the firmware update (only with the caller's consent),
// the monitor placement and the reset jump.
//
// Every boot-loader answer is awaited with a bound: at most three reads of
// 1000 ms that bring none of ".", "X", "R".
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "debug/emulator/EmuIdentity.h"
#include "debug/emulator/EmuLink.h"
#include "debug/serial/COMDriver.h"

namespace {

constexpr const char* kFullEraseRecord = ":0100000307F5";
constexpr const char* kEraseBsbRecord = ":03000003060000F4";
constexpr const char* kIdentityRecord = ":05000004300030010096";
constexpr int kAnswerReads = 3;          // reads without an answer before a record fails
constexpr uint32_t kAnswerReadMs = 1000;  // each of them

void Pause(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

namespace emulink {

std::string DataRecord(uint16_t address, const unsigned char* data, std::size_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text = ":";
  unsigned sum = 0;
  auto put = [&](unsigned char byte) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
    sum += byte;
  };
  put(static_cast<unsigned char>(count));
  put(static_cast<unsigned char>(address >> 8));
  put(static_cast<unsigned char>(address));
  put(0);
  for (std::size_t i = 0; i < count; ++i) put(data[i]);
  unsigned char check = static_cast<unsigned char>(0x100 - (sum & 0xFF));
  text += kDigits[check >> 4];
  text += kDigits[check & 15];
  return text;
}

}  // namespace emulink

void CTarvelEmu::InitAccessTimeConst() {
  CEmuEngine::InitAccessTimeConst();
  auto& times = emulink::AccessTimeConst();
  times.answerWait = 50;
  times.transferWait = 500;
  times.orderWait = 1000;
  times.haltWait = 1000;
  times.traceWait = 100;
}

unsigned char CTarvelEmu::CheckSyncPattern() {
  if (!driver_->Connected()) return emulink::LR_CLOSED;
  for (int attempt = 0; attempt < 3; ++attempt) {
    unsigned char order = 0x00;
    if (!Send(&order, 1, CalculateTimeOut(1, 0))) continue;
    unsigned char answer[sizeof emulink::kIdentAnswer];
    uint32_t got = 0;
    if (driver_->ReadCOMPort(answer, sizeof answer, static_cast<uint32_t>(CalculateTimeOut(12, 0)), &got) &&
        got == sizeof answer && std::memcmp(answer, emulink::kIdentAnswer, sizeof answer) == 0)
      return emulink::LR_DONE;
  }
  return emulink::LR_NOSEND;
}

// Read back: a program counter the line changed would start the program
// elsewhere.
unsigned char CTarvelEmu::WritePCCounter(uint16_t pc) {
  const unsigned char bytes[] = {0x03, static_cast<unsigned char>(pc >> 8), static_cast<unsigned char>(pc)};
  unsigned char result = emulink::LR_NOSEND;
  for (int attempt = 0; attempt < kAnswerTries; ++attempt) {
    result = CommonGoMode(3, bytes);
    if (result == emulink::LR_CLOSED) return result;
    if (result != 0) continue;
    uint16_t back = 0;
    result = ReadPCOnly(&back);
    if (result == 0 && back == pc) return 0;
    if (result == 0) result = emulink::LR_INCOMPLETE;
  }
  return result;
}

unsigned char CTarvelEmu::WriteSpaceOnce(LOCATE space, uint16_t start, uint16_t end, const unsigned char* data) {
  if (!BuildWriteFrame(space, start, end, data)) return emulink::LR_NOSEND;
  std::size_t n = std::size_t(end) - start + 1;
  int s = static_cast<int>(space);
  bool unchecked = s == 7 || s == 13 || s == 16 || s == 19;
  if (!SendFrame(CalculateTimeOut(static_cast<unsigned>(frameSize_), 0)) && !unchecked) return emulink::LR_NOSEND;
  unsigned long wait = CalculateTimeOut(0, 200 * n + emulink::AccessTimeConst().transferWait);
  unsigned char ack = 0;
  uint32_t got = 0;
  // The emulator acknowledges a write as soon as it is stored: no
  // acknowledgement within a one-byte write's wait means the frame or its
  // answer was lost, and the wait for a long write (26 s for 64 bytes) is
  // not waited out.
  driver_->SetAnswerLimits(static_cast<uint32_t>(CalculateTimeOut(0, 200 + emulink::AccessTimeConst().transferWait)), 0);
  const bool acknowledged = driver_->ReadCOMPort(&ack, 1, static_cast<uint32_t>(wait), &got);
  driver_->SetAnswerLimits(0, 0);
  if (!acknowledged || got != 1 || ack != '!') {
    ++lineFaults_;
    return emulink::LR_NOSEND;
  }
  return DeviceStatusBusy(wait);
}

// The frame has no checksum: a write of memory that reads back as it was
// written (code, internal and external data, the plain SFRs and their bits)
// is read back, and written again when it does not; the other SFRs read
// back what the chip makes of a write, not the bytes, and are taken on the
// acknowledgement.
namespace {

// SFRs that read back what was written: the accumulator, B, PSW, the stack
// pointer, the data pointer, the interrupt enable and priority registers,
// the timer modes and timer 2's reload (the registers a step over the
// emulator's memory writes back). Ports, timer counts (they count on while
// the target is halted; see WriteSpace), serial and control registers
// (flags the chip sets) read what the chip made of it, and the high
// priority register is not on every chip (read back where the chip has it,
// see WriteSpace).
bool PlainSfr(uint16_t address) {
  switch (address) {
    case 0x81: case 0x82: case 0x83: case 0x89: case 0xA8: case 0xB8: case 0xCA: case 0xCB: case 0xD0: case 0xE0:
    case 0xF0:
      return true;
    default: return false;
  }
}

// Whether every byte of the range reads back as written.
bool ReadsBack(unsigned char id, uint16_t start, uint16_t end) {
  if (id >= 1 && id <= 4) return true;
  for (uint32_t a = start; a <= end; ++a) {
    if (id == 5 && !PlainSfr(static_cast<uint16_t>(a))) return false;
    // A bit: one of internal data's bit area, or of a plain SFR.
    if (id == 7 && a >= 0x80 && (a > 0xFF || !PlainSfr(static_cast<uint16_t>(a & 0xF8)))) return false;
    if (id != 5 && id != 7) return false;
  }
  return true;
}

constexpr uint16_t kTcon = 0x88, kT2con = 0xC8, kIph = 0xB7;

// A timer count and the control register and run bits that stop its timer:
// TL0 counts while TR0 is set, TH0 while TR0 or (timer 0 in mode 3) TR1 is
// set, timer 1 while TR1 is set, timer 2 while TR2 is set. No count: false.
bool CountControl(uint16_t address, uint16_t& control, unsigned char& runBits) {
  switch (address) {
    case 0x8A: control = kTcon, runBits = 0x10; return true;
    case 0x8C: control = kTcon, runBits = 0x50; return true;
    case 0x8B: case 0x8D: control = kTcon, runBits = 0x40; return true;
    case 0xCC: case 0xCD: control = kT2con, runBits = 0x04; return true;
    default: return false;
  }
}

}  // namespace

unsigned char CTarvelEmu::WriteSpace(LOCATE space, uint16_t start, uint16_t end, const unsigned char* data) {
  if (!driver_->Connected()) return emulink::LR_CLOSED;
  if (end < start) return emulink::LR_NOSEND;
  const unsigned char id = GetMemorySpaceID(space);
  bool readBack = ReadsBack(id, start, end);
  // IPH keeps what is written on a chip that has it; elsewhere the host's
  // read-modify-write of it goes to no register and reads back anything.
  if (!readBack && id == 5 && start == kIph && end == kIph) readBack = ChipHasSfr(kIph);
  uint16_t control = 0;
  unsigned char runBits = 0;
  if (!readBack && id == 5 && start == end && CountControl(start, control, runBits) &&
      (control != kT2con || ChipHasTimer2())) {
    // A timer count keeps what is written while its timer is stopped. On
    // the hardware a running timer counts on while the target is halted:
    // its count is written with the timer stopped for the while.
    unsigned char value = 0;
    if (unsigned char result = ReadSpace(space, control, control, &value); result != 0) return result;
    if ((value & runBits) != 0) return WriteRunningCount(space, start, data[0], control, value & runBits);
    readBack = true;
  }
  return WriteChecked(space, start, end, data, readBack);
}

unsigned char CTarvelEmu::WriteRunningCount(LOCATE space, uint16_t address, unsigned char count, uint16_t control,
                                            unsigned char running) {
  // The run bits one by one through the bit space: the flags the chip sets
  // in the same register are not written.
  auto runBitsTo = [&](unsigned char bit) -> unsigned char {
    for (unsigned b = 0; b < 8; ++b) {
      if ((running >> b & 1u) == 0) continue;
      const auto at = static_cast<uint16_t>(control + b);
      if (unsigned char result = WriteChecked(LOC_SFRBIT, at, at, &bit, false); result != 0) return result;
    }
    return 0;
  };
  unsigned char result = runBitsTo(0);
  if (result == 0) result = WriteChecked(space, address, address, &count, true);
  if (result == emulink::LR_CLOSED) return result;
  // The timer runs again whatever became of the count; its run bits are
  // read back.
  unsigned char restored = emulink::LR_NOSEND;
  for (int attempt = 0; attempt < kAnswerTries && restored != 0 && restored != emulink::LR_CLOSED; ++attempt) {
    restored = runBitsTo(1);
    unsigned char value = 0;
    if (restored == 0) restored = ReadSpace(space, control, control, &value);
    if (restored == 0 && (value & running) != running) restored = emulink::LR_INCOMPLETE;
  }
  return result != 0 ? result : restored;
}

unsigned char CTarvelEmu::WriteChecked(LOCATE space, uint16_t start, uint16_t end, const unsigned char* data,
                                       bool readBack) {
  const std::size_t n = std::size_t(end) - start + 1;
  std::vector<unsigned char> back(n);
  unsigned char result = emulink::LR_NOSEND;
  for (int attempt = 0; attempt < kAnswerTries; ++attempt) {
    result = WriteSpaceOnce(space, start, end, data);
    if (result == emulink::LR_CLOSED) return result;
    if (result != 0) continue;
    if (!readBack) return result;
    result = ReadSpace(space, start, end, back.data());
    if (result == emulink::LR_CLOSED) return result;
    if (result == 0 && std::equal(back.begin(), back.end(), data)) return 0;
    // Other bytes than written: the line spoilt the frame, and what it made
    // of it may have reached the emulator as more than this write (a doubled
    // byte pushes the last one out of the frame, to be taken as an order).
    if (result == 0) ++lineFaults_, result = emulink::LR_INCOMPLETE;
  }
  return result;
}

unsigned char CTarvelEmu::ReadTraceData(uint16_t first, unsigned char count, unsigned pointSize, unsigned char* buffer) {
  if (!driver_->Connected()) return emulink::LR_CLOSED;
  unsigned n = count * pointSize;
  return AgreedAnswer(buffer, n, [&](unsigned char* answer) {
    const unsigned char payload[] = {static_cast<unsigned char>(first >> 8), static_cast<unsigned char>(first), count};
    BuildFrame(0x07, payload, 3);
    if (!SendFrame(CalculateTimeOut(static_cast<unsigned>(frameSize_), 0))) return emulink::LR_NOSEND;
    return ReadAnswer(answer, n, CalculateTimeOut(n, emulink::AccessTimeConst().traceWait), 0);
  });
}

unsigned char CTarvelEmu::ReadTraceLines(uint16_t* lines) {
  if (!driver_->Connected()) return emulink::LR_CLOSED;
  unsigned char count[2];
  unsigned char result = AgreedAnswer(count, 2, [&](unsigned char* answer) {
    BuildFrame(0x08, nullptr, 0);
    if (!SendFrame(CalculateTimeOut(31, 0))) return emulink::LR_NOSEND;
    return ReadAnswer(answer, 2, CalculateTimeOut(2, emulink::AccessTimeConst().answerWait), 0);
  });
  if (result == 0 && lines != nullptr) *lines = static_cast<uint16_t>((count[0] << 8) | count[1]);
  return result;
}

unsigned char CTarvelEmu::ISP_Sync() {
  bool synchronised = false;
  for (int attempt = 0; attempt < 3 && !synchronised; ++attempt) {
    unsigned char probe = 0x55, answer = 0;
    uint32_t got = 0;
    if (!Send(&probe, 1, CalculateTimeOut(1, 0))) continue;
    if (!driver_->ReadCOMPort(&answer, 1, static_cast<uint32_t>(CalculateTimeOut(1, 0)), &got) || got != 1) continue;
    if (answer == 0x55) synchronised = true;
    else if (answer == '!') return 0;
  }
  if (!synchronised) return 0xFF;
  const unsigned char echo[] = {'E', 'c', 'h', 'o'};
  unsigned char answer[4];
  uint32_t got = 0;
  if (!Send(echo, 4, CalculateTimeOut(4, 0))) return 0xFF;
  if (driver_->ReadCOMPort(answer, 4, static_cast<uint32_t>(CalculateTimeOut(4, 0)), &got) && got == 4 &&
      std::memcmp(answer, echo, 4) == 0)
    return 1;
  return 0xFF;
}

int CTarvelEmu::ISP_GetID(unsigned char& first, unsigned char& second) {
  unsigned long timeout = CalculateTimeOut(25, 0);
  if (!Send(reinterpret_cast<const unsigned char*>(kIdentityRecord), std::strlen(kIdentityRecord), timeout)) return 1;
  unsigned char answer[50];
  uint32_t got = 0;
  driver_->ReadCOMPort(answer, sizeof answer, static_cast<uint32_t>(2 * timeout), &got);
  for (uint32_t i = 0; i < got && i < 41; ++i) {
    if (answer[i] != '=') continue;
    if (i + 4 >= got) return 1;
    int d[4];
    for (int k = 0; k < 4; ++k) d[k] = HexDigit(static_cast<char>(answer[i + 1 + k]));
    if (d[0] < 0 || d[1] < 0 || d[2] < 0 || d[3] < 0) return 1;
    first = static_cast<unsigned char>(d[0] * 16 + d[1]);
    second = static_cast<unsigned char>(d[2] * 16 + d[3]);
    return 0;
  }
  return 1;  // no "=" among the first 41 characters: no identity
}

int CTarvelEmu::Download_Firmware(void* buffer, const char* name, unsigned long length) {
  const emulink::BinData* resource = emulink::FindBinData(name);
  if (resource == nullptr || buffer == nullptr) return 3;
  std::size_t copied = std::min<std::size_t>(resource->size, length);
  std::memcpy(buffer, resource->data, copied);
  std::memset(static_cast<unsigned char*>(buffer) + copied, 0xFF, length - copied);  // erased flash
  return 0;
}

int CTarvelEmu::WaitForRecordAnswer() {
  for (int reads = 0; reads < kAnswerReads;) {
    unsigned char c = 0;
    uint32_t got = 0;
    driver_->ReadCOMPort(&c, 1, kAnswerReadMs, &got);
    if (got == 1 && c == '.') return 0;
    if (got == 1 && (c == 'X' || c == 'R')) return 1;
    if (!driver_->Connected()) return -1;
    ++reads;
  }
  return -1;
}

int CTarvelEmu::SendRecordOnce(const std::string& record, int extraColon) {
  if (!driver_->Connected()) return -1;
  auto bytes = reinterpret_cast<const unsigned char*>(record.data());
  if (!Send(bytes, record.size(), CalculateTimeOut(static_cast<unsigned>(record.size()), 0))) return -1;
  Pause(10);
  if (extraColon) {
    const unsigned char colon = ':';
    if (!Send(&colon, 1, CalculateTimeOut(static_cast<unsigned>(record.size()), 0))) return -1;
  }
  return WaitForRecordAnswer();
}

int CTarvelEmu::SendRecord(const std::string& record, int extraColon) {
  int result = -1;
  for (int attempt = 0; attempt < kRecordTries && driver_->Connected(); ++attempt) {
    result = SendRecordOnce(record, extraColon);
    if (result == 0) return 0;
    ++lineFaults_;
  }
  return result;
}

int CTarvelEmu::ISP_WriteData(uint16_t address, const unsigned char* data, uint16_t count, int extraColon, int) {
  uint32_t at = address;
  for (uint16_t done = 0; done < count;) {
    std::size_t n = std::min<std::size_t>(16, count - done);
    if (int result = SendRecord(emulink::DataRecord(static_cast<uint16_t>(at), data + done, n), extraColon); result != 0)
      return result == 1 ? kRecordRefused : kRecordUnanswered;
    at += static_cast<uint32_t>(n);
    done = static_cast<uint16_t>(done + n);
  }
  return 0;
}

int CTarvelEmu::FullChipErase(int extraColon) { return SendRecord(kFullEraseRecord, extraColon) == 0 ? 0 : 1; }
int CTarvelEmu::EraseBSB(int extraColon) { return SendRecord(kEraseBsbRecord, extraColon) == 0 ? 0 : 1; }

unsigned char CTarvelEmu::SendCheckSync_WithISPSync() {
  if (!driver_->Connected()) return emulink::LR_CLOSED;
  unsigned char sync = ISP_Sync();
  if (sync == 0) return CheckSyncPattern();
  if (sync != 1) return emulink::LR_NOSEND;
  unsigned char id[2] = {0, 0};
  if (ISP_GetID(id[0], id[1]) != 0) return emulink::LR_NOSEND;  // no identity, no firmware choice
  if (!updateConsent_) {
    updateNeeded_ = BoardIdentity{id[0], id[1]};
    return emulink::LR_NOSEND;
  }
  const char* name = id[0] == 5 ? "TarvelEMUTIG" : id[1] == 1 ? "TarvelCGEMU" : "TarvelEMU";
  const emulink::BinData* resource = emulink::FindBinData(name);
  std::vector<unsigned char> block(kFirmwareBlock);
  if (resource != nullptr && resource->size <= kFirmwareBlock &&
      Download_Firmware(block.data(), name, kFirmwareBlock) == 0) {
    if (FullChipErase(0) != 0) return emulink::LR_NOSEND;
    Pause(1000);
    if (ISP_WriteData(0x3000, id, 2, 0) != 0) return emulink::LR_NOSEND;
    if (EraseBSB(0) != 0) return emulink::LR_NOSEND;
    Pause(200);
    if (ISP_WriteData(0, block.data(), static_cast<uint16_t>(kFirmwareBlock), 0) != 0) return emulink::LR_NOSEND;
    updateNeeded_.reset();
  }
  return CheckSyncPattern();
}

int CTarvelEmu::StartISPSequence() {
  ++traceOrders_;
  if (ispClockFlag) SetFrequency();
  unsigned rate = ispBaud;
  if (rate != 57600) ChangeBaud(rate);
  while (rate != 0) {
    ispBaud = static_cast<unsigned short>(rate);
    unsigned long timeout = CalculateTimeOut(100, 3);
    const unsigned char order = 0x8C;
    if (!Send(&order, 1, timeout)) return 17;
    unsigned char answer = 0;
    uint32_t got = 0;
    bool answered = false;
    for (int attempt = 0; attempt < 3 && !answered; ++attempt)
      answered = driver_->ReadCOMPort(&answer, 1, static_cast<uint32_t>(timeout), &got) && got == 1;
    if (!answered) return 17;
    if (answer == '!') return 0;
    rate = PrevBaud(rate);
    if (rate != 0) ChangeBaud(rate);
  }
  return 1;
}

void CTarvelEmu::TerminateSlaveISP() {
  Pause(150);
  const unsigned char leave[] = {':', ':'};
  Send(leave, 2, 0);
  Pause(50);
  if (ispBaud != 57600) ChangeBaud(57600);
  if (ispClockFlag) {
    ispClockFlag = 0;
    SetFrequency();
    ispClockFlag = 1;
  }
}

int CTarvelEmu::SendMonitorToSlave(uint16_t address) {
  constexpr std::size_t kMonitorBytes = 1600;
  const char* name = GetDevice() == 5 ? "TarvelMONTIG" : "TarvelMON";
  std::vector<unsigned char> monitor(kMonitorBytes);
  if (Download_Firmware(monitor.data(), name, kMonitorBytes) != 0) return 0;
  if (int result = StartISPSequence(); result != 0) return result;
  if (ISP_WriteData(address, monitor.data(), kMonitorBytes, 1) != 0) {
    TerminateSlaveISP();
    return 1;
  }
  unsigned char page = static_cast<unsigned char>(address >> 8);
  const unsigned char jump[] = {0x02, page, 0x0C};
  ISP_WriteData(0, jump, 3, 1);
  ISP_WriteData(static_cast<uint16_t>(address + 47), &page, 1, 1);
  TerminateSlaveISP();
  DeviceStatusBusy(1000);
  ResetOrder();
  return 0;
}

int CTarvelEmu::SendResetAddress(uint16_t address) {
  if (int result = StartISPSequence(); result != 0) return result;
  if (GetEraseForce()) {
    const unsigned char erased[] = {0xFF, 0xFF, 0xFF};
    ISP_WriteData(0, erased, 3, 1);
  }
  const unsigned char jump[] = {0x02, static_cast<unsigned char>(address >> 8), 0x0C};
  int result = ISP_WriteData(0, jump, 3, 1);
  TerminateSlaveISP();
  return result;
}

unsigned char CTarvelEmu::WaitForAcknowledge(unsigned long ms) {
  unsigned char c = 0;
  uint32_t got = 0;
  if (driver_->ReadCOMPort(&c, 1, static_cast<uint32_t>(ms), &got) && got == 1 && c == '!') return emulink::LR_DONE;
  return emulink::LR_NOSEND;
}

unsigned CTarvelEmu::PrevBaud(unsigned rate) {
  switch (rate) {
    case 57600: return 38400;
    case 38400: return 28800;
    case 28800: return 19200;
    case 19200: return 9600;
    default: return 0;
  }
}
