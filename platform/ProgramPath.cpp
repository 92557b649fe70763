// readlink does not say whether it cut the path, so the buffer grows until
// the path fits with room to spare.
#include "platform/ProgramPath.h"

#include <unistd.h>

#include <vector>

namespace platform {

std::string RunningProgramPath() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    if (static_cast<size_t>(length) < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

std::string RunningProgramFolder() {
  const std::string path = RunningProgramPath();
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace platform
