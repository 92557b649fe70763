// CEmuEngine: request frames and their completions. A request is built in
// the 128-byte frame and written at once; data answers are read in full or
// completed by the busy wait. The busy and halt waits read the status every
// 50 ms and sleep until the next read is due or the deadline comes, so a
// wait of a second costs no processor time.
//
// The driver discards unread input before every write but drains its
// output, so a request that gets no answer may be followed by the next one
// at once: both reach the emulator whole.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "debug/emulator/EmuLink.h"
#include "debug/serial/COMDriver.h"

namespace emulink {

AccessTimes& AccessTimeConst() {
  static AccessTimes times;
  return times;
}

void ResetAccessTimeConst() { AccessTimeConst() = AccessTimes{}; }

}  // namespace emulink

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStatusPeriod = std::chrono::milliseconds(50);

unsigned char Hi(uint16_t v) { return static_cast<unsigned char>(v >> 8); }
unsigned char Lo(uint16_t v) { return static_cast<unsigned char>(v); }

}  // namespace

CEmuEngine::CEmuEngine() : driver_(new COMDriver()) {}

bool CEmuEngine::PortConnected() const { return driver_->Connected(); }
CEmuEngine::CEmuEngine(const std::string& tracePath) : driver_(new COMDriver(tracePath)) {}
CEmuEngine::CEmuEngine(COMDriver* driver) : driver_(driver) {}
CEmuEngine::~CEmuEngine() { delete driver_; }

void CEmuEngine::InitAccessTimeConst() { emulink::ResetAccessTimeConst(); }

int CEmuEngine::InitPort(unsigned short port, unsigned long baud) {
  InitAccessTimeConst();
  return driver_->InitCOMPort(static_cast<short>(port), static_cast<uint32_t>(baud), 'n', 8, 1) ? 1 : 0;
}

void CEmuEngine::ClosePort() { driver_->CloseCOMPort(); }

unsigned long CEmuEngine::CalculateTimeOut(unsigned n, unsigned long extra) const {
  double baud = std::max(driver_->GetPortBaudrate(), 1);
  double seconds = driver_->DataBitLen() / baud * 2.0 * n + 1.5;
  return static_cast<unsigned long>(seconds) + 2 * extra + 566;
}

unsigned char CEmuEngine::GetMemorySpaceID(LOCATE space) {
  switch (static_cast<int>(space)) {
    case 4: case 5: case 17: return 4;
    case 6: return 3;
    case 7: case 19: return 2;
    case 10: case 18: return 5;
    case 11: return 7;
    case 13: case 16: case 20: return 1;
    case 21: return 9;
    case 22: return 10;
    case 23: return 11;
    case 24: return 12;
    case 32: return 15;
    case 34: return 20;
    default: return 0xFF;
  }
}

bool CEmuEngine::BuildFrame(unsigned char command, const unsigned char* payload, std::size_t length) {
  if (length + 3 > kFrameSize) return false;
  frame_[0] = command;
  frame_[1] = Lo(static_cast<uint16_t>(length));
  frame_[2] = Hi(static_cast<uint16_t>(length));
  if (length != 0) std::memcpy(frame_ + 3, payload, length);
  frameSize_ = length + 3;
  return true;
}

bool CEmuEngine::Send(const unsigned char* bytes, std::size_t size, unsigned long timeout) {
  return driver_->WriteCOMPort(const_cast<unsigned char*>(bytes), static_cast<uint32_t>(size),
                               static_cast<uint32_t>(timeout));
}

bool CEmuEngine::SendFrame(unsigned long timeout) { return Send(frame_, frameSize_, timeout); }

unsigned char CEmuEngine::OrderWithBusyWait(unsigned long busyMs) {
  if (!SendFrame(CalculateTimeOut(static_cast<unsigned>(frameSize_), 0))) return emulink::LR_NOSEND;
  return DeviceStatusBusy(busyMs);
}

