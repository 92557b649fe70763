// The browse file on arbitrary record texts: the input is split at NUL
// bytes into the texts of class, data-member and function-member records
// (the first byte of each record picks its kind and its numbers); the
// database is written and every element's text is checked to be XML
// character data: no '<', every '&' the start of an entity, no control
// byte but tab and line end (which only the layout writes).
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Converter/output/Browse.h"

namespace {

bool wellFormedText(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '<') return false;
    if (c < 0x20 && c != '\t') return false;
    if (c == '&') {
      std::string_view rest = text.substr(i);
      if (!rest.starts_with("&amp;") && !rest.starts_with("&lt;") && !rest.starts_with("&gt;")) return false;
    }
  }
  return text.find("]]>") == std::string_view::npos;
}

// Every line of the file is indentation, then an element whose text lies
// between its "<tag>" and "</tag>", or a lone tag.
bool wellFormedFile(const std::string& file) {
  std::istringstream lines(file);
  for (std::string line; std::getline(lines, line);) {
    std::string_view rest(line);
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    if (rest.empty()) continue;
    if (rest.front() != '<') return false;
    const size_t open = rest.find('>');
    if (open == std::string_view::npos) return false;
    rest.remove_prefix(open + 1);
    if (rest.empty()) continue;  // a lone tag
    const size_t close = rest.rfind("</");
    if (close == std::string_view::npos || rest.back() != '>') return false;
    if (!wellFormedText(rest.substr(0, close))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  clearBrowseDatabase();
  std::vector<std::string> fields;
  std::string current;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      fields.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  fields.push_back(current);
  std::string key = "K";
  for (size_t i = 0; i + 1 < fields.size(); i += 2) {
    const std::string& head = fields[i];
    const std::string& text = fields[i + 1];
    const int kind = head.empty() ? 0 : static_cast<unsigned char>(head[0]) % 3;
    const int32_t line = head.size() > 1 ? static_cast<signed char>(head[1]) : 1;
    switch (kind) {
      case 0:
        key = text;
        addBrowseClass(key, text, line % 4, text, line - 5, line + 5);
        break;
      case 1:
        addBrowseDataMember(key, text, text, text, line, line, text, text);
        break;
      default:
        addBrowseFunctionMember(key, text, text, line, line, text);
        break;
    }
  }
  std::ostringstream out;
  writeBrowseClasses(out, browseDatabase());
  if (!wellFormedFile(out.str())) std::abort();
  clearBrowseDatabase();
  return 0;
}
