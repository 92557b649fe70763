// Parser of s51's "Stop at" records and memory dumps. A dump line starts
// with its address; a named SFR line ("0x81 SP:") carries its value as the
// 0x.. token, other lines carry bytes from the first column after the
// address in steps of three up to the next line's address (s51 groups bytes by instruction, so the count
// varies from line to line).
#include "debug/simulator/tests/S51Output.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

// POSIX leaves this declaration to the program; RunS51 passes it on so that the child gets the
// same environment.
extern char** environ;

namespace {

// Keeps empty lines, because ParseS51Stops finds the registers by their distance from the "Stop
// at" line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

unsigned long HexAfter(const std::string& line, const std::string& key) {
  const size_t at = line.find(key);
  // A missing key reads as 0, the same as a real zero.
  if (at == std::string::npos) return 0;
  return std::strtoul(line.c_str() + at + key.size(), nullptr, 16);
}

bool StartsWithAddress(const std::string& line, uint32_t& address) {
  if (line.size() < 4 || line[0] != '0' || line[1] != 'x') return false;
  char* end = nullptr;
  address = static_cast<uint32_t>(std::strtoul(line.c_str() + 2, &end, 16));
  // At least one digit and then a blank are required, so "0x81 SP:" passes and a bare "0x" does
  // not.
  return end != line.c_str() + 2 && *end == ' ';
}

// Reads one dump that starts at lines[i] and covers [first, last].
size_t ParseDump(const std::vector<std::string>& lines, size_t i, uint32_t last, std::map<uint32_t, uint8_t>& out) {
  // The returned index is that of the line after the dump, where the next dump can begin.
  while (i < lines.size()) {
    uint32_t address;
    if (!StartsWithAddress(lines[i], address)) break;
    // Used when no higher address follows, as on the last line of the text. Otherwise lines at
    // 0x00 and 0x03 mean that the first carries three bytes.
    uint32_t nextAddress = last + 1;
    uint32_t probe;
    if (i + 1 < lines.size() && StartsWithAddress(lines[i + 1], probe) && probe > address) nextAddress = probe;
    const std::string& line = lines[i];
    const size_t colon = line.find(':');
    // Only a colon near the start marks a named SFR. The blank in the key " 0x" passes over the
    // address at the start of the line, which has none before it.
    if (colon != std::string::npos && colon < 26) {
      out[address] = static_cast<uint8_t>(HexAfter(line, " 0x"));
    } else {
      size_t column = line.find(' ');
      column = line.find_first_not_of(' ', column);
      // Stopping at nextAddress keeps text to the right of the bytes from being read as data; the
      // column test ends a short line early.
      for (uint32_t a = address; a < nextAddress && column != std::string::npos && column + 2 <= line.size();
           ++a, column += 3)
        out[a] = static_cast<uint8_t>(std::strtoul(line.substr(column, 2).c_str(), nullptr, 16));
    }
    ++i;
    // Without this stop the next dump would be swallowed: after internal RAM up to 0x7F, the SFR
    // lines continue with the higher address 0x80.
    if (address >= last || nextAddress > last) break;
  }
  return i;
}

}  // namespace

std::vector<S51Stop> ParseS51Stops(const std::string& text) {
  std::vector<S51Stop> stops;
  const std::vector<std::string> lines = Lines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // A record needs the six lines after its first one; one cut off by the end of the text is
    // skipped.
    if (line.rfind("Stop at 0x", 0) != 0 || i + 6 >= lines.size()) continue;
    S51Stop stop;
    stop.pc = static_cast<uint32_t>(HexAfter(line, "Stop at 0x"));
    const size_t stepped = line.find("stepped ");
    if (stepped != std::string::npos) stop.ticks = static_cast<unsigned>(std::atoi(line.c_str() + stepped + 8));
    std::istringstream regs(lines[i + 2]);
    for (uint8_t& r : stop.r) {
      std::string token;
      regs >> token;
      // A missing token is an empty string, which converts to 0.
      r = static_cast<uint8_t>(std::strtoul(token.c_str(), nullptr, 16));
    }
    stop.a = static_cast<uint8_t>(HexAfter(lines[i + 3], "ACC= 0x"));
    stop.b = static_cast<uint8_t>(HexAfter(lines[i + 3], "B= 0x"));
    stop.psw = static_cast<uint8_t>(HexAfter(lines[i + 4], "PSW= 0x"));
    stop.sp = static_cast<uint8_t>(HexAfter(lines[i + 5], "SP 0x"));
    stop.dptr = static_cast<uint16_t>(HexAfter(lines[i + 6], "DPTR= 0x"));
    stops.push_back(stop);
  }
  return stops;
}

