// Three small readers, each one pass over its input. The map is read for
// its symbol lines (value, name, module) and for its two lists of linked
// files; an entry of the library list may put the member on the line after
// the library's path when the path is long. The object file is read for its
// module line and its area lines, the symbols after an area line being the
// area's. The archive is walked header by header; a long name ("/123")
// is looked up in the archive's name table ("//").
#include "debug/loader/SdccLink.h"

#include <cstring>

#include "debug/loader/TextLines.h"

namespace {

constexpr std::size_t kLongestName = 255;

// Blanks, tabs and the form feed that starts each page of a map.
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\f");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\f");
  return text.substr(first, last - first + 1);
}

// The next blank-separated word of `text`, taken off it.
std::string_view Word(std::string_view& text) {
  text = Trim(text);
  const std::size_t end = text.find_first_of(" \t");
  const std::string_view word = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view() : text.substr(end);
  return word;
}

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// Digits of `radix` (8, 10 or 16), at most eight of them.
bool Number(std::string_view text, unsigned radix, uint32_t& value) {
  if (text.empty() || text.size() > 8) return false;
  value = 0;
  for (char c : text) {
    unsigned digit;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
    else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else return false;
    if (digit >= radix) return false;
    value = value * radix + digit;
  }
  return true;
}

enum class MapPart { Symbols, Files, Libraries };

}  // namespace

bool ReadSdccMap(std::string_view text, SdccLinkMap& out, std::string& error) {
  out = SdccLinkMap{};
  error.clear();
  MapPart part = MapPart::Symbols;
  bool hexadecimal = false, start = false, length = false;
  std::string library;  // a library whose member comes on the next line
  const bool read = EachLine(text, [&](std::string_view line, std::size_t number) {
    const std::string_view trimmed = Trim(line);
    if (number == 1 && !StartsWith(trimmed, "ASxxxx Linker")) return LineError(error, number, "not an sdcc linker map");
    if (StartsWith(trimmed, "ASxxxx Linker") || StartsWith(trimmed, "User Base Address")) {
      if (!library.empty()) return LineError(error, number, "library " + library + " without its member");
      part = MapPart::Symbols;
      return true;
    }
    if (StartsWith(trimmed, "Hexadecimal")) return hexadecimal = true;
    if (StartsWith(trimmed, "Octal") || StartsWith(trimmed, "Decimal"))
      return LineError(error, number, "a map of another radix than hexadecimal");
    if (StartsWith(trimmed, "Files Linked")) {
      part = MapPart::Files;
      return true;
    }
    if (StartsWith(trimmed, "Libraries Linked")) {
      part = MapPart::Libraries;
      return true;
    }
    if (trimmed.empty()) return true;
    if (part != MapPart::Symbols) {
      // "FILE   [ MEMBER ]", or the path alone with "[ MEMBER ]" below it.
      const std::size_t open = trimmed.find('[');
      std::string_view file = Trim(trimmed.substr(0, open));
      std::string_view member;
      if (open != std::string_view::npos) {
        const std::size_t close = trimmed.find(']', open);
        if (close == std::string_view::npos) return LineError(error, number, "a list entry whose [ does not end");
        member = Trim(trimmed.substr(open + 1, close - open - 1));
      }
      if (file.size() > 4096 || member.size() > kLongestName)
        return LineError(error, number, "a list entry too long");
      if (part == MapPart::Files) {
        if (file.empty()) return LineError(error, number, "a linked file without its name");
        out.objects.push_back({std::string(file), {}});
        return true;
      }
      if (file.empty()) {
        if (library.empty() || member.empty()) return LineError(error, number, "a library member without its library");
        file = library;
      } else if (open == std::string_view::npos) {
        if (!library.empty()) return LineError(error, number, "library " + library + " without its member");
        library = std::string(file);
        return true;
      }
      if (member.empty()) return LineError(error, number, "library " + std::string(file) + " without its member");
      out.objects.push_back({std::string(file), std::string(member)});
      library.clear();
      return true;
    }
    // "[C:]   VVVVVVVV  NAME  [MODULE]"
    std::string_view rest = trimmed;
    const bool code = StartsWith(rest, "C:");
    if (rest.size() >= 2 && rest[1] == ':') rest.remove_prefix(2);
    const std::string_view value = Word(rest), name = Word(rest), module = Word(rest);
    uint32_t address = 0;
    if (value.size() != 8 || !Number(value, 16, address) || name.empty() || name.size() > kLongestName) return true;
    if (!hexadecimal) return LineError(error, number, "a symbol before the map's radix");
    if (name == "s_BSEG") {
      out.bitStart = address;
      start = true;
    } else if (name == "l_BSEG") {
      out.bitLength = address;
      length = true;
    } else if (code && !module.empty() && name.size() > 1 && name[0] == '_') {
      out.codeLabels.push_back({std::string(name.substr(1)), address});
    }
    return true;
  });
  if (!read) return false;
  if (!library.empty()) {
    error = "library " + library + " without its member";
    return false;
  }
  if (!hexadecimal) {
    error = "no radix line: not an sdcc linker map";
    return false;
  }
  out.hasBitArea = start && length;
  return true;
}