unsigned char CEmuEngine::ReadAnswer(unsigned char* buffer, std::size_t n, unsigned long timeout,
                                     unsigned long busyMs) {
  uint32_t got = 0;
  // The emulator begins an answer at once and sends it back to back: no
  // first byte within a one-byte read's time-out means the request was
  // lost, and a quiet line after a byte that a byte of the answer was. The
  // read ends there rather than at the time-out, which allows for the whole
  // answer's transfer (14.4 s for 64 bytes); the answer is incomplete
  // either way. On a noisy line these waits were most of a run's time.
  const double charMs = driver_->DataBitLen() * 1000.0 / std::max(driver_->GetPortBaudrate(), 1);
  driver_->SetAnswerLimits(static_cast<uint32_t>(OneByteAnswerTimeOut()),
                           static_cast<uint32_t>(std::max<double>(kAnswerQuietMs, 100 * charMs)));
  const bool whole = driver_->ReadCOMPort(buffer, static_cast<uint32_t>(n), static_cast<uint32_t>(timeout), &got);
  driver_->SetAnswerLimits(0, 0);
  if (whole && got == n)
    return AnswerOverran() ? emulink::LR_INCOMPLETE : DeviceStatusError();
  unsigned char result = DeviceStatusBusy(busyMs);
  return result == 0 ? emulink::LR_INCOMPLETE : result;
}

unsigned long CEmuEngine::OneByteAnswerTimeOut() const {
  return CalculateTimeOut(1, emulink::AccessTimeConst().transferWait + 100);
}

bool CEmuEngine::AnswerOverran() {
  // A byte past the answer comes one character time after its last byte:
  // it is waited for two character times (the wait's grain, 1 ms, at least).
  const double charMs = driver_->DataBitLen() * 1000.0 / std::max(driver_->GetPortBaudrate(), 1);
  const auto wait = static_cast<uint32_t>(std::max(1.0, std::ceil(2 * charMs)));
  unsigned char extra = 0;
  uint32_t got = 0;
  driver_->ReadCOMPort(&extra, 1, wait, &got);
  if (got == 0) return false;
  DrainLine();
  return true;
}

void CEmuEngine::DrainLine() {
  // Quiet: no byte for twenty character times, at least 5 ms. The longest
  // answer the emulator can give (a read of 64 KB) ends within its line
  // time; past that and a second the line is left as it is.
  const double charMs = driver_->DataBitLen() * 1000.0 / std::max(driver_->GetPortBaudrate(), 1);
  const auto quiet = static_cast<uint32_t>(std::max(5.0, 20 * charMs));
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(charMs * 65536) + 1000);
  unsigned char scrap[256];
  while (driver_->Connected() && std::chrono::steady_clock::now() < limit) {
    uint32_t got = 0;
    driver_->ReadCOMPort(scrap, sizeof scrap, quiet, &got);
    if (got == 0) return;
  }
}

unsigned char CEmuEngine::SystemConfig(unsigned char a, unsigned char b, unsigned char c) {
  if (!driver_->Connected()) return emulink::LR_CLOSED;
  const unsigned char payload[] = {a, b, c};
  BuildFrame(0x01, payload, 3);
  const uint64_t discarded = driver_->DiscardedBytes();
  const uint32_t faults = lineFaults_;
  const unsigned char result = OrderWithBusyWait(CalculateTimeOut(0, emulink::AccessTimeConst().answerWait));
  // The order has no answer: one that comes anyway, discarded or read as a
  // status, answered a byte of a frame the line cut, taken as an order (an
  // error order 88 takes the firmware's error away before the host asks).
  // The exchange is spoilt.
  if (result == emulink::LR_DONE && (driver_->DiscardedBytes() != discarded || lineFaults_ != faults)) {
    ++lineFaults_;
    return emulink::LR_INCOMPLETE;
  }
  return result;
}

bool CEmuEngine::BuildWriteFrame(LOCATE space, uint16_t start, uint16_t end, const unsigned char* data) {
  if (end < start) return false;
  std::size_t n = std::size_t(end) - start + 1;
  if (n + 5 > kFrameSize - 3) return false;  // does not fit the frame
  unsigned char payload[kFrameSize];
  payload[0] = GetMemorySpaceID(space);
  payload[1] = Hi(start), payload[2] = Lo(start), payload[3] = Hi(end), payload[4] = Lo(end);
  std::memcpy(payload + 5, data, n);
  BuildFrame(0x02, payload, n + 5);
  frame_[1] = static_cast<unsigned char>(n + 6);  // the length field counts one more than the payload
  frame_[2] = static_cast<unsigned char>((n + 6) >> 8);
  return true;
}

unsigned char CEmuEngine::WriteSpace(LOCATE space, uint16_t start, uint16_t end, const unsigned char* data) {
  if (!driver_->Connected()) return emulink::LR_CLOSED;
  if (!BuildWriteFrame(space, start, end, data)) return emulink::LR_NOSEND;
  std::size_t n = std::size_t(end) - start + 1;
  int s = static_cast<int>(space);
  bool unchecked = s == 7 || s == 13 || s == 16 || s == 19;
  bool written = SendFrame(unchecked ? 0 : CalculateTimeOut(static_cast<unsigned>(frameSize_), 0));
  if (!written && !unchecked) return emulink::LR_NOSEND;
  if (s == 13 || s == 7) return DeviceStatusError();
  return DeviceStatusBusy(CalculateTimeOut(0, 100 * n + emulink::AccessTimeConst().transferWait));
}

