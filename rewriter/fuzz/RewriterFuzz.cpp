// libFuzzer target: the module-file pass over any bytes as an absolute
// file, with a valid fix-line file beside it. The result must be 0 or 1,
// and with 0 the input file must be left byte for byte.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "rewriter/Unfurl.h"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/unfurl_fuzz_XXXXXX";
    return std::string(mkdtemp(pattern) != nullptr ? pattern : "/tmp");
  }();
  return folder;
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = Folder() + "/input.abs";
  static const std::string fixLines = std::string("%%__LINE__??\0", 13) + "5.\\m.c 3 1 2 3\n";
  for (const char* name : {"/x.cli", "/M.cli"})
    Write(Folder() + name, reinterpret_cast<const uint8_t*>(fixLines.data()), fixLines.size());
  Write(path, data, size);
  std::vector<std::string> names{"get__C3FooFi", "i"};
  int result = Rewrite(path.c_str(), size > 0 && (data[0] & 1) ? 1 : 0, names);
  if (result != 0 && result != 1) std::abort();
  if (result == 0) {
    std::ifstream in(path, std::ios::binary);
    std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (after != std::string(reinterpret_cast<const char*>(data), size)) std::abort();
  }
  return 0;
}
