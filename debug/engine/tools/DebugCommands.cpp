// Splitting and parsing the commands of pathwise-debug (see DebugCommands.h).
// Numbers are C literals ("0x1F", "31"); addresses are code addresses of at
// most 24 bits (a bank in the third byte), line numbers 1 to 65535.
#include "debug/engine/tools/DebugCommands.h"

#include <cerrno>
#include <cstdlib>

namespace pathwise_debug {
namespace {

// Cuts a debugger script into single commands and turns each into a filled Command or a short
// error text; nothing is run here. SplitCommands yields the trimmed pieces, and ParseCommand
// resets the Command, looks its first word up in a table and hands the remainder to the parser for
// that kind of argument. The file-local helpers build on each other: Number reads a literal,
// Address and LineNumber add the ranges, and FileLine, MemRange and ParseLocation combine them.
// After a failure the Command may be partly filled, so its fields count only on true.
constexpr uint32_t kMaxAddress = 0xFFFFFF;
constexpr unsigned kMaxLine = 0xFFFF;

// Stripping "\r" as well lets a script with CRLF line ends work, since SplitCommands cuts at "\n"
// only.
std::string Trim(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return "";
  std::size_t last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

bool Number(const std::string& text, unsigned long& out) {
  // strtoul would accept a sign and wrap "-1" to a huge value, so signs are refused up front.
  if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return false;
  char* end = nullptr;
  errno = 0;
  // Base 0 takes the base from the prefix, so "0x1F" and "31" both give 31.
  out = std::strtoul(text.c_str(), &end, 0);
  // errno catches a value too big for unsigned long; the end check refuses trailing text, as in
  // "12ab", and a bare "0x".
  return errno == 0 && *end == '\0';
}

bool Address(const std::string& text, uint32_t& out) {
  unsigned long n = 0;
  if (!Number(text, n) || n > kMaxAddress) return false;
  out = static_cast<uint32_t>(n);
  return true;
}

bool LineNumber(const std::string& text, unsigned& out) {
  unsigned long n = 0;
  // The digits-only test keeps out the hex form that Number would accept.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || !Number(text, n) || n == 0 ||
      n > kMaxLine)
    return false;
  out = static_cast<unsigned>(n);
  return true;
}

// FILE:N or, with `range`, FILE:N-M.
bool FileLine(const std::string& text, bool range, Command& command, std::string& error) {
  std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) {
    error = range ? "expected FILE:N or FILE:N-M" : "expected FILE:N";
    return false;
  }
  command.file = text.substr(0, colon);
  std::string lines = text.substr(colon + 1);
  // Without `range` a dash is not looked for; it stays in the text and LineNumber refuses it.
  std::size_t dash = range ? lines.find('-') : std::string::npos;
  if (!LineNumber(lines.substr(0, dash), command.first)) {
    error = "bad line number '" + lines + "'";
    return false;
  }
  command.last = command.first;
  // "10-12" gives 10 and 12; "10-" fails on the empty second number and "12-10" on the order.
  if (dash != std::string::npos && (!LineNumber(lines.substr(dash + 1), command.last) ||
                                    command.last < command.first)) {
    error = "bad line range '" + lines + "'";
    return false;
  }
  return true;
}

struct Space {
  const char* name;
  LOCATE locate;
  uint32_t first, end;  // the addresses of the space, end exclusive
};

constexpr Space kSpaces[] = {{"data", LOC_DATA, 0, 0x100},
                             {"idata", LOC_IDATA, 0, 0x100},
                             {"sfr", LOC_SFR, 0x80, 0x100},
                             {"xdata", LOC_XDATA, 0, 0x10000},
                             {"code", LOC_CODE, 0, 0x10000}};

bool MemRange(const std::string& text, Command& command, std::string& error) {
  std::size_t first = text.find(':');
  std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
  if (second == std::string::npos) {
    error = "expected SPACE:START:LENGTH";
    return false;
  }
  command.argument = text.substr(0, first);
  for (const Space& s : kSpaces) {
    if (command.argument != s.name) continue;
    unsigned long start = 0, length = 0;
    // The start is checked against the end before the subtraction, which therefore cannot wrap,
    // and no sum is formed that could overflow. For sfr, start 0x80 leaves 0x100 - 0x80 = 0x80
    // bytes, so length 0x80 passes and 0x81 fails. A length of 0 passes.
    if (!Number(text.substr(first + 1, second - first - 1), start) || !Number(text.substr(second + 1), length) ||
        start < s.first || start >= s.end || length > s.end - start) {
      error = "range outside the " + command.argument + " space";
      return false;
    }
    command.space = s.locate;
    command.address = static_cast<uint32_t>(start);
    command.length = static_cast<uint32_t>(length);
    return true;
  }
  error = "unknown space '" + command.argument + "' (data, idata, sfr, xdata, code)";
  return false;
}

}  // namespace

