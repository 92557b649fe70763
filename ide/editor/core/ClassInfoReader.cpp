/*
 * Turns the tagged text of a class browse file into class records with their data members and
 * member functions. ReadClassBrowseFile loads the file and hands it to ReadClassBrowseText, where
 * a BrowseWalker checks the markup and reports structural elements and text fields to the
 * ClassInfoReader in document order. The reader fills one class, one data member and one function
 * at a time, and a record is completed only when a later start tag shows that it has ended. Finish
 * must therefore follow the last text, or the class still being filled is not stored. Malformed
 * markup ends the walk with a message, while a misplaced name only stops the reader.
 */
#include "ide/editor/core/ClassInfoReader.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>

namespace {

// The number ranges matter: 100 to 107 are elements that hold other elements, and the walker takes
// every code from 200 up as a text field. A new field name also needs its case in Field, or it
// stops the reader.
constexpr std::pair<const char*, int> kNames[] = {
    {"classes", 100},
    {"class", 101},
    {"class_location", 102},
    {"class_members", 103},
    {"data_member", 104},
    {"member_location", 105},
    {"function_member", 106},
    {"function_location", 107},
    {"class_key", 200},
    {"class_name", 201},
    {"class_type", 202},
    {"class_location_file", 203},
    {"class_location_line", 204},
    {"class_location_end_line", 205},
    {"member_name", 206},
    {"member_type", 207},
    {"function_proto", 208},
    {"no_members", 209},
    {"member_location_file", 210},
    {"member_location_line", 211},
    {"member_location_end_line", 212},
    {"member_protection", 213},
    {"member_static", 214},
    {"function_location_file", 215},
    {"function_location_line", 216},
    {"function_location_end_line", 217},
    {"function_protection", 218},
};

bool IsStructural(int code) { return code >= 100 && code <= 107; }

// Text that does not begin with a number, the empty text included, gives 0.
int32_t LineNumber(const std::string& text) { return static_cast<int32_t>(std::atoi(text.c_str())); }

// A code point as UTF-8.
void AppendUtf8(std::string& out, unsigned long code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    // Two bytes carry 5 and 6 bits: 0xE9 gives 0xC3 0xA9.
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    // DecodeEntities passes nothing above 0x10FFFF, so the lead byte is at most 0xF4.
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

ClassInfoReader::ClassInfoReader() {
  for (const auto& [name, code] : kNames) names_.emplace(name, code);
}

// 0 means an unknown name; it lies outside both code ranges, so ElementStart and Field both stop
// on it.
int ClassInfoReader::CodeOf(std::string_view name) const {
  auto found = names_.find(name);
  return found == names_.end() ? 0 : found->second;
}

// Decodes in a single pass and does not scan its own output again, so "&amp;lt;" gives "&lt;" and
// not "<". A reference that cannot be decoded stays in the text as it was written.
std::string ClassInfoReader::DecodeEntities(std::string_view text) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    bool decoded = false;
    for (const auto& [entity, character] : kEntities) {
      if (text.compare(i, entity.size(), entity) == 0) {
        out += character;
        i += entity.size();
        decoded = true;
        break;
      }
    }
    if (!decoded && text.compare(i, 2, "&#") == 0) {
      const size_t semicolon = text.find(';', i);
      const bool hex = i + 2 < text.size() && (text[i + 2] == 'x' || text[i + 2] == 'X');
      const size_t digits = i + (hex ? 3 : 2);
      // At least one digit and at most eight are taken, so the value fits in 32 bits even as hex.
      // "&#x41;" has two digits and gives 65, the letter A; "&#;" has none and is kept as text.
      if (semicolon != std::string_view::npos && semicolon > digits && semicolon - digits <= 8) {
        unsigned long code = 0;
        bool ok = true;
        for (size_t j = digits; j < semicolon && ok; ++j) {
          const char c = text[j];
          int value = -1;
          if (c >= '0' && c <= '9') value = c - '0';
          else if (hex && c >= 'a' && c <= 'f') value = c - 'a' + 10;
          else if (hex && c >= 'A' && c <= 'F') value = c - 'A' + 10;
          // A bad digit ends the loop through ok, so the value computed from -1 on the next line
          // is never used.
          ok = value >= 0;
          code = code * (hex ? 16 : 10) + static_cast<unsigned long>(value);
        }
        if (ok && code != 0 && code <= 0x10FFFF) {
          AppendUtf8(out, code);
          i = semicolon + 1;
          decoded = true;
        }
      }
    }
    // Only the ampersand is copied here; the characters after it go through the loop as ordinary
    // text.
    if (!decoded) out += text[i++];
  }
  return out;
}

void ClassInfoReader::CompleteFunction() {
  class_.memberFunctions.push_back(std::move(memberFunction_));
  // The moved-from record is replaced by a fresh one, so a field missing from the next function
  // does not show a value left from this one.
  memberFunction_ = CMemberFunctionInfo{};
}

void ClassInfoReader::CompleteDataMember() {
  class_.dataMembers.push_back(std::move(dataMember_));
  dataMember_ = CDataMemberInfo{};
}

