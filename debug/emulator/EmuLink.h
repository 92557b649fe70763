// The host side of the in-circuit emulator link: CEmuEngine turns each
// emulator operation into one request frame over a COMDriver and waits for
// its answer or for the busy flag to clear; CTarvelEmu adds the emulator
// model (its access times, the synchronisation probe, the trace reads and
// the boot-loader exchange: start-up, firmware update, monitor placement).
// The clock-synthesizer computations are plain functions the device calls.
//
// Every operation is synchronous and returns a one-byte link result. Every
// wait is a deadline on the steady clock; waits sleep, they never spin.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/DebugRecords.h"
#include "common/DeviceTypes.h"

class COMDriver;

namespace emulink {

// Link results.
inline constexpr unsigned char LR_DONE = 0;
inline constexpr unsigned char LR_NOSEND = 0x20;      // the request was not written, or the status did not arrive
inline constexpr unsigned char LR_INCOMPLETE = 0x21;  // a data answer arrived cut short and the emulator is idle
inline constexpr unsigned char LR_BUSY = 0x22;        // the emulator stayed busy for the whole wait
inline constexpr unsigned char LR_CLOSED = 0xFF;      // the port is not open; nothing was sent

// Status byte bits.
inline constexpr unsigned char ST_RUNNING = 0x01;
inline constexpr unsigned char ST_TRACE3 = 0x04;   // trace points are three bytes long
inline constexpr unsigned char ST_TRACING = 0x08;
inline constexpr unsigned char ST_TRACEFULL = 0x10;
inline constexpr unsigned char ST_POWERUP = 0x20;  // powered up again: must be set up
inline constexpr unsigned char ST_ERROR = 0x40;    // an error is pending; the error order returns its code
inline constexpr unsigned char ST_BUSY = 0x80;

// Extra milliseconds of waiting, process-wide: zero until an emulator model
// sets them when it opens its port.
struct AccessTimes {
  uint32_t answerWait = 0;    // data answers; busy wait after configuration, go-mode and control
  uint32_t haltWait = 0;      // running bit clearing after a halt
  uint32_t transferWait = 0;  // memory-space transfers
  uint32_t orderWait = 0;     // busy wait after go, halt, reset and reset-communication
  uint32_t traceWait = 0;     // trace-data reads
};
AccessTimes& AccessTimeConst();
void ResetAccessTimeConst();  // all zero again (tests)

// The BINDATA resources compiled into the library; null when there is none
// of that name.
struct BinData {
  const unsigned char* data;
  std::size_t size;
};
const BinData* FindBinData(const char* name);

}  // namespace emulink

class CEmuEngine {
 public:
  CEmuEngine();                                  // traces to "debugger.rtf"
  explicit CEmuEngine(const std::string& tracePath);
  explicit CEmuEngine(COMDriver* driver);        // takes the driver over
  virtual ~CEmuEngine();
  CEmuEngine(const CEmuEngine&) = delete;
  CEmuEngine& operator=(const CEmuEngine&) = delete;

  // port and timing
  int InitPort(unsigned short port, unsigned long baud);
  void ClosePort();
  unsigned long CalculateTimeOut(unsigned n, unsigned long extra) const;
  static unsigned char GetMemorySpaceID(LOCATE space);

  // requests
  unsigned char SystemConfig(unsigned char a, unsigned char b, unsigned char c);
  unsigned char WriteSpace(LOCATE space, uint16_t start, uint16_t end, const unsigned char* data);
  unsigned char FillSpace(LOCATE space, uint16_t start, uint16_t end, unsigned char byte);
  unsigned char ReadSpace(LOCATE space, uint16_t start, uint16_t end, unsigned char* buffer);
  unsigned char CommonGoMode(uint16_t len, const unsigned char* bytes);
  unsigned char GoHWBPMode();
  unsigned char TraceControl(unsigned char op);    // 1 restart, 2 stop before a read, 3 re-arm
  unsigned char ReadICEControl(unsigned char a, unsigned char b, unsigned char c, unsigned char* out);
  unsigned char ReadVersion(unsigned char* buffer);  // 40 bytes, INFOINFO
  unsigned char WriteICEControl(unsigned char a, unsigned char b, unsigned char c);
  unsigned char ExecuteControl(unsigned char op);  // 1 releases the interrupt level a simulated RETI ended
  unsigned char ChangeBaud(unsigned rate);
  unsigned char ReadStatus();
  unsigned char GoOrder();
  unsigned char HaltOrder();
  unsigned char ResetOrder();
  unsigned char ResetCommOrder();
  unsigned char ReadFastReg(unsigned char* buffer);  // 7 bytes
  unsigned char ReadError();
  unsigned char ReadPCOnly(uint16_t* out);

