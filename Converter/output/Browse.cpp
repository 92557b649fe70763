// The browse database and the writer of "_browse.xml". Records arrive
// while the C file is written; a member finds its class among the records
// of its key (equal_range, then the first whose file and line range fit),
// so adding is logarithmic in the number of classes.
//
// The file is well-formed XML: a '<' or '&' in a text becomes "&lt;" or
// "&amp;", and the entities the signature texts already carry (a
// reference's "&amp;", the XML form of operator names such as
// "operator &lt;&lt;") are kept as they are. Bytes that XML cannot hold
// (control characters other than tab) become '?'.
#include "Converter/output/Browse.h"

#include <cstdio>
#include <ostream>
#include <string_view>

#include "Converter/output/AtomicFile.h"

BrowseDatabase& browseDatabase() {
  static BrowseDatabase database;
  return database;
}

void clearBrowseDatabase() { browseDatabase().clear(); }

void addBrowseClass(const std::string& key, const std::string& name, int32_t classKind, const std::string& file,
                    int32_t line, int32_t endLine) {
  BrowseClass record;
  record.key = key;
  record.name = name;
  record.classKind = classKind;
  record.file = file;
  record.line = line;
  record.endLine = endLine;
  // Inserted behind the records of an equal key.
  browseDatabase().emplace_hint(browseDatabase().upper_bound(key), key, std::move(record));
}

namespace {

BrowseClass* classHolding(const std::string& key, const std::string& file, int32_t line) {
  auto [first, last] = browseDatabase().equal_range(key);
  for (auto it = first; it != last; ++it) {
    BrowseClass& record = it->second;
    if (record.file == file && record.line <= line && record.endLine >= line) return &record;
  }
  return nullptr;
}

}  // namespace

void addBrowseDataMember(const std::string& classKey, const std::string& name, const std::string& type,
                         const std::string& file, int32_t line, int32_t endLine, const std::string& protection,
                         const std::string& isStatic) {
  BrowseClass* record = classHolding(classKey, file, line);
  if (!record) return;
  record->dataMembers.push_back(BrowseDataMember{name, type, file, line, endLine, protection, isStatic});
}

void addBrowseFunctionMember(const std::string& classKey, const std::string& prototype, const std::string& file,
                             int32_t line, int32_t endLine, const std::string& protection) {
  BrowseClass* record = classHolding(classKey, file, line);
  if (!record) return;
  record->functionMembers.push_back(BrowseFunctionMember{prototype, file, line, endLine, protection});
}

namespace {

// How a text is escaped: plain texts escape every '&'; signature texts
// keep the entities the signature writer put in.
enum class Text { plain, signature };

bool startsEntity(std::string_view rest) {
  return rest.starts_with("&amp;") || rest.starts_with("&lt;") || rest.starts_with("&gt;");
}

// The records are composed in a string and handed to the stream a class
// at a time: a stream insertion per character made the browse file most
// of the time of a -BCLASS unit (bench/class_output: 63% at 1000 classes).
void appendEscaped(std::string& out, std::string_view text, Text kind) {
  size_t done = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const char* replacement = nullptr;
    if (c == '<') {
      replacement = "&lt;";
    } else if (c == '&') {
      if (!(kind == Text::signature && startsEntity(text.substr(i)))) replacement = "&amp;";
    } else if (c == '>' && i >= 2 && text[i - 1] == ']' && text[i - 2] == ']') {
      replacement = "&gt;";  // "]]>" may not stand in character data
    } else if (c < 0x20 && c != '\t') {
      replacement = "?";
    }
    if (!replacement) continue;
    out.append(text, done, i - done);
    out += replacement;
    done = i + 1;
  }
  out.append(text, done, std::string_view::npos);
}

void indentation(std::string& out, int indent) { out.append(static_cast<size_t>(indent), ' '); }

