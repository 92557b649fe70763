// The text form of the registry file: sections of named values, parsed from
// and rendered to INI text. Private to the platform library (its store and
// its fuzz target use it); outsiders use platform/Registry.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::registry_text {

struct Entry {
  std::string name;  // value name, as the caller gave it
  std::string data;  // value data, unescaped
};

struct Section {
  std::string key;  // key path, e.g. "Software\Keil\µVision2"
  std::vector<Entry> entries;
};

// Keys and value names compare without regard to ASCII case, as on Windows.
bool SameName(std::string_view a, std::string_view b);

// Sections in file order; comments, blank and stray lines are skipped.
std::vector<Section> Parse(std::string_view text);

// The file text; sections without entries are left out. Parse gives back
// every key, name and data of its input, byte for byte.
std::string Render(const std::vector<Section>& sections);

}  // namespace platform::registry_text
