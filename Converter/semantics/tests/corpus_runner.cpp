// The semantic corpus runner.
//
//   sem-corpus check ECPP_SEM FOLDER
//     runs ecpp-sem on every source of FOLDER (.c, .ecpp, .cpp, .i) and compares the
//     set of (line, number) pairs of its errors and warnings with the pairs
//     marked in the source ("// expect T205", several numbers separated by
//     blanks; "error" for an error without a catalogue number); a source
//     without markers must give none. Exit 0 when every
//     source agrees, 1 otherwise (each disagreement is listed).
//
//     With PRELUDE (sem-corpus check ECPP_SEM FOLDER PRELUDE), each source
//     whose first line is not "// ec++ only" (followed by the reason) also
//     goes to "g++ -std=c++98 -fsyntax-only -include PRELUDE -x c++", which
//     must reject exactly the sources that give an error. A source NAME.c
//     beside a NAME.dump is a tree shape: the output of "ecpp-sem --dump
//     --types NAME.c", run in the folder, must equal the file; a NAME.messages
//     beside it holds the exact diagnostic lines of "ecpp-sem NAME.c", run
//     in the folder, notes included, so that their texts are checked too. A line
//     "// ecpp-sem options: ..." among the first lines gives the tool more
//     options (--rtx, --library NAME) for that source.
//
//   sem-corpus update ECPP_SEM FOLDER
//     rewrites every NAME.dump and NAME.messages of FOLDER from the tool's output (for a
//     developer who changed a shape on purpose; the diff is the review).
//
//
//   The programs of tests/run are built and compared by ecpp-e2e (its
//   README), not here.
#include <sys/wait.h>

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
    if (entry.is_regular_file() && (ext == ".c" || ext == ".ecpp" || ext == ".cpp" || ext == ".i"))
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

