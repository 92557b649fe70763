// The listing is read line by line in one pass. A bit's debug equate waits
// for the next line that has a location: that location is where the linker
// put the bit. Every bit of a module moves by the same amount from its
// offset in the module (the module's part of the area is placed whole), so
// a bit that moves by another amount, or lands outside the bit-addressable
// RAM, makes the listing unusable rather than giving a wrong address.
#include "debug/loader/SdccListing.h"

#include <optional>

namespace {

// Columns count from 0. The location is at 6-11, an equate's value at 27-32, the line number at
// 34-38, a blank at 39, and the source starts at 40.
constexpr std::size_t kLocationColumn = 6;
constexpr std::size_t kValueColumn = 27;
constexpr std::size_t kLineNumberColumn = 34;  // after an instruction's cycles, [12] at 30-33
constexpr std::size_t kSourceColumn = 40;
constexpr std::size_t kFieldWidth = 6;
constexpr std::size_t kLongestName = 255;
// Place refuses a bit put past this address.
constexpr uint32_t kLastBit = 0x7F;  // bits 00-7F: internal RAM 0x20-0x2F

bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The six hexadecimal digits at `at`, with nothing but blanks before them.
std::optional<uint32_t> HexField(std::string_view line, std::size_t at) {
  // Since the columns before the field must be blank, a line with a location never yields a value
  // as well: the location's digits stand in the columns the value needs empty.
  if (line.size() < at + kFieldWidth || !IsBlank(line.substr(0, at))) return std::nullopt;
  uint32_t value = 0;
  for (std::size_t i = at; i < at + kFieldWidth; ++i) {
    const int digit = HexDigit(line[i]);
    if (digit < 0) return std::nullopt;
    // Six digits are 24 bits, so the shift drops nothing; "00002A" gives 0x2A.
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  return value;
}

// '$' and '.' are included so that a debug name such as "Lmain.poll$busy$1_0$2" is taken as one
// name and split later.
bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         c == '.';
}

std::string_view SkipBlanks(std::string_view text) {
  const std::size_t at = text.find_first_not_of(" \t");
  return at == std::string_view::npos ? std::string_view() : text.substr(at);
}

// The leading run of name characters.
std::string_view LeadingName(std::string_view text) {
  // Stays 0 when the text starts with another character, such as the ';' of a comment; Statement
  // then ignores the line.
  std::size_t n = 0;
  while (n < text.size() && IsNameChar(text[n])) ++n;
  return text.substr(0, n);
}

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// State kept from line to line. It holds references to the caller's listing and error text, which
// must outlive it. ReadSdccListing advances lineNumber before each call of Line, so that Fail
// names the right line.
struct Reader {
  Reader(SdccListing& listing, std::string& text) : out(listing), error(text) {}
  SdccListing& out;
  std::string& error;
  std::size_t lineNumber = 0;
  // Both flags describe the latest .area line and are false before the first one.
  bool bitArea = false;
  bool codeArea = false;
  struct Pending {
    ListedBit bit;
    uint32_t offset;  // the equate's value: the bit's offset in the module
  };
  // Equates seen since the last location, still without an address. The list must be empty at an
  // area change and at the end of the text.
  std::vector<Pending> pending;
  // Empty until the first bit is placed; from then on it is the amount the others must match.
  std::optional<uint32_t> moved;  // what the module's bits moved by

  // Returns false so that a caller can set the error and stop in one return statement.
  bool Fail(const std::string& what) {
    error = "line " + std::to_string(lineNumber) + ": " + what;
    return false;
  }

