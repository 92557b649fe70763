// The tool output filters and the line splitter.
//
// The Keil filter looks for its key words as plain substrings, with regard
// to case, in table order; a line is kept once whatever number of them it
// holds. The sdcc filter recognises each tool's message forms by their
// shape (a file, a colon and a line number, then a kind word) and never by
// the text, so a message in any language of sdcc's own is recognised.
#include "ide/project/ToolOutputFilter.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace ide {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits at `pos` as a number (saturating), `pos` moved past them; -1 without any.
int ReadNumber(const std::string& s, std::size_t& pos) {
  if (pos >= s.size() || !IsDigit(s[pos])) return -1;
  long long value = 0;
  while (pos < s.size() && IsDigit(s[pos])) {
    if (value < 100000000) value = value * 10 + (s[pos] - '0');
    ++pos;
  }
  return static_cast<int>(value);
}

bool StartsWith(const std::string& s, std::size_t pos, const char* word) {
  return s.compare(pos, std::char_traits<char>::length(word), word) == 0;
}

std::string TrimLeft(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

// The word at `i`; the first character is known to match. The length is
// the literal's, so no strlen runs per candidate.
template <std::size_t N>
bool At(const std::string& s, std::size_t i, const char (&word)[N]) {
  constexpr std::size_t length = N - 1;
  return s.size() - i >= length && s[i + 1] == word[1] && std::memcmp(s.data() + i, word, length) == 0;
}

}  // namespace

// --- Keil ---

// One pass over the line finds every key word: at each character only the
// words that begin with it are compared (measured: eleven substring
// searches a line ran at a quarter of cat's rate).
void CToolOutputFilter::AddLine(const std::string& line) {
  if (line.empty()) return;
  bool keep = false, error = false, warning = false;
  const std::size_t n = line.size();
  for (std::size_t i = 0; i < n; ++i) {
    switch (line[i]) {
      case '*':
        if (At(line, i, "*** ERROR") || At(line, i, "*** FATAL")) {
          keep = error = true;
        } else if (At(line, i, "*** WARNING")) {
          keep = warning = true;
        }
        break;
      case 'a':
        keep = keep || At(line, i, "assembling");
        break;
      case 'c':
        keep = keep || At(line, i, "compiling");
        break;
      case 'l':
        keep = keep || At(line, i, "linking");
        break;
      case 'E':
        keep = keep || At(line, i, "EXCEPTION");
        break;
      case 'F':
        keep = keep || At(line, i, "FILE");
        break;
      case 'S':
        keep = keep || At(line, i, "SEGMENT");
        break;
      case 't':
        keep = keep || At(line, i, "target");
        break;
      case 'B':
        keep = keep || At(line, i, "Build");
        break;
      default:
        break;
    }
  }
  if (keep) lines_.push_back(line);
  if (error) ++errorCount;
  if (warning) ++warningCount;
}

void CToolOutputFilter::GetFileName(const std::string& line, std::string& fileName) {
  fileName.clear();
  const std::size_t paren = line.find('(');
  const std::size_t comma = line.find(',');
  if (paren != std::string::npos && comma != std::string::npos) {
    if (comma >= paren + 2) fileName = line.substr(paren + 1, comma - paren - 1);
    return;
  }
  const std::size_t of = line.find("OF");
  const std::size_t colon = line.find(':');
  if (of != std::string::npos && colon != std::string::npos && colon > of + 3) {
    fileName = line.substr(of + 3, colon - of - 3);
  }
}

int CToolOutputFilter::GetLineNumber(const std::string& line) {
  const std::size_t at = line.find("LINE");
  if (at == std::string::npos) return -1;
  std::size_t pos = at + 5;
  const int number = ReadNumber(line, pos);
  return number < 0 ? 0 : number;
}

void CToolOutputFilter::Flush(IBuildOutput* output) {
  if (!output) return;
  std::vector<BuildMessage> batch;
  batch.reserve(lines_.size());
  for (std::string& line : lines_) {
    std::string file;
    GetFileName(line, file);
    const int number = GetLineNumber(line);
    BuildMessage message = BuildMessage::Make(BuildMessage::Form::Linked, std::move(line), std::move(file), number);
    batch.push_back(std::move(message));
  }
  lines_.clear();
  if (!batch.empty()) output->Show(batch);
}

// --- sdcc ---

namespace {

// "FILE:LINE:" at the start: the file (which may hold a drive colon) and
// the position after the line's colon. A file is at least one character
// and the line at least one digit.
bool FileAndLine(const std::string& s, std::string& file, int& line, std::size_t& after) {
  std::size_t search = 0;
  while (true) {
    const std::size_t colon = s.find(':', search);
    if (colon == std::string::npos || colon == 0) return false;
    std::size_t pos = colon + 1;
    const int number = ReadNumber(s, pos);
    if (number >= 0 && pos < s.size() && s[pos] == ':') {
      file = s.substr(0, colon);
      line = number;
      after = pos + 1;
      return true;
    }
    search = colon + 1;
  }
}

// " error N: T" / " warning N: T" after the file and line (sdcc).
bool KindNumberText(const std::string& s, std::size_t pos, CSdccOutputFilter::Parsed& p) {
  if (pos < s.size() && s[pos] == ' ') ++pos;
  int type = 0;
  if (StartsWith(s, pos, "error ")) {
    type = 2;
    pos += 6;
  } else if (StartsWith(s, pos, "warning ")) {
    type = 1;
    pos += 8;
  } else {
    return false;
  }
  const int number = ReadNumber(s, pos);
  if (number < 0 || pos >= s.size() || s[pos] != ':') return false;
  p.type = type;
  p.id = number;
  p.text = TrimLeft(s.substr(pos + 1));
  return true;
}

// The source whose base name the linker text's "module 'NAME'" names.
std::string ModuleSource(const std::string& text, const std::vector<std::string>& sources) {
  const std::size_t at = text.find("module '");
  if (at == std::string::npos) return {};
  const std::size_t end = text.find('\'', at + 8);
  if (end == std::string::npos) return {};
  const std::string module = text.substr(at + 8, end - at - 8);
  for (const std::string& source : sources) {
    std::size_t slash = source.find_last_of("/\\");
    std::string base = source.substr(slash == std::string::npos ? 0 : slash + 1);
    base = base.substr(0, base.rfind('.'));
    if (base.size() == module.size() &&
        std::equal(base.begin(), base.end(), module.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        })) {
      return source;
    }
  }
  return {};
}

}  // namespace