Pairs markedPairs(const fs::path& file) {
  Pairs pairs;
  std::ifstream in(file);
  std::string line;
  static const std::regex marker(R"(//\s*expect((\s+(T\d+|error))+))");
  static const std::regex number(R"(T(\d+)|error)");
  for (int n = 1; std::getline(in, line); ++n) {
    std::smatch m;
    if (!std::regex_search(line, m, marker)) continue;
    std::string list = m[1].str();
    for (std::sregex_iterator it(list.begin(), list.end(), number), end; it != end; ++it)
      pairs.insert({n, (*it)[1].matched ? std::stoi((*it)[1].str()) : 0});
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

// The (line, number) pairs of the error and warning lines of one file; an
// error without a catalogue number is number 0, a warning without one is
// listed apart.
Pairs reportedPairs(const std::string& output, const std::string& fileName, std::vector<std::string>& unnumbered) {
  Pairs pairs;
  static const std::regex diagnostic(R"(^(.*):(\d+): (error|warning|fatal) +(T(\d+))? ?: .*$)");
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch m;
    if (!std::regex_match(line, m, diagnostic)) continue;
    if (fs::path(m[1].str()).filename() != fs::path(fileName).filename()) continue;
    if (m[5].matched)
      pairs.insert({std::stoi(m[2].str()), std::stoi(m[5].str())});
    else if (m[3].str() != "warning")
      pairs.insert({std::stoi(m[2].str()), 0});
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

// The first lines of a source: whether it is EC++ only, and the tool
// options it asks for.
struct Header {
  bool ecppOnly = false;
  std::string options;
};

Header readHeader(const fs::path& file) {
  Header header;
  std::ifstream in(file);
  std::string line;
  static const std::string optionsMark = "// ecpp-sem options:";
  for (int n = 1; n <= 5 && std::getline(in, line); ++n) {
    if (n == 1 && line.rfind("// ec++ only", 0) == 0) header.ecppOnly = true;
    if (line.rfind(optionsMark, 0) == 0) header.options = line.substr(optionsMark.size());
  }
  return header;
}

bool hasErrorLine(const std::string& output, const std::string& fileName) {
  static const std::regex errorLine(R"(^(.*):(\d+): (error|fatal) .*$)");
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch m;
    if (std::regex_match(line, m, errorLine) && fs::path(m[1].str()).filename() == fs::path(fileName).filename())
      return true;
  }
  return false;
}

// The tool's output for a source, run in its folder so that positions name
// the file alone.
std::string outputInFolder(const std::string& tool, const fs::path& file, const std::string& options) {
  std::string command = "cd " + quoted(file.parent_path().string()) + " && " + quoted(fs::absolute(tool).string()) +
                        options + " " + quoted(file.filename().string()) + " 2>&1";
  return run(command).first;
}

// The tree of a source.
std::string dumpOf(const std::string& tool, const fs::path& file, const Header& header) {
  return outputInFolder(tool, file, " --dump --types" + header.options);
}

// The diagnostic lines of a source, run in its folder, each ended by a
// line end.
std::string messagesOf(const std::string& tool, const fs::path& file, const Header& header) {
  static const std::regex diagnostic(R"(^.*:\d+: (error|warning|fatal|note) .*$)");
  std::istringstream lines(outputInFolder(tool, file, header.options));
  std::string line, text;
  while (std::getline(lines, line))
    if (std::regex_match(line, diagnostic)) text += line + '\n';
  return text;
}

std::string readWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int check(const std::string& tool, const fs::path& folder, const std::string& prelude) {
  int failures = 0, count = 0;
  for (const fs::path& file : sources(folder)) {
    ++count;
    Header header = readHeader(file);
    auto [output, status] = run(quoted(tool) + header.options + " " + quoted(file.string()) + " 2>&1");
    std::vector<std::string> unnumbered;
    Pairs expected = markedPairs(file);
    Pairs got = reportedPairs(output, file.filename().string(), unnumbered);
    bool crashed = status > 2;
    if (got != expected || !unnumbered.empty() || crashed) {
      ++failures;
      std::cout << file.string() << ": expected" << describe(expected) << ", got" << describe(got)
                << (crashed ? " (ecpp-sem ended with status " + std::to_string(status) + ")" : "") << '\n';
      for (const std::string& line : unnumbered) std::cout << "  " << line << '\n';
    }
    if (!prelude.empty() && !header.ecppOnly) {
      bool rejects = hasErrorLine(output, file.filename().string());
      auto [gxx, gxxStatus] = run("g++ -std=c++98 -fsyntax-only -include " + quoted(prelude) + " -x c++ " +
                                  quoted(file.string()) + " 2>&1");
      if ((gxxStatus != 0) != rejects) {
        ++failures;
        std::cout << file.string() << ": ecpp-sem " << (rejects ? "rejects" : "accepts") << " it, g++ "
                  << (gxxStatus != 0 ? "rejects" : "accepts") << " it\n" << gxx;
      }
    }
    fs::path golden = fs::path(file).replace_extension(".dump");
    if (fs::exists(golden) && dumpOf(tool, file, header) != readWhole(golden)) {
      ++failures;
      std::cout << file.string() << ": the tree differs from " << golden.filename().string()
                << " (sem-corpus update rewrites it)\n";
    }
    fs::path messages = fs::path(file).replace_extension(".messages");
    if (fs::exists(messages)) {
      std::string got = messagesOf(tool, file, header);
      if (got != readWhole(messages)) {
        ++failures;
        std::cout << file.string() << ": the messages differ from " << messages.filename().string()
                  << " (sem-corpus update rewrites it); got:\n" << got;
      }
    }
  }
  if (count == 0) {
    std::cout << folder.string() << ": no sources\n";
    return 1;
  }
  return failures == 0 ? 0 : 1;
}

int update(const std::string& tool, const fs::path& folder) {
  for (const fs::path& file : sources(folder)) {
    fs::path golden = fs::path(file).replace_extension(".dump");
    if (fs::exists(golden)) {
      std::ofstream(golden, std::ios::binary) << dumpOf(tool, file, readHeader(file));
      std::cout << "wrote " << golden.string() << '\n';
    }
    fs::path messages = fs::path(file).replace_extension(".messages");
    if (fs::exists(messages)) {
      std::ofstream(messages, std::ios::binary) << messagesOf(tool, file, readHeader(file));
      std::cout << "wrote " << messages.string() << '\n';
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "check" && (argc == 4 || argc == 5)) return check(argv[2], argv[3], argc == 5 ? argv[4] : "");
  if (mode == "update" && argc == 4) return update(argv[2], argv[3]);
  std::cerr << "usage: sem-corpus check ECPP_SEM FOLDER [PRELUDE] | sem-corpus update ECPP_SEM FOLDER\n";
  return 2;
}