// Each entry is the total so far, not the ticks of one run: runs of 12 and 30 ticks give 12 and
// 42.
std::vector<uint64_t> S51RunTicks(const std::string& text) {
  std::vector<uint64_t> ticks;
  uint64_t total = 0;
  for (const std::string& line : Lines(text)) {
    if (line.rfind("Simulated ", 0) != 0) continue;
    total += std::strtoull(line.c_str() + 10, nullptr, 10);
    ticks.push_back(total);
  }
  return ticks;
}

std::optional<S51Final> ParseS51Final(const std::string& text) {
  const std::vector<S51Stop> stops = ParseS51Stops(text);
  if (stops.empty()) return std::nullopt;
  S51Final final;
  final.stop = stops.back();
  const std::vector<std::string> lines = Lines(text);
  size_t i = 0;
  for (; i < lines.size(); ++i) {
    if (lines[i].rfind("Simulated ", 0) == 0) {
      // Takes the first "Simulated" line only; S51RunTicks adds up several.
      final.ticks = std::strtoull(lines[i].c_str() + 10, nullptr, 10);
      break;
    }
  }
  // The dumps follow the "Host usage" line.
  while (i < lines.size() && lines[i].rfind("0x", 0) != 0) ++i;
  // The dumps must come in this order, internal RAM, SFRs, external RAM, as each call starts where
  // the last one ended.
  i = ParseDump(lines, i, 0x7F, final.iram);
  i = ParseDump(lines, i, 0xFF, final.sfr);
  ParseDump(lines, i, 0x3FF, final.xram);
  // Every address must have been seen, so an incomplete dump gives no result instead of a partly
  // filled one.
  if (final.iram.size() != 128 || final.sfr.size() != 128 || final.xram.size() != 0x400) return std::nullopt;
  return final;
}

// The fills zero both RAMs before the program is loaded, matching the zeroed arrays of a new
// FlatHost, and the closing quit ends the session after the caller's commands.
std::string S51Commands(const std::string& ihxPath, const std::vector<std::string>& commands) {
  std::string text = "fill iram 0 0xff 0\nfill xram 0 0xffff 0\nfile \"" + ihxPath + "\"\n";
  for (const std::string& c : commands) text += c + "\n";
  return text + "quit\n";
}

// Both tools are needed, since RunS51 starts s51 through timeout. An unset PATH counts as an empty
// one, so nothing is found.
bool S51Available() {
  for (const char* tool : {"s51", "timeout"}) {
    const char* path = std::getenv("PATH");
    bool found = false;
    std::istringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
      if (!dir.empty() && access((dir + "/" + tool).c_str(), X_OK) == 0) found = true;
    if (!found) return false;
  }
  return true;
}

// Commands and output go through temporary files, so neither side can block on a full pipe while
// the parent waits.
std::optional<std::string> RunS51(const std::string& commands, const char* type) {
  char inName[] = "/tmp/glimmer-s51-in-XXXXXX";
  char outName[] = "/tmp/glimmer-s51-out-XXXXXX";
  const int in = mkstemp(inName);
  const int out = mkstemp(outName);
  if (in < 0 || out < 0) return std::nullopt;
  if (write(in, commands.data(), commands.size()) != static_cast<ssize_t>(commands.size())) return std::nullopt;
  // The child's descriptor shares this file offset; without the rewind s51 would start reading at
  // the end of its commands.
  lseek(in, 0, SEEK_SET);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in, 0);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  // Both streams share one open file and so one offset, which keeps them from overwriting each
  // other.
  posix_spawn_file_actions_adddup2(&actions, out, 2);
  const char* argv[] = {"timeout", "60", "s51", "-b", "-t", type, nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "timeout", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The child has its own duplicates, so the parent can close these before waiting.
  close(in);
  close(out);
  std::optional<std::string> result;
  if (spawned == 0) {
    int status = 0;
    // A signal can interrupt the wait; only then is it repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The exit status is not examined: a run ended by the 60-second limit returns whatever it had
    // written.
    result = ReadTextFile(outName);
  }
  unlink(inName);
  unlink(outName);
  return result;
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string FixtureDir() {
  // The source tree the build was made from, so that the tests find their
  // fixtures from any folder.
  return std::string(GLIMMER_SOURCE_DIR) + "/debug/simulator/tests/fixtures";
}