bool CSdccOutputFilter::Parse(const std::string& s, const std::string& runTool, Parsed& p) {
  p = Parsed{};
  if (StartsWith(s, 0, "?ASlink-Error-") || StartsWith(s, 0, "?ASlink-Warning-")) {
    const bool error = s[8] == 'E';
    p.tool.assign(1, 'l');  // (assigning "l" trips GCC 12's false -Wrestrict)
    p.text = s.substr(error ? 14 : 16);
    // An undefined global fails the link (sdcc ends with 1), so it is
    // counted as the error it is.
    p.type = error || StartsWith(p.text, 0, "Undefined Global") ? 2 : 1;
    return true;
  }
  if (StartsWith(s, 0, "at 1: ")) {
    p.tool = runTool;
    return KindNumberText(s, 5, p);
  }
  if (StartsWith(s, 0, "sdar: ")) {
    p.type = 2;
    p.tool = "plib";
    p.text = s.substr(6);
    return true;
  }
  std::size_t after = 0;
  if (!FileAndLine(s, p.file, p.line, after)) return false;
  p.tool = runTool;
  if (KindNumberText(s, after, p)) return true;
  std::size_t pos = after;
  if (pos < s.size() && s[pos] == ' ') ++pos;
  if (StartsWith(s, pos, "syntax error:")) {
    // The whole text: the words "syntax error" are the message, no number stands for them.
    p.type = 2;
    p.text = s.substr(pos);
    return true;
  }
  if (StartsWith(s, pos, "Error:")) {  // sdas8051
    p.type = 2;
    p.tool = "sdas";
    p.text = TrimLeft(s.substr(pos + 6));
    return true;
  }
  // The preprocessor's "F:L:C: [fatal] error|warning: T".
  std::size_t column = after;
  const int col = ReadNumber(s, column);
  if (col < 0 || column >= s.size() || s[column] != ':') return false;
  pos = column + 1;
  if (pos < s.size() && s[pos] == ' ') ++pos;
  bool fatal = false;
  if (StartsWith(s, pos, "fatal ")) {
    fatal = true;
    pos += 6;
  }
  if (StartsWith(s, pos, "error:")) {
    p.type = fatal ? 3 : 2;
    pos += 6;
  } else if (!fatal && StartsWith(s, pos, "warning:")) {
    p.type = 1;
    pos += 8;
  } else {
    return false;
  }
  p.text = TrimLeft(s.substr(pos));
  return true;
}

void CSdccOutputFilter::AddLine(const std::string& line) {
  if (line.empty()) return;
  Parsed p;
  if (!Parse(line, tool_, p)) {
    lines_.push_back(BuildMessage::Make(BuildMessage::Form::Plain, line));
    return;
  }
  if (p.type == 1) {
    ++warningCount;
  } else {
    ++errorCount;
  }
  if (p.tool == "l") p.file = ModuleSource(p.text, sources_);
  BuildMessage message = BuildMessage::Make(BuildMessage::Form::Tool, p.text, p.file, p.line, p.type, p.tool, p.id);
  lines_.push_back(std::move(message));
}

void CSdccOutputFilter::Flush(IBuildOutput* output) {
  if (!output) return;
  if (!lines_.empty()) output->Show(lines_);
  lines_.clear();
}

// --- Lines ---

void CLineSplitter::AppendMended(std::string_view run) {
  if (!std::memchr(run.data(), '\r', run.size()) && !std::memchr(run.data(), '\0', run.size())) {
    partial_.append(run);
    return;
  }
  for (const char c : run) {
    if (c != '\r') partial_.push_back(c == '\0' ? ' ' : c);
  }
}

void CLineSplitter::Emit() {
  sink_.AddLine(partial_);
  partial_.clear();
}

// Whole runs between line feeds are appended at once; CR and NUL bytes are
// mended in the line afterwards, only when memchr finds one (measured: the
// byte-at-a-time loop ran at a fifth of cat's rate).
void CLineSplitter::Add(std::string_view bytes) {
  std::size_t start = 0;
  while (start < bytes.size()) {
    const void* found = std::memchr(bytes.data() + start, '\n', bytes.size() - start);
    const std::size_t end = found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data()) : bytes.size();
    std::size_t from = start;
    while (!cut_ && from < end) {
      const std::size_t take = std::min(kMaxLine - std::min(kMaxLine, partial_.size()), end - from);
      if (take == 0) {
        // Longer than the cut: the line ends here, its rest is dropped.
        Emit();
        cut_ = true;
        break;
      }
      AppendMended(std::string_view(bytes.data() + from, take));
      from += take;
    }
    if (found) {
      if (cut_) {
        cut_ = false;
      } else {
        Emit();
      }
    }
    start = end + 1;
  }
}

void CLineSplitter::Finish() {
  if (!cut_ && !partial_.empty()) Emit();
  partial_.clear();
  cut_ = false;
}

}  // namespace ide
