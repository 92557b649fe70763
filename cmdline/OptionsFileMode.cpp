// The options-file mode's run: the plan, the deletion of the outputs a
// failed compile must not leave behind (found without regard to case, since
// the driver writes main.OBJ where µVision2 looks for main.obj), the
// compile, and the link-object rebuild when the object was made.
#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <string>
#include <vector>

#include "Converter/driver/Convert.h"
#include "cmdline/CommandLine.h"
#include "cmdline/FolderNoCase.h"
#include "cmdline/OptionsFile.h"

namespace {

std::string currentFolder() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return ".";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

int callConvert(std::vector<std::string> arguments) {
  std::vector<char*> vector;
  for (std::string& argument : arguments) vector.push_back(argument.data());
  vector.push_back(nullptr);
  std::fflush(stdout);
  const int result = Convert(static_cast<int>(arguments.size()), vector.data(), false);
  std::fflush(stdout);
  return result;
}

// A call that reported success without making its object.
int notMade(const std::string& object) {
  std::printf("The object file \"%s\" was not made.\n", object.c_str());
  std::fflush(stdout);
  return 1;
}

}  // namespace

int optionsFileMode(int, char** argv) {
  const OptionsPlan plan = planOptionsFile(argv[1], currentFolder(), readKeilRoot());
  if (!plan.failure.empty()) {
    std::fputs(plan.failure.c_str(), stdout);
    std::fflush(stdout);
    return 1;
  }
  removeNoCase(plan.compile.objectFile);
  removeNoCase(plan.linkObjectFile);
  const int compiled = callConvert(plan.compile.arguments);
  if (!existsNoCase(plan.compile.objectFile)) return compiled != 0 ? compiled : notMade(plan.compile.objectFile);
  const int linked = callConvert(plan.linkObject);
  if (linked != 0) return linked;
  if (!existsNoCase(plan.linkObjectFile)) return notMade(plan.linkObjectFile);
  return compiled;
}
