// The pass frame of CAbsRewriter: records are read one after another from
// the input held in memory, handled as the table of the three passes says
// (P plain, T table, M module file) and written to the output, rebuilt with
// a new length and checksum where a rewrite changed them. Known names are
// indexed by their case-folded text, so restoring a name costs one lookup
// however many symbols the file has.
#include "rewriter/AbsRewriter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <new>

#include "libs/demangle/Demangle.h"
#include "rewriter/RecordText.h"
#include "rewriter/SafeReplace.h"

// inputPath_ is declared before inputFolder_ and so is set first; FolderOf must read the member,
// since the parameter has been moved from.
CAbsRewriter::CAbsRewriter(std::string inputPath, Pass pass)
    : inputPath_(std::move(inputPath)), pass_(pass), inputFolder_(FolderOf(inputPath_)) {}

void CAbsRewriter::AddKnownNames(const std::vector<std::string>& names) {
  known_.reserve(known_.size() + names.size());
  // emplace leaves an existing entry alone, so the first spelling wins: after "Foo", adding "FOO"
  // changes nothing.
  for (const std::string& name : names) known_.emplace(record_text::Lower(name), name);
}

void CAbsRewriter::AddFixLines(const std::list<CFixLine>& tables) {
  fixLines_.insert(fixLines_.end(), tables.begin(), tables.end());
}

// An unknown name is returned as it is but also remembered, so the result depends on the order of
// symbols: once "Foo" has passed through, a later "FOO" comes back as "Foo".
std::string CAbsRewriter::RestoreSymbolName(std::string_view name) {
  std::string folded = record_text::Lower(name);
  auto found = known_.find(folded);
  if (found != known_.end()) return found->second;
  known_.emplace(std::move(folded), name);
  return std::string(name);
}

std::string CAbsRewriter::RestoreScopeName(std::string_view name) const {
  if (name == "_MAIN" || name == "MAIN" || name.empty()) return std::string(name);
  auto upperEquals = [&](std::string_view scope) -> const std::string* {
    auto found = known_.find(record_text::Lower(scope));
    if (found == known_.end() || record_text::Upper(found->second) != scope) return nullptr;
    return &found->second;
  };
  for (std::string_view marker : {"classarray", "_2init_module", "_2destr_module", "_main"}) {
    if (name.find(marker) == std::string_view::npos) continue;
    if (const std::string* known = upperEquals(name)) return *known;
    break;
  }
  // The lookup leaves out the first character, and so does the result: with "foo" known, "_FOO"
  // gives "foo". The early return for an empty name keeps substr(1) in range.
  if (const std::string* known = upperEquals(name.substr(1))) return *known;
  return std::string(name);
}

bool CAbsRewriter::Demangled(std::string_view name, std::string& text) const {
  // The view need not end in a NUL, so a terminated copy is passed. The arguments are laid out
  // like argv, with the name at index 1; text is set only on success.
  std::string copy(name);
  const char* in[2] = {"", copy.c_str()};
  char out[256];
  if (demangle(2, in, out, sizeof out) <= 0) return false;
  text = out;
  return true;
}

bool CAbsRewriter::ReadFixFile(const std::string& path) {
  std::vector<CFixLine> read;
  if (path.empty() || !ReadFixLineFile(path, read)) return false;
  // The name has to be copied before the next line moves the table away.
  sources_.push_back(read.front().Name());
  fixLines_.push_back(std::move(read.front()));
  return true;
}

void CAbsRewriter::Emit(uint8_t type, const std::vector<uint8_t>& payload, std::string_view whole) {
  // A record too long for its 16-bit length stays as it was read.
  if (payload.size() > 65534) {
    output_.insert(output_.end(), whole.begin(), whole.end());
    return;
  }
  std::size_t start = output_.size();
  // The length counts the payload and the checksum byte but not the three header bytes, hence the
  // limit of 65534 above.
  uint16_t length = static_cast<uint16_t>(payload.size() + 1);
  output_.push_back(type);
  output_.push_back(static_cast<uint8_t>(length));
  output_.push_back(static_cast<uint8_t>(length >> 8));
  output_.insert(output_.end(), payload.begin(), payload.end());
  unsigned sum = 0;
  for (std::size_t i = start; i < output_.size(); ++i) sum += output_[i];
  // Makes all bytes of the record add up to 0 modulo 256: a sum of 0x1F3 gives 0x0D, and a sum
  // ending in 00 gives 0.
  output_.push_back(static_cast<uint8_t>(0x100 - (sum & 0xFF)));
}

void CAbsRewriter::WriteSourceName(const std::string& name) {
  if (name.size() > 255) return;
  // Three zero bytes, the length byte, then the characters, the layout that Handle reads back for
  // type 0x24. At most 259 bytes, so Emit does not need the original record it would fall back on.
  std::vector<uint8_t> payload(4 + name.size(), 0);
  payload[3] = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), payload.begin() + 4);
  Emit(0x24, payload, {});
}

