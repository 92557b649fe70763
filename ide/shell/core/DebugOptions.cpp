// The debug options' setters.
#include "ide/shell/core/DebugOptions.h"

#include <algorithm>

#include "ide/shell/core/IProfile.h"

namespace ide {

// A count outside the range moves to the nearest bound: 0 becomes 1 and 5 becomes 3.
void CDebugOptions::SetWindowOptions(bool memoryOne, int copies, bool targetOne) {
  memoryInOneSpace = memoryOne;
  memoryCopies = std::clamp(copies, 1, 3);
  targetInOneSpace = targetOne;
}

// Both numbers are indexes, not a port number or a speed: port 3 means COM4, and 4 is clamped to
// 3.
void CDebugOptions::SetCommunication(bool autodetection, int port, int baud) {
  autodetect = autodetection;
  comPort = std::clamp(port, 0, 3);
  baudRate = std::clamp(baud, 0, 5);
}

// The chosen chip survives as well as the start-up option; both are set aside because the
// assignment below overwrites the whole object.
void CDebugOptions::RestoreDefaults() {
  bool skip = skipStartupCode;
  unsigned short chosen = chip;
  *this = CDebugOptions();
  skipStartupCode = skip;
  chip = chosen;
}

namespace {

constexpr const char* kSection = "Debug Options";

// Unlike the setters, this does not clamp: a stored MemoryCopies of 7 yields the default passed
// in, not 3.
int Stored(IProfile& profile, const char* entry, int defaultValue, int low, int high) {
  const int value = profile.GetProfileInt(kSection, entry, defaultValue);
  return value < low || value > high ? defaultValue : value;
}

}  // namespace

// Each field's present value serves as its default, so a missing or out-of-range entry leaves the
// field unchanged. Only on a fresh object is that the class default.
void CDebugOptions::Load(IProfile& profile) {
  memoryInOneSpace = Stored(profile, "MemoryOneSpace", memoryInOneSpace, 0, 1) != 0;
  memoryCopies = Stored(profile, "MemoryCopies", memoryCopies, 1, 3);
  targetInOneSpace = Stored(profile, "TargetOneSpace", targetInOneSpace, 0, 1) != 0;
  skipStartupCode = Stored(profile, "SkipStartupCode", skipStartupCode, 0, 1) != 0;
  presentationDelay = Stored(profile, "PresentationDelay", presentationDelay, 0, 9999);
  autodetect = Stored(profile, "Autodetection", autodetect, 0, 1) != 0;
  comPort = Stored(profile, "ComPort", comPort, 0, 3);
  baudRate = Stored(profile, "BaudRate", baudRate, 0, 5);
  // The upper bound keeps the value within 16 bits, so the cast loses nothing.
  chip = static_cast<unsigned short>(Stored(profile, "Chip", chip, 0, 0xFFFF));
}

// Entry names must stay the same as in Load, and flags are written as 1 or 0 to pass its range
// check.
void CDebugOptions::Save(IProfile& profile) const {
  profile.WriteProfileInt(kSection, "MemoryOneSpace", memoryInOneSpace ? 1 : 0);
  profile.WriteProfileInt(kSection, "MemoryCopies", memoryCopies);
  profile.WriteProfileInt(kSection, "TargetOneSpace", targetInOneSpace ? 1 : 0);
  profile.WriteProfileInt(kSection, "SkipStartupCode", skipStartupCode ? 1 : 0);
  profile.WriteProfileInt(kSection, "PresentationDelay", presentationDelay);
  profile.WriteProfileInt(kSection, "Autodetection", autodetect ? 1 : 0);
  profile.WriteProfileInt(kSection, "ComPort", comPort);
  profile.WriteProfileInt(kSection, "BaudRate", baudRate);
  profile.WriteProfileInt(kSection, "Chip", chip);
}

}  // namespace ide
