// termios2 configuration of a serial device: BOTHER carries the baud rate
// as a number in c_ispeed/c_ospeed, so every rate the emulator link uses is
// set exactly. Parity letters map to PARENB/PARODD, mark and space to CMSPAR.
#include "debug/serial/LineSettings.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>

namespace portwell {
namespace {

std::string SystemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Repeats a call that a signal interrupted. Any other failure comes back with errno still set, so
// the caller must build its message before another call changes errno.
int Ioctl(int fd, unsigned long request, void* argument) {
  int result;
  do result = ioctl(fd, request, argument);
  while (result < 0 && errno == EINTR);
  return result;
}

}  // namespace

// Starts from the settings the device holds now, so flags not touched here keep their values. The
// format is checked in full before TCSETS2, so a refused one leaves the device as it was.
bool ApplyLineFormat(int fd, const LineFormat& format, std::string& error) {
  termios2 t{};
  if (Ioctl(fd, TCGETS2, &t) < 0) {
    error = SystemError("reading the line settings");
    return false;
  }
  tcflag_t size;
  switch (format.dataBits) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default: error = "data bits must be 5 to 8"; return false;
  }
  tcflag_t parity;
  switch (format.parity) {
    case 'N': parity = 0; break;
    case 'E': parity = PARENB; break;
    case 'O': parity = PARENB | PARODD; break;
    case 'M': parity = PARENB | PARODD | CMSPAR; break;
    case 'S': parity = PARENB | CMSPAR; break;
    default: error = std::string("unknown parity '") + format.parity + "'"; return false;
  }
  if (format.stopBits != 1 && format.stopBits != 2) {
    error = "stop bits must be 1 or 2";
    return false;
  }
  if (format.baud == 0) {
    error = "baud rate 0";
    return false;
  }
  // Binary bytes must pass unchanged: ICRNL would turn 0x0D into 0x0A, and IXON would take 0x11
  // and 0x13 as flow control. Input parity checking comes back below only when a parity is set.
  t.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
  if (parity != 0) t.c_iflag |= INPCK;
  t.c_oflag &= ~tcflag_t(OPOST);
  t.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // Both speed fields are cleared, the output one in CBAUD and the input one IBSHIFT bits higher,
  // because BOTHER is ORed in next and leftover bits would select another rate.
  t.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= size | parity | CREAD | CLOCAL | BOTHER | (BOTHER << IBSHIFT);
  if (format.stopBits == 2) t.c_cflag |= CSTOPB;
  t.c_ispeed = t.c_ospeed = format.baud;
  // With both at 0 a read returns at once, with 0 bytes when the queue is empty;
  // COMDriver::ReadCOMPort relies on this and waits in poll instead.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (Ioctl(fd, TCSETS2, &t) < 0) {
    error = SystemError("setting the line");
    return false;
  }
  return true;
}

bool ReadLineFormat(int fd, LineFormat& format, bool& raw) {
  termios2 t{};
  if (Ioctl(fd, TCGETS2, &t) < 0) return false;
  format.baud = t.c_ospeed;
  switch (t.c_cflag & CSIZE) {
    case CS5: format.dataBits = 5; break;
    case CS6: format.dataBits = 6; break;
    case CS7: format.dataBits = 7; break;
    default: format.dataBits = 8; break;
  }
  // Undoes the parity mapping of ApplyLineFormat: PARENB with CMSPAR is 'M' when PARODD is set and
  // 'S' when it is not.
  if ((t.c_cflag & PARENB) == 0) format.parity = 'N';
  else if (t.c_cflag & CMSPAR) format.parity = (t.c_cflag & PARODD) ? 'M' : 'S';
  else format.parity = (t.c_cflag & PARODD) ? 'O' : 'E';
  format.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
  raw = (t.c_lflag & (ECHO | ICANON | ISIG)) == 0 && (t.c_oflag & OPOST) == 0;
  return true;
}

bool DropModemLines(int fd, bool& supported, std::string& error) {
  int lines = TIOCM_DTR | TIOCM_RTS;
  supported = true;
  if (Ioctl(fd, TIOCMBIC, &lines) == 0) return true;
  if (errno == ENOTTY || errno == EINVAL || errno == ENOTSUP) {
    supported = false;  // no modem-control lines on this device
    return true;
  }
  error = SystemError("dropping DTR and RTS");
  return false;
}

bool PurgeInputAndDrain(int fd, std::string& error) {
  int result;
  // TCFLSH and TCSBRK take their argument by value, while Ioctl passes a pointer, hence the
  // separate retry loops.
  do result = ioctl(fd, TCFLSH, TCIFLUSH);
  while (result < 0 && errno == EINTR);
  if (result < 0) {
    error = SystemError("purging the input");
    return false;
  }
  do result = ioctl(fd, TCSBRK, 1);  // argument 1: drain, no break
  while (result < 0 && errno == EINTR);
  if (result < 0) {
    error = SystemError("draining the output");
    return false;
  }
  return true;
}

}  // namespace portwell