// Source-name insertion after a module-begin scope of module m.
void CAbsRewriter::AfterModuleBegin(std::string_view moduleName) {
  using record_text::EqualsIgnoringCase;
  std::string m(moduleName);
  // Both are reset even for an empty name. Otherwise LineNumbers would go on using the previous
  // module's table, and could drop a first line equal to the last one kept there.
  lastKept_ = 0;
  chosen_ = nullptr;
  if (m.empty()) return;
  if (pass_ == Pass::Plain) {
    for (const std::string& source : sources_) {
      if (source.size() < 4) continue;
      // Cuts a four-character extension. A name with a leading dot also loses its first two
      // characters, so ".\foo.cpp" and "foo.cpp" both match module "FOO".
      std::string r = source.substr(0, source.size() - 4);
      bool dotted = !r.empty() && r[0] == '.';
      if ((dotted && r.size() >= 2 && EqualsIgnoringCase(r.substr(2), m)) || (!dotted && EqualsIgnoringCase(r, m)))
        WriteSourceName(source);
    }
    return;
  }
  if (pass_ == Pass::Module) {
    // The result is not needed: if no file is read, the search below still covers the tables
    // loaded earlier.
    ReadFixFile(inputFolder_.Find(m + ".cli"));
  }
  if (record_text::EndsWithIgnoringCase(m, "lnk")) return;
  std::string lower = record_text::Lower(m);
  // The first table whose name contains the module name, as given or in lower case, is taken, so
  // the order of fixLines_ matters.
  for (const CFixLine& table : fixLines_) {
    if (table.Name().find(m) != std::string::npos || table.Name().find(lower) != std::string::npos) {
      // Stays valid when later tables are appended, because a std::list does not move its
      // elements; a vector would break this.
      chosen_ = &table;
      break;
    }
  }
  if (chosen_ == nullptr) return;
  const std::string& name = chosen_->Name();
  if (pass_ == Pass::Module) {
    WriteSourceName(name);
    return;
  }
  if (name.size() < 2) return;
  // Turns the C file's name into the source name: ".\foo.c" is cut to ".\foo", compared as "foo"
  // and written as ".\foo.cpp". When nothing is written, chosen_ still stands for renumbering.
  std::string r = name.substr(0, name.size() - 2);
  if (!r.empty() && r[0] == '.' && r.size() >= 2 && EqualsIgnoringCase(r.substr(2), m)) WriteSourceName(name + "pp");
}

// Tells Handle which source-name records of the input to drop. Names that AfterModuleBegin inserts
// go straight to the output and do not come through here.
bool CAbsRewriter::SourceNameMatches(std::string_view name) const {
  if (name.empty()) return false;
  switch (pass_) {
    case Pass::Plain: {
      if (sources_.empty() || name.find("_LNK") != std::string_view::npos ||
          name.find("_lnk") != std::string_view::npos)
        return false;
      for (const std::string& source : sources_) {
        if (source.size() < 4) continue;
        std::string base = source.substr(0, source.size() - 4);
        // Only the file name counts, so ".\src\foo.cpp" drops each record whose name contains
        // "foo", in that exact case.
        if (std::size_t slash = base.find_last_of("\\/"); slash != std::string::npos) base = base.substr(slash + 1);
        if (!base.empty() && name.find(base) != std::string_view::npos) return true;
      }
      return false;
    }
    case Pass::Table:
      for (const CFixLine& table : fixLines_)
        if (table.Name().size() >= 2 && record_text::EqualsIgnoringCase(table.Name().substr(2), name)) return true;
      return false;
    case Pass::Module: {
      std::string lower = record_text::Lower(name);
      // The search starts at index 2, past a prefix such as ".\". Only the record's name is
      // folded: "FOO.C" is found in ".\foo.cpp".
      for (const CFixLine& table : fixLines_)
        if (table.Name().size() >= 2 && table.Name().find(lower, 2) != std::string::npos) return true;
      return false;
    }
  }
  return false;
}