  bool Line(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (IsBlank(line)) return true;
    if (!IsBlank(line.substr(0, std::min(line.size(), kLocationColumn)))) return Fail("not a listing line");
    const std::optional<uint32_t> location = HexField(line, kLocationColumn);
    const std::optional<uint32_t> value = HexField(line, kValueColumn);
    std::string_view source;
    // A line of 40 characters or fewer has no source part; its location, if there is one, still
    // places waiting bits.
    if (line.size() > kSourceColumn) {
      // A source line: its listing line number right-aligned before it.
      const std::string_view number = line.substr(kLineNumberColumn, kSourceColumn - 1 - kLineNumberColumn);
      const std::size_t digits = number.find_first_not_of(' ');
      if (digits == std::string_view::npos || number.find_first_not_of("0123456789", digits) != std::string_view::npos ||
          line[kSourceColumn - 1] != ' ')
        return Fail("no listing line number");
      source = SkipBlanks(line.substr(kSourceColumn));
    }
    // Place must come before Statement: the location belongs to the bits named on earlier lines,
    // and an .area statement on this line would otherwise fail because they are still waiting.
    if (location && !Place(*location)) return false;
    return source.empty() || Statement(source, location, value);
  }

  // The bits waiting for a location are at this one.
  bool Place(uint32_t location) {
    // Several names may wait for the same location, and each is checked. With none waiting the
    // loop does nothing, so code addresses past 0x7F are not refused.
    for (Pending& p : pending) {
      // Offset 3 placed at 0x0B moved by 8, so offset 4 must then land at 0x0C. The subtraction
      // wraps if the location is below the offset, but the next test returns before the result is
      // used.
      const uint32_t by = location - p.offset;
      if (location < p.offset || location > kLastBit) return Fail("bit " + p.bit.name + " outside the bit RAM");
      if (moved && *moved != by) return Fail("bit " + p.bit.name + " moved apart from the module's other bits");
      moved = by;
      p.bit.address = location;
      out.bits.push_back(std::move(p.bit));
    }
    pending.clear();
    return true;
  }

  bool Statement(std::string_view source, std::optional<uint32_t> location, std::optional<uint32_t> value) {
    if (StartsWith(source, ".module")) return Module(SkipBlanks(source.substr(7)));
    if (StartsWith(source, ".area")) return Area(SkipBlanks(source.substr(5)));
    const std::string_view name = LeadingName(source);
    if (name.empty()) return true;
    if (name.size() > kLongestName) return Fail("a name of more than 255 characters");
    const std::string_view rest = SkipBlanks(source.substr(name.size()));
    // The equate counts only inside a bit area. Elsewhere the line falls through and is ignored,
    // as it is no label either.
    if (StartsWith(rest, "==") && SkipBlanks(rest.substr(2)).substr(0, 1) == "." && bitArea) {
      // NAME==. : a debug name at the location counter.
      if (!value) return Fail("the equate of " + std::string(name) + " has no value");
      return DebugName(name, *value);
    }
    // "_main::" in a code area at 000123 is stored as "main" with 0x123. A single ':' matches as
    // well; labels without a leading '_' or without a location are skipped.
    if (StartsWith(rest, ":") && codeArea && location && name.size() > 1 && name[0] == '_')
      out.codeLabels.push_back({std::string(name.substr(1)), *location});
    return true;
  }

  bool Module(std::string_view text) {
    const std::string_view name = LeadingName(text);
    if (name.empty()) return Fail(".module without a name");
    if (name.size() > kLongestName) return Fail("a name of more than 255 characters");
    // Repeating the same name is accepted; a different one would mix the bits of two modules,
    // whose shifts need not agree.
    if (!out.module.empty() && out.module != name) return Fail("a second module " + std::string(name));
    out.module = std::string(name);
    return true;
  }

