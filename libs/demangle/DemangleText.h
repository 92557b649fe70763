// The demangler behind `demangle`: a mangled name to its readable text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace demangler {

inline constexpr std::size_t kMaxText = 255;
inline constexpr std::size_t kMaxName = 1023;

// The text of a mangled name, or nothing when it is not demangled.
std::optional<std::string> demangleName(std::string_view name);

}  // namespace demangler