  // completions
  unsigned char DeviceStatusBusy(unsigned long ms);
  unsigned char DeviceStatusError();
  unsigned char WaitingHalt(unsigned long ms);

  // model
  virtual DEVTYPE GetDeviceType() = 0;
  virtual unsigned char CheckSyncPattern() = 0;
  virtual unsigned char WritePCCounter(uint16_t pc) = 0;

  // Answers the line spoilt so far: a status or data answer missing, cut
  // short, lengthened or not agreeing with its repeat, a write without its
  // acknowledgement, an error the emulator reported. The byte that went
  // astray may have reached the emulator as another order.
  uint32_t LineFaults() const { return lineFaults_; }
  // Orders the host sent that run or reset the target or restart its trace
  // (go, reset, trace control, the boot loader's start).
  uint32_t TraceOrders() const { return traceOrders_; }
  unsigned char Status() const { return status_; }
  // The last ReadStatus failed because no status byte came within its waits
  // (an emulator slow to answer), not because the port failed or the peer
  // hung up.
  bool StatusSilent() const { return statusSilent_; }
  unsigned long LastBusyWait() const { return lastBusyWait_; }  // ms of the last busy wait
  unsigned char GetES() const { return lastResult_; }
  void SetES(unsigned char result) { lastResult_ = result; }
  COMDriver& Driver() { return *driver_; }

 protected:
  virtual void InitAccessTimeConst();

  static constexpr std::size_t kFrameSize = 128;
  // Builds [command][payload length, low first][payload] in the frame; false
  // when it would not fit.
  bool BuildFrame(unsigned char command, const unsigned char* payload, std::size_t length);
  // The frame of a memory write of start..end; false (nothing built) when the
  // range is reversed or does not fit one frame.
  bool BuildWriteFrame(LOCATE space, uint16_t start, uint16_t end, const unsigned char* data);
  bool Send(const unsigned char* bytes, std::size_t size, unsigned long timeout);
  bool SendFrame(unsigned long timeout);  // the frame built last
  // Reads n bytes of a data answer and completes it:
  // all arrived → DeviceStatusError, else the busy wait, 33 when that is 0.
  // An answer whose first byte does not come within OneByteAnswerTimeOut,
  // or that stops for kAnswerQuietMs (or 100 character times) after a byte,
  // is taken as cut there.
  static constexpr uint32_t kAnswerQuietMs = 200;
  // The longest wait for an answer of one byte: a one-byte memory read's.
  unsigned long OneByteAnswerTimeOut() const;
  unsigned char ReadAnswer(unsigned char* buffer, std::size_t n, unsigned long timeout, unsigned long busyMs);
  // Sends the built frame and completes with the busy wait.
  unsigned char OrderWithBusyWait(unsigned long busyMs);
  // The frames carry no checksum: a data answer (n bytes into out) is taken
  // only when two answers in a row agree, from at most kAnswerTries
  // requests made by `once`; otherwise the last failure, or 33 when every
  // answer came whole but no two agreed. A flipped, lost or doubled byte
  // on the line never passes as data.
  static constexpr int kAnswerTries = 4;
  // After an answer of the length asked for: whether more bytes follow
  // within two character times (the line lengthened the request's range,
  // or added bytes). The
  // answer is then spoilt, and what follows it is read away (DrainLine), so
  // no later answer is cut from it.
  bool AnswerOverran();
  // Reads and drops bytes until the line is quiet; bounded in time.
  void DrainLine();
  template <typename Once>
  unsigned char AgreedAnswer(unsigned char* out, std::size_t n, Once once);

