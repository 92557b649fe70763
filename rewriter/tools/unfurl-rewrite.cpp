// unfurl-rewrite [--flag N] [--out OUT] [--names FILE] [--fixlines FILE]... FILE
//
// Calls the Rewrite form the options name: --out the two-path form, --names
// the form with the caller's names (one a line, with --flag N, 1 by
// default), --fixlines the table pass with the tables of those fix-line
// files, --flag the IDE's form, none the plain form. Prints "rewrite
// RESULT"; exits 0 when the result is 1, 1 otherwise, 2 for a wrong
// command line.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <list>
#include <string>
#include <vector>

#include "rewriter/Unfurl.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: unfurl-rewrite [--flag N] [--out OUT] [--names FILE] [--fixlines FILE]... FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* out = nullptr;
  const char* namesFile = nullptr;
  const char* file = nullptr;
  bool hasFlag = false;
  int flag = 1;
  std::vector<std::string> fixLineFiles;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool more = i + 1 < argc;
    if (arg == "--flag" && more) {
      char* end = nullptr;
      flag = static_cast<int>(std::strtol(argv[++i], &end, 10));
      if (*end != '\0') return Usage();
      hasFlag = true;
    } else if (arg == "--out" && more) {
      out = argv[++i];
    } else if (arg == "--names" && more) {
      namesFile = argv[++i];
    } else if (arg == "--fixlines" && more) {
      fixLineFiles.push_back(argv[++i]);
    } else if (!arg.empty() && arg[0] != '-' && file == nullptr) {
      file = argv[i];
    } else {
      return Usage();
    }
  }
  if (file == nullptr) return Usage();
  int result = 0;
  if (out != nullptr) {
    result = Rewrite(file, out);
  } else if (namesFile != nullptr) {
    std::ifstream in(namesFile);
    if (!in) {
      std::fprintf(stderr, "unfurl-rewrite: cannot read %s\n", namesFile);
      return 2;
    }
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) names.push_back(line);
    }
    result = Rewrite(file, flag, names);
  } else if (!fixLineFiles.empty()) {
    std::list<CFixLine> tables;
    for (const std::string& path : fixLineFiles) {
      std::vector<CFixLine> read;
      if (!ReadFixLineFile(path, read)) {
        std::fprintf(stderr, "unfurl-rewrite: %s is no fix-line file\n", path.c_str());
        return 2;
      }
      tables.push_back(read.front());
    }
    result = Rewrite(file, &tables);
  } else if (hasFlag) {
    result = Rewrite(file, flag);
  } else {
    result = Rewrite(file);
  }
  std::printf("rewrite %d\n", result);
  return result == 1 ? 0 : 1;
}
