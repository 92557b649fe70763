// A virtual in-circuit emulator for the tests and the developer tools: a
// thread on the master side of a pseudo-terminal pair that reads the host's
// bytes and answers as the emulator's firmware, its own boot loader, or the
// relayed boot loader of the emulation chip would (see PROTOCOL.md). Memory
// is kept per wire space id. Between reads of the port the thread runs the
// user's program on the project's simulator over that memory, under the
// monitor (VirtualTarget). Switches choose the chip, the identity and
// faults; every request, answer, accepted record, erase and mode change goes
// to a log. The simulator's chip registration is process-wide: one virtual
// emulator at a time runs a program in a process, and a process that
// simulates another chip meanwhile runs tarvel-virtual as a program instead.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarvel {

enum class Fault {
  None,
  Silence,       // no answer at all
  Garbage,       // answers replaced by bytes of the same length
  Partial,       // answers cut after `faultArg` bytes
  HangUp,        // the master closed after `faultArg` frames (0: at once)
  Slow,          // answers delayed by `faultArg` ms
  Busy,          // status 0x80 for `faultArg` ms after every request
  Error,         // every request leaves the error `faultArg` pending
  PowerUp,       // the power-up bit 0x20 in the first status
  Refuse,        // the boot loaders refuse data records with "X"
  RelayMaxBaud,  // the relayed boot loader answers only at or below `faultArg` baud
  ResetFail,     // the first `faultArg` reset orders leave the error 0x54 pending
  FlipWrite,     // a memory write of code (of `space` when set) starting at `faultArg` (the first
                 // but `skip`) arrives with the low bit of its last byte flipped, once
  LongRead,      // a memory read from `faultArg` (the first but `skip`) arrives with the top bit of
                 // its end address set: 32 KB more are answered, once
  MuteRead,      // every memory read from `faultArg` (of `space` when set) goes unanswered
  MuteRecords,   // the boot loaders write data records but their answers are lost
  SpoilRecord,   // the data record after `faultArg` data records (from the fault's start) arrives
                 // with a bit of its last data digit flipped, once (the boot loader refuses it)
  DropRead,      // a memory read from `faultArg` (of `space` when set; the first but `skip`) goes
                 // unanswered, once
  GoFlip,        // a configuration order (01) after `faultArg` program counter writes (the
                 // first but `skip`) arrives with its first byte 0x81, a go order, once
  StatusGo,      // a status order (80) after `faultArg` trace-data reads (the first but `skip`)
                 // arrives as 0x81, a go order, once
  StatusHalt,    // a status order (80) while the target runs, after `faultArg` go orders (the first
                 // but `skip`), arrives as 0x82, a halt order, once
  CutConfig,     // the configuration order (01) after `skip` of them (from the fault's start) is
                 // refused with the error 0x51 (what a frame the line cut leaves), once
  LoseStatus,    // while the target runs, one status order in three (the first, the fourth, ...)
                 // goes unanswered, `faultArg` times
  PushOut,       // a memory write of code (of `space` when set) starting at `faultArg` (the first but
                 // `skip`) arrives with its first data byte doubled, once: the frame ends a byte
                 // early, and its last byte is taken as the next request
  EatError,      // the configuration order (01) after `skip` of them (from the fault's start) is refused
                 // with the error 0x51, and an error order (88) the host never sent (a leftover byte)
                 // answers and clears it at once, once
  ResetPc,       // the program counter write (05 03 00 03) after `skip` of them (from the fault's start) is
                 // followed by a reset order (83) the host never sent, once
  Stall,         // while the target runs, the status order after `skip` of them is answered only
                 // after `faultArg` ms in which the emulator serves nothing and its target stands
                 // (a board, or a process the machine did not schedule), once
};

struct FaultSpec {
  Fault kind = Fault::None;
  uint32_t arg = 0;
  uint64_t after = 0;  // the fault holds once this many frames were served (0: at once)
  uint32_t skip = 0;   // FlipWrite, PushOut, GoFlip, StatusGo, StatusHalt, DropRead, CutConfig, EatError, ResetPc, Stall: the
                       // accesses or orders that would match let through first
  int space = -1;      // MuteRead, DropRead: the wire space id it holds for (-1: every space); FlipWrite,
                       // PushOut (-1: code)
};

