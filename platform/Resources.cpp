// String-table lookup: a binary search over the generated, sorted entries.
#include "platform/Resources.h"

#include <algorithm>
#include <cstring>

namespace platform {

const StringEntry* FindString(const StringTable& table, uint32_t id) {
  const StringEntry* end = table.entries + table.count;
  // For an absent id this lands on the next larger entry or on end, so the hit still has to be
  // checked, end first because it cannot be dereferenced.
  const StringEntry* found = std::lower_bound(
      table.entries, end, id, [](const StringEntry& entry, uint32_t key) { return entry.id < key; });
  if (found == end || found->id != id) return nullptr;
  return found;
}

int LoadString(const StringTable& table, uint32_t id, char* buffer, int bufferSize) {
  if (buffer == nullptr || bufferSize <= 0) return 0;
  // Done before the lookup so that both early returns below leave an empty string.
  buffer[0] = '\0';
  const StringEntry* entry = FindString(table, id);
  if (entry == nullptr || entry->length == 0) return 0;
  // bufferSize is at least 1 here, so the subtraction cannot wrap; length 10 with bufferSize 4
  // copies 3 bytes and puts the NUL at buffer[3].
  std::size_t count = std::min<std::size_t>(entry->length, static_cast<std::size_t>(bufferSize - 1));
  std::memcpy(buffer, entry->text, count);
  buffer[count] = '\0';
  return static_cast<int>(count);
}

std::string LoadString(const StringTable& table, uint32_t id) {
  const StringEntry* entry = FindString(table, id);
  if (entry == nullptr) return std::string();
  return std::string(entry->text, entry->length);
}

}  // namespace platform
