// The line walk of the loader's readers of text files: lines ended by LF or
// CR LF, numbered from 1, and the "line N: ..." form of their errors.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Calls each(line, number) for every line, without its end; stops at the
// first false and gives it.
template <typename Each>
bool EachLine(std::string_view text, Each each) {
  std::size_t number = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!each(line, ++number)) return false;
  }
  return true;
}

// error = "line N: what"; false.
inline bool LineError(std::string& error, std::size_t line, const std::string& what) {
  error = "line " + std::to_string(line) + ": " + what;
  return false;
}
