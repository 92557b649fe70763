// Builds OMF-51 files in memory for tests: each record gets its type, its
// 16-bit length and a checksum that makes all its bytes sum to 0. Payload
// helpers write names, words and type indexes as the format has them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class OmfPayload {
 public:
  OmfPayload& Byte(uint8_t value) {
    bytes.push_back(value);
    return *this;
  }
  OmfPayload& Word(uint16_t value) { return Byte(static_cast<uint8_t>(value)).Byte(static_cast<uint8_t>(value >> 8)); }
  OmfPayload& Name(const std::string& name) {
    Byte(static_cast<uint8_t>(name.size()));
    for (char c : name) bytes.push_back(static_cast<uint8_t>(c));  // (a range insert draws a false GCC 12 warning)
    return *this;
  }
  // Indexes that do not fit a byte, and the escape byte itself, go as 0x1F
  // and 16 bits high byte first.
  OmfPayload& TypeIndex(uint16_t index) {
    if (index < 0x100 && index != 0x1F) return Byte(static_cast<uint8_t>(index));
    return Byte(0x1F).Byte(static_cast<uint8_t>(index >> 8)).Byte(static_cast<uint8_t>(index));
  }
  OmfPayload& Bytes(const std::vector<uint8_t>& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
  std::vector<uint8_t> bytes;
};

class OmfBuilder {
 public:
  OmfBuilder& Record(uint8_t type, const OmfPayload& payload) {
    std::size_t start = file.size();
    uint16_t length = static_cast<uint16_t>(payload.bytes.size() + 1);
    file.push_back(type);
    file.push_back(static_cast<uint8_t>(length));
    file.push_back(static_cast<uint8_t>(length >> 8));
    file.insert(file.end(), payload.bytes.begin(), payload.bytes.end());
    unsigned sum = 0;
    for (std::size_t i = start; i < file.size(); ++i) sum += file[i];
    file.push_back(static_cast<uint8_t>(0x100 - (sum & 0xFF)));
    return *this;
  }
  OmfBuilder& ModuleHeader(const std::string& name, uint8_t translator = 0xFF) {
    return Record(0x02, OmfPayload().Name(name).Byte(translator).Byte(0));
  }
  OmfBuilder& ModuleEnd(const std::string& name) { return Record(0x04, OmfPayload().Name(name).Byte(0).Byte(0)); }
  // Block types: 0 module, 1 DO block, 2 procedure begin; 3, 4, 5 their ends.
  OmfBuilder& Scope(uint8_t blockType, const std::string& name) {
    return Record(0x10, OmfPayload().Byte(blockType).Name(name));
  }
  OmfBuilder& Content(uint8_t segment, uint16_t offset, const std::vector<uint8_t>& code) {
    return Record(0x06, OmfPayload().Byte(segment).Word(offset).Bytes(code));
  }
  struct Line {
    uint8_t segment;
    uint16_t offset;
    uint16_t number;
  };
  OmfBuilder& Lines(const std::vector<Line>& lines, uint8_t record = 0x12) {
    OmfPayload payload;
    payload.Byte(3);
    for (const Line& l : lines) payload.Byte(l.segment).Word(l.offset).Word(l.number);
    return Record(record, payload);
  }
  struct Symbol {
    std::string name;
    uint8_t info;      // usage in the low nibble
    uint16_t offset;
    uint8_t segment = 0;
    uint16_t typeIndex = 0;  // extended records only
  };
  // Definition types: 0 local, 1 public, 2 segment symbols.
  OmfBuilder& Symbols(uint8_t definition, const std::vector<Symbol>& symbols, bool extended = false) {
    OmfPayload payload;
    payload.Byte(definition);
    for (const Symbol& s : symbols) {
      payload.Byte(s.segment).Byte(s.info).Word(s.offset);
      if (extended) payload.TypeIndex(s.typeIndex);
      else payload.Byte(0);
      payload.Name(s.name);
    }
    return Record(extended ? 0x22 : 0x12, payload);
  }
  OmfBuilder& SourceName(const std::string& name) { return Record(0x24, OmfPayload().Byte(0).Byte(0).Byte(0).Name(name)); }

  bool Write(const std::string& path) const {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    bool ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return std::fclose(out) == 0 && ok;
  }

  std::vector<uint8_t> file;
};
