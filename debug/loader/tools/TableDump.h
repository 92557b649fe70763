// Prints the debug tables of a loaded program one record a line, fields
// separated by blanks, each line beginning with its kind. Shared by the
// loaddump tool and the golden-dump tests.
#pragma once

#include <ostream>
#include <string>

#include "debug/loader/Loader.h"

void DumpTables(TLoader& loader, std::ostream& out);

// The name of a loader result ("format error"), and the dump's last line
// with it: "result 4 (format error)".
const char* ResultName(ERRORCODE result);
std::string ResultLine(ERRORCODE result);

// A content sink that keeps the 64 KB of code space (0xFF where nothing was
// loaded) and every block it was given, for the tool and the tests.
struct CodeImage {
  unsigned char bytes[0x10000];
  uint64_t delivered = 0;    // bytes handed to the sink
  uint64_t outside = 0;      // of those, bytes above 0xFFFF (banked code)
  void Clear();
};
CodeImage& TheCodeImage();
ERRORCODE CodeImageSink(LOCATE space, uint32_t address, int32_t length, unsigned char* bytes);
