// The virtual emulator's thread: it polls the master side of the pair,
// collects the host's bytes and handles every complete unit: a firmware
// frame ([command][length, low first][payload] or a one-byte order), or in
// the boot-loader modes a sync byte, "Echo", a record or "::". A partial
// unit older than 300 ms is dropped, so a host that gave up never leaves the
// emulator out of step. Faults change the answers on their way out. While
// the target runs, the thread looks at the port between slices of its
// instructions.
#include "debug/emulator/tests/virtual/VirtualEmulator.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string_view>

#include "common/DeviceTypes.h"
#include "debug/chipdb/Ledgerly.h"
#include "debug/emulator/EmuIdentity.h"
#include "debug/emulator/EmuLink.h"
#include "debug/emulator/tests/virtual/VirtualTarget.h"

namespace tarvel {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int64_t kPartialUnitMs = 300;
constexpr int kAnswerWriteMs = 1000;  // the longest wait for room in the terminal's buffer
// A frame is at most 128 bytes with its command and two length bytes, so the payload ends at 125.
// A write spends 5 of those on id, start and end, which leaves 120 data bytes.
constexpr std::size_t kMaxPayload = 128 - 3;
constexpr std::size_t kFlashSize = 0x10000;
// The firmware image with its four count bytes stays below 0x3000; the two identity bytes follow
// directly at 0x3000 and 0x3001, out of reach of the copy in the constructor.
constexpr std::size_t kFirmwareArea = 0x3000;
constexpr int kDefaultChip = 4;  // the 80C51
// Wire ids of the memories the target runs on; 3 (paged external data) is
// the external data memory too; 7 is the bit space over 4 and 5.
constexpr unsigned char kCodeId = 1, kXdataId = 2, kPdataId = 3, kDataId = 4, kSfrId = 5, kBitId = 7;
constexpr uint16_t kSbuf = 0x99;  // the serial buffer among the SFRs

// Taken from the steady clock, so a change of the wall clock can't stretch or cut a time-out. The
// value has a meaning only when compared with another one from here.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Each byte brings its own leading blank: '<' with the bytes 5A 01 gives "< 5A 01". Callers that
// pass a blank as the direction get two blanks in front and cut them off with substr.
std::string HexLine(char direction, const unsigned char* bytes, std::size_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string line(1, direction);
  for (std::size_t i = 0; i < count; ++i) {
    line += ' ';
    line += kDigits[bytes[i] >> 4];
    line += kDigits[bytes[i] & 15];
  }
  return line;
}

// The words joined with blanks: a log line.
std::string Words(std::initializer_list<std::string_view> words) {
  std::string line;
  for (std::string_view word : words) {
    if (!line.empty()) line += ' ';
    line += word;
  }
  return line;
}

// Checked before an order touches a memory, because Space would create an array for whatever id it
// is given. An id not listed here ends in VE_SPACE.
bool KnownSpace(unsigned char id) {
  static const unsigned char kIds[] = {1, 2, 3, 4, 5, 7, 9, 10, 11, 12, 15, 20};
  for (unsigned char known : kIds)
    if (known == id) return true;
  return false;
}

// The chip record of a chip type code from the chip database.
bool FindChip(int chipType, ChipInfo& info) {
  // Code 0 stands for the default chip. The range check then has to come before the cast to
  // unsigned short, which would otherwise fold a large code onto another chip's.
  if (chipType == 0) chipType = kDefaultChip;
  if (chipType < 0 || chipType > 0xFFFF) return false;
  ledgerly::ChipDatabase database(ledgerly::BuiltInTable());
  unsigned short index = 0;
  return database.ReturnChipIndex(static_cast<unsigned short>(chipType), index) && database.BuildChipInfo(index, info);
}

}  // namespace

bool VirtualEmulator::KnownChip(int chipType) {
  ChipInfo info;
  return FindChip(chipType, info);
}

// Reads "name", "name:arg" or "name:arg:more", all numbers decimal. False means an unknown name, a
// missing or unwanted argument or a bad number; `out` may already be overwritten by then, so
// callers must not use it after a failure.
bool ParseFault(const std::string& text, FaultSpec& out) {
  static const struct {
    const char* name;
    Fault kind;
    bool needsArg;  // the argument is required
    bool takesArg;
  } kFaults[] = {
      {"silence", Fault::Silence, false, false}, {"garbage", Fault::Garbage, false, false},
      {"partial", Fault::Partial, true, true},   {"hangup", Fault::HangUp, false, true},
      {"slow", Fault::Slow, true, true},         {"busy", Fault::Busy, true, true},
      {"error", Fault::Error, true, true},       {"powerup", Fault::PowerUp, false, false},
      {"refuse", Fault::Refuse, false, false},   {"relay-max-baud", Fault::RelayMaxBaud, true, true},
      {"reset-fail", Fault::ResetFail, true, true}, {"flip-write", Fault::FlipWrite, true, true},
      {"long-read", Fault::LongRead, true, true}, {"mute-read", Fault::MuteRead, true, true},
      {"go-flip", Fault::GoFlip, true, true},    {"status-go", Fault::StatusGo, true, true},
      {"drop-read", Fault::DropRead, true, true}, {"spoil-record", Fault::SpoilRecord, true, true},
      {"mute-records", Fault::MuteRecords, false, false}, {"lose-status", Fault::LoseStatus, true, true},
      {"cut-config", Fault::CutConfig, true, true}, {"status-halt", Fault::StatusHalt, true, true},
      {"push-out", Fault::PushOut, true, true},
      {"stall", Fault::Stall, true, true},       {"reset-pc", Fault::ResetPc, true, true},    {"eat-error", Fault::EatError, true, true},
  };
  std::size_t colon = text.find(':');
  std::string name = text.substr(0, colon);
  for (const auto& f : kFaults) {
    if (name != f.name) continue;
    out = FaultSpec{f.kind, 0};
    if (colon == std::string::npos) return !f.needsArg;
    if (!f.takesArg) return false;
    // At most nine digits are taken, so the largest value is 999999999: it fits in uint32_t and
    // std::stoul can't throw. An empty text is refused, which also rejects a name with a bare
    // colon.
    auto number = [](const std::string& digits, uint32_t& value) {
      if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
      value = static_cast<uint32_t>(std::stoul(digits));
      return true;
    };
    std::string arg = text.substr(colon + 1);
    // For these kinds the single number is the skip count: "cut-config:2" gives arg 0 and skip 2.
    // The arg must stay 0, since TakeTurn is called with a served count of 0 for them.
    if (f.kind == Fault::CutConfig || f.kind == Fault::ResetPc || f.kind == Fault::EatError) {  // the orders let through first
      out.arg = 0;
      return number(arg, out.skip);
    }
    std::size_t second = arg.find(':');
    if (second != std::string::npos) {  // a space id after the address
      uint32_t space = 0;
      if (f.kind == Fault::GoFlip || f.kind == Fault::StatusGo || f.kind == Fault::StatusHalt ||
          f.kind == Fault::Stall) {  // let through first
        // The second field is the number of orders let through, not a space: "go-flip:2:3" gives
        // arg 2 and skip 3.
        if (!number(arg.substr(second + 1), out.skip)) return false;
        arg.resize(second);
        return number(arg, out.arg);
      }
      std::string spaceText = arg.substr(second + 1);
      if (std::size_t third = spaceText.find(':');
          third != std::string::npos &&
          (f.kind == Fault::DropRead || f.kind == Fault::FlipWrite || f.kind == Fault::PushOut)) {
        // A third field is the skip count and is cut off before the space id is read:
        // "drop-read:4096:4:2" gives address 4096, space 4 and skip 2.
        if (!number(spaceText.substr(third + 1), out.skip)) return false;
        spaceText.resize(third);
      }
      if ((f.kind != Fault::MuteRead && f.kind != Fault::FlipWrite && f.kind != Fault::DropRead &&
           f.kind != Fault::PushOut) ||
          !number(spaceText, space) || space > 0xFF)
        return false;
      out.space = static_cast<int>(space);
      arg.resize(second);
    }
    return number(arg, out.arg);
  }
  return false;
}

