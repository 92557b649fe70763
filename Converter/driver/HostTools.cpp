// The host C compiler, librarian and linker.
#include "Converter/driver/HostTools.h"

#include <cstdio>
#include <exception>
#include <sstream>
#include <string_view>

#include "Converter/driver/ToolProcess.h"

namespace {

// The host compiler's output (standard output and error) for its
// preprocessing of an empty C input with `options`; empty when it cannot
// be run or fails.
std::string askCompiler(const std::string& ccPath, const std::vector<std::string>& options) {
  if (ccPath.empty()) return std::string();
  std::vector<std::string> arguments = options;
  for (const char* rest : {"-x", "c", "/dev/null"}) arguments.emplace_back(rest);
  std::string output;
  try {
    tools::PipedRun piped;
    if (!piped.prepare()) return std::string();
    int code = piped.run(ccPath, arguments, [&output](std::string_view chunk) { output.append(chunk); });
    if (code != 0) return std::string();
  } catch (const std::exception&) {
    return std::string();
  }
  return output;
}

// The macros of "cc -dM -E -std=c89" that name the machine and the system,
// and the dialect's own: __STRICT_ANSI__ has the headers declare what C89
// has (no `long long`, which EC++ lacks), as the translated C is compiled.
bool namesMachine(const std::string& name) {
  static const char* const kNames[] = {"__STRICT_ANSI__", "__x86_64__", "__x86_64", "__amd64__", "__amd64", "__i386__", "__i386",
                                       "__aarch64__", "__arm__", "__riscv", "__LP64__", "_LP64", "__ILP32__",
                                       "__linux__", "__linux", "__gnu_linux__", "__unix__", "__unix", "__ELF__"};
  for (const char* known : kNames)
    if (name == known) return true;
  return false;
}

}  // namespace

std::vector<std::string> hostIncludeFolders(const std::string& ccPath) {
  std::vector<std::string> folders;
  std::istringstream lines(askCompiler(ccPath, {"-E", "-v"}));
  bool inList = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("#include <...> search starts here:", 0) == 0) {
      inList = true;
    } else if (line.rfind("End of search list.", 0) == 0) {
      break;
    } else if (inList && !line.empty() && line[0] == ' ') {
      std::string folder = line.substr(line.find_first_not_of(' '));
      const std::string framework = " (framework directory)";
      if (folder.size() > framework.size() && folder.compare(folder.size() - framework.size(), framework.size(), framework) == 0)
        continue;
      if (!folder.empty()) folders.push_back(folder);
    }
  }
  return folders;
}

std::vector<std::string> hostMachineDefinitions(const std::string& ccPath) {
  std::vector<std::string> definitions;
  std::istringstream lines(askCompiler(ccPath, {"-dM", "-E", "-std=c89"}));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string directive, name, value;
    if (!(words >> directive >> name) || directive != "#define") continue;
    std::getline(words >> std::ws, value);
    // The C headers take wchar_t from the compiler (a keyword of C++, so
    // <stddef.h> leaves it out for C++): it is the C compiler's type here.
    if (name == "__WCHAR_TYPE__" && !value.empty()) definitions.push_back("wchar_t=" + value);
    if (namesMachine(name)) definitions.push_back(name + "=" + (value.empty() ? "1" : value));
  }
  if (!definitions.empty()) definitions.push_back("__builtin_va_list=void *");
  return definitions;
}

#include "Converter/driver/ToolProcess.h"

VC60Compiler::VC60Compiler(const std::string& searchFolder) { locateProgram("cc", searchFolder); }

int VC60Compiler::run() {
  if (translatedSource) addArgument("-std=c89");
  addArgument("-c");
  return spawnAndWait();
}

bool VC60Compiler::isFailure(int code) { return failsAboveZero(code); }

void VC60Compiler::setInputFile(const std::string& file) {
  addArgument("-x");
  addArgument("c");
  addArgument(file);
}

void VC60Compiler::setOutputFile(const std::string& file) {
  addArgument("-o");
  addArgument(file);
}

void VC60Compiler::addIncludeDir(const std::string& folder) { addArgument("-I" + folder); }
void VC60Compiler::addDefine(const std::string& definition) { addArgument("-D" + definition); }
void VC60Compiler::addUndefine(const std::string& name) { addArgument("-U" + name); }
std::string VC60Compiler::defaultOutputExtension() { return ".exe"; }

VC60Librarian::VC60Librarian(const std::string& searchFolder) { locateProgram("ar", searchFolder); }

int VC60Librarian::run() {
  if (reportNoInputs()) return kNoInputResult;
  addArgument("rcs");
  addArgument(outputName);
  for (const std::string& file : bareInputFiles()) addArgument(file);
  tools::removeOldOutput(outputName);
  return spawnAndWait();
}

bool VC60Librarian::isFailure(int code) { return failsAboveZero(code); }

VC60Linker::VC60Linker(const std::string& searchFolder) { locateProgram("cc", searchFolder); }

int VC60Linker::run() {
  if (reportNoInputs()) return kNoInputResult;
  // The driver names libraries before the objects of the compiled sources;
  // in a group the linker searches them again for what later inputs need.
  addArgument("-Wl,--start-group");
  for (const std::string& file : bareInputFiles()) addArgument(file);
  addArgument("-Wl,--end-group");
  addArgument("-o");
  addArgument(outputName);
  return spawnAndWait();
}

bool VC60Linker::isFailure(int code) { return failsAboveZero(code); }