unsigned char CEmuEngine::FillSpace(LOCATE space, uint16_t start, uint16_t end, unsigned char byte) {
  if (!driver_->Connected()) return emulink::LR_CLOSED;
  const unsigned char payload[] = {GetMemorySpaceID(space), Hi(start), Lo(start), Hi(end), Lo(end), byte};
  unsigned long n = end >= start ? end - start + 1u : 0;
  // Memory that reads back as written is read back at both ends of the
  // range (a fill may cover 64 KB): a changed space, address, end or byte
  // shows there.
  const bool readBack = payload[0] >= 1 && payload[0] <= 4 && n != 0;
  unsigned char result = emulink::LR_NOSEND;
  for (int attempt = 0; attempt < kAnswerTries; ++attempt) {
    BuildFrame(0x03, payload, 6);
    result = OrderWithBusyWait(CalculateTimeOut(0, 100 * n + emulink::AccessTimeConst().transferWait));
    if (result == emulink::LR_CLOSED) return result;
    if (result != 0) continue;
    if (!readBack) return result;
    unsigned char first = 0, last = 0;
    result = ReadSpace(space, start, start, &first);
    if (result == 0) result = ReadSpace(space, end, end, &last);
    if (result == 0 && first == byte && last == byte) return 0;
    if (result == 0) result = emulink::LR_INCOMPLETE;
  }
  return result;
}

unsigned char CEmuEngine::ReadSpaceOnce(LOCATE space, uint16_t start, uint16_t end, unsigned char* buffer) {
  const unsigned char payload[] = {GetMemorySpaceID(space), Hi(start), Lo(start), Hi(end), Lo(end)};
  BuildFrame(0x04, payload, 5);
  if (!SendFrame(CalculateTimeOut(static_cast<unsigned>(frameSize_), 0))) return emulink::LR_NOSEND;
  unsigned n = unsigned(end) - start + 1;
  return ReadAnswer(buffer, n, CalculateTimeOut(n, emulink::AccessTimeConst().transferWait + 100ul * n), 0);
}

unsigned char CEmuEngine::ReadSpace(LOCATE space, uint16_t start, uint16_t end, unsigned char* buffer) {
  if (!driver_->Connected()) return emulink::LR_CLOSED;
  if (end < start) return emulink::LR_NOSEND;
  return AgreedAnswer(buffer, std::size_t(end) - start + 1,
                      [&](unsigned char* answer) { return ReadSpaceOnce(space, start, end, answer); });
}

unsigned char CEmuEngine::CommonGoMode(uint16_t len, const unsigned char* bytes) {
  if (!driver_->Connected()) return emulink::LR_CLOSED;
  BuildFrame(0x05, bytes, len == 1 ? 1 : 3);
  frame_[1] = Lo(len), frame_[2] = Hi(len);
  return OrderWithBusyWait(CalculateTimeOut(0, emulink::AccessTimeConst().answerWait));
}

unsigned char CEmuEngine::GoHWBPMode() {
  const unsigned char mode = 0x03;
  return CommonGoMode(1, &mode);
}

unsigned char CEmuEngine::TraceControl(unsigned char op) {
  if (!driver_->Connected()) return emulink::LR_CLOSED;
  ++traceOrders_;
  BuildFrame(0x06, &op, 1);
  return OrderWithBusyWait(CalculateTimeOut(0, emulink::AccessTimeConst().answerWait));
}

unsigned char CEmuEngine::ExecuteControl(unsigned char op) {
  if (!driver_->Connected()) return emulink::LR_CLOSED;
  BuildFrame(0x0F, &op, 1);
  return OrderWithBusyWait(CalculateTimeOut(0, emulink::AccessTimeConst().answerWait));
}

unsigned char CEmuEngine::ReadICEControl(unsigned char a, unsigned char b, unsigned char c, unsigned char* out) {
  if (!driver_->Connected()) return emulink::LR_CLOSED;
  const unsigned char payload[] = {a, b, c};
  return AgreedAnswer(out, 1, [&](unsigned char* answer) {
    BuildFrame(0x0C, payload, 3);
    if (!SendFrame(CalculateTimeOut(static_cast<unsigned>(frameSize_), 0))) return emulink::LR_NOSEND;
    unsigned long wait = emulink::AccessTimeConst().answerWait;
    return ReadAnswer(answer, 1, CalculateTimeOut(1, wait), CalculateTimeOut(0, wait));
  });
}

