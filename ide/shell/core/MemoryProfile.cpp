// The in-memory profile and the integer reading shared with the Qt profile.
#include "ide/shell/core/IProfile.h"

#include <charconv>

namespace ide {

// Holds profile entries in memory, by section and then entry name, each value being either text or
// binary. Integers are stored as decimal text and read back through ParseProfileInt, which answers
// nothing unless the whole text is a number that fits an int. The readers fall back to the
// caller's default, or to no value, when a section or entry is missing, and do not create it.
std::optional<int> ParseProfileInt(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  // std::from_chars takes a minus sign but no plus, so a leading plus is skipped here.
  if (first != last && *first == '+') ++first;
  int value = 0;
  auto [end, error] = std::from_chars(first, last, value);
  // Trailing characters, an empty text and overflow all fail: "+12" gives 12, while "12ab" and
  // "99999999999" give nothing.
  if (error != std::errc() || end != last || first == last) return std::nullopt;
  return value;
}

std::string CMemoryProfile::GetProfileString(const std::string& section,
                                             const std::string& entry,
                                             const std::string& defaultValue) {
  auto s = sections_.find(section);
  if (s == sections_.end()) return defaultValue;
  auto e = s->second.find(entry);
  if (e == s->second.end() || e->second.binary) return defaultValue;
  return e->second.text;
}

int CMemoryProfile::GetProfileInt(const std::string& section, const std::string& entry,
                                  int defaultValue) {
  auto s = sections_.find(section);
  if (s == sections_.end()) return defaultValue;
  auto e = s->second.find(entry);
  if (e == s->second.end() || e->second.binary) return defaultValue;
  // Text that is not a valid integer counts as missing and gives the default.
  return ParseProfileInt(e->second.text).value_or(defaultValue);
}

std::optional<std::vector<uint8_t>> CMemoryProfile::GetProfileBinary(const std::string& section,
                                                                     const std::string& entry) {
  auto s = sections_.find(section);
  if (s == sections_.end()) return std::nullopt;
  auto e = s->second.find(entry);
  if (e == s->second.end()) return std::nullopt;
  // A text entry is answered as its characters, without a terminating zero; the reverse does not
  // hold, as the text and integer readers ignore binary entries.
  if (!e->second.binary) return std::vector<uint8_t>(e->second.text.begin(), e->second.text.end());
  return e->second.bytes;
}

bool CMemoryProfile::WriteProfileString(const std::string& section, const std::string& entry,
                                        const std::string& value) {
  // Creates the section when needed and replaces the whole value, so an entry that was binary
  // becomes text.
  sections_[section][entry] = Value{value, {}, false};
  return true;
}

bool CMemoryProfile::WriteProfileInt(const std::string& section, const std::string& entry,
                                     int value) {
  return WriteProfileString(section, entry, std::to_string(value));
}

bool CMemoryProfile::WriteProfileBinary(const std::string& section, const std::string& entry,
                                        const std::vector<uint8_t>& value) {
  sections_[section][entry] = Value{{}, value, true};
  return true;
}

void CMemoryProfile::DeleteSection(const std::string& section) {
  // A section's sub-sections ("Bars\Output" under "Bars") go with it.
  for (auto it = sections_.begin(); it != sections_.end();) {
    const std::string& name = it->first;
    // The backslash must follow directly: deleting "Bars" takes "Bars\Output" but keeps "BarsOld".
    // The length test comes first so that name[section.size()] is a character of the name.
    bool inside = name == section ||
                  (name.size() > section.size() && name.compare(0, section.size(), section) == 0 &&
                   name[section.size()] == '\\');
    // erase returns the next element, so the walk goes on without touching the removed one.
    it = inside ? sections_.erase(it) : std::next(it);
  }
}

bool CMemoryProfile::Has(const std::string& section, const std::string& entry) const {
  auto s = sections_.find(section);
  return s != sections_.end() && s->second.count(entry) != 0;
}

}  // namespace ide