bool ReadSdccObject(std::string_view text, SdccObjectBits& out, std::string& error) {
  out = SdccObjectBits{};
  error.clear();
  unsigned radix = 0;
  bool inBits = false, sawBits = false;
  const bool read = EachLine(text, [&](std::string_view line, std::size_t number) {
    if (!line.empty() && line[0] == ';') return true;  // ";!FILE main.asm"
    if (radix == 0) {
      // The format line: radix X, D or Q, byte order L or H, address bytes 2-4.
      const std::string_view format = Trim(line);
      if (format.size() != 3 || std::strchr("XDQ", format[0]) == nullptr || std::strchr("LH", format[1]) == nullptr ||
          format[2] < '2' || format[2] > '4')
        return LineError(error, number, "not an sdcc object file");
      radix = format[0] == 'X' ? 16 : format[0] == 'D' ? 10 : 8;
      return true;
    }
    if (line.size() < 2 || line[1] != ' ') return true;  // T, R, P lines and others: not read
    std::string_view rest = line.substr(2);
    switch (line[0]) {
      case 'M': {
        const std::string_view module = Word(rest);
        if (module.empty() || module.size() > kLongestName) return LineError(error, number, "a module line without its name");
        out.module = std::string(module);
        return true;
      }
      case 'A': {
        // "A NAME size N flags F addr X"
        const std::string_view name = Word(rest);
        uint32_t size = 0;
        if (name.empty() || Word(rest) != "size" || !Number(Word(rest), radix, size))
          return LineError(error, number, "an area line out of its form");
        inBits = name == "BSEG";
        if (!inBits) return true;
        if (sawBits) return LineError(error, number, "area BSEG twice");
        sawBits = true;
        out.bitSize = size;
        return true;
      }
      case 'S': {
        // "S NAME DefVALUE" or "S NAME RefVALUE"
        const std::string_view name = Word(rest), kind = Word(rest);
        uint32_t value = 0;
        if (name.empty() || name.size() > kLongestName || kind.size() < 4 ||
            (!StartsWith(kind, "Def") && !StartsWith(kind, "Ref")) || !Number(kind.substr(3), radix, value))
          return LineError(error, number, "a symbol line out of its form");
        if (!inBits || StartsWith(kind, "Ref")) return true;
        if (value >= out.bitSize) return LineError(error, number, "bit " + std::string(name) + " past its area");
        out.bits.push_back({std::string(name), value});
        return true;
      }
      default:
        return true;
    }
  });
  if (!read) return false;
  if (radix == 0) {
    error = "an empty object file";
    return false;
  }
  return true;
}

bool ArchiveMember(std::string_view archive, std::string_view name, std::string_view& member, std::string& error) {
  constexpr std::string_view kMagic = "!<arch>\n";
  constexpr std::size_t kHeader = 60;
  if (!StartsWith(archive, kMagic)) {
    error = "not an ar archive";
    return false;
  }
  std::string_view names;  // the long-name table
  for (std::size_t at = kMagic.size(); at < archive.size();) {
    if (archive.size() - at < kHeader || archive.substr(at + 58, 2) != "`\n") {
      error = "a member header out of its form";
      return false;
    }
    std::string_view field = Trim(archive.substr(at + 48, 10));
    uint32_t size = 0;
    if (!Number(field, 10, size) || size > archive.size() - at - kHeader) {
      error = "a member whose size is not in the archive";
      return false;
    }
    const std::string_view data = archive.substr(at + kHeader, size);
    std::string_view own = Trim(archive.substr(at, 16));
    at += kHeader + size + (size & 1);
    if (own == "//") {
      names = data;
      continue;
    }
    if (own == "/" || own == "/SYM64/") continue;  // the symbol index
    if (own.size() > 1 && own[0] == '/') {
      uint32_t offset = 0;
      if (!Number(own.substr(1), 10, offset) || offset >= names.size()) {
        error = "a long member name not in the name table";
        return false;
      }
      own = names.substr(offset);
      own = own.substr(0, own.find_first_of("/\n"));
    } else if (!own.empty() && own.back() == '/') {
      own.remove_suffix(1);
    }
    if (own == name) {
      member = data;
      return true;
    }
  }
  error = "no member " + std::string(name);
  return false;
}