unsigned char CEmuEngine::ReadVersion(unsigned char* buffer) {
  if (!driver_->Connected()) return emulink::LR_CLOSED;
  return AgreedAnswer(buffer, 40, [&](unsigned char* answer) {
    const unsigned char what = 0x0A;
    BuildFrame(0x0C, &what, 1);
    if (!SendFrame(CalculateTimeOut(static_cast<unsigned>(frameSize_), 0))) return emulink::LR_NOSEND;
    unsigned long wait = emulink::AccessTimeConst().answerWait;
    return ReadAnswer(answer, 40, CalculateTimeOut(40, wait), CalculateTimeOut(0, wait));
  });
}

unsigned char CEmuEngine::WriteICEControl(unsigned char a, unsigned char b, unsigned char c) {
  if (!driver_->Connected()) return emulink::LR_CLOSED;
  const unsigned char payload[] = {a, b, c};
  BuildFrame(0x0D, payload, 3);
  return OrderWithBusyWait(CalculateTimeOut(0, emulink::AccessTimeConst().answerWait));
}

unsigned char CEmuEngine::ChangeBaud(unsigned rate) {
  if (!driver_->Connected()) return emulink::LR_CLOSED;
  unsigned char code = rate == 19200 ? 2 : rate == 28800 ? 3 : rate == 38400 ? 4 : rate == 57600 ? 5 : rate == 115200 ? 6 : 1;
  BuildFrame(0x0E, &code, 1);
  if (!SendFrame(CalculateTimeOut(static_cast<unsigned>(frameSize_), 0))) return emulink::LR_NOSEND;
  return emulink::LR_DONE;
}

unsigned char CEmuEngine::ReadStatusOnce(unsigned char& status) {
  frame_[0] = 0x80;
  frameSize_ = 1;
  statusSilent_ = false;
  if (!SendFrame(CalculateTimeOut(1, 0))) return emulink::LR_NOSEND;
  uint32_t got = 0;
  const unsigned long wait = CalculateTimeOut(10, 0);
  const auto start = Clock::now();
  if (!driver_->ReadCOMPort(&status, 1, static_cast<uint32_t>(wait), &got) || got != 1) {
    ++lineFaults_;
    // A port that fails (a hang-up) ends the read at once; silence lasts
    // the wait (the poll under it may end a little before its deadline).
    statusSilent_ = Clock::now() - start >= std::chrono::milliseconds(wait / 2);
    return emulink::LR_NOSEND;
  }
  return emulink::LR_DONE;
}

// Two status bytes in a row that agree, the power-up bit (shown once) taken
// from either; a status the line changed would start a run's end, an error
// or a set-up that never happened.
unsigned char CEmuEngine::ReadStatus() {
  if (!driver_->Connected()) return emulink::LR_CLOSED;
  unsigned char powerUp = 0;
  int silent = 0;
  for (int attempt = 0; attempt < kAnswerTries; ++attempt) {
    unsigned char first = 0, second = 0;
    if (ReadStatusOnce(first) != 0 || ReadStatusOnce(second) != 0) {
      if (++silent == 2) break;  // a silent emulator, not a noisy line
      continue;
    }
    silent = 0;
    powerUp |= (first | second) & emulink::ST_POWERUP;
    if (((first ^ second) & ~emulink::ST_POWERUP) == 0) {
      status_ = static_cast<unsigned char>(second | powerUp);
      if ((status_ & emulink::ST_ERROR) != 0) ++lineFaults_;
      return emulink::LR_DONE;
    }
    ++lineFaults_;
  }
  return emulink::LR_NOSEND;
}

unsigned char CEmuEngine::OneByteOrder(unsigned char order, unsigned long busyMs) {
  if (!driver_->Connected()) return emulink::LR_CLOSED;
  frame_[0] = order;
  frameSize_ = 1;
  return OrderWithBusyWait(busyMs);
}

unsigned char CEmuEngine::GoOrder() {
  ++traceOrders_;
  return OneByteOrder(0x81, CalculateTimeOut(0, emulink::AccessTimeConst().orderWait));
}

unsigned char CEmuEngine::HaltOrder() {
  unsigned char result = OneByteOrder(0x82, CalculateTimeOut(0, emulink::AccessTimeConst().orderWait));
  return result == 0 ? WaitingHalt(emulink::AccessTimeConst().haltWait) : result;
}

