// The semantic corpus runner.
//
//   sem-corpus check ECPP_SEM FOLDER
//     runs ecpp-sem on every source of FOLDER (.c, .ecpp) and compares the
//     set of (line, number) pairs of its errors and warnings with the pairs
//     marked in the source ("// expect T205", several numbers separated by
//     blanks); a source without markers must give none. Exit 0 when every
//     source agrees, 1 otherwise (each disagreement is listed).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Pairs = std::set<std::pair<int, int>>;

std::vector<fs::path> sources(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".c" || ext == ".ecpp" || ext == ".cpp")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

Pairs markedPairs(const fs::path& file) {
  Pairs pairs;
  std::ifstream in(file);
  std::string line;
  static const std::regex marker(R"(//\s*expect((\s+T\d+)+))");
  static const std::regex number(R"(T(\d+))");
  for (int n = 1; std::getline(in, line); ++n) {
    std::smatch m;
    if (!std::regex_search(line, m, marker)) continue;
    std::string list = m[1].str();
    for (std::sregex_iterator it(list.begin(), list.end(), number), end; it != end; ++it)
      pairs.insert({n, std::stoi((*it)[1].str())});
  }
  return pairs;
}

// Runs a shell command; its standard output and exit status.
std::pair<std::string, int> run(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {"", -1};
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  int status = pclose(pipe);
  return {output, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0)};
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// The (line, number) pairs of the error and warning lines of one file.
Pairs reportedPairs(const std::string& output, const std::string& fileName, std::vector<std::string>& unnumbered) {
  Pairs pairs;
  static const std::regex diagnostic(R"(^(.*):(\d+): (error|warning|fatal error) (T(\d+))? ?: .*$)");
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch m;
    if (!std::regex_match(line, m, diagnostic)) continue;
    if (fs::path(m[1].str()).filename() != fs::path(fileName).filename()) continue;
    if (m[5].matched)
      pairs.insert({std::stoi(m[2].str()), std::stoi(m[5].str())});
    else
      unnumbered.push_back(line);
  }
  return pairs;
}

std::string describe(const Pairs& pairs) {
  std::string text;
  for (const auto& [line, number] : pairs) text += " " + std::to_string(line) + ":T" + std::to_string(number);
  return text.empty() ? " (none)" : text;
}

int check(const std::string& tool, const fs::path& folder) {
  int failures = 0, count = 0;
  for (const fs::path& file : sources(folder)) {
    ++count;
    auto [output, status] = run(quoted(tool) + " " + quoted(file.string()) + " 2>&1");
    std::vector<std::string> unnumbered;
    Pairs expected = markedPairs(file);
    Pairs got = reportedPairs(output, file.filename().string(), unnumbered);
    bool crashed = status > 2;
    if (got == expected && unnumbered.empty() && !crashed) continue;
    ++failures;
    std::cout << file.string() << ": expected" << describe(expected) << ", got" << describe(got)
              << (crashed ? " (ecpp-sem ended with status " + std::to_string(status) + ")" : "") << '\n';
    for (const std::string& line : unnumbered) std::cout << "  " << line << '\n';
  }
  if (count == 0) {
    std::cout << folder.string() << ": no sources\n";
    return 1;
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "check" && argc == 4) return check(argv[2], argv[3]);
  std::cerr << "usage: sem-corpus check ECPP_SEM FOLDER\n";
  return 2;
}
