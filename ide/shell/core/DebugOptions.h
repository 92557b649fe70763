// The debugger's settings: the Debug page's window and start-up options,
// the emulator link and the chip last chosen. They are kept in the profile,
// so the next start of the IDE begins with them.
#pragma once

namespace ide {

class IProfile;

class CDebugOptions {
 public:
  // Memory windows in one space, their copies (1 to 3), target windows in one space.
  void SetWindowOptions(bool memoryInOneSpace, int memoryCopies, bool targetInOneSpace);
  void SetCommunication(bool autodetect, int comPort, int baudRate);
  void SetPresentationDelay(int milliseconds) { presentationDelay = milliseconds; }
  // Every value back to its default except skip start-up code.
  void RestoreDefaults();
  // Read from and write to the profile's "Debug Options" section; a value
  // missing or out of its range keeps its default.
  void Load(IProfile& profile);
  void Save(IProfile& profile) const;

  int memoryCopies = 1;           // per-space memory windows of each space, 1 to 3
  bool targetInOneSpace = false;  // one tabbed target bar
  bool memoryInOneSpace = true;   // one tabbed memory bar
  bool skipStartupCode = true;    // run to main at the start of a session
  bool autodetect = true;         // the emulator link tries COM1 to COM4
  int baudRate = 0;               // 0 9600, 1 19200, 2 28800, 3 38400, 4 57600, 5 115200
  int comPort = 0;                // 0 COM1 .. 3 COM4
  int presentationDelay = 100;    // milliseconds
  unsigned short chip = 0;        // chip type code chosen in Debug > Chip..., 0 the device's own
};

}  // namespace ide
