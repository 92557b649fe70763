// libemulator.so's part of the link layer: the static emulator_link is
// linked in whole (CMakeLists.txt), so CEmuEngine, CTarvelEmu and the clock
// functions are exported from here.
#include "debug/emulator/EmuLink.h"