VirtualEmulator::VirtualEmulator(VirtualOptions options) : options_(std::move(options)), flash_(kFlashSize, 0xFF) {
  ChipInfo chip{};
  // An unknown chip code falls back to the default chip here without a report; a caller that wants
  // to refuse it has to ask KnownChip first.
  if (!FindChip(options_.chip, chip)) FindChip(kDefaultChip, chip);
  target_ = std::make_unique<VirtualTarget>(chip, Space(kCodeId), Space(kXdataId), Space(kDataId), Space(kSfrId));
  if (options_.bootLoader) {
    // In this mode the flash keeps its erased 0xFF bytes below the identity, so FirmwareValid
    // fails and the emulator stays in the boot loader until the host has written an image.
    mode_ = ModeKind::BootLoader;
  } else if (const emulink::BinData* image = emulink::FindBinData("TarvelEMU")) {
    std::memcpy(flash_.data(), image->data, std::min(image->size, kFirmwareArea));
  }
  flash_[0x3000] = options_.identity[0];
  flash_[0x3001] = options_.identity[1];
}

VirtualEmulator::~VirtualEmulator() { Stop(); }

// The slave is opened here too and kept until Stop, so a host that closes its end doesn't hang up
// the pair and another can open the same path later. The path is set before the thread starts.
bool VirtualEmulator::Start() {
  char name[256];
  if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return false;
  // Answers are written without blocking (see Answer).
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  slavePath_ = name;
  thread_ = std::thread([this] { Run(); });
  return true;
}

// The thread uses the descriptors, so it is joined before they are closed. A second call, such as
// the destructor's after an explicit Stop, finds no joinable thread and descriptors of -1 and does
// nothing more.
void VirtualEmulator::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  master_ = slave_ = -1;
}

// Finds the first active fault for exactly this address and space. While its skip count lasts, the
// call only lowers it and returns false without looking at later faults; afterwards the fault
// fires once and becomes None. The space is compared as it is, so -1 matches no fault that names a
// space, and callers wanting both forms ask twice.
bool VirtualEmulator::TakeOnceFault(Fault kind, uint16_t start, int space) {
  for (FaultSpec& f : options_.faults) {
    if (f.kind != kind || frames_ < f.after || f.arg != start || f.space != space) continue;
    if (f.skip != 0) {
      --f.skip;
      return false;
    }
    f.kind = Fault::None;  // spent
    return true;
  }
  return false;
}

// Code matches a fault without a space as well as one that names space 1; other memories must be
// named. "flip-write:256" therefore hits a code write starting at 0x0100, and "flip-write:256:2"
// one to external data.
void VirtualEmulator::FlipWrittenByte(unsigned char wireId, uint16_t start, unsigned char& last) {
  if (!TakeOnceFault(Fault::FlipWrite, start, wireId == kCodeId ? -1 : wireId) &&
      !(wireId == kCodeId && TakeOnceFault(Fault::FlipWrite, start, kCodeId)))
    return;
  // The lowest bit changes, so 5A is stored as 5B. The host's frame is already logged by now, and
  // this extra line shows the byte that really goes to memory.
  last ^= 1;
  Record("flip write " + HexLine(' ', &last, 1).substr(2));
}

// Doubles the first data byte while the length field stays the same, so the last byte slides out
// of the frame. Data 11 22 33 is taken as 11 11 22, and 33 stays in the input as the start of the
// next unit. The caller must have the whole frame in the input, with at least one data byte.
void VirtualEmulator::PushOutLastByte() {
  const unsigned char id = input_[3];
  const auto start = static_cast<uint16_t>((input_[4] << 8) | input_[5]);
  if (!TakeOnceFault(Fault::PushOut, start, id == kCodeId ? -1 : id) &&
      !(id == kCodeId && TakeOnceFault(Fault::PushOut, start, kCodeId)))
    return;
  const std::size_t length = std::size_t(input_[1] | (input_[2] << 8)) - 1;  // the payload, as the frame says
  input_.insert(input_.begin() + 8, input_[8]);
  Record("push out " + HexLine(' ', &input_[3 + length], 1).substr(2));
}