// The prefix decides first: "0x1F" is a code address, "31" a line. `error` must come in empty,
// because the address branch takes its result from it, and `command` must be fresh, because
// byAddress is set here but not cleared.
bool ParseLocation(const std::string& text, Command& command, std::string& error) {
  if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) {
    command.byAddress = true;
    if (!Address(text, command.address)) error = "bad address '" + text + "'";
    return error.empty();
  }
  if (text.find(':') != std::string::npos) return FileLine(text, false, command, error);
  if (!LineNumber(text, command.first)) {
    error = "expected FILE:LINE, LINE or 0xADDR";
    return false;
  }
  command.last = command.first;
  return true;
}

std::vector<std::string> SplitCommands(std::string_view script) {
  std::vector<std::string> commands;
  std::size_t start = 0;
  // `start` may equal the size, which gives one last empty piece for "" or "go;"; that piece is
  // dropped below.
  while (start <= script.size()) {
    std::size_t end = script.find_first_of(";\n", start);
    if (end == std::string_view::npos) end = script.size();
    std::string command = Trim(script.substr(start, end - start));
    if (!command.empty()) commands.push_back(std::move(command));
    start = end + 1;
  }
  return commands;
}

bool ParseCommand(const std::string& text, Command& command, std::string& error) {
  // Clears what an earlier parse left, such as byAddress or a file name.
  command = Command{};
  command.text = Trim(text);
  std::size_t blank = command.text.find_first_of(" \t");
  // With no blank, `blank` is npos and the whole text is the word; an empty text matches no entry
  // and ends as unknown.
  std::string word = command.text.substr(0, blank);
  std::string rest = blank == std::string::npos ? "" : Trim(std::string_view(command.text).substr(blank));
  struct Word {
    const char* name;
    CommandKind kind;
    bool argument;  // takes one
  };
  static constexpr Word kWords[] = {
      {"modules", CommandKind::Modules, false}, {"line", CommandKind::Line, true},
      {"where", CommandKind::Where, true},      {"list", CommandKind::List, true},
      {"pc", CommandKind::Pc, true},            {"print", CommandKind::Print, true},
      {"symbols", CommandKind::Symbols, false}, {"locals", CommandKind::Locals, false},
      {"asm", CommandKind::Asm, true},          {"mem", CommandKind::Mem, true},
      {"regs", CommandKind::Regs, false},       {"go", CommandKind::Go, false},
      {"step", CommandKind::Step, false},       {"next", CommandKind::Next, false},
      {"out", CommandKind::Out, false},         {"stepi", CommandKind::Stepi, false},
      {"nexti", CommandKind::Nexti, false},     {"run-to", CommandKind::RunTo, true},
      {"reset", CommandKind::Reset, false},     {"break", CommandKind::Break, true},
      {"clear", CommandKind::Clear, true},      {"stack", CommandKind::Stack, false},
      {"trace", CommandKind::Trace, true}};
  const Word* found = nullptr;
  for (const Word& w : kWords)
    if (word == w.name) found = &w;
  if (found == nullptr) {
    error = "unknown command";
    return false;
  }
  command.kind = found->kind;
  // Commands without an argument end here, so the switch below sees only kinds that take one.
  if (!found->argument) {
    if (!rest.empty()) error = "takes no argument";
    return rest.empty();
  }
  if (rest.empty()) {
    error = "missing argument";
    return false;
  }
  switch (command.kind) {
    case CommandKind::Line:
      return FileLine(rest, false, command, error);
    case CommandKind::List:
      return FileLine(rest, true, command, error);
    case CommandKind::Where:
    case CommandKind::Pc:
      if (!Address(rest, command.address)) error = "bad address '" + rest + "'";
      return error.empty();
    case CommandKind::Print:
      command.argument = rest;
      return true;
    case CommandKind::Asm: {
      std::size_t space = rest.find_first_of(" \t");
      // `rest` is trimmed, so a blank inside it has text on both sides and the argument cannot be
      // empty. "0x100 NOP" gives address 256 and the text "NOP".
      if (space == std::string::npos || !Address(rest.substr(0, space), command.address)) {
        error = "expected ADDR TEXT";
        return false;
      }
      command.argument = Trim(std::string_view(rest).substr(space));
      return true;
    }
    case CommandKind::Mem:
      return MemRange(rest, command, error);
    case CommandKind::RunTo:
    case CommandKind::Break:
    case CommandKind::Clear:
      return ParseLocation(rest, command, error);
    case CommandKind::Trace: {
      unsigned long n = 0;
      if (rest.find_first_not_of("0123456789") != std::string::npos || !Number(rest, n) || n == 0 || n > 0xFFFF) {
        error = "bad line count '" + rest + "'";
        return false;
      }
      // The count, 1 to 65535, travels in the field that mem uses for its length.
      command.length = static_cast<uint32_t>(n);
      return true;
    }
    default:
      return true;
  }
}

}  // namespace pathwise_debug
