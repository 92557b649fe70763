// The record rewrites of CAbsRewriter: procedure names (0x10), symbol
// names (0x12, 0x22), line numbers (0x12 and 0x22 with definition type 3),
// type names (0x20) and the source list (0x70). Each one walks the payload
// with a checked cursor and builds a new payload; an entry it cannot walk,
// or a name that would not fit its length byte, leaves the record as read.
#include <algorithm>

#include "debug/loader/RecordCursor.h"
#include "rewriter/AbsRewriter.h"
#include "rewriter/SafeReplace.h"

namespace {

TRecordCursor CursorOf(std::string_view payload) {
  return TRecordCursor(reinterpret_cast<const unsigned char*>(payload.data()), static_cast<uint32_t>(payload.size()));
}

void Append(std::vector<uint8_t>& out, std::string_view bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// A name as its length byte and characters; false when it is too long.
bool AppendName(std::vector<uint8_t>& out, std::string_view name) {
  if (name.size() > 255) return false;
  out.push_back(static_cast<uint8_t>(name.size()));
  Append(out, name);
  return true;
}

// A name at the cursor, whole (the raw length, unlike the loader's reader,
// which keeps 254 characters of a 255 name).
bool RawName(TRecordCursor& in, std::string_view payload, std::string_view& name) {
  uint8_t length = in.Byte();
  if (!in.Ok() || in.Left() < length) return false;
  name = payload.substr(in.At(), length);
  in.Skip(length);
  return true;
}

// An OMF type index, 0x1F escaping 16 bits high byte first.
void AppendTypeIndex(std::vector<uint8_t>& out, uint16_t index) {
  if (index < 0x100 && index != 0x1F) {
    out.push_back(static_cast<uint8_t>(index));
    return;
  }
  out.push_back(0x1F);
  out.push_back(static_cast<uint8_t>(index >> 8));
  out.push_back(static_cast<uint8_t>(index));
}

}  // namespace

CAbsRewriter::Outcome CAbsRewriter::ProcedureName(const Record& record, std::vector<uint8_t>& out) {
  TRecordCursor in = CursorOf(record.payload);
  uint8_t blockType = in.Byte();
  std::string_view name;
  if (!RawName(in, record.payload, name)) return Outcome::Unchanged;
  std::string text;
  if (!Demangled(RestoreScopeName(name), text)) return Outcome::Unchanged;
  out.push_back(blockType);
  AppendName(out, text);
  Append(out, record.payload.substr(in.At()));
  return Outcome::Rebuilt;
}

CAbsRewriter::Outcome CAbsRewriter::SymbolNames(const Record& record, bool extendedInput, std::vector<uint8_t>& out) {
  bool extendedOutput = !(record.type == 0x12 && pass_ == Pass::Module);
  TRecordCursor in = CursorOf(record.payload);
  out.push_back(in.Byte());  // definition type
  while (!in.AtEnd()) {
    uint32_t start = in.At();
    in.Skip(4);  // segment, usage, offset
    uint16_t typeIndex = extendedInput ? in.TypeIndex() : in.Byte();
    uint32_t nameAt = in.At();
    std::string_view name;
    if (!in.Ok() || !RawName(in, record.payload, name)) return Outcome::Unchanged;
    if (extendedInput == extendedOutput) {
      Append(out, record.payload.substr(start, nameAt - start));
    } else {
      Append(out, record.payload.substr(start, 4));
      AppendTypeIndex(out, typeIndex);
    }
    std::string text;
    if (!Demangled(RestoreSymbolName(name), text)) text = std::string(name);
    AppendName(out, text);
  }
  return Outcome::Rebuilt;
}

CAbsRewriter::Outcome CAbsRewriter::LineNumbers(const Record& record, std::vector<uint8_t>& out) {
  std::string_view entries = record.payload.substr(1);
  if (entries.size() % 5 != 0) return Outcome::Unchanged;
  if (chosen_ == nullptr) return Outcome::Unchanged;  // no table chosen: the lines stay
  out.push_back(static_cast<uint8_t>(record.payload[0]));
  bool any = false;
  for (std::size_t at = 0; at < entries.size(); at += 5) {
    std::string_view entry = entries.substr(at, 5);
    uint16_t line = static_cast<uint8_t>(entry[3]) | static_cast<uint8_t>(entry[4]) << 8;
    if (line == 0 || line - 1 > chosen_->Count()) {  // beyond the table: kept as it is
      Append(out, entry);
      any = true;
      continue;
    }
    int32_t mapped = chosen_->Get(line - 1);
    if (mapped == 0 || mapped == lastKept_) continue;
    lastKept_ = mapped;
    if (mapped < 0 || mapped > 0xFFFF) {  // no 16-bit line: the entry stays
      Append(out, entry);
    } else {
      Append(out, entry.substr(0, 3));
      out.push_back(static_cast<uint8_t>(mapped));
      out.push_back(static_cast<uint8_t>(mapped >> 8));
    }
    any = true;
  }
  return any ? Outcome::Rebuilt : Outcome::Dropped;
}

// The entries of a type record as the loader walks them; member names
// (tag 0x20) and tag names (0x24, their leading "_" removed first) are
// demangled.
CAbsRewriter::Outcome CAbsRewriter::TypeNames(const Record& record, std::vector<uint8_t>& out) {
  TRecordCursor in = CursorOf(record.payload);
  std::string_view payload = record.payload;
  auto copyFrom = [&](uint32_t start) { Append(out, payload.substr(start, in.At() - start)); };
  auto name = [&](bool tag) {
    std::string_view read;
    if (!RawName(in, payload, read)) return false;
    std::string_view key = tag && !read.empty() && read[0] == '_' ? read.substr(1) : read;
    std::string text;
    return AppendName(out, Demangled(key, text) ? std::string_view(text) : read);
  };
  while (!in.AtEnd()) {
    uint32_t start = in.At();
    uint8_t tag = in.Byte();
    switch (tag) {
      case 0x20: {
        uint16_t count = in.Word();
        copyFrom(start);
        for (uint16_t i = 0; i < count && in.Ok(); ++i) {
          uint32_t member = in.At();
          in.Word();
          in.TypeIndex();
          if (!in.Ok()) return Outcome::Unchanged;
          copyFrom(member);
          if (!name(false)) return Outcome::Unchanged;
        }
        break;
      }
      case 0x21: in.TypeIndex(); copyFrom(start); break;
      case 0x22: {
        uint8_t dimensions = in.Byte();
        in.Skip(2u * dimensions);
        in.TypeIndex();
        copyFrom(start);
        break;
      }
      case 0x23: in.TypeIndex(); in.TypeIndex(); copyFrom(start); break;
      case 0x24:
        in.TypeIndex();
        if (!in.Ok()) return Outcome::Unchanged;
        copyFrom(start);
        if (!name(true)) return Outcome::Unchanged;
        break;
      case 0x25: in.Word(); in.TypeIndex(); in.TypeIndex(); copyFrom(start); break;
      case 0x26: in.Skip(3); copyFrom(start); break;
      case 0x27: in.TypeIndex(); in.Skip(2); copyFrom(start); break;
      case 0x28: in.Skip(7); in.TypeIndex(); copyFrom(start); break;
      default: return Outcome::Unchanged;
    }
    if (!in.Ok()) return Outcome::Unchanged;
  }
  return Outcome::Rebuilt;
}

namespace {

struct SourceEntry {
  uint8_t kind;
  std::string_view head;  // kind byte and the 5 bytes (kind 255: the kind byte)
  std::string_view name;  // name or text
};

bool SourceEntries(std::string_view payload, std::vector<SourceEntry>& entries) {
  TRecordCursor in = CursorOf(payload);
  while (!in.AtEnd()) {
    uint32_t start = in.At();
    uint8_t kind = in.Byte();
    if (kind != 255) in.Skip(5);
    uint32_t headEnd = in.At();
    std::string_view name;
    if (!in.Ok() || !RawName(in, payload, name)) return false;
    entries.push_back({kind, payload.substr(start, headEnd - start), name});
  }
  return true;
}

bool HasCppExtension(std::string_view name) {
  std::size_t dot = name.size() > 1 ? name.find('.', 1) : std::string_view::npos;
  if (dot == std::string_view::npos) return false;
  std::string_view extension = name.substr(dot + 1, 3);
  return extension == "CPP" || extension == "cpp";
}

}  // namespace

CAbsRewriter::Outcome CAbsRewriter::SourceList(const Record& record, std::vector<uint8_t>& out) {
  std::vector<SourceEntry> entries;
  if (!SourceEntries(record.payload, entries)) return Outcome::Unchanged;
  std::vector<std::string> found;  // the EC++ sources named by kind 2 entries
  for (const SourceEntry& entry : entries) {
    if (entry.kind == 1) {
      Append(out, entry.head);
      if (!AppendName(out, std::string(entry.name) + "pp")) return Outcome::Unchanged;
    } else if (entry.kind == 2 && HasCppExtension(entry.name)) {
      found.emplace_back(entry.name);
    } else if (entry.kind == 255) {
      std::size_t dot = entry.name.size() > 7 ? entry.name.find('.', 7) : std::string_view::npos;
      Append(out, entry.head);
      if (dot == std::string_view::npos || dot + 1 >= entry.name.size()) {
        AppendName(out, entry.name);  // no extension to extend: as it was
      } else {
        std::string text(entry.name);
        text.insert(dot + 2, "pp");
        if (!AppendName(out, text)) return Outcome::Unchanged;
      }
    } else {
      Append(out, entry.head);
      AppendName(out, entry.name);
    }
  }
  sources_.insert(sources_.end(), found.begin(), found.end());
  return Outcome::Rebuilt;
}

// Pass M: the fix-line file of each kind 1 entry x, "x" + "li", taken from
// the input file's folder by its file-name part.
void CAbsRewriter::ModuleSourceListFiles(const Record& record, bool& lastRead) {
  std::vector<SourceEntry> entries;
  lastRead = false;
  if (!SourceEntries(record.payload, entries)) return;
  for (const SourceEntry& entry : entries) {
    if (entry.kind != 1) continue;
    std::string path = inputFolder_.Find(FileNameOf(std::string(entry.name) + "li"));
    lastRead = ReadFixFile(path);
    if (lastRead && std::find(consumed_.begin(), consumed_.end(), path) == consumed_.end()) consumed_.push_back(path);
  }
}
