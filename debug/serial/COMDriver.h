// The serial-port driver library (libportwell.so): COMDriver, the one class
// through which the emulator link talks to the in-circuit emulator. It opens
// a COM port with a baud rate and character format, writes and reads byte
// blocks with time-outs, and traces all traffic in hexadecimal to the file
// "debugger.rtf".
//
// Port names: "COM<n>" is looked up as value "COM<n>" under the registry key
// kPortKey; without an entry it is /dev/ttyS<n-1>. The device must be a
// terminal; it is opened non-blocking and locked exclusively (flock), so a
// second driver cannot open the same port. Time-outs are deadlines on the
// steady clock waited for with poll; nothing spins.
#pragma once

#include <cstdint>
#include <string>

namespace portwell {

// Registry key holding the device path of each "COM<n>" value.
inline constexpr const char* kPortKey = "Software\\Norvane\\Serial Ports";

// The device path of port `port`: the registry entry or /dev/ttyS<port-1>;
// empty for a port number below 1.
std::string DevicePathOf(short port);

// The character format of the open port (what Windows keeps in its DCB).
struct PortFormat {
  uint32_t baud = 0;
  char parity = 'N';       // the letter that was set: N, E, O, M, S
  unsigned byteSize = 0;   // data bits
  unsigned stopBitsCode = 0;  // 0 one stop bit, 1 one and a half, 2 two
};

// The port's time-outs in milliseconds (Windows COMMTIMEOUTS). A write of n
// bytes may take writeTotalMultiplier * n + writeTotalConstant.
struct PortTimeouts {
  uint32_t readInterval = 0;
  uint32_t readTotalMultiplier = 0;
  uint32_t readTotalConstant = 0;
  uint32_t writeTotalMultiplier = 0;
  uint32_t writeTotalConstant = 0;
};

}  // namespace portwell

class COMDriver {
 public:
  // Port closed, 9600 baud, port 1; creates (truncates) "debugger.rtf" in
  // the current directory. A trace file that cannot be made disables tracing.
  COMDriver();
  // The same with the trace written to `tracePath`.
  explicit COMDriver(const std::string& tracePath);
  virtual ~COMDriver();
  COMDriver(const COMDriver&) = delete;
  COMDriver& operator=(const COMDriver&) = delete;

  virtual bool Connected() const;
  virtual char Parity() const;
  virtual unsigned int StopBits() const;
  virtual unsigned int DataBits() const;
  // Unread bytes the writes have discarded so far: answers that came late,
  // or that nobody asked for.
  uint64_t DiscardedBytes() const { return discarded_; }
  // Writes in blocks of 64 bytes after discarding unread input and draining
  // the output of earlier writes (never discarding it); `timeout` is not
  // used (the port's write time-outs apply).
  virtual bool WriteCOMPort(unsigned char* data, uint32_t count, uint32_t timeout);
  // Reads `count` bytes within `timeout` ms; *countRead gets the number that
  // arrived. True only when all arrived. With answer limits set, a read
  // also ends when its first byte does not come within the first limit, or
  // when after a byte no more come within the quiet limit.
  virtual bool ReadCOMPort(unsigned char* buffer, uint32_t count, uint32_t timeout, uint32_t* countRead);
  // Limits in milliseconds for the reads that follow (0: none). A peer that
  // begins its answer at once and sends it back to back, as a UART does,
  // has lost the request or a byte of the answer when the line stays quiet
  // longer; the read's time-out, which allows for the whole answer, need
  // not be waited out.
  void SetAnswerLimits(uint32_t firstByteMs, uint32_t quietMs) { firstByteLimit_ = firstByteMs, quietLimit_ = quietMs; }

  // (Re)opens "COM<port>" with the given format; the emulator link passes
  // (port, baud, 'n', 8, 1).
  bool InitCOMPort(short port, uint32_t baud, char parity, unsigned int dataBits, unsigned int stopBits);
  void CloseCOMPort();

  unsigned int DataBitLen() const;  // bits per character: stop code + data bits (+1 with parity)
  int GetPortBaudrate() const { return static_cast<int>(baudRate_); }
  int GetPortNumber() const { return portNumber_; }
  void SetPortBaudrate(uint32_t baud) { baudRate_ = baud; }
  void SetPortNumber(short port) { portNumber_ = port; }
  void GenerateError(const char*) {}
  void GenerateSysError(const char*) {}

  // The reason of the last failure of InitCOMPort, WriteCOMPort or
  // ReadCOMPort (empty after a success).
  const std::string& LastError() const { return lastError_; }

 protected:
  // Discards unread input and waits until earlier output has left.
  bool FlushCOMBuffers();

 private:
  bool ClearLineError();
  bool WriteBlock(const unsigned char* data, uint32_t count, uint32_t& written);
  void Trace(const char* word, const unsigned char* data, uint32_t count);

  // trace file and port
  int traceFile_ = -1;  // -1 when the trace file could not be created
  int port_ = -1;       // -1 while the port is closed
  portwell::PortFormat format_;
  portwell::PortTimeouts timeouts_;
  // remembered settings
  uint32_t baudRate_ = 9600;
  short portNumber_ = 1;
  std::string lastError_;
  uint64_t discarded_ = 0;       // unread input the writes discarded
  uint32_t firstByteLimit_ = 0;  // answer limits, ms (0: none)
  uint32_t quietLimit_ = 0;
};
