// The debugger's settings of one run of the IDE. They are not stored: every
// start begins with the defaults.
#pragma once

namespace ide {

class CDebugOptions {
 public:
  // Memory windows in one space, their copies (1 to 3), target windows in one space.
  void SetWindowOptions(bool memoryInOneSpace, int memoryCopies, bool targetInOneSpace);
  void SetCommunication(bool autodetect, int comPort, int baudRate);
  void SetPresentationDelay(int milliseconds) { presentationDelay = milliseconds; }
  // Every value back to its default except skip start-up code.
  void RestoreDefaults();

  int memoryCopies = 1;           // per-space memory windows of each space, 1 to 3
  bool targetInOneSpace = false;  // one tabbed target bar
  bool memoryInOneSpace = true;   // one tabbed memory bar
  bool skipStartupCode = true;    // run to main at the start of a session
  bool autodetect = true;         // the emulator link tries COM1 to COM4
  int baudRate = 0;               // 0 9600, 1 19200, 2 28800, 3 38400, 4 57600, 5 115200
  int comPort = 0;                // 0 COM1 .. 3 COM4
  int presentationDelay = 100;    // milliseconds
};

}  // namespace ide
