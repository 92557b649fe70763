// Test helpers: a scratch folder with files, one in-process preprocessor run
// with its output, diagnostic stream and records, and a tokenizer that
// compares outputs by preprocessing tokens.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Converter/CppLib/pp.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pptest {

struct Record {
  int kind;
  std::string file;
  int line;
  int column;
  std::string text;
};

struct Result {
  int status = -1;
  std::string out;  // the output file, with the scratch folder's path removed
  std::string err;  // the diagnostic stream, likewise
  std::vector<Record> records;
};

class Scratch {
 public:
  Scratch() {
    char tmpl[] = "/tmp/pptest-XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::string& dir() const { return dir_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  void write(const std::string& name, const std::string& text) const {
    std::filesystem::path p(path(name));
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Removes the folder's path ("<dir>/") from a text.
  std::string strip(std::string s) const {
    std::string prefix = dir_ + "/";
    for (size_t at; (at = s.find(prefix)) != std::string::npos;) s.erase(at, prefix.size());
    return s;
  }

 private:
  std::string dir_;
};

// Runs the preprocessor in-process on `args` (program name added in front).
// When `outputName` is not empty it is appended as the output file.
inline Result run(const Scratch& sc, std::vector<std::string> args,
                  const std::string& outputName = "out.i", bool reset = true) {
  std::vector<std::string> all = {"/usr/bin/ecpp"};
  for (auto& a : args) all.push_back(a);
  if (!outputName.empty()) all.push_back(sc.path(outputName));
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  ErrMsgChain head{};
  Result r;
  testing::internal::CaptureStderr();
  if (reset) pp_reset();
  r.status = pp_main(static_cast<int>(all.size()), argv.data(), &head);
  r.err = sc.strip(testing::internal::GetCapturedStderr());
  for (ErrMsgChain* e = head.next; e; e = e->next)
    r.records.push_back({e->kind, sc.strip(e->file), e->line, e->column, sc.strip(e->text)});
  freeErrMsgChain(head.next);
  if (!outputName.empty()) r.out = sc.strip(sc.read(outputName));
  return r;
}

// Runs a program with an argument vector; returns its exit status and
// standard output. With `quiet` its diagnostic stream goes to /dev/null.
inline int runProgram(std::vector<std::string> args, std::string* out, bool quiet = false) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  if (quiet) posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return -1;
  }
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out->append(buf, n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Writes `text` as x.c and runs the preprocessor on it after `opts`.
inline Result runText(Scratch& sc, const std::string& text, std::vector<std::string> opts = {}) {
  sc.write("x.c", text);
  opts.push_back(sc.path("x.c"));
  return run(sc, opts);
}

// Whether a program can be found on PATH.
inline bool onPath(const std::string& program) {
  const char* path = getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// Splits preprocessed text into tokens, dropping line markers and white
// space, so that outputs can be compared as the compiler will see them.
inline std::vector<std::string> tokens(const std::string& text) {
  std::vector<std::string> out;
  size_t i = 0, n = text.size();
  auto isId = [](char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; };
  static const char* const kPunct[] = {"%:%:", "...", "<<=", ">>=", "->", "++", "--", "<<", ">>",
                                       "<=", ">=", "==", "!=", "&&", "||", "*=", "/=", "%=",
                                       "+=", "-=", "&=", "^=", "|=", "##", "<:", ":>", "<%",
                                       "%>", "%:"};
  bool lineStart = true;
  while (i < n) {
    char c = text[i];
    if (c == '\n') {
      lineStart = true;
      i++;
      continue;
    }
    if (isspace(static_cast<unsigned char>(c))) {
      i++;
      continue;
    }
    if (lineStart && c == '#' && i + 1 < n && text[i + 1] == ' ' && i + 2 < n &&
        isdigit(static_cast<unsigned char>(text[i + 2]))) {
      while (i < n && text[i] != '\n') i++;
      continue;
    }
    lineStart = false;
    size_t start = i;
    if (c == '"' || c == '\'') {
      i++;
      while (i < n && text[i] != c) {
        if (text[i] == '\\') i++;
        i++;
      }
      i++;
    } else if (isdigit(static_cast<unsigned char>(c)) ||
               (c == '.' && i + 1 < n && isdigit(static_cast<unsigned char>(text[i + 1])))) {
      while (i < n && (isId(text[i]) || text[i] == '.' ||
                       ((text[i] == '+' || text[i] == '-') && strchr("eEpP", text[i - 1]))))
        i++;
    } else if (isId(c)) {
      while (i < n && isId(text[i])) i++;
    } else {
      size_t len = 1;
      for (const char* p : kPunct)
        if (text.compare(i, strlen(p), p) == 0) {
          len = strlen(p);
          break;
        }
      i += len;
    }
    out.push_back(text.substr(start, i - start));
  }
  return out;
}

inline std::string joined(const std::vector<std::string>& toks) {
  std::string s;
  for (auto& t : toks) {
    if (!s.empty()) s += ' ';
    s += t;
  }
  return s;
}

// The tokens of a text, joined by single blanks.
inline std::string tokenText(const std::string& text) { return joined(tokens(text)); }

// Tokens that mcpp makes of a case, or, when mcpp is not installed, the
// tokens stored for it in a golden file (one line per case: name, a tab,
// the tokens). With PP_WRITE_GOLDEN set (mcpp needed) the file is written
// again from mcpp's output when the object goes away.
class PeerTokens {
 public:
  explicit PeerTokens(std::string goldenPath)
      : path_(std::move(goldenPath)),
        havePeer_(onPath("mcpp")),
        write_(getenv("PP_WRITE_GOLDEN") != nullptr) {
    std::ifstream in(path_);
    for (std::string line; std::getline(in, line);) {
      size_t tab = line.find('\t');
      if (tab != std::string::npos) golden_.emplace(line.substr(0, tab), line.substr(tab + 1));
    }
  }
  ~PeerTokens() {
    if (write_ && havePeer_) std::ofstream(path_, std::ios::binary) << newGolden_;
  }
  bool usable() const { return havePeer_ || !write_; }
  // The peer's tokens for `file` under case `name`; false when neither mcpp
  // nor a stored line gives them.
  bool get(const std::string& name, const std::string& file, std::string* want) {
    if (havePeer_) {
      std::string peerOut;
      if (runProgram({"mcpp", "-P", file}, &peerOut, true) != 0) return false;
      *want = tokenText(peerOut);
      newGolden_ += name + "\t" + *want + "\n";
      return true;
    }
    auto it = golden_.find(name);
    if (it == golden_.end()) return false;
    *want = it->second;
    return true;
  }

 private:
  std::string path_;
  bool havePeer_;
  bool write_;
  std::map<std::string, std::string> golden_;
  std::string newGolden_;
};

}  // namespace pptest
