// Build-time generator of compiled-in resources.
//
//   norvane-embed strings <symbol> <table.txt> <out.cpp>
//   norvane-embed binary  <symbol> <file>      <out.cpp>
//
// A string table has one string per line: a decimal or 0x-hexadecimal id,
// blanks, then the text up to the end of the line. In the text, \\ \n \r \t
// \" and \xHH stand for their bytes; everything else is taken as it is.
// Blank lines and lines whose first non-blank character is '#' are skipped.
// An id with no text is an empty string. Duplicate ids are an error.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unescape(const std::string& in, std::string& out, std::string& error) {
  for (std::size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i == in.size()) {
      error = "backslash at end of line";
      return false;
    }
    switch (in[i]) {
      case '\\': out += '\\'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case '"': out += '"'; break;
      case 'x': {
        int hi = i + 1 < in.size() ? HexValue(in[i + 1]) : -1;
        int lo = i + 2 < in.size() ? HexValue(in[i + 2]) : -1;
        if (hi < 0 || lo < 0) {
          error = "\\x needs two hexadecimal digits";
          return false;
        }
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        break;
      }
      default:
        error = std::string("unknown escape \\") + in[i];
        return false;
    }
  }
  return true;
}

void WriteBytes(std::ostream& out, const std::string& bytes) {
  out << '"';
  for (unsigned char c : bytes) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\%03o", c);
    out << buf;
  }
  out << '"';
}

bool WriteIfChanged(const std::string& path, const std::string& text) {
  std::ifstream old(path, std::ios::binary);
  if (old) {
    std::stringstream buf;
    buf << old.rdbuf();
    if (buf.str() == text) return true;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

int Strings(const std::string& symbol, const std::string& input, const std::string& output) {
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::cerr << input << ": cannot open: " << std::strerror(errno) << "\n";
    return 1;
  }
  std::map<unsigned long, std::string> table;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t p = line.find_first_not_of(" \t");
    if (p == std::string::npos || line[p] == '#') continue;
    char* end = nullptr;
    errno = 0;
    unsigned long id = std::strtoul(line.c_str() + p, &end, 0);
    if (end == line.c_str() + p || errno != 0 || id > 0xFFFFFFFFul) {
      std::cerr << input << ":" << lineNo << ": bad string id\n";
      return 1;
    }
    std::size_t q = static_cast<std::size_t>(end - line.c_str());
    if (q < line.size() && line[q] != ' ' && line[q] != '\t') {
      std::cerr << input << ":" << lineNo << ": blank expected after the id\n";
      return 1;
    }
    if (q < line.size()) ++q;  // one separating blank; the rest is text
    while (q < line.size() && (line[q] == ' ' || line[q] == '\t')) ++q;
    std::string text, error;
    if (!Unescape(line.substr(q), text, error)) {
      std::cerr << input << ":" << lineNo << ": " << error << "\n";
      return 1;
    }
    if (!table.emplace(id, text).second) {
      std::cerr << input << ":" << lineNo << ": duplicate string id " << id << "\n";
      return 1;
    }
  }
  std::ostringstream out;
  out << "// Generated from " << input << "; do not edit.\n"
      << "#include \"platform/Resources.h\"\n\nnamespace {\n"
      << "const platform::StringEntry kEntries[] = {\n";
  for (const auto& [id, text] : table) {
    out << "  {" << id << "u, ";
    WriteBytes(out, text);
    out << ", " << text.size() << "},\n";
  }
  if (table.empty()) out << "  {0u, \"\", 0},\n";
  out << "};\n}  // namespace\n\n"
      << "const platform::StringTable& " << symbol << "() {\n"
      << "  static const platform::StringTable table{kEntries, " << table.size() << "};\n"
      << "  return table;\n}\n";
  return WriteIfChanged(output, out.str()) ? 0 : 1;
}

int Binary(const std::string& symbol, const std::string& input, const std::string& output) {
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::cerr << input << ": cannot open: " << std::strerror(errno) << "\n";
    return 1;
  }
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ostringstream out;
  out << "// Generated from " << input << "; do not edit.\n"
      << "#include \"platform/Resources.h\"\n\nnamespace {\n"
      << "const unsigned char kBytes[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) out << "\n ";
    out << ' ' << static_cast<unsigned>(bytes[i]) << ',';
  }
  if (bytes.empty()) out << "0";
  out << "\n};\n}  // namespace\n\n"
      << "platform::ByteResource " << symbol << "() {\n"
      << "  return platform::ByteResource{kBytes, " << bytes.size() << "};\n}\n";
  return WriteIfChanged(output, out.str()) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: norvane-embed strings|binary <symbol> <input> <output.cpp>\n";
    return 2;
  }
  std::string mode = argv[1];
  if (mode == "strings") return Strings(argv[2], argv[3], argv[4]);
  if (mode == "binary") return Binary(argv[2], argv[3], argv[4]);
  std::cerr << "unknown mode " << mode << "\n";
  return 2;
}
