// Reading s51's answers to "dump sfr 0x80 0xff 1" and "info memory".
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

// Turns the text s51 prints into two maps a test can look values up in: reset values of registers
// by name and memory sizes by name. ParseS51 takes plain text, so its input can come from
// RunCommand or ReadFile alike. It goes over the text once and sorts each line by its first two
// words; a line of neither kind is skipped.
struct S51Sfr {
  unsigned address;
  unsigned reset;
};

struct S51Output {
  std::map<std::string, S51Sfr> sfrs;        // by name
  std::map<std::string, unsigned> sizes;     // "iram", "sfr", "xram" from the address spaces
};

inline S51Output ParseS51(const std::string& text) {
  S51Output out;
  std::istringstream in(text);
  bool addressSpaces = false;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string first, second;
    words >> first >> second;
    // Size rows count only between these two headings, because a '-' in the first word is too weak
    // a sign by itself.
    if (line.rfind("Address spaces:", 0) == 0) addressSpaces = true;
    else if (line.rfind("Address decoders:", 0) == 0) addressSpaces = false;
    if (first.rfind("0x", 0) == 0 && first.size() == 4 && !second.empty() && second.back() == ':') {
      // 0x81 SP:   0b00000111 0x07 '.'   7
      std::string binary, hex;
      words >> binary >> hex;
      // For "0x81 SP:" the key loses its colon, giving sfrs["SP"] = {0x81, 0x07}.
      out.sfrs[second.substr(0, second.size() - 1)] = {static_cast<unsigned>(std::stoul(first, nullptr, 16)),
                                                       static_cast<unsigned>(std::stoul(hex, nullptr, 16))};
    } else if (addressSpaces && first.find('-') != std::string::npos) {
      std::string name;
      words >> name;
      out.sizes[name] = static_cast<unsigned>(std::stoul(second));
    }
  }
  return out;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a command and returns its standard output and exit status.
inline std::string RunCommand(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  int rc = pclose(pipe);
  // A command ended by a signal has no exit code, so it is reported as -1.
  if (status != nullptr) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}