  COMDriver* driver_;
  unsigned char status_ = 0;
  unsigned char lastResult_ = 0;
  unsigned char frame_[kFrameSize] = {};
  std::size_t frameSize_ = 0;
  unsigned long lastBusyWait_ = 0;
  uint32_t lineFaults_ = 0;
  uint32_t traceOrders_ = 0;
  bool statusSilent_ = false;

 private:
  unsigned char OneByteOrder(unsigned char order, unsigned long busyMs);
  // Whether the port is still open (the driver's class is complete only in
  // the engine's source, so the answer loop below asks through this).
  bool PortConnected() const;
  unsigned char ReadStatusOnce(unsigned char& status);
  unsigned char ReadSpaceOnce(LOCATE space, uint16_t start, uint16_t end, unsigned char* buffer);
  // The status-polling loop of the busy and halt waits, on `bit`.
  unsigned char PollStatus(unsigned long ms, unsigned char bit);
};

template <typename Once>
unsigned char CEmuEngine::AgreedAnswer(unsigned char* out, std::size_t n, Once once) {
  std::vector<unsigned char> previous, answer(n == 0 ? 1 : n);
  unsigned char failure = 0x21;  // answers that never agreed: an incomplete answer
  int silent = 0;
  for (int attempt = 0; attempt < kAnswerTries; ++attempt) {
    unsigned char result = once(answer.data());
    if (!PortConnected()) return 0xFF;  // the port is closed
    if (result != 0) {
      ++lineFaults_;
      failure = result;
      previous.clear();
      // Twice no answer at all (0x20): a silent emulator, not a noisy line.
      if (result == 0x20 && ++silent == 2) return result;
      continue;
    }
    silent = 0;
    if (!previous.empty() && previous == answer) {
      std::copy(answer.begin(), answer.begin() + static_cast<std::ptrdiff_t>(n), out);
      return 0;
    }
    if (!previous.empty()) ++lineFaults_;
    previous = answer;
  }
  return failure;
}

class CTarvelEmu : public CEmuEngine {
 public:
  using CEmuEngine::CEmuEngine;

  DEVTYPE GetDeviceType() override { return DT_EMULATOR; }
  unsigned char CheckSyncPattern() override;
  unsigned char WritePCCounter(uint16_t pc) override;

  // the device's form: an acknowledgement byte "!" before the busy wait
  unsigned char WriteSpace(LOCATE space, uint16_t start, uint16_t end, const unsigned char* data);
  unsigned char ReadTraceData(uint16_t first, unsigned char count, unsigned pointSize, unsigned char* buffer);
  unsigned char ReadTraceLines(uint16_t* lines);
  unsigned char WriteSpaceOnce(LOCATE space, uint16_t start, uint16_t end, const unsigned char* data);

  // start-up and boot loader
  unsigned char SendCheckSync_WithISPSync();
  unsigned char ISP_Sync();
  int ISP_GetID(unsigned char& first, unsigned char& second);
  int Download_Firmware(void* buffer, const char* name, unsigned long length);
  // 0 all accepted; kRecordRefused when the boot loader refused a record at
  // every try, kRecordUnanswered when a record got no sound answer at every
  // try (the line). A refused or unanswered record is sent again, up to
  // kRecordTries times: the line may have spoilt it or its answer, and a
  // record written twice leaves the same bytes.
  int ISP_WriteData(uint16_t address, const unsigned char* data, uint16_t count, int extraColon, int unused = 0);
  static constexpr int kRecordRefused = -1;
  static constexpr int kRecordUnanswered = -2;
  static constexpr int kRecordTries = 4;
  int FullChipErase(int extraColon);
  int EraseBSB(int extraColon);
  int StartISPSequence();
  void TerminateSlaveISP();
  int SendMonitorToSlave(uint16_t address);
  int SendResetAddress(uint16_t address);
  unsigned char WaitForAcknowledge(unsigned long ms);
  static unsigned PrevBaud(unsigned rate);

