// libFuzzer target of the preprocessor: one whole run per input, in process,
// as the compiler library makes them (`pp_run` resets the run state first).
//
// The input: the first byte chooses options (one bit each, below); the rest
// is split at its first NUL byte into the main source and a header "h.h"
// (without a NUL byte all of it is the source and the header is empty). The
// source is written behind a line `#include "h.h"`, so the header is always
// read at least once; the header's folder is also on the include chain, for
// <h.h>. Both files go to a scratch folder made once per process (removed
// at its normal end); the output goes to /dev/null through the output
// descriptor, and the diagnostics records are freed after each run.
//
// Under libFuzzer the target asks for -close_fd_mask=3 unless the command
// line sets it: every run writes its messages to the diagnostic stream, and
// libFuzzer then keeps its own output and the sanitizer reports on a copy of
// it. Replayed by the test suite, the messages stay visible.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "Converter/CppLib/pp.h"

extern "C" __attribute__((weak)) int LLVMFuzzerRunDriver(int* argc, char*** argv,
                                                         int (*cb)(const uint8_t*, size_t));

namespace {

// What each bit of the first byte adds to the command line.
const char* const kOptionBits[8][3] = {
    {"-lang-c++"}, {"-C"}, {"-traditional"}, {"-trigraphs"},
    {"-dD"},       {"-dM"}, {"-pedantic"},   {"-lang-c", "-Wall", "-ifoutput"},
};

std::string g_dir;

bool writeFile(const std::string& path, const uint8_t* data, size_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = true;
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n <= 0) {
      ok = false;
      break;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  close(fd);
  return ok;
}

// Removes the scratch folder when the process ends normally.
void removeScratch() {
  unlink((g_dir + "/x.c").c_str());
  unlink((g_dir + "/h.h").c_str());
  rmdir(g_dir.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  char tmpl[] = "/tmp/ppfuzz-XXXXXX";
  if (!mkdtemp(tmpl)) abort();
  g_dir = tmpl;
  atexit(removeScratch);
  if (LLVMFuzzerRunDriver) {
    bool maskGiven = false;
    for (int i = 1; i < *argc; i++)
      if (std::strncmp((*argv)[i], "-close_fd_mask=", 15) == 0) maskGiven = true;
    if (!maskGiven) {
      // libFuzzer keeps pointers into the vector for the whole process.
      static std::vector<char*> args;
      args.assign(*argv, *argv + *argc);
      static char mask[] = "-close_fd_mask=3";
      args.push_back(mask);
      args.push_back(nullptr);
      *argv = args.data();
      *argc += 1;
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t options = data[0];
  const uint8_t* rest = data + 1;
  size_t restSize = size - 1;
  const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(rest, 0, restSize));
  size_t sourceSize = nul ? static_cast<size_t>(nul - rest) : restSize;
  std::string source = "#include \"h.h\"\n";
  source.append(reinterpret_cast<const char*>(rest), sourceSize);
  const std::string sourcePath = g_dir + "/x.c";
  const std::string headerPath = g_dir + "/h.h";
  if (!writeFile(sourcePath, reinterpret_cast<const uint8_t*>(source.data()), source.size()))
    return 0;
  const uint8_t* header = nul ? nul + 1 : rest + restSize;
  if (!writeFile(headerPath, header, static_cast<size_t>(rest + restSize - header))) return 0;

  std::vector<std::string> args = {"ecpp", "-I" + g_dir};
  for (int bit = 0; bit < 8; bit++)
    if (options & (1u << bit))
      for (const char* opt : kOptionBits[bit])
        if (opt) args.push_back(opt);
  args.push_back(sourcePath);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ErrMsgChain head{};
  pp_run(static_cast<int>(args.size()), argv.data(), out, &head);  // closes `out`
  freeErrMsgChain(head.next);
  return 0;
}