// One line: indentation, "<tag>", the text, "</tag>"; the tag is its name
// and a suffix ("member_location" "_file").
void element(std::string& out, int indent, std::string_view tag, std::string_view text, Text kind = Text::plain,
             std::string_view suffix = {}) {
  indentation(out, indent);
  out += '<';
  out += tag;
  out += suffix;
  out += '>';
  appendEscaped(out, text, kind);
  out += "</";
  out += tag;
  out += suffix;
  out += ">\n";
}

void number(std::string& out, int indent, std::string_view tag, std::string_view suffix, int32_t value) {
  char digits[16];
  const int length = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value));
  element(out, indent, tag, std::string_view(digits, static_cast<size_t>(length)), Text::plain, suffix);
}

void line(std::string& out, int indent, std::string_view open, std::string_view text = {},
          std::string_view close = {}) {
  indentation(out, indent);
  out += open;
  out += text;
  out += close;
  out += '\n';
}

// "<NAME>" with its file, line and end-line elements one deeper, "</NAME>".
void location(std::string& out, int indent, std::string_view name, const std::string& file, int32_t at,
              int32_t endLine) {
  line(out, indent, "<", name, ">");
  element(out, indent + 1, name, file, Text::plain, "_file");
  number(out, indent + 1, name, "_line", at);
  number(out, indent + 1, name, "_end_line", endLine);
  line(out, indent, "</", name, ">");
}

const char* classTypeWord(int32_t kind) {
  switch (kind) {
    case 0:
      return "class";
    case 1:
      return "struct";
    case 2:
      return "union";
    default:
      return "unknown";
  }
}

void appendFunctionMember(std::string& out, const BrowseFunctionMember& member) {
  line(out, 2, "<function_member>");
  element(out, 3, "function_proto", member.prototype, Text::signature);
  location(out, 3, "function_location", member.file, member.line, member.endLine);
  element(out, 3, "function_protection", member.protection);
  line(out, 2, "</function_member>");
}

void appendDataMember(std::string& out, const BrowseDataMember& member) {
  line(out, 2, "<data_member>");
  element(out, 3, "member_name", member.name);
  element(out, 3, "member_type", member.type, Text::signature);
  location(out, 3, "member_location", member.file, member.line, member.endLine);
  element(out, 3, "member_protection", member.protection);
  element(out, 3, "member_static", member.isStatic);
  line(out, 2, "</data_member>");
}

void appendClass(std::string& out, const BrowseClass& record) {
  line(out, 0, "<class>");
  element(out, 1, "class_key", record.key);
  element(out, 1, "class_name", record.name);
  element(out, 1, "class_type", classTypeWord(record.classKind));
  location(out, 1, "class_location", record.file, record.line, record.endLine);
  line(out, 1, "<class_members>");
  for (const BrowseFunctionMember& member : record.functionMembers) appendFunctionMember(out, member);
  for (const BrowseDataMember& member : record.dataMembers) appendDataMember(out, member);
  if (record.functionMembers.empty() && record.dataMembers.empty()) line(out, 3, "<no_members></no_members>");
  line(out, 1, "</class_members>");
  line(out, 0, "</class>");
}

}  // namespace

void writeBrowseFunctionMember(std::ostream& out, const BrowseFunctionMember& member) {
  std::string text;
  appendFunctionMember(text, member);
  out << text;
}

void writeBrowseDataMember(std::ostream& out, const BrowseDataMember& member) {
  std::string text;
  appendDataMember(text, member);
  out << text;
}

void writeBrowseClass(std::ostream& out, const BrowseClass& record) {
  std::string text;
  appendClass(text, record);
  out << text;
}

void writeBrowseClasses(std::ostream& out, const BrowseDatabase& database) {
  out << "<classes>\n\n";
  std::string text;
  for (const auto& entry : database) {
    text.clear();
    appendClass(text, entry.second);
    out << text;
  }
  out << "</classes>\n\n";
}

bool writeBrowseFile(const std::string& outputBase, std::string& error) {
  AtomicFile file(outputBase + "_browse.xml");
  if (!file.open()) {
    error = file.error();
    return false;
  }
  writeBrowseClasses(file.stream(), browseDatabase());
  if (!file.commit()) {
    error = file.error();
    return false;
  }
  return true;
}