// Waits until `served` has reached the fault's arg, then lets `skip` more calls pass, then fires
// once. With "go-flip:2:3" nothing is counted before the second program-counter write; after it
// three orders pass and the fourth is hit. Each call can use up a skip, so call it only for an
// order the fault could apply to.
bool VirtualEmulator::TakeTurn(Fault kind, uint32_t served, const char* what) {
  for (FaultSpec& f : options_.faults) {
    if (f.kind != kind || frames_ < f.after || served < f.arg) continue;
    if (f.skip != 0) {
      --f.skip;
      return false;
    }
    f.kind = Fault::None;  // spent
    Record(what);
    return true;
  }
  return false;
}

bool VirtualEmulator::FlipsIntoGo(Fault kind) {
  return TakeTurn(kind, kind == Fault::GoFlip ? pcWrites_ : traceReads_, "flip go");
}

// Setting the top bit of the end address makes a read that should stop at 0x00FF run to 0x80FF, 32
// KB more than was asked for. An end already at 0x8000 or above doesn't change.
void VirtualEmulator::LengthenRead(uint16_t start, unsigned char& endHigh) {
  if (!TakeOnceFault(Fault::LongRead, start)) return;
  endHigh |= 0x80;
  Record("long read");
}

// MuteRead stays in force for every matching read, and without a space it matches any memory.
// DropRead is used up by one read, hence the two tries: first with the space named, then without.
bool VirtualEmulator::MutedRead(unsigned char wireId, uint16_t start) {
  for (const FaultSpec& f : options_.faults)
    if (f.kind == Fault::MuteRead && frames_ >= f.after && f.arg == start && (f.space < 0 || f.space == wireId))
      return true;
  return TakeOnceFault(Fault::DropRead, start, wireId) || TakeOnceFault(Fault::DropRead, start, -1);
}

bool VirtualEmulator::CutsConfig() { return TakeTurn(Fault::CutConfig, 0, "config cut"); }

// Loses every third status asked for while the target runs, until `times` are lost: with
// "lose-status:2" the first and the fourth. The counter moves only while losses are still due.
bool VirtualEmulator::LosesStatus() {
  uint32_t times = 0;
  if (!target_->Running() || !HasFault(Fault::LoseStatus, &times) || statusesLost_ >= times) return false;
  if (runningStatuses_++ % 3 != 0) return false;
  ++statusesLost_;
  Record("status lost");
  return true;
}

// Gives the length of the stall in milliseconds, or 0 for none. Only status orders seen while the
// target runs use up the skip count.
uint32_t VirtualEmulator::StallFor() {
  if (!target_->Running()) return 0;
  for (FaultSpec& f : options_.faults) {
    if (f.kind != Fault::Stall || frames_ < f.after) continue;
    if (f.skip != 0) {
      --f.skip;
      return 0;
    }
    f.kind = Fault::None;  // spent
    Record("stall " + std::to_string(f.arg) + " ms");
    return f.arg;
  }
  return 0;
}

// Asks without using the fault up. `arg` is left alone when nothing matches, so callers set it
// beforehand.
bool VirtualEmulator::HasFault(Fault kind, uint32_t* arg) const {
  for (const FaultSpec& f : options_.faults) {
    if (f.kind != kind || frames_ < f.after) continue;
    if (arg != nullptr) *arg = f.arg;
    return true;
  }
  return false;
}

// The file is opened again for each line, so a line is on disk when this returns, and a log
// removed between two operations is simply created anew. IspWriteGivesObjcopyRecords depends on
// that to read one block's records at a time. The callers hold the mutex.
void VirtualEmulator::Record(const std::string& line) {
  log_.push_back(line);
  if (logFile_.empty()) return;
  std::ofstream out(logFile_, std::ios::app);
  out << line << '\n';
}

void VirtualEmulator::AddFault(FaultSpec fault) {
  std::lock_guard<std::mutex> lock(mutex_);
  options_.faults.push_back(fault);
  // Busy starts at once, not only with the next request; AfterRequest renews the time after that.
  if (fault.kind == Fault::Busy) busyUntilMs_ = NowMs() + fault.arg;
}

void VirtualEmulator::ClearFaults() {
  std::lock_guard<std::mutex> lock(mutex_);
  options_.faults.clear();
  // Without this the status byte would go on showing busy until the old time ran out. A pending
  // error is not cleared here; order 88 does that.
  busyUntilMs_ = 0;
}

void VirtualEmulator::SetLogFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  logFile_ = path;
}

std::vector<std::string> VirtualEmulator::Log() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_;
}

void VirtualEmulator::ClearLog() {
  std::lock_guard<std::mutex> lock(mutex_);
  log_.clear();
}

// Paged and plain external data share one array. A space appears on first use, zeroed and with all
// 64 KB, so a 16-bit address is always inside it.
std::vector<unsigned char>& VirtualEmulator::Space(unsigned char wireId) {
  auto& space = spaces_[wireId == kPdataId ? kXdataId : wireId];
  if (space.empty()) space.assign(0x10000, 0);
  return space;
}

std::vector<unsigned char> VirtualEmulator::Memory(unsigned char wireId) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The bit space has no array of its own: its 256 values come from the target, one byte for each
  // bit, and zeros fill the rest up to the size of the other memories.
  if (wireId == kBitId) {
    std::vector<unsigned char> bits;
    ReadBits(0, 0xFF, bits);
    bits.resize(0x10000);
    return bits;
  }
  auto it = spaces_.find(wireId == kPdataId ? kXdataId : wireId);
  // A const method can't create the space, so one that was never used is shown as the zeros it
  // would start with.
  return it == spaces_.end() ? std::vector<unsigned char>(0x10000, 0) : it->second;
}

// Appends one byte for each bit, both ends included. Callers keep `end` at 0xFF or below, since
// the bit address is cut to eight bits.
void VirtualEmulator::ReadBits(uint16_t start, uint16_t end, std::vector<unsigned char>& out) const {
  for (uint32_t bit = start; bit <= end; ++bit) out.push_back(target_->ReadBit(static_cast<uint8_t>(bit)));
}

