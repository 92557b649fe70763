// libFuzzer target: any bytes as an options file and a µVision2 project
// file (split at the first NUL byte), planned by the options-file mode
// without running anything. A plan either names what is missing in one
// text or holds a compile vector with its source and a link-object vector
// that differs from it only in that element and the project files after it.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "cmdline/OptionsFile.h"

namespace {

// One folder per process, written anew for every input.
const std::string& folder() {
  static const std::string path = [] {
    char pattern[] = "/tmp/options-file-fuzz-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    return std::string(made ? made : "/tmp");
  }();
  return path;
}

void write(const std::string& path, const char* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(data, static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  size_t split = 0;
  while (split < size && data[split] != 0) ++split;
  write(folder() + "/main.__i", text, split);
  const size_t rest = split < size ? split + 1 : size;
  write(folder() + "/project.uv2", text + rest, size - rest);
  const OptionsPlan plan = planOptionsFile("@main.__i", folder(), std::string("/keil"));
  if (!plan.failure.empty()) return 0;
  const ConvertVector& compile = plan.compile;
  if (compile.sourceIndex == 0 || compile.sourceIndex >= compile.arguments.size()) __builtin_trap();
  if (plan.linkObject.size() < compile.arguments.size()) __builtin_trap();
  for (size_t i = 0; i < compile.arguments.size(); ++i)
    if (i != compile.sourceIndex && plan.linkObject[i] != compile.arguments[i]) __builtin_trap();
  if (plan.linkObject[compile.sourceIndex].rfind("-LL", 0) != 0) __builtin_trap();
  return 0;
}
