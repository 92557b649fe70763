// ecpp-e2e: builds each EC++ program twice, with g++ as C++98 and through
// quillon's host back end (the translator's C built by the machine's cc),
// runs both with no input under a time limit and compares what they print
// and their exit status.
//
//   ecpp-e2e [--keep DIR] FILE... [-- TRANSLATOR-OPTIONS]   PASS/FAIL per program, then the counts
//   ecpp-e2e [--keep DIR] --build FILE -o EXE [-- TRANSLATOR-OPTIONS]
//   ecpp-e2e [--keep DIR] --check-c FILE... [-- TRANSLATOR-OPTIONS]   the kept C files through cc -std=c89 -Wall
//   ecpp-e2e --valgrind ...   the translated program built without the sanitizers and run under
//                             valgrind: an invalid access, a use of an uninitialised value or a
//                             definitely lost block fails the program
//   ecpp-e2e --build-limit SECONDS ...   each build's limit (300 s)
//
// A program is a source file (".cpp", or ".ecpp", copied to ".cpp" since
// the driver takes EC++ sources by that extension) or a folder of them.
// quillon needs a Keil installation even for the host back end: each run
// makes one of its own (a registry file named by NORVANE_REGISTRY whose
// Keil key points at a C51.EXE stand-in, a PE file with a product version,
// padded to the size the installation check wants). A program that hangs,
// dies by a signal or fails to build with either compiler fails.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Converter/driver/tests/PeBuilder.h"
#include "platform/Platform.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRunSeconds = 10;  // the limit of each program run
int buildSeconds = 300;          // a build that takes longer has hung (--build-limit)

struct Result {
  int status = -1;        // exit status; -1 when it did not exit
  int signal = 0;         // the signal that ended it
  bool timedOut = false;
  std::string output;     // standard output (and standard error when merged)
};

// Ends every process of a session: the child's own group and the groups
// quillon starts its tools in (the host cc), which a group kill misses.
// Processes found in /proc by the session field of their stat line; the
// scan repeats until none is left, as one may fork while it runs.
void endSession(pid_t session) {
  for (int round = 0; round < 50; ++round) {
    bool found = false;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
      const std::string name = entry.path().filename().string();
      if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream statFile(entry.path() / "stat");
      std::string stat;
      std::getline(statFile, stat);
      // After the command's closing parenthesis: state, parent, group, session.
      const size_t close = stat.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream fields(stat.substr(close + 1));
      std::string state;
      long parent = 0, group = 0, sid = 0;
      if (!(fields >> state >> parent >> group >> sid) || sid != session || state == "Z") continue;
      const pid_t pid = static_cast<pid_t>(std::stol(name));
      if (pid == ::getpid()) continue;
      ::kill(pid, SIGKILL);
      found = true;
    }
    if (!found) return;
    ::usleep(20000);
  }
}

