// The launcher of Windows programs: a back-end program whose file name ends
// in ".exe" (the Keil tools) is started through the program named in the
// registry store (key "Software\Norvane\Tools", value "ExeLauncher", for
// example wine) when that value is set and not empty; otherwise it is
// started itself. The compile driver and the IDE's builder share this rule.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The launcher's name or path; empty when none is set.
std::string ExeLauncher();

// True when the path's file name ends in ".exe", in any letter case.
bool IsExeProgram(const std::string& path);

// The file to start and the whole argument vector for running `programPath`
// with `arguments`: the launcher (found as FindProgram finds it), the path
// and the arguments for an ".exe" program while a launcher is set; else the
// path and the arguments.
struct LaunchCommand {
  std::string program;
  std::vector<std::string> arguments;
};
// Nothing, with the reason in `error`, when the launcher is found nowhere.
std::optional<LaunchCommand> LaunchCommandFor(const std::string& programPath,
                                              const std::vector<std::string>& arguments,
                                              std::string* error = nullptr);

}  // namespace platform
