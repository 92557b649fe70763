// The launcher rule for ".exe" programs over the registry store.
#include "platform/ExeLauncher.h"

#include <strings.h>

#include "platform/Process.h"
#include "platform/Registry.h"

namespace platform {

std::string ExeLauncher() {
  // An absent value and an empty one both come out as an empty string, meaning no launcher.
  return RegistryRead("Software\\Norvane\\Tools", "ExeLauncher").value_or(std::string());
}

bool IsExeProgram(const std::string& path) {
  // The length test keeps the pointer from starting before the text when the path is shorter than
  // four characters.
  return path.size() >= 4 && ::strcasecmp(path.c_str() + path.size() - 4, ".exe") == 0;
}

std::optional<LaunchCommand> LaunchCommandFor(const std::string& programPath,
                                              const std::vector<std::string>& arguments,
                                              std::string* error) {
  LaunchCommand command;
  const std::string launcher = IsExeProgram(programPath) ? ExeLauncher() : std::string();
  if (launcher.empty()) {
    command.program = programPath;
  } else {
    std::optional<std::string> found = FindProgram(launcher);
    if (!found) {
      if (error) *error = "the launcher " + launcher + " was not found";
      return std::nullopt;
    }
    command.program = *found;
    // The launcher's configured name becomes argument 0, while the resolved path is what gets
    // started. With wine the vector is wine, the program path, then the arguments.
    command.arguments.push_back(launcher);
  }
  command.arguments.push_back(programPath);
  command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
  return command;
}

}  // namespace platform
