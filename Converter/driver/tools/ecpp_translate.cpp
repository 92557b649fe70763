// ecpp-translate [translator options and files]: runs the translator once,
// with argument 0 this program's folder in double quotes (so the spawned
// preprocessor is the ecpp beside it) and the other arguments as given.
// The translator prints its own messages as it makes them, with their
// numbers ("FILE:LINE: error T201 : TEXT", notes as notes); then this
// prints the message records it did not show (of the preprocessor and the
// driver) as "FILE:LINE: error TEXT" or "FILE:LINE: warning TEXT", so that
// each message appears once, and "result N"; exits 0 when N is 0, else 1.
// A run that an exception ended prints result 3, as the driver answers it.
// Tree dumps use stable node ids, so that they can be compared. The last
// source's tree is left to the system: the program ends by std::_Exit, after
// the leak check when it runs under the address checker (and after writing
// the counts of a profiling build).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "Converter/driver/TranslatorMain.h"
#include "Converter/frontend/Library.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ECPP_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ECPP_LEAK_CHECKED 1
#endif
#ifdef ECPP_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif
#ifdef NORVANE_PROFILE_GENERATE
extern "C" void __gcov_dump(void);
#endif

int main(int argc, char** argv) {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  std::string folder = error ? std::string() : self.parent_path().string() + "/";
  std::vector<std::string> arguments{"\"" + folder + "\""};
  for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
  cpppState().stableDumpIds = true;
  cpppState().messages.clear();
  int result = 0;
  try {
    result = TranslatorMainEndingProcess(arguments);
  } catch (...) {
    result = 3;  // the driver's answer to a run an exception ended
  }
  std::cout << std::flush;
  for (const MessageRecord& record : cpppState().messages)
    if (!record.shown)
      std::cout << record.file << ':' << record.line << ": " << (record.kind == 1 ? "error " : "warning ")
                << record.text << '\n';
  std::cout << "result " << result << '\n' << std::flush;
  std::fflush(nullptr);
#ifdef ECPP_LEAK_CHECKED
  __lsan_do_leak_check();
#endif
#ifdef NORVANE_PROFILE_GENERATE
  __gcov_dump();  // std::_Exit skips the exit handlers that write the counts
#endif
  std::_Exit(result == 0 ? 0 : 1);
}
