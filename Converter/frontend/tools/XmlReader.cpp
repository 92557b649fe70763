// The XML reader: a recursive-descent pass over the text. Open elements are
// kept on an explicit stack, so deep nesting cannot overflow the call stack.
#include "Converter/frontend/tools/XmlReader.h"

#include <cstring>

namespace {

// A single cursor, at_, moves forward through text_: each reading step starts there and leaves it
// just past what was consumed. text_ is a reference, so the string must outlive the parser.
class XmlParser {
 public:
  explicit XmlParser(const std::string& text) : text_(text) {}

  std::unique_ptr<XmlElement> document() {
    std::unique_ptr<XmlElement> root;
    std::vector<XmlElement*> open;
    while (at_ < text_.size()) {
      if (text_[at_] != '<') {
        std::string data = characterData();
        // Child elements and comments split an element's text into runs, hence the append: "x", a
        // child and then "y" give the text "xy".
        if (!open.empty()) open.back()->text += data;
        else if (data.find_first_not_of(" \t\r\n") != std::string::npos) fail("text outside the root element");
        continue;
      }
      if (startsWith("<?")) {
        skipPast("?>");
      } else if (startsWith("<!--")) {
        // Tested before the plain "<!" case, which would stop at the first '>' inside a comment.
        skipPast("-->");
      } else if (startsWith("<!")) {
        skipPast(">");
      } else if (startsWith("</")) {
        at_ += 2;
        std::string name = readName();
        skipBlanks();
        expect('>');
        if (open.empty() || open.back()->name != name) fail("unexpected closing tag </" + name + ">");
        open.pop_back();
      } else {
        ++at_;
        auto element = std::make_unique<XmlElement>();
        element->name = readName();
        bool empty = readAttributes(*element);
        // Taken before the move. Moving a unique_ptr leaves the element where it is, so this
        // pointer stays valid even when a children vector reallocates.
        XmlElement* raw = element.get();
        if (open.empty()) {
          if (root) fail("a second root element");
          root = std::move(element);
        } else {
          open.back()->children.push_back(std::move(element));
        }
        if (!empty) open.push_back(raw);
      }
    }
    if (!open.empty()) fail("end of input inside <" + open.back()->name + ">");
    if (!root) fail("no root element");
    return root;
  }

 private:
  // The line is counted only on failure, from the start of the text up to at_. decode runs before
  // at_ advances, so an unknown entity is reported at the line where its text run or attribute
  // value begins.
  [[noreturn]] void fail(const std::string& what) const {
    size_t line = 1;
    for (size_t i = 0; i < at_ && i < text_.size(); ++i)
      if (text_[i] == '\n') ++line;
    throw XmlError("line " + std::to_string(line) + ": " + what);
  }

  // compare clips the range at the end of the text, so a prefix cut short there just fails to
  // match. at_ may equal the size but not exceed it, or compare throws.
  bool startsWith(const char* prefix) const { return text_.compare(at_, std::strlen(prefix), prefix) == 0; }

  void skipPast(const char* end) {
    size_t found = text_.find(end, at_);
    if (found == std::string::npos) fail(std::string("missing ") + end);
    at_ = found + std::strlen(end);
  }

  void skipBlanks() {
    while (at_ < text_.size() && std::strchr(" \t\r\n", text_[at_]) != nullptr) ++at_;
  }

  void expect(char c) {
    if (at_ >= text_.size() || text_[at_] != c) fail(std::string("expected '") + c + "'");
    ++at_;
  }

  // Takes everything up to a stop character, without checking XML's naming rules. An empty run
  // fails, which also ends the loop in readAttributes when the input runs out between attributes.
  std::string readName() {
    size_t start = at_;
    while (at_ < text_.size() && std::strchr(" \t\r\n/>=\"'<", text_[at_]) == nullptr) ++at_;
    if (at_ == start) fail("expected a name");
    return text_.substr(start, at_ - start);
  }

  // Reads the attributes up to the end of the start tag; true for "/>".
  bool readAttributes(XmlElement& element) {
    for (;;) {
      skipBlanks();
      if (startsWith("/>")) {
        at_ += 2;
        return true;
      }
      if (startsWith(">")) {
        ++at_;
        return false;
      }
      std::string key = readName();
      skipBlanks();
      expect('=');
      skipBlanks();
      if (at_ >= text_.size() || (text_[at_] != '"' && text_[at_] != '\'')) fail("expected a quoted value");
      char quote = text_[at_++];
      // Only the same quote character ends the value, so it may hold the other quote or '>'. The
      // search runs on the raw text, before "&quot;" is decoded.
      size_t end = text_.find(quote, at_);
      if (end == std::string::npos) fail("unterminated attribute value");
      element.attributes.emplace_back(key, decode(text_.substr(at_, end - at_)));
      at_ = end + 1;
    }
  }

  std::string characterData() {
    size_t end = text_.find('<', at_);
    if (end == std::string::npos) end = text_.size();
    std::string data = decode(text_.substr(at_, end - at_));
    at_ = end;
    return data;
  }

  // One left-to-right pass whose output is not scanned again: "&amp;lt;" becomes "&lt;", not "<".
  // Numeric references such as "&#65;" are not in the table and fail.
  std::string decode(const std::string& raw) const {
    static const std::pair<const char*, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size();) {
      if (raw[i] != '&') {
        out += raw[i++];
        continue;
      }
      bool known = false;
      for (const auto& [spelling, c] : entities) {
        if (raw.compare(i, std::strlen(spelling), spelling) == 0) {
          out += c;
          i += std::strlen(spelling);
          known = true;
          break;
        }
      }
      if (!known) fail("unknown entity in \"" + raw + "\"");
    }
    return out;
  }

  const std::string& text_;
  size_t at_ = 0;
};

}  // namespace

// The parser keeps duplicate attributes, and the first one wins here. The pointer refers into
// attributes, so changing that vector can invalidate it.
const std::string* XmlElement::attribute(const std::string& key) const {
  for (const auto& [k, v] : attributes)
    if (k == key) return &v;
  return nullptr;
}

const std::string& XmlElement::required(const std::string& key) const {
  const std::string* value = attribute(key);
  if (value == nullptr) throw XmlError("<" + name + "> without the attribute " + key);
  return *value;
}

const XmlElement* XmlElement::child(const std::string& childName) const {
  for (const auto& c : children)
    if (c->name == childName) return c.get();
  return nullptr;
}

const XmlElement& XmlElement::requiredChild(const std::string& childName) const {
  const XmlElement* c = child(childName);
  if (c == nullptr) throw XmlError("<" + name + "> without <" + childName + ">");
  return *c;
}

std::unique_ptr<XmlElement> parseXml(const std::string& text) { return XmlParser(text).document(); }