// Runs argv in folder with extra environment entries; standard input from
// /dev/null; standard error goes with the output when merge is set, else
// it is dropped. The child runs in a session of its own, every process of
// which is ended at the deadline and after the child's end.
Result run(const std::vector<std::string>& argv, const std::string& folder, const std::vector<std::string>& env,
           bool merge, int seconds) {
  Result result;
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return result;
  pid_t child = ::fork();
  if (child < 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return result;
  }
  if (child == 0) {
    ::setsid();
    int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    ::dup2(pipeFds[1], 1);
    if (merge) {
      ::dup2(pipeFds[1], 2);
    } else {
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 2);
    }
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) ::_exit(127);
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  char buffer[65536];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      endSession(child);
      break;
    }
    pollfd p{pipeFds[0], POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.output.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  endSession(child);  // anything the program left running
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

std::string firstLine(const std::string& text) {
  size_t start = text.find_first_not_of("\n");
  if (start == std::string::npos) return "";
  size_t end = text.find('\n', start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

bool isSource(const fs::path& path) {
  std::string ext = path.extension().string();
  return ext == ".cpp" || ext == ".ecpp";
}

// The memory words and attributes of EC++ that mean nothing on the host.
const char* const kMemoryWords[] = {"data", "idata", "pdata", "xdata", "bdata", "code",    "far",
                                    "near", "small", "compact", "large", "reentrant", "alien"};

struct Setup {
  std::string quillon;   // the console compiler
  std::string e2eDir;    // the prelude and the shim
  bool sanitize = false;
  bool valgrind = false;  // the translated program runs under valgrind
};

// A program's sources copied into work/src as ".cpp" files; the other
// files of a folder (its headers) are copied beside them as they are.
std::vector<std::string> stageSources(const fs::path& program, const fs::path& work, std::string& error) {
  std::vector<fs::path> found, beside;
  std::error_code ec;
  if (fs::is_directory(program, ec)) {
    for (const auto& entry : fs::directory_iterator(program, ec))
      if (entry.is_regular_file()) (isSource(entry.path()) ? found : beside).push_back(entry.path());
    std::sort(found.begin(), found.end());
  } else if (fs::is_regular_file(program, ec)) {
    found.push_back(program);
  }
  if (found.empty()) {
    error = "no sources in " + program.string();
    return {};
  }
  fs::create_directories(work / "src", ec);
  for (const fs::path& header : beside) {
    fs::copy_file(header, work / "src" / header.filename(), fs::copy_options::overwrite_existing, ec);
    if (ec) {
      error = "cannot copy " + header.string() + ": " + ec.message();
      return {};
    }
  }
  std::vector<std::string> staged;
  for (const fs::path& source : found) {
    fs::path target = work / "src" / source.filename().replace_extension(".cpp");
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      error = "cannot copy " + source.string() + ": " + ec.message();
      return {};
    }
    staged.push_back(fs::absolute(target).string());
  }
  return staged;
}

// The test Keil installation: its registry file, the environment entry.
std::string makeInstallation(const fs::path& work) {
  std::error_code ec;
  fs::path root = fs::absolute(work / "keil");
  fs::create_directories(root / "C51/BIN", ec);
  const pebuild::Bytes bytes = pebuild::build(false, pebuild::versionInfo({{u"ProductVersion", u"6.23"}})).bytes;
  std::string exe = (root / "C51/BIN/C51.EXE").string();
  std::ofstream(exe, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                 static_cast<std::streamsize>(bytes.size()));
  fs::resize_file(exe, 737280, ec);
  fs::path registry = fs::absolute(work / "registry.ini");
  ::setenv("NORVANE_REGISTRY", registry.c_str(), 1);
  platform::RegistryWrite("Software\\Keil\\\xC2\xB5Vision2", "Path", root.string());
  return "NORVANE_REGISTRY=" + registry.string();
}

std::vector<std::string> memoryDefines(const char* prefix) {
  std::vector<std::string> out;
  for (const char* word : kMemoryWords) out.push_back(std::string(prefix) + word + "=");
  return out;
}

// Builds through quillon -BE:VC60 into work/tmp/prog; false with the reason.
bool buildTranslated(const Setup& setup, const std::vector<std::string>& sources, const fs::path& work,
                     const std::vector<std::string>& extra, std::string& reason) {
  std::error_code ec;
  fs::create_directories(work / "tmp", ec);
  fs::remove(work / "tmp/prog", ec);
  std::vector<std::string> argv = {setup.quillon, "-BE:VC60", "-LINK", "-NOHASH", "-O:tmp/", "-EXE:tmp/prog",
                                   "--LEAVE_INTERMED_FILES--"};
  for (const std::string& d : memoryDefines("-D")) argv.push_back(d);
  argv.push_back("-CC-Dbit=_Bool");
  if (setup.sanitize && !setup.valgrind) {
    argv.push_back("-CC-fsanitize=address,undefined");
    argv.push_back("-LK:-fsanitize=address,undefined");
  }
  for (const std::string& e : extra) argv.push_back(e);
  argv.push_back(setup.e2eDir + "/host_shim.c");
  for (const std::string& s : sources) argv.push_back(s);
  Result built = run(argv, work.string(), {makeInstallation(work)}, true, buildSeconds);
  std::ofstream(work / "quillon.log") << built.output;
  if (built.timedOut) {
    reason = "quillon build timed out";
    return false;
  }
  if (built.status != 0 || !fs::exists(work / "tmp/prog")) {
    std::string message;
    for (const std::string& line : splitLines(built.output))
      if (line.find("rror") != std::string::npos && line.find("COMPILATION COMPLETE") == std::string::npos) {
        message = line;
        break;
      }
    if (message.empty()) message = firstLine(built.output);
    reason = "quillon build failed (exit " + std::to_string(built.status) + "): " + message;
    return false;
  }
  return true;
}

bool buildGxx(const Setup& setup, const std::vector<std::string>& sources, const fs::path& work, std::string& reason) {
  std::vector<std::string> argv = {"g++", "-std=c++98", "-fno-elide-constructors", "-fno-exceptions", "-fno-rtti",
                                   "-w", "-include", setup.e2eDir + "/gxx_prelude.h", "-o", (work / "gxx").string()};
  for (const std::string& s : sources) argv.push_back(s);
  Result built = run(argv, "", {}, true, buildSeconds);
  std::ofstream(work / "gxx.log") << built.output;
  if (built.status != 0 || built.timedOut) {
    reason = "g++ build failed: " + firstLine(built.output);
    return false;
  }
  return true;
}

// The reason a run is not an ordinary end, or empty.
std::string abnormal(const char* who, const Result& r) {
  if (r.timedOut) return std::string(who) + " timed out after " + std::to_string(kRunSeconds) + " s";
  if (r.signal != 0) return std::string(who) + " died by signal " + std::to_string(r.signal);
  if (r.status < 0) return std::string(who) + " could not start";
  return "";
}

// The first difference of two outputs, or empty.
std::string firstDifference(const std::string& expected, const std::string& actual) {
  std::vector<std::string> a = splitLines(expected), b = splitLines(actual);
  size_t n = std::max(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    std::string x = i < a.size() ? a[i] : "<end>", y = i < b.size() ? b[i] : "<end>";
    if (x != y) return "line " + std::to_string(i + 1) + ": g++ \"" + x + "\", ecpp \"" + y + "\"";
  }
  if (expected != actual) return "line ends differ";
  return "";
}

std::string programName(const fs::path& program) {
  fs::path p = program;
  if (p.filename().empty()) p = p.parent_path();
  return p.stem().string();
}

// A work folder: DIR/name when kept, else a fresh scratch folder.
fs::path workFolder(const std::string& keep, const std::string& name, bool& scratch) {
  std::error_code ec;
  if (!keep.empty()) {
    fs::path folder = fs::absolute(fs::path(keep) / name);
    fs::create_directories(folder, ec);
    scratch = false;
    return folder;
  }
  std::string pattern = (fs::temp_directory_path() / "ecpp-e2e-XXXXXX").string();
  scratch = ::mkdtemp(pattern.data()) != nullptr;
  return pattern;
}

// One program: empty when it passed, else the reason.
std::string compareProgram(const Setup& setup, const fs::path& program, const fs::path& work,
                           const std::vector<std::string>& extra) {
  std::string reason;
  std::vector<std::string> sources = stageSources(program, work, reason);
  if (sources.empty()) return reason;
  // The reference first: a program that does not end well under g++ is
  // not worth translating.
  if (!buildGxx(setup, sources, work, reason)) return reason;
  Result reference = run({(work / "gxx").string()}, work.string(), {}, false, kRunSeconds);
  if (std::string why = abnormal("g++ program", reference); !why.empty()) return why;
  if (!buildTranslated(setup, sources, work, extra, reason)) return reason;
  std::vector<std::string> command = {(work / "tmp/prog").string()};
  const std::string memoryLog = (work / "valgrind.log").string();
  if (setup.valgrind)
    command.insert(command.begin(), {"valgrind", "-q", "--error-exitcode=1", "--leak-check=full",
                                     "--errors-for-leak-kinds=definite",
                                     "--show-leak-kinds=definite", "--log-file=" + memoryLog});
  // In the sanitizer build a finding (a misaligned access, say) ends the
  // program, so that it fails even when the output happens to match.
  std::vector<std::string> environment;
  if (setup.sanitize && !setup.valgrind) environment.push_back("UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1");
  Result translated =
      run(command, work.string(), environment, false, setup.valgrind ? 6 * kRunSeconds : kRunSeconds);
  if (std::string why = abnormal("translated program", translated); !why.empty()) return why;
  if (setup.valgrind) {
    // Quiet, valgrind writes only what it found.
    std::ifstream log(memoryLog);
    std::string line;
    while (std::getline(log, line))
      if (line.find_first_not_of("=0123456789 ") != std::string::npos) return "valgrind: " + line;
    if (translated.status == 1 && reference.status != 1) return "valgrind: errors (exit status 1)";
  }
  if (std::string diff = firstDifference(reference.output, translated.output); !diff.empty()) return diff;
  if (reference.status != translated.status)
    return "exit status: g++ " + std::to_string(reference.status) + ", ecpp " + std::to_string(translated.status);
  return "";
}

// The warnings that cc -std=c89 -Wall may give on translated C: static
// helpers a unit does not use, the prologue's allocation prototypes, and
// the Keil form's " /0" marker behind line directives.
const char* const kAllowedWarnings[] = {"defined but not used", "declared 'static' but never defined",
                                        "declared \xE2\x80\x98static\xE2\x80\x99 but never defined",
                                        "extra tokens at end of #line directive", "conflicting types for built-in",
                                        "incompatible implicit declaration of built-in"};

// A local constant is declared with its value, as C wants it where it
// gives an array bound, even where every use reads the value: cc warns
// that it is unused. Allowed only when the C file declares the named
// variable const with a value ("warning: unused variable 'k'"; the quotes
// are ASCII or UTF-8; the line is the EC++ source's, so the name decides).
bool unusedConstant(const std::string& warning, const std::vector<std::string>& cLines) {
  const std::string marker = "unused variable ";
  size_t at = warning.find(marker);
  if (at == std::string::npos) return false;
  std::string rest = warning.substr(at + marker.size());
  size_t begin = rest.find_first_of("'\x98");  // ' or the last byte of U+2018
  if (begin == std::string::npos) return false;
  size_t end = rest.find_first_of("'\xE2", begin + 1);  // ' or the first byte of U+2019
  if (end == std::string::npos) return false;
  std::string name = rest.substr(begin + 1, end - begin - 1);
  if (name.empty()) return false;
  for (const std::string& line : cLines) {
    size_t declared = line.find(" " + name + "=");
    if (declared != std::string::npos && line.rfind(" const ", declared) != std::string::npos) return true;
  }
  return false;
}

// A data member's offset is written "(unsigned int)&((*(T *)0).m)", exact
// for the 8051's 16-bit pointers; on a 64-bit host cc warns that the cast
// narrows the pointer. Allowed only when the C file holds that form.
bool offsetCast(const std::string& warning, const std::vector<std::string>& cLines) {
  if (warning.find("-Wpointer-to-int-cast") == std::string::npos) return false;
  for (const std::string& line : cLines)
    if (line.find("(unsigned int)&((*(") != std::string::npos) return true;
  return false;
}

std::string checkC(const Setup& setup, const fs::path& program, const fs::path& work,
                   const std::vector<std::string>& extra) {
  std::string reason;
  std::vector<std::string> sources = stageSources(program, work, reason);
  if (sources.empty()) return reason;
  if (!buildTranslated(setup, sources, work, extra, reason)) return reason;
  std::error_code ec;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(work / "tmp", ec)) {
    // The translated sources and the link object; the shim is ours.
    std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".c" || name == "host_shim.c") continue;
    ++files;
    std::vector<std::string> argv = {"cc", "-std=c89", "-Wall", "-c", "-o", "/dev/null", "-Dbit=_Bool"};
    for (const std::string& d : memoryDefines("-D")) argv.push_back(d);
    argv.push_back(entry.path().string());
    Result compiled = run(argv, work.string(), {}, true, buildSeconds);
    if (compiled.status != 0) return name + ": cc failed: " + firstLine(compiled.output);
    std::ifstream cFile(entry.path());
    std::vector<std::string> cLines = splitLines(std::string(std::istreambuf_iterator<char>(cFile), {}));
    for (const std::string& line : splitLines(compiled.output)) {
      if (line.find("warning:") == std::string::npos) continue;
      bool allowed = unusedConstant(line, cLines) || offsetCast(line, cLines);
      for (const char* a : kAllowedWarnings) allowed = allowed || line.find(a) != std::string::npos;
      if (!allowed) return name + ": " + line;
    }
  }
  if (files == 0) return "no C file was kept";
  return "";
}