// Parses "silence", "partial:K", "mute-read:ADDR[:SPACE]", "flip-write:ADDR[:SPACE[:SKIP]]", "go-flip:N[:SKIP]",
// "status-go:N[:SKIP]", "drop-read:ADDR[:SPACE[:SKIP]]", "lose-status:N", "cut-config:N",
// "status-halt:N[:SKIP]", "push-out:ADDR[:SPACE[:SKIP]]", "stall:MS[:SKIP]", "reset-pc:SKIP", "eat-error:SKIP",
// "spoil-record:N", "mute-records", ...; false for
// an unknown name or argument.
bool ParseFault(const std::string& text, FaultSpec& out);

struct VirtualOptions {
  int chip = 0;                         // chip type code of the emulated chip (0: the 80C51)
  unsigned char identity[2] = {0x09, 0x03};  // board identity of the own boot loader
  bool clockSynth = false;              // byte 36 of the identity record
  bool bootLoader = false;              // start in the own boot loader (no firmware)
  uint32_t baud = 0;                    // pace both directions at this rate; 0 unpaced
  bool writeAck = true;                 // "!" after a memory write (the model's form)
  bool traceBank = false;               // trace points of three bytes (status 0x04)
  std::vector<unsigned char> identityRecord;  // the answer to the version order in place of the firmware's
  std::vector<FaultSpec> faults;
};

// Error codes the firmware reports through the error order.
enum : unsigned char {
  VE_FRAME_LENGTH = 0x51,  // a payload length past the 128-byte frame
  VE_UNKNOWN = 0x52,       // an unknown command
  VE_SPACE = 0x53,         // an unknown memory space id
  VE_ARGUMENT = 0x54,      // a payload that does not fit the command
};

class VirtualTarget;

class VirtualEmulator {
 public:
  // Instructions the target runs between two looks at the port.
  static constexpr unsigned kSliceSteps = 2000;
  // Whether the chip database knows the chip type code (0 stands for the 80C51).
  static bool KnownChip(int chipType);

  explicit VirtualEmulator(VirtualOptions options = {});
  ~VirtualEmulator();
  VirtualEmulator(const VirtualEmulator&) = delete;
  VirtualEmulator& operator=(const VirtualEmulator&) = delete;

  // Opens the pair and starts the thread; false when openpty fails.
  bool Start();
  void Stop();
  const std::string& SlavePath() const { return slavePath_; }

  std::vector<std::string> Log() const;
  void ClearLog();
  void SetLogFile(const std::string& path);
  uint64_t Frames() const { return frames_; }

  // State, for the tests (copies taken under the lock).
  std::vector<unsigned char> Memory(unsigned char wireId) const;  // 64 KB
  std::vector<unsigned char> Flash() const;                       // the controller's own flash, 64 KB
  void PokeMemory(unsigned char wireId, uint16_t address, const std::vector<unsigned char>& bytes);
  std::string Mode() const;
  std::vector<unsigned char> Config() const;  // last configuration bytes a b c
  uint32_t RelayBaud() const;
  uint32_t ClockBits() const;                  // the last space-20 write: bit count
  std::vector<unsigned char> ClockWord() const;
  // The board lost power and came back: the next status shows 0x20 once.
  void SignalPowerUp();
  // A fault from now on, as if it had been among the options.
  void AddFault(FaultSpec fault);
  void ClearFaults();  // a sound line from the next request on
  bool Running() const;
  uint16_t ProgramCounter() const;
  uint64_t StepsRun() const;  // instructions the target has executed

  // The host's bytes handed over without a port (the fuzz target): every
  // complete unit is handled and a running target runs one slice. Answers
  // go nowhere when the emulator was not started.
  void Feed(const unsigned char* bytes, std::size_t count);

 private:
  enum class ModeKind { Firmware, BootLoader, Relay };