// Records with the same key, file and line count as one class: the first is kept and a later one
// is dropped, even if its members differ. The class is copied, so the caller has to reset class_
// itself.
void ClassInfoReader::StoreClass() {
  auto [first, last] = classes_.equal_range(class_.key);
  for (auto it = first; it != last; ++it)
    if (it->second.file == class_.file && it->second.line == class_.line) return;
  classes_.emplace(class_.key, class_);
}

void ClassInfoReader::ElementStart(std::string_view name) {
  if (state_ == kStopped) return;
  state_ = kReading;
  const int code = CodeOf(name);
  if (!IsStructural(code)) {
    state_ = kStopped;
    return;
  }
  switch (code) {
    case 101:
      // The pending members belong to the class that is ending, so they must be moved into it
      // before StoreClass copies it.
      if (memberFunctionCount_ > 0) CompleteFunction();
      if (dataMemberCount_ > 0) CompleteDataMember();
      if (classCount_ > 0) {
        StoreClass();
        // The type stays until the next class_type field.
        const int32_t type = class_.type;
        class_ = CClassInfo{};
        class_.type = type;
      }
      // Without this reset, the next class's first member would complete an empty record into it.
      memberFunctionCount_ = dataMemberCount_ = 0;
      ++classCount_;
      break;
    case 104:
      if (dataMemberCount_ > 0) CompleteDataMember();
      ++dataMemberCount_;
      break;
    case 106:
      if (memberFunctionCount_ > 0) CompleteFunction();
      ++memberFunctionCount_;
      break;
    default:
      break;
  }
}

void ClassInfoReader::Field(std::string_view name, std::string_view raw) {
  if (state_ == kStopped) return;
  state_ = kReading;
  const std::string text = DecodeEntities(raw);
  switch (CodeOf(name)) {
    case 200: class_.key = text; break;
    case 201: class_.name = text; break;
    // Any text other than "struct" and "union" gives 0, an empty one too.
    case 202: class_.type = text == "struct" ? 1 : text == "union" ? 2 : 0; break;
    case 203: class_.file = text; break;
    case 204: class_.line = LineNumber(text); break;
    case 205: class_.endLine = LineNumber(text); break;
    case 206: dataMember_.name = text; break;
    case 207: dataMember_.type = text; break;
    case 208: memberFunction_.prototype = text; break;
    case 209: break;
    case 210: dataMember_.file = text; break;
    case 211: dataMember_.line = LineNumber(text); break;
    case 212: dataMember_.endLine = LineNumber(text); break;
    case 213: dataMember_.protection = text; break;
    case 214: dataMember_.isStatic = text; break;
    case 215: memberFunction_.file = text; break;
    case 216: memberFunction_.line = LineNumber(text); break;
    case 217: memberFunction_.endLine = LineNumber(text); break;
    case 218: memberFunction_.protection = text; break;
    default: state_ = kStopped; break;
  }
}

// Stores the last class, which no further class element would complete. After a stop that class is
// dropped, while those stored earlier remain. The counts go back to 0, so a second call does
// nothing.
void ClassInfoReader::Finish() {
  if (state_ == kStopped || classCount_ == 0) return;
  if (memberFunctionCount_ > 0) CompleteFunction();
  if (dataMemberCount_ > 0) CompleteDataMember();
  StoreClass();
  class_ = CClassInfo{};
  classCount_ = memberFunctionCount_ = dataMemberCount_ = 0;
}

namespace {

// The walk over the text: markup, names and texts, with the line of each
// position for the messages.
class BrowseWalker {
 public:
  BrowseWalker(std::string_view text, const std::string& path, ClassInfoReader& reader, std::string& message)
      : text_(text), path_(path), reader_(reader), message_(message) {}

