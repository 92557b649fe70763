// One pass over the lines; a symbol record is cut at its '$' signs, its
// parenthesis and the comma after it, each found once from where the last
// one was, so the reading is linear in the line.
#include "debug/loader/SdccDebugFile.h"

#include <cctype>

#include "debug/loader/TextLines.h"

namespace {

constexpr std::size_t kLongestName = 255;

// Callers cut their text at '$' before asking, so '$' itself is not tested here; what is refused
// are blanks and the marks the records are cut at. An empty name and one over 255 characters fail
// too.
bool IsName(std::string_view text) {
  if (text.empty() || text.size() > kLongestName) return false;
  // The cast matters because std::isspace is undefined for a negative char, which bytes past 0x7F
  // can be.
  for (char c : text)
    if (std::isspace(static_cast<unsigned char>(c)) != 0 || c == '(' || c == ')' || c == ',') return false;
  return true;
}

// "S:" taken off: "<scope><owner>$<name>$<level>$<block>(<type>),<space>...".
bool ReadSymbol(std::string_view text, CdbSymbol& out) {
  // Fills out field by field, so after a false return it may be half written; the caller drops it
  // then. The module field is left to the caller.
  if (text.empty() || (text[0] != 'G' && text[0] != 'F' && text[0] != 'L')) return false;
  out.scope = text[0];
  const std::size_t first = text.find('$');
  if (first == std::string_view::npos) return false;
  // text[0] is a scope letter, so first is at least 1 and the length cannot wrap. "Fmain$x$..."
  // has first = 5 and gives "main"; "G$x$..." has first = 1 and gives an empty owner.
  out.owner = std::string(text.substr(1, first - 1));
  // A global must have no owner, and an F or L symbol must have one that is a name.
  if ((out.scope == 'G') != out.owner.empty() || (!out.owner.empty() && !IsName(out.owner))) return false;
  const std::size_t second = text.find('$', first + 1);
  if (second == std::string_view::npos || !IsName(text.substr(first + 1, second - first - 1))) return false;
  out.name = std::string(text.substr(first + 1, second - first - 1));
  // Level and block are stepped over unread. A failed search for '(' is handed on as npos, so the
  // one test of close below covers both parentheses.
  const std::size_t open = text.find('(', second + 1), close = open == std::string_view::npos ? open : text.find(')', open);
  if (close == std::string_view::npos || close - open - 1 > kLongestName) return false;
  out.type = std::string(text.substr(open + 1, close - open - 1));
  // close + 2 must be inside the text before the comma and the space letter are looked at: at
  // least two characters follow the parenthesis.
  if (close + 2 >= text.size() || text[close + 1] != ',' || std::isupper(static_cast<unsigned char>(text[close + 2])) == 0)
    return false;
  out.space = text[close + 2];
  return true;
}

// Digits of at most five places; false for none or a value past 0xFFFF.
bool Number(std::string_view text, uint32_t& value) {
  // Five digits give at most 99999, so the sum below cannot overflow 32 bits, and the range test
  // can wait until the end. "65535" passes, "65536" does not.
  if (text.empty() || text.size() > 5) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return value <= 0xFFFF;
}

// "F<module>$<tag>[<member>...]" with "T:" taken off; members are
// "({<offset>}S:S$<name>$<level>$<block>(<type>),Z,0,0)".
bool ReadStruct(std::string_view text, CdbStruct& out) {
  if (text.empty() || text[0] != 'F') return false;
  // npos is passed along when '$' is missing, so testing open alone proves both positions before
  // they are used as lengths.
  const std::size_t dollar = text.find('$'), open = dollar == std::string_view::npos ? dollar : text.find('[', dollar);
  if (open == std::string_view::npos || text.back() != ']' || !IsName(text.substr(1, dollar - 1)) ||
      !IsName(text.substr(dollar + 1, open - dollar - 1)))
    return false;
  out.module = std::string(text.substr(1, dollar - 1));
  out.tag = std::string(text.substr(dollar + 1, open - dollar - 1));
  // The last character is ']' and the one at open is '[', so they are two characters and the
  // length cannot go below zero; "[]" gives an empty rest.
  std::string_view rest = text.substr(open + 1, text.size() - open - 2);
  // Each pass takes one whole member off rest or returns false, so the loop ends.
  while (!rest.empty()) {
    constexpr std::string_view kHead = "({";
    constexpr std::string_view kScope = "}S:S$";
    const std::size_t brace = rest.find(kScope);
    uint32_t offset = 0;
    // The order of the tests counts: with "({" known to be in front, brace is at least 2 and the
    // offset's length cannot wrap.
    if (rest.substr(0, kHead.size()) != kHead || brace == std::string_view::npos ||
        !Number(rest.substr(kHead.size(), brace - kHead.size()), offset))
      return false;
    rest.remove_prefix(brace + kScope.size());
    // For "len$0$0({2}SI:U),Z,0,0)" name is 3, typeOpen 7, typeClose 15 and end 22: the second ')'
    // closes the member, and what lies between it and the type is skipped.
    const std::size_t name = rest.find('$');
    const std::size_t typeOpen = name == std::string_view::npos ? name : rest.find('(', name);
    const std::size_t typeClose = typeOpen == std::string_view::npos ? typeOpen : rest.find(')', typeOpen);
    const std::size_t end = typeClose == std::string_view::npos ? typeClose : rest.find(')', typeClose + 1);
    if (end == std::string_view::npos || !IsName(rest.substr(0, name)) || typeClose - typeOpen - 1 > kLongestName)
      return false;
    out.members.push_back({offset, std::string(rest.substr(0, name)),
                           std::string(rest.substr(typeOpen + 1, typeClose - typeOpen - 1))});
    rest.remove_prefix(end + 1);
  }
  // A record with no members counts as out of its form, which makes the whole read fail.
  return !out.members.empty();
}

}  // namespace

