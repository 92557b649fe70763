// The resident memory of repeated translations in one process, on the
// whole-language set (Converter/semantics/tests/run/lang/*.cpp):
// - ecpp-sem translating the set 10 and 100 times in one run (--repeat,
//   every program once a repetition through --also), each ended as the
//   compile driver ends a translation: VmRSS after the last translation and
//   VmHWM, as the child reads them from /proc/self/status (--memory), and
//   the growth from 10 to 100 repetitions (target: within 2 %);
// - quillon translating the set once and 10 times in one call (-BE:VC60,
//   so the compile driver's clean-up after each source is part of it):
//   the child's VmHWM and its last VmRSS, read from /proc/PID/status every
//   2 ms while it runs (the figure wait4 reports would also count the host
//   compiler quillon starts), and the ratio of the two peaks (target:
//   within 5 %).
// A run that fails prints -1 and its exit status.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Resident {
  long rssKb = -1;  // VmRSS at the end
  long hwmKb = -1;  // VmHWM
  int status = -1;  // the child's exit status
};

// The kilobytes of a "Name: N kB" line of a status text, or -1.
long statusField(const std::string& text, const char* name) {
  std::size_t at = text.find(std::string("\n") + name);
  if (at == std::string::npos) return -1;
  return std::atol(text.c_str() + at + 1 + std::strlen(name));
}

std::string readAll(int fd) {
  std::string text;
  char chunk[4096];
  for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) != 0;)
    if (n > 0) text.append(chunk, static_cast<std::size_t>(n));
  return text;
}

pid_t spawn(const std::vector<std::string>& arguments, posix_spawn_file_actions_t* actions) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t child = -1;
  if (posix_spawn(&child, argv[0], actions, nullptr, argv.data(), environ) != 0) return -1;
  return child;
}

