// The editor's regular expressions against `grep -cE` on the
// same file and pattern (IDE.md: no slower than grep -E, compiled once).
// A generated source file of about 32 MB is searched for the lines that
// match, two ways: line by line over the buffer's lines (one Match call per
// line, as the text view's find runs), and by the block search
// (CRegExp::MatchLine, as Find in Files and counting run: the literal every
// match holds is looked for over the whole text, and only the lines holding
// it are tried). For each pattern, best of three each: the line-by-line
// time, the block time over the text in memory, the block time with the
// file read in 1 MB blocks into a reused buffer (what grep does), grep's time, the ratios
// grep / block and grep / file (target >= 1.0) and whether the counts of
// matching lines of all three agree. `regex_search_bench --mb N` sets the
// size; `--pattern P` (or `--ipattern P`, ignoring case) measures only the
// patterns given.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BestOfThree.h"
#include "ide/editor/core/EditorCore.h"

extern char** environ;

namespace {


// grep -cE PATTERN FILE in the C locale; returns the count, -1 on failure.
long GrepCount(const std::string& pattern, bool ignoreCase, const std::string& path) {
  int pipefd[2];
  if (pipe(pipefd) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipefd[0]);
  const char* argv[] = {"grep", ignoreCase ? "-ciE" : "-cE", "--", pattern.c_str(), path.c_str(), nullptr};
  std::vector<std::string> env{"LC_ALL=C"};
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "LC_", 3) != 0 && std::strncmp(*e, "LANG", 4) != 0) env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t child = 0;
  int rc = posix_spawnp(&child, "grep", &actions, nullptr, const_cast<char**>(argv), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipefd[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; rc == 0 && (n = read(pipefd[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(pipefd[0]);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  return out.empty() ? -1 : std::atol(out.c_str());
}

// Reads the file in 1 MB blocks into one reused buffer, as Find in Files
// does, and hands each block's whole lines to search; the sum of its counts.
long SearchFileInBlocks(const std::string& path, const std::function<long(std::string_view)>& search) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  std::vector<char> buffer(1 << 20);
  size_t have = 0;
  long count = 0;
  for (;;) {
    if (have == buffer.size()) buffer.resize(2 * buffer.size());  // a line longer than the buffer
    const ssize_t n = ::read(fd, buffer.data() + have, buffer.size() - have);
    if (n <= 0) break;
    have += static_cast<size_t>(n);
    const void* last = memrchr(buffer.data(), '\n', have);
    if (last == nullptr) continue;
    const size_t whole = static_cast<size_t>(static_cast<const char*>(last) - buffer.data()) + 1;
    count += search(std::string_view(buffer.data(), whole));
    std::memmove(buffer.data(), buffer.data() + whole, have - whole);
    have -= whole;
  }
  if (have > 0) count += search(std::string_view(buffer.data(), have));
  ::close(fd);
  return count;
}

void WriteSource(const std::string& path, size_t bytes) {
  static const char* kLines[] = {
      "#include <stdio.h>",
      "int main(int argc, char **argv)",
      "  for (i = 0; i < count; i++) total += values[i] * 3.25;",
      "  printf(\"%d items, %s\\n\", count, name);",
      "  if (foobaz != NULL && x_limit_y) return -1;",
      "  /* a comment about the barbaz loop */",
      "  unsigned char buffer[256];",
      "}",
      "",
      "static int helper_function_with_a_long_name(void) { return 42; }",
      "#define TIMER0_REG 0x8C",
      "  volatile unsigned char status_flags;",
      "static  int counter = 0;  /* Volatile state */",
      "  a = b + c;",
  };
  std::ofstream out(path, std::ios::binary);
  uint32_t seed = 7;
  size_t written = 0;
  std::string chunk;
  while (written < bytes) {
    chunk.clear();
    for (int i = 0; i < 4096; ++i) {
      seed = seed * 1103515245u + 12345u;
      chunk += kLines[(seed >> 16) % (sizeof kLines / sizeof kLines[0])];
      chunk += '\n';
    }
    out << chunk;
    written += chunk.size();
  }
}

}  // namespace

int main(int argc, char** argv) {
  size_t mb = 32;
  struct SPattern {
    const char* text;
    bool ignoreCase;
  };
  std::vector<SPattern> patterns = {
      {"volatile", false}, {"VOLATILE", true}, {"^#define", false}, {"[A-Z_][A-Z0-9_]*_REG", false},
      {"(volatile|static) +int", false}, {"a.*b.*c", false},
      {"printf", false}, {"^#include", false}, {"[0-9]+\\.[0-9]+", false}, {"(foo|bar)baz", false},
      {"x_[a-z]*_y", false}, {"\\<int\\>", false}, {"a.*b.*c.*z", false}, {"zzz", false},
  };
  std::vector<SPattern> chosen;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--mb") == 0) mb = static_cast<size_t>(std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--pattern") == 0) chosen.push_back({argv[i + 1], false});
    if (std::strcmp(argv[i], "--ipattern") == 0) chosen.push_back({argv[i + 1], true});
  }
  if (!chosen.empty()) patterns = chosen;
  std::string folder = std::filesystem::temp_directory_path() / ("regex_search_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::string path = folder + "/source.c";
  WriteSource(path, mb << 20);
  CLucidTextBuffer buffer;
  buffer.LoadFromFile(path);
  std::string text;  // the file's bytes, for the block search in memory
  SearchFileInBlocks(path, [&](std::string_view t) {
    text.append(t);
    return 0L;
  });
  std::printf("file: %zu MB, %d lines\n", mb, buffer.GetLineCount());
  std::printf("%-26s %9s %9s %9s %9s %10s %9s %8s %s\n", "pattern", "lines s", "block s", "file s", "grep s",
              "grep/block", "grep/file", "lines", "agree");
  for (const SPattern& p : patterns) {
    const char* pattern = p.text;
    CRegExp re(pattern, p.ignoreCase);  // compiled once
    long byLine = 0, byBlock = 0, byFile = 0;
    auto searchLines = [&](CLucidTextBuffer& b) {
      long count = 0;
      for (int i = 0; i < b.GetLineCount(); ++i)
        if (re.Match(b.GetLineChars(i), static_cast<size_t>(b.GetLineLength(i)), 0)) ++count;
      // The buffer's last line is the empty one after the final LF, which
      // is no line of grep's.
      if (b.GetLineCount() > 0 && b.GetLineLength(b.GetLineCount() - 1) == 0 && re.Match("", 0, 0)) --count;
      return count;
    };
    auto searchBlock = [&](std::string_view t) {
      long count = 0;
      size_t contentEnd = 0;
      for (long at = 0; (at = re.MatchLine(t.data(), t.size(), static_cast<size_t>(at), contentEnd)) >= 0;
           at = static_cast<long>(contentEnd) + 1)
        ++count;
      return count;
    };
    double lines = bestOfThreeCall([&] { byLine = searchLines(buffer); return true; });
    double block = bestOfThreeCall([&] { byBlock = searchBlock(text); return true; });
    double file = bestOfThreeCall([&] { byFile = SearchFileInBlocks(path, searchBlock); return true; });
    long grepCount = -1;
    double grep = bestOfThreeCall([&] { grepCount = GrepCount(pattern, p.ignoreCase, path); return true; });
    const bool agree = byLine == grepCount && byBlock == grepCount && byFile == grepCount;
    std::printf("%-26s %9.3f %9.3f %9.3f %9.3f %10.2f %9.2f %8ld %s\n",
                (std::string(pattern) + (p.ignoreCase ? " (-i)" : "")).c_str(), lines, block, file, grep,
                grep / block, grep / file, byBlock,
                agree ? "yes"
                      : ("NO: lines " + std::to_string(byLine) + ", file " + std::to_string(byFile) + ", grep " +
                         std::to_string(grepCount))
                            .c_str());
  }
  std::filesystem::remove_all(folder);
  return 0;
}
