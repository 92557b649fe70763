// The check, made each time a compilation starts, that a usable Keil C51
// compiler is installed: the µVision2 root is registered, its
// C51/BIN/C51.EXE exists (found without regard to case), is at least
// 737,280 bytes long, carries a product version whose first digit is 6 to 9,
// and can be read. A failed check leaves the diagnostic log "c51_err.log" in
// the folder of the registry file; a passing one deletes it.
#pragma once

#include <string>

// The failure kinds, each with its first line of the log.
enum class C51Failure {
  NotRegistered = 1,  // the registry value cannot be read
  Missing = 2,        // C51.EXE has no file status
  Unusable = 3,       // too small, or the version's first digit is not 6 to 9
  Unreadable = 4,     // the file cannot be opened for reading
};

// True when a usable C51 is installed; otherwise writes the log and
// returns false.
bool checkKeilInstallation();

// Writes the log for failure `kind` (1 to 4; another kind writes no first
// line). A log that cannot be created is skipped.
void logC51Failure(int kind);

// Where the log goes.
std::string c51LogPath();
