// INI text of the registry file:
//
//   [Software\Keil\µVision2]
//   Path=/opt/keil
//
// A line starting with ";" is a comment. Data is always stored escaped (\\,
// \n, \r, \0) so that it stays on one line; any other character after a
// backslash stands for itself.
//
// Keys and value names are stored as given, which keeps the file plain to
// read and edit and lets older files read as they always did. A key or name
// that a line cannot hold as given is stored escaped behind a marker that no
// plain one starts with:
//   - a key with CR, LF or NUL, or starting with "[", is written "[[<key>]";
//   - a name that is empty, has CR, LF, NUL or "=", or starts with ";" or
//     "[" (a comment or section line otherwise), is written "=<name>=<data>",
//     with "=" in the name escaped as "\=".
#include "platform/RegistryText.h"

#include <cctype>

namespace platform::registry_text {
namespace {

bool HasLineBreakOrNul(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool PlainKey(std::string_view key) { return !HasLineBreakOrNul(key) && (key.empty() || key[0] != '['); }

bool PlainName(std::string_view name) {
  return !name.empty() && name[0] != ';' && name[0] != '[' && !HasLineBreakOrNul(name) &&
         name.find('=') == std::string_view::npos;
}

// Appends `text` with backslash, CR, LF, NUL and the characters of `extra`
// escaped.
void AppendEscaped(std::string& out, std::string_view text, std::string_view extra = {}) {
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\0': out += "\\0"; break;
      default:
        if (extra.find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
  }
}

std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      char n = text[++i];
      out += n == 'n' ? '\n' : n == 'r' ? '\r' : n == '0' ? '\0' : n;
    } else {
      out += text[i];  // a lone backslash at the end stands for itself
    }
  }
  return out;
}

// The position of the first "=" of `line` from `from` on that no backslash
// escapes, or npos.
std::size_t UnescapedEquals(std::string_view line, std::size_t from) {
  for (std::size_t i = from; i < line.size(); ++i) {
    if (line[i] == '\\') ++i;
    else if (line[i] == '=') return i;
  }
  return std::string_view::npos;
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x < 0x80) x = static_cast<unsigned char>(std::tolower(x));
    if (y < 0x80) y = static_cast<unsigned char>(std::tolower(y));
    if (x != y) return false;
  }
  return true;
}

std::vector<Section> Parse(std::string_view text) {
  std::vector<Section> sections;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == ';') continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      std::string_view key = line.substr(1, line.size() - 2);
      sections.push_back(Section{!key.empty() && key[0] == '[' ? Unescape(key.substr(1)) : std::string(key), {}});
      continue;
    }
    if (sections.empty()) continue;  // a value before any key: ignored
    std::size_t eq = line[0] == '=' ? UnescapedEquals(line, 1) : line.find('=');
    if (eq == std::string_view::npos) continue;  // stray line: ignored
    std::string name = line[0] == '=' ? Unescape(line.substr(1, eq - 1)) : std::string(line.substr(0, eq));
    sections.back().entries.push_back(Entry{std::move(name), Unescape(line.substr(eq + 1))});
  }
  return sections;
}

std::string Render(const std::vector<Section>& sections) {
  std::string out;
  for (const Section& section : sections) {
    if (section.entries.empty()) continue;
    out += '[';
    if (PlainKey(section.key)) {
      out += section.key;
    } else {
      out += '[';
      AppendEscaped(out, section.key);
    }
    out += "]\n";
    for (const Entry& entry : section.entries) {
      if (PlainName(entry.name)) {
        out += entry.name;
      } else {
        out += '=';
        AppendEscaped(out, entry.name, "=");
      }
      out += '=';
      AppendEscaped(out, entry.data);
      out += '\n';
    }
    out += '\n';
  }
  return out;
}

}  // namespace platform::registry_text