  // Keeps the open elements on a stack and returns false at the first fault; what the reader
  // received before it stays there. A text without any element is well formed and returns true.
  bool Walk() {
    struct Open {
      std::string name;
      bool field;
      size_t textStart;
    };
    std::vector<Open> open;
    while (at_ < text_.size()) {
      if (text_[at_] != '<') {
        if (open.empty() && !IsBlank(text_[at_])) return Fail("text outside the root element");
        Advance(1);
        continue;
      }
      if (Starts("<?")) {
        if (!SkipPast("?>")) return Fail("unterminated processing instruction");
        continue;
      }
      // This test must come before the one for "<!", which also matches a comment and would end it
      // at the first ">".
      if (Starts("<!--")) {
        if (!SkipPast("-->")) return Fail("unterminated comment");
        continue;
      }
      if (Starts("<!")) {
        // This refuses CDATA sections as well, since they begin with "<!" inside an element.
        if (!open.empty()) return Fail("markup declaration inside an element");
        if (!SkipPast(">")) return Fail("unterminated declaration");
        continue;
      }
      const bool closing = Starts("</");
      Advance(closing ? 2 : 1);
      std::string name;
      if (!ReadName(name)) return Fail("element without a name");
      // Attributes are not part of the browse files: skipped up to the end of the tag.
      bool empty = false;
      for (;;) {
        if (at_ >= text_.size()) return Fail("unterminated tag <" + name + ">");
        const char c = text_[at_];
        if (c == '>') {
          Advance(1);
          break;
        }
        if (c == '/' && at_ + 1 < text_.size() && text_[at_ + 1] == '>' && !closing) {
          empty = true;
          Advance(2);
          break;
        }
        if (c == '<') return Fail("'<' inside the tag <" + name + ">");
        if (closing && !IsBlank(c)) return Fail("junk in the end tag </" + name + ">");
        Advance(1);
      }
      if (closing) {
        if (open.empty() || open.back().name != name) return Fail("end tag </" + name + "> does not match");
        // A copy, because pop_back destroys the entry that is still needed below.
        const Open last = open.back();
        open.pop_back();
        if (last.field) {
          // ReadName has set tagStart_ to the "<" of this end tag. In "<class_key>Foo</class_key>"
          // at the start of a text, textStart is 11 and end is 14, which leaves "Foo".
          const size_t end = tagStart_;
          // The limit applies to the raw text, before entities are decoded.
          if (end - last.textStart > kBrowseTextLimit) return Fail("a text above 64 KB in <" + name + ">");
          reader_.Field(name, text_.substr(last.textStart, end - last.textStart));
        } else {
          reader_.ElementEnd(name);
        }
        continue;
      }
      if (!open.empty() && open.back().field) return Fail("element <" + name + "> inside a text field");
      if (static_cast<int>(open.size()) >= kBrowseNestingLimit) return Fail("nesting deeper than 32");
      // An unknown name is walked like a structural one: the reader stops, but the markup is still
      // checked to the end, and the walk can return true.
      const int code = reader_.CodeOf(name);
      const bool field = code >= 200;
      if (field) {
        // An empty field element still counts as a field with empty text, so a line number becomes
        // 0.
        if (empty) reader_.Field(name, {});
        else open.push_back({name, true, at_});
      } else {
        // Structural names and names not in the table (which stop the reader).
        reader_.ElementStart(name);
        if (empty) reader_.ElementEnd(name);
        else open.push_back({name, false, 0});
      }
    }
    if (!open.empty()) return Fail("the file ends inside <" + open.back().name + ">");
    return true;
  }

 private:
  static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  static bool IsNameChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-' ||
           u == '.' || u == ':' || u >= 0x80;
  }
  bool Starts(std::string_view markup) const { return text_.compare(at_, markup.size(), markup) == 0; }
  // Moves over text that may hold line ends must go through here, or the line in later messages is
  // wrong.
  void Advance(size_t n) {
    for (size_t i = 0; i < n && at_ < text_.size(); ++i, ++at_)
      if (text_[at_] == '\n') ++line_;
  }
  // When the end mark is missing the position stays, so the message names the line where the
  // markup began.
  bool SkipPast(std::string_view end) {
    const size_t found = text_.find(end, at_);
    if (found == std::string_view::npos) return false;
    Advance(found + end.size() - at_);
    return true;
  }
  // Expects the position just after "<" or "</", and looks one character back to tell which. It
  // moves at_ directly because no name character is a line end.
  bool ReadName(std::string& name) {
    tagStart_ = at_ - (text_[at_ - 1] == '/' ? 2 : 1);
    const size_t start = at_;
    while (at_ < text_.size() && IsNameChar(text_[at_])) ++at_;
    name.assign(text_.substr(start, at_ - start));
    return !name.empty();
  }
  bool Fail(const std::string& reason) {
    message_ = path_ + "(" + std::to_string(line_) + "): class browse file malformed: " + reason;
    return false;
  }

  std::string_view text_;
  const std::string& path_;
  ClassInfoReader& reader_;
  std::string& message_;
  size_t at_ = 0;
  size_t tagStart_ = 0;  // where the tag being read began
  int line_ = 1;
};

}  // namespace

bool ReadClassBrowseText(std::string_view text, const std::string& path, ClassInfoReader& reader,
                         std::string& message) {
  message.clear();
  return BrowseWalker(text, path, reader, message).Walk();
}

bool ReadClassBrowseFile(const std::string& path, ClassInfoReader& reader, std::string& message) {
  message.clear();
  auto fail = [&](const std::string& reason) {
    message = path + "(0): class browse file malformed: " + reason;
    return false;
  };
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return fail(std::strerror(errno));
  // Checked before opening, since opening a named pipe could block.
  if (!S_ISREG(st.st_mode)) return fail("not a regular file");
  if (static_cast<uint64_t>(st.st_size) > kBrowseFileLimit) return fail("a file above 64 MB");
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(std::strerror(errno));
  std::string text(static_cast<size_t>(st.st_size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // The file may have shrunk since stat, so the text is cut to the bytes really read.
  text.resize(static_cast<size_t>(in.gcount()));
  // Tests bad and not fail, because a short read sets the fail state too and is accepted here.
  if (in.bad()) return fail("the file cannot be read");
  return ReadClassBrowseText(text, path, reader, message);
}
