// libFuzzer target of the editor core: the regular-expression compiler and
// matcher and the text buffer's loader.
//
// Byte 0 chooses. Even: a regular expression. The bytes up to the first
// line feed are the pattern (bit 1 of byte 0: ignore case), each further
// line a subject; a match must lie inside its subject, MatchText must be
// that part of it, a second Match must give the same result, and
// Substitute must not fault. Odd: a file. The rest of the input is written
// to a file and loaded with the separator mode (byte 0 >> 1) % 4 - 1; the
// lines must hold every byte, a load shared among threads must give the
// same lines, a save in the same mode must give the file
// back byte for byte, and edits at positions taken from the input, undone,
// must give the loaded lines back, CRs inside lines included.
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ide/editor/core/EditorCore.h"

namespace {

// A failed check names its line before aborting, so a finding says which
// property broke.
#define Check(ok) CheckAt((ok), __LINE__)
void CheckAt(bool ok, int line) {
  if (ok) return;
  std::fprintf(stderr, "editor_core_fuzz: the check on line %d failed\n", line);
  std::abort();
}

void FuzzRegExp(uint8_t selector, const char* data, size_t size) {
  std::string input(data, size);
  size_t lf = input.find('\n');
  std::string pattern = input.substr(0, lf);
  if (pattern.size() > 200) pattern.resize(200);
  for (char& c : pattern)
    if (c == '\0') c = ' ';  // patterns are NUL-terminated; subjects carry their length
  CRegExp re(pattern.c_str(), (selector & 2) != 0);
  re.Program()->SetStepLimit(200000);
  std::vector<std::string> subjects;
  if (lf != std::string::npos) {
    std::istringstream rest(input.substr(lf + 1));
    for (std::string line; std::getline(rest, line) && subjects.size() < 16;) subjects.push_back(line.substr(0, 512));
  }
  if (subjects.empty()) subjects.emplace_back("");
  for (const std::string& s : subjects) {
    bool found = re.Match(s.data(), s.size(), 0);
    if (s.find('\0') == std::string::npos) {
      // Without a NUL byte the C-string form sees the same subject.
      const int start = found ? re.MatchStart(0) : -1, length = found ? re.MatchLength(0) : -1;
      Check(re.Match(s.c_str()) == found);
      Check(!found || (re.MatchStart(0) == start && re.MatchLength(0) == length));
    }
    if (!found) {
      Check(re.SubMatchCount() == -1);
      continue;
    }
    int start = re.MatchStart(0), length = re.MatchLength(0);
    Check(start >= 0 && length >= 0 && static_cast<size_t>(start) + static_cast<size_t>(length) <= s.size());
    Check(re.MatchText(0) == s.substr(static_cast<size_t>(start), static_cast<size_t>(length)));
    int count = re.SubMatchCount();
    Check(count >= 0 && count <= 9);
    for (int i = 1; i <= count; ++i) {
      int gs = re.MatchStart(i), gl = re.MatchLength(i);
      if (gs >= 0 && gl >= 0) Check(static_cast<size_t>(gs) + static_cast<size_t>(gl) <= s.size());
    }
    std::string sub = re.Substitute("<&|\\1|\\9|\\\\|\\&>");
    Check(sub.size() <= 16 + 3 * s.size());
    Check(re.Match(s.data(), s.size(), 0));
    Check(re.MatchStart(0) == start && re.MatchLength(0) == length);
  }
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void FuzzLoader(uint8_t selector, const char* data, size_t size) {
  static const std::string folder = [] {
    char tmpl[] = "/tmp/editor-core-fuzz-XXXXXX";
    return std::string(mkdtemp(tmpl));
  }();
  std::string path = folder + "/in.txt", saved = folder + "/out.txt";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
  }
  int mode = (selector >> 1) % 4 - 1;
  CLucidTextBuffer buffer;
  Check(buffer.LoadFromFile(path, mode));
  Check(buffer.GetLineCount() >= 1);
  static const size_t kSeparatorLength[] = {2, 2, 1};
  size_t total = 0;
  std::vector<std::string> lines;
  for (int i = 0; i < buffer.GetLineCount(); ++i) {
    total += static_cast<size_t>(buffer.GetLineLength(i));
    lines.emplace_back(buffer.GetLine(i));
  }
  total += kSeparatorLength[buffer.GetCRLFMode()] * static_cast<size_t>(buffer.GetLineCount() - 1);
  Check(total == size);
  {
    // Shared among 2 to 7 threads in parts of about equal size: the same lines.
    const int threads = 2 + (selector >> 3) % 6;
    CLucidTextBuffer shared;
    shared.SetLoadSplit({1, 1 + size / static_cast<size_t>(threads), threads});
    Check(shared.LoadFromFile(path, mode));
    Check(shared.GetCRLFMode() == buffer.GetCRLFMode());
    Check(static_cast<size_t>(shared.GetLineCount()) == lines.size());
    for (size_t i = 0; i < lines.size(); ++i) Check(shared.GetLine(static_cast<int>(i)) == lines[i]);
  }
  Check(buffer.SaveToFile(saved, CRLF_MODE_AUTO));
  Check(ReadAll(saved) == std::string(data, size));
  if (size < 4) return;
  // Edits from the input's first bytes, then all undone.
  int edits = 0;
  for (size_t i = 0; i + 3 < size && edits < 8; i += 4, ++edits) {
    int line = static_cast<unsigned char>(data[i]) % buffer.GetLineCount();
    int ch = static_cast<unsigned char>(data[i + 1]) % (buffer.GetLineLength(line) + 1);
    if (data[i + 2] & 1) {
      int endLine = std::min(buffer.GetLineCount() - 1, line + (static_cast<unsigned char>(data[i + 3]) % 3));
      int endChar = static_cast<unsigned char>(data[i + 3]) % (buffer.GetLineLength(endLine) + 1);
      if (endLine == line && endChar < ch) std::swap(ch, endChar);
      buffer.DeleteText(nullptr, line, ch, endLine, endChar, CE_ACTION_DELETE);
    } else {
      static const char* kTexts[] = {"x", "ab\r\ncd", "\r\n", "tail\rnext", "\n"};
      int endLine = 0, endChar = 0;
      buffer.InsertText(nullptr, line, ch, kTexts[static_cast<unsigned char>(data[i + 3]) % 5], endLine, endChar,
                        CE_ACTION_TYPING);
    }
  }
  CTextPos cursor;
  while (buffer.CanUndo()) Check(buffer.Undo(cursor));
  Check(static_cast<size_t>(buffer.GetLineCount()) == lines.size());
  for (size_t i = 0; i < lines.size(); ++i) Check(buffer.GetLine(static_cast<int>(i)) == lines[i]);
  Check(!buffer.IsModified());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* rest = reinterpret_cast<const char*>(data + 1);
  if (data[0] & 1) FuzzLoader(data[0], rest, size - 1);
  else FuzzRegExp(data[0], rest, size - 1);
  return 0;
}
