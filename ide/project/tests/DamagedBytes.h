// Bytes for the damaged-project-file tests: the same pseudo-random bytes
// for a seed on every run.
#pragma once

#include <cstddef>
#include <string>

namespace ide::test {

inline std::string RandomBytes(std::size_t count, unsigned seed) {
  std::string out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) out += static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
  return out;
}

}  // namespace ide::test