  bool Area(std::string_view text) {
    const std::string_view name = LeadingName(text);
    if (name.empty()) return Fail(".area without a name");
    // A bit still waiting here would otherwise take its address from a location in the next area.
    if (!pending.empty()) return Fail("bit " + pending.front().bit.name + " has no place in its area");
    // Cleared before the early return below, so an area without attributes is neither a bit nor a
    // code area.
    bitArea = codeArea = false;
    const std::string_view rest = SkipBlanks(text.substr(name.size()));
    if (rest.empty() || rest[0] != '(') return true;
    const std::size_t close = rest.find(')');
    if (close == std::string_view::npos) return Fail("the attributes of area " + std::string(name) + " do not end");
    // Takes one attribute per pass, with the blanks around it removed: "REL, CODE" gives "REL",
    // then "CODE", which sets codeArea.
    for (std::string_view list = rest.substr(1, close - 1); !list.empty();) {
      const std::size_t comma = list.find(',');
      std::string_view attribute = SkipBlanks(list.substr(0, comma));
      while (!attribute.empty() && attribute.back() == ' ') attribute.remove_suffix(1);
      bitArea = bitArea || attribute == "BIT";
      codeArea = codeArea || attribute == "CODE";
      list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return true;
  }

  bool DebugName(std::string_view name, uint32_t offset) {
    ListedBit bit{ListedScope::Global, {}, {}, 0};
    std::string_view owner;
    std::string problem;
    // owner becomes a view into name, so it is compared below while the line is still there and is
    // not stored.
    switch (SplitDebugName(name, bit, owner, problem)) {
      case DebugNameForm::None: return true;  // a name of the listing's own
      case DebugNameForm::Bad: return Fail(problem);
      case DebugNameForm::Bit: break;
    }
    // A global carries no module in its name. For the other scopes the owner is checked against
    // out.module, so the .module line has to come first.
    if (bit.scope != ListedScope::Global) {
      if (out.module.empty()) return Fail(std::string(name) + " before the .module line");
      if (owner != out.module) return Fail(std::string(name) + " belongs to another module");
    }
    pending.push_back({std::move(bit), offset});
    return true;
  }
};

}  // namespace

// Cuts a name at its '$' signs and ignores what follows the variable. "Lmain.poll$busy$1_0$2"
// gives module "main", function "poll" and name "busy"; "G$busy$0_0$0" gives just "busy". The
// module is a view into name and lives no longer than its text. problem is set for Bad alone.
DebugNameForm SplitDebugName(std::string_view name, ListedBit& bit, std::string_view& module, std::string& problem) {
  bit = ListedBit{ListedScope::Global, {}, {}, 0};
  module = {};
  std::string_view rest;
  if (StartsWith(name, "G$")) {
    rest = name.substr(2);
  } else if (!name.empty() && (name[0] == 'F' || name[0] == 'L')) {
    const std::size_t dollar = name.find('$');
    // An ordinary symbol may also begin with F or L; without a '$' it is no debug name and no
    // error.
    if (dollar == std::string_view::npos) return DebugNameForm::None;
    module = name.substr(1, dollar - 1);
    if (name[0] == 'L') {
      // A local needs a dot with something after it, since the function's name is what follows the
      // first dot.
      const std::size_t dot = module.find('.');
      if (dot == std::string_view::npos || dot + 1 == module.size()) {
        problem = "local " + std::string(name) + " names no function";
        return DebugNameForm::Bad;
      }
      bit.function = std::string(module.substr(dot + 1));
      module = module.substr(0, dot);
    }
    bit.scope = name[0] == 'F' ? ListedScope::Module : ListedScope::Function;
    rest = name.substr(dollar + 1);
  } else {
    return DebugNameForm::None;
  }
  // Without a second '$' the search gives npos and the whole rest is the name.
  bit.name = std::string(rest.substr(0, rest.find('$')));
  if (bit.name.empty()) {
    problem = "debug name " + std::string(name) + " without a variable";
    return DebugNameForm::Bad;
  }
  return DebugNameForm::Bit;
}

bool ReadSdccListing(std::string_view text, SdccListing& out, std::string& error) {
  out = SdccListing{};
  error.clear();
  Reader reader(out, error);
  // A last line without a newline is read too, and a newline at the very end adds no further line.
  // On failure out keeps what was read up to that point.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    ++reader.lineNumber;
    if (!reader.Line(text.substr(0, end))) return false;
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  // No more lines can give these bits a location, so the listing is refused instead of leaving
  // them out.
  if (!reader.pending.empty()) return reader.Fail("bit " + reader.pending.front().bit.name + " has no place");
  // An empty text ends here too, as it has no .module line.
  if (out.module.empty()) {
    error = "no .module line: not an sdcc listing";
    return false;
  }
  return true;
}
