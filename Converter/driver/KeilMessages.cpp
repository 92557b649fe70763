// The output is split at line feeds (a carriage return before one is
// dropped); each line is matched against the three message prefixes, then
// " IN LINE n OF file: " is read when the line has it.
#include "Converter/driver/KeilMessages.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <utility>

namespace {

struct Prefix {
  std::string_view text;
  int32_t kind;  // record kind: 1 error, 0 warning
};

constexpr Prefix kPrefixes[] = {
    {"*** FATAL ERROR ", 1},
    {"*** ERROR ", 1},
    {"*** WARNING ", 0},
};

// Reads " IN LINE n OF file: " from `rest` into `file` and `line`; leaves
// them untouched when the line does not hold it.
void readPosition(std::string_view rest, std::string& file, int64_t& line) {
  constexpr std::string_view kInLine = " IN LINE ";
  constexpr std::string_view kOf = " OF ";
  const size_t at = rest.find(kInLine);
  if (at == std::string_view::npos) return;
  rest.remove_prefix(at + kInLine.size());
  int64_t number = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
  if (error != std::errc() || number < 0) return;
  rest.remove_prefix(static_cast<size_t>(end - rest.data()));
  if (rest.substr(0, kOf.size()) != kOf) return;
  rest.remove_prefix(kOf.size());
  const size_t colon = rest.find(": ");
  const std::string_view name = colon == std::string_view::npos ? rest : rest.substr(0, colon);
  if (name.empty()) return;
  file.assign(name);
  line = number;
}

void addLine(std::string_view text, MessageList& list) {
  for (const Prefix& prefix : kPrefixes) {
    if (text.substr(0, prefix.text.size()) != prefix.text) continue;
    std::string file;
    int64_t line = 0;
    readPosition(text.substr(prefix.text.size()), file, line);
    list.push_back(MessageRecord{prefix.kind, std::move(file), line, 0, std::string(text)});
    return;
  }
}

}  // namespace

void addCompilerMessages(std::string_view output, MessageList& list) {
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string_view::npos) end = output.size();
    std::string_view text = output.substr(start, end - start);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    addLine(text, list);
    start = end + 1;
  }
  if (output.find("C500") != std::string_view::npos) list.add(1, "", 0, 0, std::string(output));
}