// The new payload goes to out, which counts only when the result is Rebuilt; the same holds for a
// changed type.
CAbsRewriter::Outcome CAbsRewriter::Handle(const Record& record, std::vector<uint8_t>& out, uint8_t& type) {
  const std::string_view payload = record.payload;
  uint8_t first = payload.empty() ? 0xFF : static_cast<uint8_t>(payload[0]);
  switch (record.type) {
    case 0x10:
      if (first == 2 || first == 5) return ProcedureName(record, out);
      return Outcome::Unchanged;  // module begins are followed by source names (Run)
    case 0x12:
      if (pass_ == Pass::Plain) return Outcome::Unchanged;
      if (first == 3) return pass_ == Pass::Table ? LineNumbers(record, out) : Outcome::Unchanged;
      // Must agree with extendedOutput in SymbolNames: pass T writes extended type indexes and so
      // needs type 0x22, while pass M keeps the short form of 0x12.
      type = pass_ == Pass::Module ? 0x12 : 0x22;
      return SymbolNames(record, false, out);
    case 0x22:
      if (first == 3) return pass_ == Pass::Table ? LineNumbers(record, out) : Outcome::Unchanged;
      return SymbolNames(record, true, out);
    case 0x20:
      return pass_ == Pass::Plain ? Outcome::Unchanged : TypeNames(record, out);
    case 0x24: {
      if (payload.size() < 4 || payload.size() < 4u + static_cast<uint8_t>(payload[3])) return Outcome::Unchanged;
      return SourceNameMatches(payload.substr(4, static_cast<uint8_t>(payload[3]))) ? Outcome::Dropped
                                                                                     : Outcome::Unchanged;
    }
    case 0x70: {
      if (pass_ == Pass::Plain) {
        bool cpp = false;
        for (std::size_t dot = payload.find('.'); dot != std::string_view::npos && !cpp; dot = payload.find('.', dot + 1))
          cpp = payload.substr(dot + 1, 3) == "CPP" || payload.substr(dot + 1, 3) == "cpp";
        return cpp ? SourceList(record, out) : Outcome::Unchanged;
      }
      if (pass_ == Pass::Table) {
        std::string_view text = payload.substr(0, payload.find('\0'));
        for (const CFixLine& table : fixLines_)
          if (!table.Name().empty() && text.find(table.Name()) != std::string_view::npos) return SourceList(record, out);
        return Outcome::Unchanged;
      }
      // Holds the result for the last kind 1 entry only, so the list stays as read when that one
      // has no fix-line file, even if earlier ones had.
      bool lastRead = false;
      ModuleSourceListFiles(record, lastRead);
      return lastRead ? SourceList(record, out) : Outcome::Unchanged;
    }
    default:
      return Outcome::Unchanged;
  }
}

// Output() is complete only when this returns 1; a malformed record stops the loop with the
// records before it already written.
int CAbsRewriter::Run() {
  struct stat status;
  if (::stat(inputPath_.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  inputMode_ = status.st_mode & 07777;
  // The whole file in one read into a buffer of its size (growing a string
  // by an iterator copied the 2.8 MB of the 50k-symbol bench file 12 times).
  std::ifstream file(inputPath_, std::ios::binary);
  if (!file) return 0;
  std::string input(static_cast<std::size_t>(status.st_size), '\0');
  // The peek refuses a file that has grown since stat, and a shorter one fails the read. An empty
  // file passes and gives an empty output.
  if (!file.read(input.data(), static_cast<std::streamsize>(input.size())) || file.peek() != EOF) return 0;
  output_.clear();
  output_.reserve(input.size() + input.size() / 2);  // demangled names are longer
  std::size_t at = 0;
  while (at < input.size()) {
    if (input.size() - at < 3) return 0;
    uint8_t recordType = static_cast<uint8_t>(input[at]);
    // Low byte first: 0x34 0x12 is 0x1234. Without the casts a byte from 0x80 up could be
    // sign-extended.
    std::size_t length = static_cast<uint8_t>(input[at + 1]) | static_cast<uint8_t>(input[at + 2]) << 8;
    // Compared by subtraction, which cannot wrap because the check above left at least three
    // bytes.
    if (input.size() - at - 3 < length) return 0;
    std::string_view whole(input.data() + at, 3 + length);
    at += 3 + length;
    if (length == 0) {  // no payload and no checksum: nothing to rewrite
      output_.insert(output_.end(), whole.begin(), whole.end());
      continue;
    }
    // The payload leaves out the final checksum byte. Both views point into input, which must stay
    // unchanged during the loop.
    Record record{recordType, whole.substr(3, length - 1), whole};
    std::vector<uint8_t> rebuilt;
    uint8_t type = recordType;
    Outcome outcome = Outcome::Unchanged;
    try {
      outcome = Handle(record, rebuilt, type);
    } catch (const std::bad_alloc&) {
      outcome = Outcome::Unchanged;  // no memory for the rebuilt record: it stays as read
    }
    switch (outcome) {
      case Outcome::Unchanged: output_.insert(output_.end(), whole.begin(), whole.end()); break;
      case Outcome::Dropped: break;
      case Outcome::Rebuilt: Emit(type, rebuilt, whole); break;
    }
    // Done after the record itself has been written, so that the inserted source names follow
    // their module begin.
    if (recordType == 0x10 && !record.payload.empty() && record.payload[0] == 0) {
      std::string_view payload = record.payload;
      std::string_view name;
      // A name that does not fit the payload stays empty; the call is still made, because it
      // resets the state of the previous module.
      if (payload.size() >= 2 && payload.size() - 2 >= static_cast<uint8_t>(payload[1]))
        name = payload.substr(2, static_cast<uint8_t>(payload[1]));
      AfterModuleBegin(name);
    }
  }
  return 1;
}
