// The exported registry and version functions.
#include "Converter/driver/toolinfo/ToolInfo.h"

#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "Converter/driver/toolinfo/PeVersion.h"
#include "platform/Registry.h"

namespace {

constexpr size_t kVersionRoom = 31;  // callers pass 32-byte areas

// The length of the longest prefix of `text` of at most `room` bytes that
// does not end inside a UTF-8 sequence.
size_t wholeCharacters(const std::string& text, size_t room) {
  if (text.size() <= room) return text.size();
  size_t length = room;
  while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  return length;
}

}  // namespace

bool ReadRegistry(char* subKey, char*& out) {
  if (!subKey) return false;
  std::optional<std::string> value = platform::RegistryRead(subKey, "Path");
  if (!value) return false;
  char* buffer = new (std::nothrow) char[value->size() + 1];
  if (!buffer) {
    out = nullptr;
    return false;
  }
  std::memcpy(buffer, value->c_str(), value->size() + 1);
  out = buffer;
  return true;
}

void FreeArray(char* buffer) { delete[] buffer; }

int getProductVersion(char* file, char* const out) {
  if (!file || !out) return 0;
  std::optional<std::string> version = toolinfo::readProductVersionOfFile(file);
  if (!version) return 0;
  const size_t length = wholeCharacters(*version, kVersionRoom);
  std::memcpy(out, version->data(), length);
  out[length] = '\0';
  return 1;
}
