// A test double of libconvert.so for the results the real compiler library
// gives only on failures a test cannot provoke (-1, an exception's 3): its
// Convert answers FAKE_CONVERT_RESULT (default -1) and writes nothing, and
// GetErrInfo hands out no records.
#include <cstdlib>

#include "Converter/ErrMsg.h"

extern "C" __attribute__((visibility("default"))) int Convert(int, char**, bool) {
  const char* result = std::getenv("FAKE_CONVERT_RESULT");
  return result ? std::atoi(result) : -1;
}

extern "C" __attribute__((visibility("default"))) int GetErrInfo(ErrMsg*, int) { return 0; }
