// The Keil installation check and its log. The compiler's path is the
// registered root (which may use '\' or '/', and may end in either) with
// C51, BIN and C51.EXE each found without regard to case; a component that
// is not found keeps its spelling, so the file status then fails.
//
// An unreadable C51.EXE also has no readable version; it is reported as
// unreadable (kind 4) rather than as an unusable version, which would send
// the engineer looking for the wrong fault.
#include "Converter/driver/KeilCheck.h"

#include <sys/stat.h>
#include <sys/utsname.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "Converter/driver/PathNoCase.h"
#include "Converter/driver/toolinfo/ToolInfo.h"
#include "platform/Platform.h"

namespace {

constexpr const char* kKeilKey = "Software\\Keil\\\xC2\xB5Vision2";
constexpr off_t kMinimumSize = 737280;  // 0xB4000
constexpr const char* kLogName = "c51_err.log";

const char* const kFailureLines[] = {
    "Keil uVision2 either is not installed or badly installed on your PC.",
    "Information about 'c51.exe' could not be obtained. This file either does not exist or "
    "corrupted.",
    "The specified 'c51.exe' could not be used by Norvane EC++. Make sure you have Keil uVision2 "
    "evaluation whose version is 6.22 or later.",
    "Reading of 'c51.exe' failed due to unknown reason.",
};

// The operating-system version record of the log, filled from uname. Its
// layout is that of the Windows record the log describes (148 bytes).
struct OsVersionInfo {
  uint32_t size;        // dwOSVersionInfoSize
  uint32_t major;       // dwMajorVersion: first number of the release
  uint32_t minor;       // dwMinorVersion: second number
  uint32_t build;       // dwBuildNumber: third number
  uint32_t platformId;  // dwPlatformId: no Windows platform applies, 0
  char csdVersion[128];  // szCSDVersion: the system's version text
};
static_assert(sizeof(OsVersionInfo) == 148);

// Reads the next decimal number of `text` from `at`, skipping one '.'.
uint32_t nextNumber(const char*& at) {
  uint32_t value = 0;
  while (*at >= '0' && *at <= '9') {
    if (value < 100000000u) value = value * 10 + static_cast<uint32_t>(*at - '0');
    ++at;
  }
  if (*at == '.') ++at;
  return value;
}

OsVersionInfo systemVersion() {
  OsVersionInfo info{};
  info.size = sizeof info;
  struct utsname names;
  if (::uname(&names) != 0) return info;
  const char* at = names.release;
  info.major = nextNumber(at);
  info.minor = nextNumber(at);
  info.build = nextNumber(at);
  std::snprintf(info.csdVersion, sizeof info.csdVersion, "%s", names.version);
  return info;
}

// The registered root, or nothing.
std::optional<std::string> keilRoot() {
  char* root = nullptr;
  char key[64];
  std::snprintf(key, sizeof key, "%s", kKeilKey);
  if (!ReadRegistry(key, root)) return std::nullopt;
  std::string text = root;
  FreeArray(root);
  return text;
}

// C51.EXE under the root.
std::string compilerPath(std::string root) {
  for (char& c : root) {
    if (c == '\\') c = '/';
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  std::string path = root;
  for (const char* part : {"C51", "BIN", "C51.EXE"}) {
    std::string found = tools::findEntryNoCase(path, part);
    path = found.empty() ? tools::joinPath(path, part) : found;
  }
  return path;
}

bool readable(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}

}  // namespace

std::string c51LogPath() {
  const std::string registry = platform::RegistryPath();
  const size_t slash = registry.rfind('/');
  return slash == std::string::npos ? std::string(kLogName)
                                    : registry.substr(0, slash + 1) + kLogName;
}

bool checkKeilInstallation() {
  // Without its own path the program cannot name its folder in the log.
  if (platform::RunningProgramPath().empty()) return false;
  std::remove(c51LogPath().c_str());
  std::optional<std::string> root = keilRoot();
  if (!root) {
    logC51Failure(static_cast<int>(C51Failure::NotRegistered));
    return false;
  }
  const std::string path = compilerPath(*root);
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    logC51Failure(static_cast<int>(C51Failure::Missing));
    return false;
  }
  if (info.st_size < kMinimumSize) {
    logC51Failure(static_cast<int>(C51Failure::Unusable));
    return false;
  }
  char version[32] = {};
  std::string pathCopy = path;
  const int found = getProductVersion(pathCopy.data(), version);
  if (found == 0 || version[0] < '6' || version[0] > '9') {
    logC51Failure(static_cast<int>(readable(path) ? C51Failure::Unusable : C51Failure::Unreadable));
    return false;
  }
  if (!readable(path)) {
    logC51Failure(static_cast<int>(C51Failure::Unreadable));
    return false;
  }
  return true;
}

void logC51Failure(int kind) {
  std::FILE* log = std::fopen(c51LogPath().c_str(), "w");
  if (!log) return;
  if (kind >= 1 && kind <= 4) std::fprintf(log, "%s\n", kFailureLines[kind - 1]);
  const OsVersionInfo os = systemVersion();
  std::fprintf(log, "\nSystem Information:\n===================\n");
  std::fprintf(log, "dwOSVersionInfoSize=%d\n", static_cast<int>(os.size));
  std::fprintf(log, "dwMajorVersion=%d\n", static_cast<int>(os.major));
  std::fprintf(log, "dwMinorVersion=%d\n", static_cast<int>(os.minor));
  std::fprintf(log, "dwBuildNumber=%d\n", static_cast<int>(os.build));
  std::fprintf(log, "dwPlatformId=%d\n", static_cast<int>(os.platformId));
  std::fprintf(log, "szCSDVersion=%s\n", os.csdVersion);
  std::fprintf(log, "\nNorvane EC++ Binary Folder = '%s'\n", platform::RunningProgramFolder().c_str());
  if (std::optional<std::string> root = keilRoot()) {
    const std::string path = compilerPath(*root);
    struct stat info;
    if (::stat(path.c_str(), &info) == 0) {
      char version[32] = {};
      std::string pathCopy = path;
      getProductVersion(pathCopy.data(), version);
      std::fprintf(log, "Keil uVision2 Folder = '%s'\n", root->c_str());
      std::fprintf(log, "Version of C51 = %s\n", version);
      if (kind == static_cast<int>(C51Failure::Unusable)) {
        std::fprintf(log, "3. %llX\n", static_cast<unsigned long long>(info.st_size));
      }
      if (!readable(path)) std::fprintf(log, "'%s' does not exist.\n", path.c_str());
    }
  }
  std::fclose(log);
}
