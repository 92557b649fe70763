// libFuzzer target: `demangle` of any byte string. The output buffer is
// exactly the 256 bytes callers pass, so a write past it is a sanitizer
// fault; a result must be the length of the zero-terminated text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "libs/demangle/Demangle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string name(reinterpret_cast<const char*>(data), size);
  const char* in[2] = {"", name.c_str()};
  char* out = static_cast<char*>(std::malloc(256));
  int length = demangle(2, in, out, 256);
  if (length > 0 && (length > 255 || std::strlen(out) != static_cast<size_t>(length))) std::abort();
  if (length <= 0 && out[0] != '\0') std::abort();
  std::free(out);
  return 0;
}