// Writes start to end, both included; a fill repeats bytes[0], otherwise `bytes` must hold end -
// start + 1 values. The caller has checked that end is not below start. False comes only from a
// bit range past 0xFF, before anything is written.
bool VirtualEmulator::StoreRange(unsigned char wireId, uint16_t start, uint16_t end, const unsigned char* bytes,
                                 bool fill) {
  if (wireId == kBitId) {
    if (end > 0xFF) return false;
    // The counter is wider than the addresses here and in the loop below, so a range that ends at
    // 0xFFFF still terminates.
    for (uint32_t bit = start; bit <= end; ++bit)
      target_->WriteBit(static_cast<uint8_t>(bit), fill ? bytes[0] : bytes[bit - start]);
    return true;
  }
  auto& space = Space(wireId);
  // The 8051's serial buffer is two registers at one address: a write goes to the transmitter, a
  // read gives the received byte. The received byte is saved before the range is stored and put
  // back after the target got the written one.
  const unsigned char received = space[kSbuf];
  for (uint32_t a = start; a <= end; ++a) space[a] = fill ? bytes[0] : bytes[a - start];
  if (wireId == kCodeId) target_->CodeWritten(start, end, true);
  if (wireId == kSfrId && start <= kSbuf && kSbuf <= end) {
    target_->SerialBufferWritten(space[kSbuf]);
    space[kSbuf] = received;
  }
  return true;
}

std::vector<unsigned char> VirtualEmulator::Flash() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return flash_;
}

// Puts bytes in directly, without the serial buffer's treatment in StoreRange and without a log
// line. Addresses wrap, so the second byte poked at 0xFFFF lands at 0.
void VirtualEmulator::PokeMemory(unsigned char wireId, uint16_t address, const std::vector<unsigned char>& bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto& space = Space(wireId);
  for (std::size_t i = 0; i < bytes.size(); ++i) space[(address + i) & 0xFFFF] = bytes[i];
  if (wireId == kCodeId && !bytes.empty()) target_->CodeWritten(address, address + bytes.size() - 1, false);
}

bool VirtualEmulator::Running() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return target_->Running();
}

uint16_t VirtualEmulator::ProgramCounter() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<uint16_t>(target_->pc);
}

uint64_t VirtualEmulator::StepsRun() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return target_->Steps();
}

std::string VirtualEmulator::Mode() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return mode_ == ModeKind::Firmware ? "firmware" : mode_ == ModeKind::BootLoader ? "boot-loader" : "relay";
}

std::vector<unsigned char> VirtualEmulator::Config() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return config_;
}

uint32_t VirtualEmulator::RelayBaud() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return relayBaud_;
}

uint32_t VirtualEmulator::ClockBits() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return clockBits_;
}

std::vector<unsigned char> VirtualEmulator::ClockWord() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return clockWord_;
}

// Shows once, in the next status byte that is built; StatusByte clears it.
void VirtualEmulator::SignalPowerUp() {
  std::lock_guard<std::mutex> lock(mutex_);
  powerUpPending_ = true;
}

// A change forgets the 55 and any relay record waiting for its extra ":", so a boot loader entered
// again needs a new 55 before it answers "Echo". Bytes still in the input are kept and read by the
// rules of the new mode.
void VirtualEmulator::SetMode(ModeKind mode) {
  if (mode == mode_) return;
  mode_ = mode;
  synced_ = false;
  awaitColon_ = false;
  Record(mode == ModeKind::Firmware ? "mode firmware" : mode == ModeKind::BootLoader ? "mode boot-loader" : "mode relay");
}

// The count is stored low byte first: 00 20 00 00 means 0x2000 bytes. With its own four bytes it
// must fit the area, so 0x2FFC is the largest, and that is checked before CheckImage reads the
// image.
bool VirtualEmulator::FirmwareValid() const {
  std::size_t count = flash_[0] | (flash_[1] << 8) | (std::size_t(flash_[2]) << 16) | (std::size_t(flash_[3]) << 24);
  if (count + 4 > kFirmwareArea) return false;
  char name[emulink::kImageNameSize + 1];
  return emulink::CheckImage(flash_.data() + 4, count, name);
}

void VirtualEmulator::PaceBytes(std::size_t count) {
  if (options_.baud == 0 || count == 0) return;
  // Ten bit times for each byte, with start and stop bit: 16 bytes at 9600 baud take 16666
  // microseconds. A rate of 0 means no pacing.
  std::this_thread::sleep_for(std::chrono::microseconds(uint64_t(count) * 10 * 1000000 / options_.baud));
}

// The faults apply in a fixed order: silence sends and logs nothing, garbage changes the bytes,
// partial then shortens them, slow delays what is left. An answer that is empty, from the start or
// after "partial:0", is neither sent nor logged.
void VirtualEmulator::Answer(const std::vector<unsigned char>& bytes) {
  if (hungUp_ || HasFault(Fault::Silence)) return;
  std::vector<unsigned char> out = bytes;
  uint32_t arg = 0;
  if (HasFault(Fault::Garbage))
    for (auto& b : out) b = static_cast<unsigned char>(b ^ 0xA5);
  if (HasFault(Fault::Partial, &arg) && out.size() > arg) out.resize(arg);
  if (HasFault(Fault::Slow, &arg)) std::this_thread::sleep_for(std::chrono::milliseconds(arg));
  if (out.empty()) return;
  // Unpaced, an answer goes out in as few writes as the terminal takes, so
  // the host finds it whole, as a UART sends it back to back; paced, in
  // pieces of 16 bytes at the rate.
  const std::size_t piece = options_.baud == 0 ? out.size() : 16;
  for (std::size_t done = 0; done < out.size();) {
    std::size_t n = std::min<std::size_t>(piece, out.size() - done);
    PaceBytes(n);
    // A host that reads no more (gone, the slave kept open by us) leaves
    // the terminal's buffer full: the answer is dropped after a second
    // instead of blocking the thread, so Stop always ends it.
    ssize_t w = write(master_, out.data() + done, n);
    if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
      bool room = false;
      // The wait goes in steps of 50 ms, at most 20 of them, so stop_ is looked at in between. It
      // starts afresh each time the terminal is full again, so a slow host that keeps reading gets
      // the whole answer.
      for (int waited = 0; !room && !stop_ && waited < kAnswerWriteMs; waited += 50) {
        pollfd p{master_, POLLOUT, 0};
        room = poll(&p, 1, 50) > 0 && (p.revents & POLLOUT) != 0;
      }
      if (room) continue;
    }
    if (w <= 0) break;
    done += static_cast<std::size_t>(w);
  }
  // Reached however the loop ended: the line holds the answer as the faults left it, even if the
  // host didn't take all of it.
  Record(HexLine('<', out.data(), out.size()));
}

