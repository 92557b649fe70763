// The registry store: named values under keys such as "Software\Keil\µVision2"
// kept in an INI file of our own. The file is $NORVANE_REGISTRY when that is
// set (tests point it at their own file), else
// $XDG_CONFIG_HOME/Norvane/registry.ini, else ~/.config/Norvane/registry.ini.
// Keys and value names compare without regard to ASCII case, as on Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The file the store reads and writes now.
std::string RegistryPath();

// The value's data, or nothing when the file, the key or the value is missing.
std::optional<std::string> RegistryRead(std::string_view key, std::string_view value);

// Sets the value (creating file, key and value as needed). Key, name and
// data may hold any bytes and read back exactly; an empty key or value name
// is refused. Writers are serialised with a lock file and the new contents
// replace the old file by rename, so a reader never sees a half-written
// file. False with the reason in `error` (when given) on failure; the old
// file is then unchanged.
bool RegistryWrite(std::string_view key, std::string_view value, std::string_view data,
                   std::string* error = nullptr);

// Removes the value; true when it existed and was removed.
bool RegistryDelete(std::string_view key, std::string_view value, std::string* error = nullptr);

}  // namespace platform
