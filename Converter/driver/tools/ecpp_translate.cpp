// ecpp-translate [translator options and files]: runs the translator once,
// with argument 0 this program's folder in double quotes (so the spawned
// preprocessor is the ecpp beside it) and the other arguments as given.
// The translator prints its own messages as it makes them, with their
// numbers ("FILE:LINE: error T201 : TEXT", notes as notes); then this
// prints the message records it did not show (of the preprocessor and the
// driver) as "FILE:LINE: error TEXT" or "FILE:LINE: warning TEXT", so that
// each message appears once, and "result N"; exits 0 when N is 0, else 1.
// A run that an exception ended prints result 3, as the driver answers it.
// Tree dumps use stable node ids, so that they can be compared.
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "Converter/driver/TranslatorMain.h"
#include "Converter/frontend/Library.h"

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
    result = TranslatorMain(arguments);
  } catch (...) {
    result = 3;  // the driver's answer to a run an exception ended
  }
  std::cout << std::flush;
  for (const MessageRecord& record : cpppState().messages)
    if (!record.shown)
      std::cout << record.file << ':' << record.line << ": " << (record.kind == 1 ? "error " : "warning ")
                << record.text << '\n';
  std::cout << "result " << result << '\n';
  return result == 0 ? 0 : 1;
}