void VirtualEmulator::AnswerText(const std::string& text) {
  Answer(std::vector<unsigned char>(text.begin(), text.end()));
}

// An error is never sent by itself. It shows as ST_ERROR in the status byte until order 88 reads
// and clears the code, and a later error replaces an earlier one.
void VirtualEmulator::Fail(unsigned char code) { pendingError_ = code; }

// Runs before a frame is carried out, so an error from the order itself replaces the injected one.
// "error:71" leaves 0x47 after an order that succeeds, which the link prints as its result.
void VirtualEmulator::AfterRequest() {
  uint32_t arg = 0;
  if (HasFault(Fault::Busy, &arg)) busyUntilMs_ = NowMs() + arg;
  if (HasFault(Fault::Error, &arg)) pendingError_ = static_cast<unsigned char>(arg);
}

// Building the byte uses up the power-up mark, so it is called only for a status that isn't lost.
// The error code is merely indicated here and stays pending.
unsigned char VirtualEmulator::StatusByte() {
  unsigned char status = target_->Running() ? emulink::ST_RUNNING : 0;
  if (options_.traceBank) status |= emulink::ST_TRACE3;
  if (target_->Running() && target_->Recording()) status |= emulink::ST_TRACING;
  if (target_->TraceFull()) status |= emulink::ST_TRACEFULL;
  if (NowMs() < busyUntilMs_) status |= emulink::ST_BUSY;
  if (pendingError_ != 0) status |= emulink::ST_ERROR;
  if ((HasFault(Fault::PowerUp) && !powerUpShown_) || powerUpPending_) {
    status |= emulink::ST_POWERUP;
    powerUpShown_ = true;
    powerUpPending_ = false;
  }
  return status;
}

// The master closes: the host's reads and writes fail with EIO from now on.
void VirtualEmulator::HangUp() {
  // From here on Answer sends nothing, HandleUnits discards input and the target gets no more
  // slices from Run.
  hungUp_ = true;
  input_.clear();
  Record("hang-up");
  close(master_);
  master_ = -1;
}