int exitStatus(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// ecpp-sem with --memory: its standard output goes nowhere, its report comes
// on its standard error stream.
Resident semRun(const std::vector<std::string>& set, long repeat) {
  std::vector<std::string> arguments = {ECPP_SEM_PATH, "--memory", "--repeat", std::to_string(repeat)};
  for (std::size_t i = 1; i < set.size(); ++i) {
    arguments.push_back("--also");
    arguments.push_back(set[i]);
  }
  arguments.push_back(set[0]);
  int err[2];
  Resident r;
  if (pipe(err) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  pid_t child = spawn(arguments, &actions);
  posix_spawn_file_actions_destroy(&actions);
  close(err[1]);
  std::string text = child > 0 ? "\n" + readAll(err[0]) : "";
  close(err[0]);
  if (child <= 0) return r;
  r.status = exitStatus(child);
  if (r.status != 0) {
    std::fprintf(stderr, "%s", text.c_str());
    return r;
  }
  r.rssKb = statusField(text, "VmRSS:");
  r.hwmKb = statusField(text, "VmHWM:");
  return r;
}

// quillon on the sources in folder, sampled through /proc while it runs.
Resident quillonRun(const fs::path& folder, const std::vector<std::string>& sources) {
  std::vector<std::string> arguments = {QUILLON_PATH, "-BE:VC60", "-NOHASH", "-O:" + (folder / "out").string() + "/"};
  for (const char* word : {"data", "idata", "pdata", "xdata", "bdata", "code", "far", "near", "small", "compact",
                           "large", "reentrant", "alien"})
    arguments.push_back(std::string("-D") + word + "=");
  arguments.push_back("-CC-Dbit=_Bool");
  for (const std::string& s : sources) arguments.push_back(s);
  fs::create_directories(folder / "out");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, (folder / "quillon.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  Resident r;
  pid_t child = spawn(arguments, &actions);
  posix_spawn_file_actions_destroy(&actions);
  if (child <= 0) return r;
  const std::string statusPath = "/proc/" + std::to_string(child) + "/status";
  int status = 0;
  while (true) {
    std::ifstream in(statusPath);
    std::stringstream text;
    text << '\n' << in.rdbuf();
    // A zombie's status has no memory lines: the last figures stay.
    long rss = statusField(text.str(), "VmRSS:"), hwm = statusField(text.str(), "VmHWM:");
    if (hwm > 0) {
      r.rssKb = rss;
      r.hwmKb = std::max(r.hwmKb, hwm);
    }
    pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (r.status != 0) {
    std::ifstream log(folder / "quillon.log");
    std::fprintf(stderr, "quillon failed (%d):\n%s", r.status, std::string(std::istreambuf_iterator<char>(log), {}).c_str());
    r.rssKb = r.hwmKb = -1;
  }
  return r;
}

// The installation check of the driver wants a Keil root: a registry file
// of the bench's own names one with the tool tests' PE file as C51.EXE.
void makeInstallation(const fs::path& folder) {
  fs::create_directories(folder / "keil/C51/BIN");
  fs::copy_file(std::string(NORVANE_SOURCE_DIR) + "/Converter/driver/tests/fixtures/pe/c51-623-pe32.exe",
                folder / "keil/C51/BIN/C51.EXE", fs::copy_options::overwrite_existing);
  fs::resize_file(folder / "keil/C51/BIN/C51.EXE", 737280);
  std::ofstream(folder / "registry.ini") << "[Software\\Keil\\\xC2\xB5Vision2]\nPath=" << (folder / "keil").string()
                                         << "\n";
  ::setenv("NORVANE_REGISTRY", (folder / "registry.ini").c_str(), 1);
}

// The percentage by which b exceeds a.
double growth(long a, long b) { return a > 0 && b > 0 ? 100.0 * (b - a) / a : -1; }

}  // namespace

int main() {
  std::vector<std::string> set;
  for (const auto& entry : fs::directory_iterator(std::string(NORVANE_SOURCE_DIR) + "/Converter/semantics/tests/run/lang"))
    if (entry.path().extension() == ".cpp") set.push_back(entry.path().string());
  std::sort(set.begin(), set.end());
  if (set.empty()) {
    std::fprintf(stderr, "no whole-language programs found\n");
    return 1;
  }
  std::printf("whole-language set: %zu programs\n", set.size());

  std::printf("\necpp-sem, one process (kB)\n%-12s %10s %10s\n", "repetitions", "VmRSS", "VmHWM");
  const Resident ten = semRun(set, 10), hundred = semRun(set, 100);
  std::printf("%-12d %10ld %10ld\n%-12d %10ld %10ld\n", 10, ten.rssKb, ten.hwmKb, 100, hundred.rssKb, hundred.hwmKb);
  std::printf("growth 10 -> 100: VmRSS %+.2f %%, VmHWM %+.2f %% (target: within 2 %%)\n", growth(ten.rssKb, hundred.rssKb),
              growth(ten.hwmKb, hundred.hwmKb));

  const fs::path folder = fs::temp_directory_path() / ("norvane-memory-bench-" + std::to_string(::getpid()));
  makeInstallation(folder);
  // Ten copies of each program under names of their own: one call
  // translates every copy.
  std::vector<std::string> once, tenTimes;
  for (int copy = 0; copy < 10; ++copy)
    for (const std::string& program : set) {
      fs::path target = folder / ("c" + std::to_string(copy) + "_" + fs::path(program).filename().string());
      fs::copy_file(program, target, fs::copy_options::overwrite_existing);
      (copy == 0 ? once : tenTimes).push_back(target.string());
      if (copy == 0) tenTimes.push_back(target.string());
    }
  std::printf("\nquillon -BE:VC60, one call (kB)\n%-12s %10s %10s\n", "passes", "VmRSS", "VmHWM");
  const Resident one = quillonRun(folder / "one", once), many = quillonRun(folder / "ten", tenTimes);
  std::printf("%-12d %10ld %10ld\n%-12d %10ld %10ld\n", 1, one.rssKb, one.hwmKb, 10, many.rssKb, many.hwmKb);
  std::printf("peak of 10 passes over one: %+.2f %% (target: within 5 %%)\n", growth(one.hwmKb, many.hwmKb));
  std::error_code ec;
  fs::remove_all(folder, ec);
  return 0;
}
