// Resources compiled into a library: string tables and byte blobs. The build
// turns a text or binary file of the source tree into a generated C++ array
// (platform/tools/embed.cpp, cmake/NorvaneHelpers.cmake); each library has
// its own tables, found through the function the build generates for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

struct StringEntry {
  uint32_t id;
  const char* text;    // the string's bytes, NUL-terminated
  std::size_t length;  // bytes before the terminating NUL
};

// Entries sorted by id, ids unique (the generator checks both).
struct StringTable {
  const StringEntry* entries;
  std::size_t count;
};

struct ByteResource {
  const unsigned char* data;
  std::size_t size;
};

// The entry of `id`, or null when the table has none.
const StringEntry* FindString(const StringTable& table, uint32_t id);

// Windows LoadString semantics: copies at most bufferSize - 1 bytes of the
// string and a terminating NUL into buffer and returns the number of bytes
// copied. A missing or empty string gives 0 (and an empty buffer when the
// buffer has room for the NUL).
int LoadString(const StringTable& table, uint32_t id, char* buffer, int bufferSize);

// The whole string, or an empty string when it is missing.
std::string LoadString(const StringTable& table, uint32_t id);

}  // namespace platform