void VirtualEmulator::Run() {
  while (!stop_) {
    uint32_t hangAfter = 0;
    pollfd p{master_, POLLIN, 0};
    // Running() takes the mutex itself, which isn't recursive, so it must be called before the
    // lock below. A running target gets no wait, so its slices follow each other; otherwise 20 ms
    // bounds how late stop_ is noticed. After a hang-up the descriptor is -1, which poll ignores,
    // and the call just waits.
    int ready = poll(&p, 1, Running() && !hungUp_ ? 0 : 20);
    std::lock_guard<std::mutex> lock(mutex_);
    if (ready > 0 && (p.revents & POLLIN)) {
      unsigned char buffer[512];
      ssize_t n = read(master_, buffer, sizeof buffer);
      // The bytes just read are lost with the line: "hangup:3" closes it on the first input after
      // three units were handled.
      if (n > 0 && HasFault(Fault::HangUp, &hangAfter) && frames_ >= hangAfter) HangUp();  // at the next request
      if (n > 0 && !hungUp_) {
        PaceBytes(static_cast<std::size_t>(n));
        // The age counts from a unit's first byte. Bytes that trickle in later don't extend its
        // 300 ms.
        if (input_.empty()) inputStartMs_ = NowMs();
        input_.insert(input_.end(), buffer, buffer + n);
      }
    } else if (ready > 0) {
      // No host has the slave open yet (or it closed it): wait a little.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::size_t waiting = input_.size();
    HandleUnits();
    if (!input_.empty() && NowMs() - inputStartMs_ > kPartialUnitMs) {
      std::string line = "drop";
      line += HexLine(' ', input_.data(), input_.size()).substr(1);
      Record(line);
      input_.clear();
      awaitColon_ = false;
    }
    // The size was taken after the new bytes were added, so a difference means units were handled.
    // What is left belongs to a later unit, whose time starts now.
    if (!input_.empty() && input_.size() != waiting) inputStartMs_ = NowMs();
    // The slice runs with the mutex held; its bounded length lets the port and the other threads'
    // calls in between.
    if (target_->Running() && !hungUp_) target_->RunSlice(kSliceSteps);
  }
}

void VirtualEmulator::HandleUnits() {
  while (!input_.empty() && !stop_) {
    std::size_t before = input_.size();
    // The mode counts as progress too: the probe 00 leaves the boot loader without being taken
    // from the input, and the next round has to hand it to HandleFirmware.
    ModeKind mode = mode_;
    if (hungUp_) input_.clear();
    else if (mode_ == ModeKind::Firmware) HandleFirmware();
    else HandleBootText();
    if (input_.size() == before && mode_ == mode) break;  // the unit at the front is not complete yet
  }
}

// Handles the bytes on the caller's thread, past the port: no pacing of the input, no hang-up
// fault and no dropping by age in here. A partial unit waits for the next call, and a running
// target advances by one slice a call.
void VirtualEmulator::Feed(const unsigned char* bytes, std::size_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  input_.insert(input_.end(), bytes, bytes + count);
  HandleUnits();
  if (target_->Running()) target_->RunSlice(kSliceSteps);
}

// One firmware unit from the front of the input, when it is complete.
void VirtualEmulator::HandleFirmware() {
  // The order byte is changed in the input before it is read, so the log shows the changed order.
  // When a configuration frame becomes 81, only that byte is taken as the go; its length and
  // payload are then read as units of their own.
  if ((input_[0] == 0x01 && FlipsIntoGo(Fault::GoFlip)) || (input_[0] == 0x80 && FlipsIntoGo(Fault::StatusGo)))
    input_[0] = 0x81;
  else if (input_[0] == 0x80 && target_->Running() && TakeTurn(Fault::StatusHalt, goOrders_, "flip halt"))
    input_[0] = 0x82;
  unsigned char command = input_[0];
  // Erases the bytes from the input, so whatever an order still needs must be copied first. The
  // frame count that faults wait for moves on here.
  auto consume = [&](std::size_t n) {
    Record(HexLine('>', input_.data(), n));
    input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(n));
    ++frames_;
  };
  // Without a usable length the start of the next frame can't be found, so everything received so
  // far goes.
  auto dropAll = [&](unsigned char code) {
    consume(input_.size());
    Fail(code);
  };
  if (command >= 0x80 || command == 0x00 || command == 0x55) {
    consume(1);
    // Polling the status or reading the error doesn't count as the host going on, so a try of a
    // code write survives both.
    if (command != 0x80 && command != 0x88) target_->HostWentOn();
    switch (command) {
      case 0x00: Answer(std::vector<unsigned char>(std::begin(emulink::kIdentAnswer), std::end(emulink::kIdentAnswer))); break;
      case 0x55: AnswerText("!"); break;
      case 0x80:
        // Nothing is served and the target stands while the emulator stalls.
        if (const uint32_t ms = StallFor(); ms != 0) {
          const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
          while (!stop_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!LosesStatus()) Answer({StatusByte()});
        break;
      case 0x81: ++goOrders_, target_->Go(), AfterRequest(); break;
      case 0x82: target_->RequestHalt(), AfterRequest(); break;
      case 0x83: {
        target_->ResetChip(), AfterRequest();
        uint32_t failing = 0;
        // The chip is reset all the same; only the result is an error. "reset-fail:2" fails the
        // first two resets, and Fail coming after AfterRequest makes its code the one that stays.
        if (HasFault(Fault::ResetFail, &failing) && resetsFailed_ < failing) ++resetsFailed_, Fail(VE_ARGUMENT);
        break;
      }
      case 0x84: AfterRequest(); break;
      case 0x86: {  // the simulator's fast-register record: A, PC high, PC low, PSW, DPH, DPL, SP
        unsigned char regs[7];
        target_->ReadFastRegisters(regs);
        Answer(std::vector<unsigned char>(regs, regs + 7));
        break;
      }
      case 0x88: {
        // Cleared by the order itself, even when a fault keeps the answer from the host.
        unsigned char code = pendingError_;
        pendingError_ = 0;
        Answer({code});
        break;
      }
      case 0x89: Answer({static_cast<unsigned char>(target_->pc >> 8), static_cast<unsigned char>(target_->pc)}); break;
      case 0x8C: {
        uint32_t maxBaud = 0;
        // The rate is the one last chosen with order 0E. "relay-max-baud:57600" accepts 57600 but
        // answers "?" at 115200 and stays in firmware mode.
        bool tooFast = HasFault(Fault::RelayMaxBaud, &maxBaud) && relayBaud_ > maxBaud;
        AnswerText(tooFast ? "?" : "!");
        if (!tooFast) SetMode(ModeKind::Relay);
        break;
      }
      default: Fail(VE_UNKNOWN); break;
    }
    return;
  }
  if (command > 0x0F) return dropAll(VE_UNKNOWN);
  if (input_.size() < 3) return;
  std::size_t length = input_[1] | (input_[2] << 8);
  // A write of one byte has the payload id, start, end and data, 6 bytes, and a length field of 7.
  // Zero is left alone because the unsigned value would wrap.
  if (command == 0x02 && length != 0) --length;  // a write's length field counts one more than its payload
  // Checked before waiting for the payload, otherwise a damaged length would have the emulator
  // wait for up to 65535 bytes.
  if (length > kMaxPayload) return dropAll(VE_FRAME_LENGTH);
  if (input_.size() < 3 + length) return;
  if (command == 0x02 && length > 5) PushOutLastByte();
  // A copy, since consume erases the frame. Later changes to it, such as a flipped byte, don't
  // show in the logged frame, whereas a pushed-out byte does.
  std::vector<unsigned char> p(input_.begin() + 3, input_.begin() + 3 + static_cast<std::ptrdiff_t>(length));
  consume(3 + length);
  AfterRequest();
  // A read, write or fill of code leaves a try of a write of code as it is
  // (the host checks and writes code that way); every other order ends it.
  if (command < 0x02 || command > 0x04 || p.empty() || p[0] != kCodeId) target_->HostWentOn();
  // Both read the payload afresh at each call, so a read's end changed by LengthenRead is seen by
  // the checks after it. The length has to be checked before either is called.
  auto start = [&] { return static_cast<uint16_t>((p[1] << 8) | p[2]); };
  auto end = [&] { return static_cast<uint16_t>((p[3] << 8) | p[4]); };
  switch (command) {
    case 0x01:  // configuration a b c; 05 code FF chooses the halt mechanism
      if (length != 3) return Fail(VE_ARGUMENT);
      if (CutsConfig()) return Fail(VE_FRAME_LENGTH);
      // Plays the case in which a stray 88 behind the frame reads the error at once: the 88 is
      // logged, the code goes out as an answer and nothing stays pending. The old configuration is
      // kept.
      if (TakeTurn(Fault::EatError, 0, "config cut, its error read by a leftover 88")) {
        Record(HexLine('>', std::vector<unsigned char>{0x88}.data(), 1));
        Answer({VE_FRAME_LENGTH});
        return;
      }
      config_ = p;
      if (p[0] == 0x05 && p[2] == 0xFF) target_->SetHaltMechanism(p[1]);
      break;
    case 0x02: {  // write: id, start, end, data
      if (length < 6 || !KnownSpace(p[0])) return Fail(length < 6 ? VE_ARGUMENT : VE_SPACE);
      // The end is included, so one byte at 0x1234 has end - start = 0 and a payload of 6.
      if (end() < start() || std::size_t(end() - start()) + 6 != length) return Fail(VE_ARGUMENT);
      FlipWrittenByte(p[0], start(), p.back());
      if (p[0] == 20) {  // the clock synthesizer: the bit count as the address
        // Nothing goes to a memory here. For 11059200 Hz the link reports a word of 22 bits, and
        // that 22 arrives where other writes have the start address.
        clockBits_ = start();
        clockWord_.assign(p.begin() + 5, p.end());
      } else if (!StoreRange(p[0], start(), end(), p.data() + 5, false)) {
        return Fail(VE_ARGUMENT);
      }
      // Only a write that was carried out is acknowledged; a refused one leaves just its pending
      // error.
      if (options_.writeAck) AnswerText("!");
      break;
    }
    case 0x03: {  // fill: id, start, end, byte
      if (length != 6 || !KnownSpace(p[0])) return Fail(length != 6 ? VE_ARGUMENT : VE_SPACE);
      if (end() < start() || !StoreRange(p[0], start(), end(), p.data() + 5, true)) return Fail(VE_ARGUMENT);
      break;
    }
    case 0x04: {  // read: id, start, end
      if (length != 5 || !KnownSpace(p[0])) return Fail(length != 5 ? VE_ARGUMENT : VE_SPACE);
      // Comes before the range check, so a lengthened read of the bit space is refused, while one
      // of another memory gets the long answer.
      LengthenRead(start(), p[3]);
      if (end() < start() || (p[0] == kBitId && end() > 0xFF)) return Fail(VE_ARGUMENT);
      if (MutedRead(p[0], start())) {
        Record("read not answered");
        break;
      }
      if (p[0] == kBitId) {
        std::vector<unsigned char> bits;
        ReadBits(start(), end(), bits);
        Answer(bits);
      } else {
        auto& space = Space(p[0]);
        // The end is included, hence the + 1; an end of 0xFFFF gives exactly the end of the 64 KB
        // array.
        Answer(std::vector<unsigned char>(space.begin() + start(), space.begin() + end() + 1));
      }
      break;
    }
    case 0x05:  // go mode; 03 hi lo writes the program counter
      if (length == 3 && p[0] == 0x03) {
        target_->SimWritePCCounter(static_cast<uint16_t>((p[1] << 8) | p[2]));
        // Counted for the go-flip fault, whose arg is the number of these writes to wait for.
        ++pcWrites_;
        if (TakeTurn(Fault::ResetPc, 0, "reset after a pc write")) target_->ResetChip();
      }
      else if (length != 1 && length != 3) return Fail(VE_ARGUMENT);
      break;
    case 0x06:  // trace control: 1 restart, 2 stop, 3 re-arm
      if (length != 1 || p[0] < 1 || p[0] > 3) return Fail(VE_ARGUMENT);
      target_->TraceControl(p[0]);
      break;
    case 0x07: {  // trace data: first (2), count; points of the recorded PCs
      if (length != 3) return Fail(VE_ARGUMENT);
      ++traceReads_;
      const unsigned size = options_.traceBank ? 3 : 2;
      // One fixed-size point for each line asked for, written side by side; a count of 0 gives an
      // empty answer, which Answer doesn't send.
      std::vector<unsigned char> points(std::size_t(p[2]) * size);
      for (unsigned i = 0; i < p[2]; ++i) target_->TracePoint(((p[0] << 8) | p[1]) + i, size, points.data() + i * size);
      Answer(points);
      break;
    }
    case 0x08: {  // trace line count
      if (length != 0) return Fail(VE_ARGUMENT);
      const uint16_t lines = target_->TraceLines();
      // High byte first, unlike the length field of a frame.
      Answer({static_cast<unsigned char>(lines >> 8), static_cast<unsigned char>(lines)});
      break;
    }
    case 0x0C:  // control read; 0A alone the identity record
      if (length == 1 && p[0] == 0x0A && !options_.identityRecord.empty()) {
        Answer(options_.identityRecord);
      } else if (length == 1 && p[0] == 0x0A) {
        INFOINFO info{};
        std::memcpy(info.name, emulink::kIdentName, sizeof info.name);
        std::memcpy(info.version, emulink::kIdentVersion, sizeof info.version);
        info.probe = emulink::kIdentProbe;
        info.clockSynth = options_.clockSynth ? 1 : 0;
        // The structure goes out just as it lies in memory, so its layout is the wire format: a
        // member moved or resized changes what the host reads.
        auto bytes = reinterpret_cast<const unsigned char*>(&info);
        Answer(std::vector<unsigned char>(bytes, bytes + sizeof info));
      } else if (length == 3) {
        Answer({0});
      } else {
        Fail(VE_ARGUMENT);
      }
      break;
    case 0x0D:  // control write; 81 00 00 forces a reset
      if (length != 3) return Fail(VE_ARGUMENT);
      if (p[0] == 0x81) target_->ResetChip();
      break;
    case 0x0E: {  // link rate toward the boot loader of the emulation chip
      static const uint32_t kRates[] = {9600, 9600, 19200, 28800, 38400, 57600, 115200};
      if (length != 1) return Fail(VE_ARGUMENT);
      // Only remembered, for the check in order 8C; the port's own pacing doesn't change. Code 6
      // gives 115200, a code above it 9600.
      relayBaud_ = p[0] < 7 ? kRates[p[0]] : 9600;
      break;
    }
    case 0x0F:  // execute control: 1 releases the interrupt level
      if (length != 1 || p[0] != 1) return Fail(VE_ARGUMENT);
      target_->ReleaseLevel();
      break;
    default:
      Fail(VE_UNKNOWN);
      break;
  }
}

// One boot-loader unit from the front of the input, when it is complete.
void VirtualEmulator::HandleBootText() {
  // The boot loader writes the emulator's own flash. The relay passes records to the emulation
  // chip's code memory, and its answer waits for an extra ":".
  bool own = mode_ == ModeKind::BootLoader;
  // Unlike the firmware's consume it doesn't log, because records get their own lines in
  // HandleRecord; the other branches call Record themselves.
  auto take = [&](std::size_t n) {
    std::string text(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(n));
    input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(n));
    ++frames_;
    return text;
  };
  unsigned char c = input_[0];
  if (own && c == 0x55) {
    Record(HexLine('>', &c, 1));
    take(1);
    synced_ = true;
    Answer({0x55});
    return;
  }
  if (own && c == 0x00) {  // the synchronisation probe: the firmware answers when it is whole
    if (!FirmwareValid()) {
      Record(HexLine('>', &c, 1));
      take(1);
      return;
    }
    // The 00 stays in the input on purpose: HandleUnits goes round again and the firmware answers
    // it with its identity.
    SetMode(ModeKind::Firmware);
    return;
  }
  if (own && c == 'E') {
    if (input_.size() < 4) return;
    std::string word = take(4);
    Record(HexLine('>', reinterpret_cast<const unsigned char*>(word.data()), 4));
    // The four bytes are taken in any case, but "Echo" is answered only after a 55.
    if (word == "Echo" && synced_) AnswerText("Echo");
    return;
  }
  if (c != ':') {
    Record(HexLine('>', &c, 1));
    take(1);
    return;
  }
  // Must come before the test for "::" below: while a record waits, a ":" is its trigger and not
  // the start of another unit.
  if (!own && awaitColon_) {  // the extra ":" after a record: now the relay answers
    take(1);
    awaitColon_ = false;
    HandleRecord(pendingRecord_);
    return;
  }
  if (input_.size() < 2) return;
  if (input_[1] == ':') {  // leave the boot loader
    take(2);
    Record("> 3A 3A");
    // The relay always goes back to the firmware; the boot loader does so only with a whole image
    // in the flash and otherwise stays, without an answer.
    if (!own || FirmwareValid()) SetMode(ModeKind::Firmware);
    return;
  }
  if (input_.size() < 3) return;
  int high = Hex(static_cast<char>(input_[1])), low = Hex(static_cast<char>(input_[2]));
  if (high < 0 || low < 0) {  // not a record: refuse and start afresh
    take(input_.size());
    if (own) AnswerText("X");
    else pendingRecord_.clear(), awaitColon_ = true;  // refused at the extra ":"
    return;
  }
  // The colon, then two digits each for count, type and checksum and four for the address make 11
  // characters; a count of 10 hex adds 32 and gives 43.
  std::size_t total = 11 + 2 * std::size_t(high * 16 + low);
  if (input_.size() < total) return;
  std::string record = take(total);
  // Done before the record is checked, like damage on the line, so the checksum test is what
  // refuses it.
  SpoilRecord(record);
  if (own) {
    HandleRecord(record);
  } else {
    pendingRecord_ = record;
    awaitColon_ = true;
  }
}

