// Line settings of a terminal device through the Linux termios2 interface,
// which takes any baud rate (28800 has no classic B-constant). Kept apart
// because <asm/termbits.h> cannot share a file with <termios.h>.
#pragma once

#include <cstdint>
#include <string>

namespace portwell {

struct LineFormat {
  uint32_t baud = 0;
  char parity = 'N';      // N, E, O, M or S
  unsigned dataBits = 0;  // 5 to 8
  unsigned stopBits = 1;  // 1 or 2
};

// Raw mode (no echo, no line editing, no flow control, reads return at once)
// with the given format. False with the reason in `error`.
bool ApplyLineFormat(int fd, const LineFormat& format, std::string& error);

// What the device holds now; `raw` is true when echo, canonical input and
// output processing are off.
bool ReadLineFormat(int fd, LineFormat& format, bool& raw);

// Drops DTR and RTS. A device without modem-control lines (a pseudo-terminal)
// refuses the call; that counts as done and sets `supported` to false.
bool DropModemLines(int fd, bool& supported, std::string& error);

// Discards the input queue, then waits until the output has drained.
// Output is never discarded: on a pseudo-terminal the output queue holds
// bytes the peer has not read yet, and a write must not lose the requests
// written before it.
bool PurgeInputAndDrain(int fd, std::string& error);

}  // namespace portwell
