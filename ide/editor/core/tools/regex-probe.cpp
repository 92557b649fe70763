// regex-probe: compiles a pattern with the editor's regular expressions
// and matches it against every line of the files named (or
// of standard input), printing each matching line's number, the start and
// length of the match and its text; with --sub also the substitution of
// the template. --dump prints the program and its start information,
// --plain searches with FindStringInLine instead, --unescape turns the C
// escapes of the find dialogs into control characters first.
// Exit status: 0 when a line matched, 1 when none did, 2 on an error.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "ide/editor/core/EditorCore.h"

namespace {

void Usage(std::FILE* to) {
  std::fprintf(to,
               "usage: regex-probe [-i] [-w] [--plain] [--unescape] [--dump] [--sub TEMPLATE] PATTERN [FILE...]\n"
               "  -i          ignore case (the pattern is folded)\n"
               "  -w          whole words (with --plain)\n"
               "  --plain     search the pattern as plain text (FindStringInLine)\n"
               "  --unescape  replace the C escapes of the pattern first (\\t, \\n, ...)\n"
               "  --dump      print the compiled program and its start information\n"
               "  --sub T     print the substitution of template T for each match\n"
               "Prints LINE:START:LENGTH:TEXT for every matching line.\n");
}

// Prints a text with control characters as C escapes.
std::string Printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '\\') out += "\\\\";
    else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else out += static_cast<char>(c);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  bool ignoreCase = false, wholeWord = false, plain = false, unescape = false, dump = false;
  const char* templ = nullptr;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-i") ignoreCase = true;
    else if (a == "-w") wholeWord = true;
    else if (a == "--plain") plain = true;
    else if (a == "--unescape") unescape = true;
    else if (a == "--dump") dump = true;
    else if (a == "--sub" && i + 1 < argc) templ = argv[++i];
    else if (a == "-h" || a == "--help") {
      Usage(stdout);
      return 0;
    } else if (a == "--") {
      for (++i; i < argc; ++i) args.emplace_back(argv[i]);
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "regex-probe: unknown option %s\n", a.c_str());
      Usage(stderr);
      return 2;
    } else args.push_back(a);
  }
  if (args.empty()) {
    Usage(stderr);
    return 2;
  }
  std::string pattern = args[0];
  if (unescape) pattern = UnescapeSearchText(pattern);
  CRegExp re(pattern.c_str(), ignoreCase);
  if (!plain && !re.Program()->IsCompiled()) {
    std::fprintf(stderr, "regex-probe: error %d: %s\n", re.ErrorCode(), re.ErrorText().c_str());
    return 2;
  }
  if (dump && !plain) {
    CRegExpProgram* p = re.Program();
    std::printf("size %d, start character %s, anchored %s, required \"%s\"\n", p->ProgramSize(),
                p->StartCharacter() ? Printable(std::string(1, p->StartCharacter())).c_str() : "none",
                p->IsAnchored() ? "yes" : "no", Printable(p->RequiredSubstring()).c_str());
    std::fputs(p->Dump().c_str(), stdout);
  }
  std::vector<std::string> files(args.begin() + 1, args.end());
  if (files.empty()) files.emplace_back("-");
  bool matched = false;
  for (const std::string& file : files) {
    std::ifstream stream;
    std::istream* in = &std::cin;
    if (file != "-") {
      stream.open(file, std::ios::binary);
      if (!stream) {
        std::fprintf(stderr, "regex-probe: cannot open %s: %s\n", file.c_str(), std::strerror(errno));
        return 2;
      }
      in = &stream;
    }
    int number = 0;
    for (std::string line; std::getline(*in, line);) {
      ++number;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      int start = -1, length = 0;
      if (plain) {
        start = FindStringInLine(line.data(), line.size(), pattern.c_str(), wholeWord);
        length = static_cast<int>(pattern.size());
      } else if (re.Match(line.data(), line.size(), 0)) {
        start = re.MatchStart(0);
        length = re.MatchLength(0);
      }
      if (start < 0) continue;
      matched = true;
      std::string prefix = files.size() > 1 ? file + ":" : "";
      std::printf("%s%d:%d:%d:%s", prefix.c_str(), number, start, length,
                  Printable(line.substr(static_cast<size_t>(start), static_cast<size_t>(length))).c_str());
      if (templ != nullptr && !plain) std::printf(":%s", Printable(re.Substitute(templ)).c_str());
      std::printf("\n");
    }
  }
  return matched ? 0 : 1;
}