void VirtualEmulator::SpoilRecord(std::string& record) {
  if (record.size() < 13 || record.compare(7, 2, "00") != 0) return;  // no data record
  for (FaultSpec& f : options_.faults) {
    if (f.kind != Fault::SpoilRecord || frames_ < f.after) continue;
    if (f.arg != 0) {  // records let through first
      // Here arg itself counts down: "spoil-record:2" lets two data records through and spoils the
      // third.
      --f.arg;
      return;
    }
    f.kind = Fault::None;  // spent
    // The last two characters are the checksum, so this is the low digit of the last data byte. A
    // 4 becomes 5 and the sum is off by one; an F becomes G and the record is malformed.
    // HandleRecord refuses both.
    record[record.size() - 3] ^= 1;
    Record("spoil record");
    return;
  }
}

// Checks and carries out one record; answers ".", "X", or the identity.
void VirtualEmulator::HandleRecord(const std::string& record) {
  bool own = mode_ == ModeKind::BootLoader;
  const char* where = own ? "own" : "relay";
  std::vector<unsigned char> bytes;
  bool wellFormed = record.size() >= 11 && record.size() % 2 == 1;
  for (std::size_t i = 1; wellFormed && i + 1 < record.size(); i += 2) {
    int h = Hex(record[i]), l = Hex(record[i + 1]);
    if (h < 0 || l < 0) wellFormed = false;
    else bytes.push_back(static_cast<unsigned char>(h * 16 + l));
  }
  unsigned sum = 0;
  for (unsigned char b : bytes) sum += b;
  // All bytes with the checksum must add up to 0 modulo 256: for :00000001FF, 01 + FF = 0x100. The
  // count must match too, with 5 bytes for itself, address, type and checksum. The order of the
  // tests matters, as bytes[0] may not exist in a malformed record.
  if (!wellFormed || (sum & 0xFF) != 0 || bytes[0] + 5u != bytes.size()) {
    Record(Words({"refuse", where, record}));
    return AnswerText("X");
  }
  uint16_t address = static_cast<uint16_t>((bytes[1] << 8) | bytes[2]);
  unsigned char type = bytes[3];
  const unsigned char* data = bytes.data() + 4;
  std::size_t count = bytes[0];
  auto& memory = own ? flash_ : Space(kCodeId);
  if (type == 0x00) {
    // Refuses data records only; erasing and reading the identity still work.
    if (HasFault(Fault::Refuse)) {
      Record(Words({"refuse", where, record}));
      return AnswerText("X");
    }
    for (std::size_t i = 0; i < count; ++i) memory[(address + i) & 0xFFFF] = data[i];
    if (!own && count != 0) target_->CodeWritten(address, address + count - 1, false);
    // Logged exactly as received, after a prefix such as "isp relay ", whose ten characters the
    // test cuts off before comparing with objcopy's records.
    Record(Words({"isp", where, record}));
    // The data is stored all the same; the host just never hears of it.
    if (HasFault(Fault::MuteRecords)) return Record("record not answered");
    return AnswerText(".");
  }
  if (type == 0x03 && count == 1 && data[0] == 0x07) {
    // On the emulator's own flash this takes the identity bytes at 0x3000 along with the firmware,
    // so a later identity record shows FFFF.
    std::fill(memory.begin(), memory.end(), 0xFF);
    if (!own) target_->CodeWritten(0, 0xFFFF, false);
    Record(Words({"erase full", where}));
    return AnswerText(".");
  }
  if (type == 0x03 && count == 3 && data[0] == 0x06) {
    // Accepted and logged only; no memory changes.
    Record(Words({"erase bsb", where}));
    return AnswerText(".");
  }
  if (type == 0x04 && own) {
    // Fifty characters: the echo, CR LF, "=", the two identity bytes, CR LF, dots.
    char id[8];
    std::snprintf(id, sizeof id, "=%02X%02X", flash_[0x3000], flash_[0x3001]);
    std::string answer = record;
    answer += "\r\n";
    answer += id;
    answer += "\r\n";
    // A record of 15 characters plus the two line ends and the five of the identity makes 24, so
    // 26 dots follow.
    answer.resize(50, '.');
    return AnswerText(answer);
  }
  // Everything else ends here, including the end record 01 and, in the relay, the identity record
  // 04.
  Record(Words({"refuse", where, record}));
  AnswerText("X");
}

}  // namespace tarvel