int usage() {
  std::cerr << "usage: ecpp-e2e [--keep DIR] FILE... [-- TRANSLATOR-OPTIONS]\n"
               "       ecpp-e2e [--keep DIR] --build FILE -o EXE [-- TRANSLATOR-OPTIONS]\n"
               "       ecpp-e2e [--keep DIR] --check-c FILE... [-- TRANSLATOR-OPTIONS]\n"
               "       ecpp-e2e --valgrind [--keep DIR] FILE... [-- TRANSLATOR-OPTIONS]\n"
               "       --build-limit SECONDS before any of them: each build's limit (300 s)\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Setup setup;
  setup.quillon = ECPP_E2E_QUILLON;
  setup.e2eDir = ECPP_E2E_DIR;
  setup.sanitize = ECPP_E2E_SANITIZE != 0;
  std::string keep, buildFile, output;
  bool build = false, check = false;
  std::vector<std::string> files, extra;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--keep" && i + 1 < argc) {
      keep = argv[++i];
    } else if (a == "--build" && i + 1 < argc) {
      build = true;
      buildFile = argv[++i];
    } else if (a == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (a == "--valgrind") {
      setup.valgrind = true;
    } else if (a == "--build-limit" && i + 1 < argc) {
      buildSeconds = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--check-c") {
      check = true;
    } else if (a == "--") {
      for (++i; i < argc; ++i) extra.push_back(argv[i]);
    } else if (!a.empty() && a[0] == '-') {
      return usage();
    } else {
      files.push_back(a);
    }
  }
  if (build) {
    if (output.empty() || !files.empty()) return usage();
    bool scratch = false;
    fs::path work = workFolder(keep, programName(buildFile), scratch);
    std::string reason;
    std::vector<std::string> sources = stageSources(buildFile, work, reason);
    bool ok = !sources.empty() && buildTranslated(setup, sources, work, extra, reason);
    std::error_code ec;
    if (ok) fs::copy_file(work / "tmp/prog", output, fs::copy_options::overwrite_existing, ec);
    if (!ok) {
      std::ifstream log(work / "quillon.log");
      std::cout << log.rdbuf();
      std::cout << "FAIL " << programName(buildFile) << ": " << reason << "\n";
    }
    if (scratch) fs::remove_all(work, ec);
    return ok && !ec ? 0 : 1;
  }
  if (files.empty()) return usage();
  int passed = 0, failed = 0;
  for (const std::string& file : files) {
    std::string name = programName(file);
    bool scratch = false;
    fs::path work = workFolder(keep, name, scratch);
    std::string reason = check ? checkC(setup, file, work, extra) : compareProgram(setup, file, work, extra);
    if (reason.empty()) {
      std::cout << "PASS " << name << "\n";
      ++passed;
    } else {
      std::cout << "FAIL " << name << ": " << reason << "\n";
      ++failed;
    }
    std::cout.flush();
    std::error_code ec;
    if (scratch) fs::remove_all(work, ec);
  }
  std::cout << passed << " passed, " << failed << " failed\n";
  return failed > 0 ? 1 : 0;
}