  // supplied by the device
  // Whether the chip has the SFR at address (its register table lists it,
  // or for IPH its interrupt logic has four levels); the link alone knows
  // no chip.
  virtual bool ChipHasSfr(uint16_t) { return false; }
  // Whether the chip has the 8052's timer 2: TL2/TH2 at 0xCC/0xCD, run by
  // TR2 of T2CON (0xC8), where other chips keep other registers.
  virtual bool ChipHasTimer2() { return false; }
  virtual int GetEraseForce() = 0;
  virtual int GetDevice() = 0;
  virtual unsigned char SetFrequency() = 0;

  // Consent to erase and rewrite the firmware of the board on this port;
  // off by default. Without it a board whose boot loader answers is left
  // alone and UpdateNeeded reports its identity.
  void SetUpdateConsent(bool consent) { updateConsent_ = consent; }
  struct BoardIdentity {
    unsigned char first, second;
  };
  std::optional<BoardIdentity> UpdateNeeded() const { return updateNeeded_; }
  void ClearUpdateNeeded() { updateNeeded_.reset(); }  // before probing another port

  unsigned short ispBaud = 57600;  // the rate toward a boot loader
  int ispClockFlag = 0;            // clock programming uses 11.0592 MHz while set

  static constexpr std::size_t kFirmwareBlock = 0x3000;

 protected:
  void InitAccessTimeConst() override;

 private:
  // Reads single characters until ".", "X" or "R" arrives, at most three
  // reads of 1000 ms without one: 0 accepted, 1 refused, -1 no answer.
  int WaitForRecordAnswer();
  // Writes the range, read back when `readBack` and written again when it
  // differs, up to kAnswerTries tries.
  unsigned char WriteChecked(LOCATE space, uint16_t start, uint16_t end, const unsigned char* data, bool readBack);
  // A count of a running timer: its run bits (`running`, of the SFR
  // `control`) cleared, the count written and read back, the run bits set
  // again and read back.
  unsigned char WriteRunningCount(LOCATE space, uint16_t address, unsigned char count, uint16_t control,
                                  unsigned char running);
  // One try: 0 accepted, 1 refused, -1 not sent or no answer.
  int SendRecordOnce(const std::string& record, int extraColon);
  // Up to kRecordTries tries: 0 accepted, else the last try's failure.
  int SendRecord(const std::string& record, int extraColon);

  bool updateConsent_ = false;
  std::optional<BoardIdentity> updateNeeded_;
};

namespace emulink {

// The data record text ":LLAAAA00...CC" of up to 16 bytes.
std::string DataRecord(uint16_t address, const unsigned char* data, std::size_t count);

// Clock synthesizer.
inline constexpr uint32_t kReference = 11059200;      // reference of most chips
inline constexpr uint32_t kReferenceType10 = 14745600;  // chip type code 10
uint32_t SynthReference(int chipTypeCode);

struct ClockWord {
  uint32_t word;    // big-endian on the wire
  unsigned bits;    // 22 plus the stuffed zeros: the "address" of the space-34 write
  int32_t actual;   // the frequency the synthesizer produces, Hz
};
// The program word for `hz`; nothing when none exists (above 90 MHz, below
// 48828.125 Hz, a reference outside 1-25 MHz).
std::optional<ClockWord> ComputeClockWord(float hz, uint32_t referenceHz);
// Only the stuffing step: the word of (P, Q, M, I) packed and stuffed.
ClockWord StuffClockWord(uint32_t packed);

enum HWQType { HWQ_PROGRAMMABLE = 1, HWQ_MINTEST = 2, HWQ_MAXTEST = 3, HWQ_MINVALUE = 4, HWQ_MAXVALUE = 5, HWQ_ACHIEVABLE = 6 };
// The IDE's clock queries; 1 answered, 0 not.
int HWQuery(HWQType type, void* data, unsigned size, uint32_t referenceHz);

// The value for the EETIM register at `hz`, given SFR 0x8F of the chip.
unsigned char EETIMValue(float hz, unsigned char sfr8F);

}  // namespace emulink