  void Run();
  void HangUp();
  // Handles every complete unit at the front of the input.
  void HandleUnits();
  void HandleFirmware();
  void HandleBootText();
  void Answer(const std::vector<unsigned char>& bytes);
  void AnswerText(const std::string& text);
  void Record(const std::string& line);
  void SetMode(ModeKind mode);
  void AfterRequest();
  bool FirmwareValid() const;
  void Fail(unsigned char code);
  unsigned char StatusByte();
  std::vector<unsigned char>& Space(unsigned char wireId);
  void ReadBits(uint16_t start, uint16_t end, std::vector<unsigned char>& out) const;
  // A memory write or fill of [start, end] in space `wireId` (bits: one byte
  // per bit); false when the range is not in the space.
  bool StoreRange(unsigned char wireId, uint16_t start, uint16_t end, const unsigned char* bytes, bool fill);
  void HandleRecord(const std::string& record);
  // A SpoilRecord fault for the data record just taken: one bit changed.
  void SpoilRecord(std::string& record);
  void PaceBytes(std::size_t count);
  bool HasFault(Fault kind, uint32_t* arg = nullptr) const;
  // A FlipWrite fault for a write of space `wireId` from `start`: its last byte flipped.
  void FlipWrittenByte(unsigned char wireId, uint16_t start, unsigned char& last);
  // A PushOut fault for the complete write frame at the front of the input:
  // its first data byte doubled there.
  void PushOutLastByte();
  // A LongRead fault for a read from `start`: its end's top bit set.
  void LengthenRead(uint16_t start, unsigned char& endHigh);
  // Whether a GoFlip fault turns the configuration order in front into a go
  // (a StatusGo fault the status order in front), spent.
  bool FlipsIntoGo(Fault kind);
  // Whether a MuteRead fault holds for a read of space `wireId` from `start`,
  // or a DropRead fault's turn came (spent).
  bool MutedRead(unsigned char wireId, uint16_t start);
  // Whether a CutConfig fault's turn came for the configuration order in front (spent).
  bool CutsConfig();
  // Whether a status order goes unanswered (LoseStatus).
  bool LosesStatus();
  // The ms a Stall fault holds the status order in front back (0: none), spent.
  uint32_t StallFor();
  // The fault of `kind` in force once `served` reached its argument, when
  // its turn came after the `skip` let through; spent, and `what` logged.
  bool TakeTurn(Fault kind, uint32_t served, const char* what);
  // The fault of `kind` for an access from `start` whose turn it is, spent.
  bool TakeOnceFault(Fault kind, uint16_t start, int space = -1);

  VirtualOptions options_;
  int master_ = -1;
  int slave_ = -1;  // kept open so the master sees no hang-up before the host opens
  std::string slavePath_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<uint64_t> frames_{0};

  mutable std::mutex mutex_;  // guards everything below
  std::vector<std::string> log_;
  std::string logFile_;
  std::vector<unsigned char> input_;
  int64_t inputStartMs_ = 0;  // when the oldest unhandled byte arrived
  ModeKind mode_ = ModeKind::Firmware;
  std::map<unsigned char, std::vector<unsigned char>> spaces_;
  std::vector<unsigned char> flash_;
  std::unique_ptr<VirtualTarget> target_;
  std::vector<unsigned char> config_;
  std::vector<unsigned char> clockWord_;
  uint32_t clockBits_ = 0;
  uint32_t relayBaud_ = 57600;
  int64_t busyUntilMs_ = 0;
  unsigned char pendingError_ = 0;
  bool powerUpShown_ = false;
  bool powerUpPending_ = false;
  bool synced_ = false;     // the boot loader has seen 0x55
  bool awaitColon_ = false; // the relay has a record and waits for the extra ":"
  std::string pendingRecord_;
  bool hungUp_ = false;
  uint32_t resetsFailed_ = 0;
  uint32_t pcWrites_ = 0;    // program counter writes served (GoFlip)
  uint32_t traceReads_ = 0;  // trace-data reads served (StatusGo)
  uint32_t goOrders_ = 0;         // go orders served (StatusHalt)
  uint32_t runningStatuses_ = 0;  // status orders while the target ran (LoseStatus)
  uint32_t statusesLost_ = 0;     // of them left unanswered
};

}  // namespace tarvel