bool ReadSdccDebugFile(std::string_view text, std::vector<CdbSymbol>& symbols, std::vector<CdbStruct>& structs,
                       std::string& error) {
  symbols.clear();
  structs.clear();
  // Carried from line to line: an M record sets it for the symbols that follow, until the next M
  // record.
  std::string module;
  return EachLine(text, [&](std::string_view line, std::size_t number) {
    if (line.empty()) return true;
    if (line.size() < 2 || std::isupper(static_cast<unsigned char>(line[0])) == 0 || line[1] != ':')
      return LineError(error, number, "not a debug record");
    if (line[0] == 'M') {
      if (!IsName(line.substr(2))) return LineError(error, number, "a module record out of its form");
      module = std::string(line.substr(2));
      return true;
    }
    if (line[0] == 'T') {
      // Built in a local, so a record that fails halfway leaves nothing in structs.
      CdbStruct type;
      if (!ReadStruct(line.substr(2), type)) return LineError(error, number, "a type record out of its form");
      structs.push_back(std::move(type));
      return true;
    }
    // Records of other letters are passed over, but they must still have had the "K:" form tested
    // above.
    if (line[0] != 'S') return true;
    CdbSymbol symbol;
    if (!ReadSymbol(line.substr(2), symbol)) return LineError(error, number, "a symbol record out of its form");
    symbol.module = module;
    symbols.push_back(std::move(symbol));
    return true;
  });
}

// Works from left to right, taking off the size, then the declarators, and leaving the specifier.
// "{4}DA4d,SC:U" gives size 4, one array of 4, base 'C' and unsigned. After false, out may hold
// the parts read so far.
bool ParseCdbType(std::string_view text, CdbType& out) {
  out = CdbType{};
  const std::size_t brace = text.find('}');
  if (text.empty() || text[0] != '{' || brace == std::string_view::npos || !Number(text.substr(1, brace - 1), out.size))
    return false;
  text.remove_prefix(brace + 1);
  // Declarators "D<letter>" ("DA<n>d" for an array), each followed by a comma.
  while (text.size() > 2 && text[0] == 'D') {
    CdbDeclarator declarator{text[1], 0};
    std::size_t length = 2;
    if (declarator.kind == 'A') {
      const std::size_t d = text.find('d', 2);
      uint32_t n = 0;
      if (d == std::string_view::npos || !Number(text.substr(2, d - 2), n) || n == 0) return false;
      // Number refuses values past 0xFFFF, so the cast loses nothing.
      declarator.count = static_cast<uint16_t>(n);
      // Length of the declarator without its comma: "DA4d," has d = 3, so length is 4 and the
      // comma is at 4.
      length = d + 1;
    } else if (std::string_view("FGCXDIP").find(declarator.kind) == std::string_view::npos) {
      return false;
    }
    if (length >= text.size() || text[length] != ',') return false;
    out.declarators.push_back(declarator);
    text.remove_prefix(length + 1);
  }
  // The specifier "S<letter>[...]:U" or ":S".
  if (text.size() < 4 || text[0] != 'S' || text[text.size() - 2] != ':' || (text.back() != 'U' && text.back() != 'S'))
    return false;
  out.isSigned = text.back() == 'S';
  out.base = text[1];
  // Takes off "S", the letter, and the two sign characters. "STpoint:S" leaves "point"; "SC:U",
  // the shortest form, leaves nothing.
  const std::string_view rest = text.substr(2, text.size() - 4);
  switch (out.base) {
    case 'T':
      if (!IsName(rest)) return false;
      out.tag = std::string(rest);
      return true;
    case 'B': {
      const std::size_t dollar = rest.find('$');
      uint32_t offset = 0, width = 0;
      // "SB3$2:U" is offset 3 and width 2. The limits of 31 and 32 also keep both values within
      // the uint8_t fields.
      if (dollar == std::string_view::npos || !Number(rest.substr(0, dollar), offset) ||
          !Number(rest.substr(dollar + 1), width) || offset > 31 || width == 0 || width > 32)
        return false;
      out.bitOffset = static_cast<uint8_t>(offset);
      out.bitWidth = static_cast<uint8_t>(width);
      return true;
    }
    case 'C':
    case 'S':
    case 'I':
    case 'L':
    case 'F':
    case 'V':
    case 'X':
      // These bases take no argument, so text between the letter and the ':' is refused.
      return rest.empty();
    default:
      return false;
  }
}