unsigned char CEmuEngine::ResetOrder() {
  ++traceOrders_;
  return OneByteOrder(0x83, CalculateTimeOut(0, emulink::AccessTimeConst().orderWait));
}
unsigned char CEmuEngine::ResetCommOrder() { return OneByteOrder(0x84, CalculateTimeOut(0, emulink::AccessTimeConst().orderWait)); }

unsigned char CEmuEngine::ReadFastReg(unsigned char* buffer) {
  if (!driver_->Connected()) return emulink::LR_CLOSED;
  return AgreedAnswer(buffer, 7, [&](unsigned char* answer) {
    frame_[0] = 0x86;
    frameSize_ = 1;
    if (!SendFrame(CalculateTimeOut(1, 0))) return emulink::LR_NOSEND;
    return ReadAnswer(answer, 7, CalculateTimeOut(7, emulink::AccessTimeConst().answerWait), 0);
  });
}

unsigned char CEmuEngine::ReadError() {
  if (!driver_->Connected()) return emulink::LR_CLOSED;
  frame_[0] = 0x88;
  frameSize_ = 1;
  if (!SendFrame(CalculateTimeOut(1, 0))) return emulink::LR_NOSEND;
  unsigned char code = 0;
  uint32_t got = 0;
  if (!driver_->ReadCOMPort(&code, 1, static_cast<uint32_t>(CalculateTimeOut(1, emulink::AccessTimeConst().answerWait)), &got) ||
      got != 1)
    return emulink::LR_NOSEND;
  // 0xFF is the closed port's result, no error code: an answer the line
  // changed.
  if (code == emulink::LR_CLOSED) return emulink::LR_NOSEND;
  return code;
}

unsigned char CEmuEngine::ReadPCOnly(uint16_t* out) {
  if (!driver_->Connected()) return emulink::LR_CLOSED;
  unsigned char pc[2];
  unsigned char result = AgreedAnswer(pc, 2, [&](unsigned char* answer) {
    frame_[0] = 0x89;
    frameSize_ = 1;
    if (!SendFrame(CalculateTimeOut(1, 0))) return emulink::LR_NOSEND;
    return ReadAnswer(answer, 2, CalculateTimeOut(2, emulink::AccessTimeConst().answerWait), 0);
  });
  if (result == 0 && out != nullptr) *out = static_cast<uint16_t>((pc[0] << 8) | pc[1]);
  return result;
}

unsigned char CEmuEngine::PollStatus(unsigned long ms, unsigned char bit) {
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  unsigned char result = ReadStatus();
  auto lastRead = Clock::now();
  while (Clock::now() <= deadline) {
    // A status that came in none of the read's waits may still come within
    // the wait's time: asked again (a port that failed ends the wait).
    if (result != 0 ? !statusSilent_ : (status_ & bit) == 0) break;
    auto due = lastRead + kStatusPeriod;
    std::this_thread::sleep_until(std::min(due, deadline + std::chrono::milliseconds(1)));
    if (Clock::now() >= due) {
      result = ReadStatus();
      lastRead = Clock::now();
    }
  }
  return result;
}

unsigned char CEmuEngine::DeviceStatusBusy(unsigned long ms) {
  if (!driver_->Connected()) return emulink::LR_CLOSED;
  lastBusyWait_ = ms;
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  PollStatus(ms, emulink::ST_BUSY);
  unsigned char result = ReadStatus();
  // As in the poll, a status that came in none of the read's waits is asked
  // for again while the wait's time lasts.
  while (result != 0 && statusSilent_ && Clock::now() < deadline) result = ReadStatus();
  if (result != 0) return result;
  if (status_ & emulink::ST_ERROR) return ReadError();
  return (status_ & emulink::ST_BUSY) ? emulink::LR_BUSY : emulink::LR_DONE;
}

unsigned char CEmuEngine::DeviceStatusError() {
  unsigned char result = ReadStatus();
  if (result != 0) return result;
  return (status_ & emulink::ST_ERROR) ? ReadError() : emulink::LR_DONE;
}

unsigned char CEmuEngine::WaitingHalt(unsigned long ms) {
  if (!driver_->Connected()) return emulink::LR_CLOSED;
  unsigned char result = PollStatus(ms, emulink::ST_RUNNING);
  if (result != 0) return result;
  if (status_ & emulink::ST_RUNNING) return emulink::LR_DONE;
  return (status_ & emulink::ST_ERROR) ? ReadError() : emulink::LR_DONE;
}
