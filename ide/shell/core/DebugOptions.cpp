// The debug options' setters.
#include "ide/shell/core/DebugOptions.h"

#include <algorithm>

namespace ide {

void CDebugOptions::SetWindowOptions(bool memoryOne, int copies, bool targetOne) {
  memoryInOneSpace = memoryOne;
  memoryCopies = std::clamp(copies, 1, 3);
  targetInOneSpace = targetOne;
}

void CDebugOptions::SetCommunication(bool autodetection, int port, int baud) {
  autodetect = autodetection;
  comPort = std::clamp(port, 0, 3);
  baudRate = std::clamp(baud, 0, 5);
}

void CDebugOptions::RestoreDefaults() {
  bool skip = skipStartupCode;
  *this = CDebugOptions();
  skipStartupCode = skip;
}

}  // namespace ide
