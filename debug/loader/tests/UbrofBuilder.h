// Builds IAR UBROF element streams in memory for tests: a tag byte and its
// fields, numbers big-endian, names counted by a length byte. Each helper
// writes one element as the reader expects it; Raw() adds anything else.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class UbrofBuilder {
 public:
  UbrofBuilder& Byte(uint8_t value) {
    file.push_back(value);
    return *this;
  }
  UbrofBuilder& Word(uint16_t value) { return Byte(static_cast<uint8_t>(value >> 8)).Byte(static_cast<uint8_t>(value)); }
  UbrofBuilder& Long(uint32_t value) { return Word(static_cast<uint16_t>(value >> 16)).Word(static_cast<uint16_t>(value)); }
  UbrofBuilder& Name(const std::string& name) {
    Byte(static_cast<uint8_t>(name.size()));
    file.insert(file.end(), name.begin(), name.end());
    return *this;
  }
  UbrofBuilder& Raw(const std::vector<uint8_t>& bytes) {
    file.insert(file.end(), bytes.begin(), bytes.end());
    return *this;
  }
  UbrofBuilder& Zeros(unsigned count) { return Raw(std::vector<uint8_t>(count, 0)); }

  // Tag 0x01 with the language nibble (1 C, 2 PL/M, 0 assembler); tag 0x00
  // for a module without one.
  UbrofBuilder& ModuleBegin(const std::string& name, uint8_t languageNibble = 1, uint8_t tag = 0x01) {
    Byte(tag).Byte(0).Byte(0).Byte(static_cast<uint8_t>(languageNibble << 4)).Zeros(3);
    Byte(static_cast<uint8_t>(name.size()));
    file.insert(file.end(), name.begin(), name.end());
    return *this;
  }
  UbrofBuilder& GlobalScope() { return Byte(0x4D).Zeros(3); }
  UbrofBuilder& ModuleEnd() { return Byte(0x3D).Zeros(8); }
  UbrofBuilder& TypePass() { return Byte(0x3F).Zeros(2); }
  UbrofBuilder& End() { return Byte(0xFF); }

  struct Local {
    uint8_t kind;          // 4 segment space, 7 register, 9 constant
    uint8_t segmentType;
    uint32_t value;
    std::string name;
    uint16_t typeIndex = 0;
  };
  // Tag 0x50 (procedure) or 0x48 (block) with its local symbols.
  UbrofBuilder& Procedure(const std::string& name, const std::vector<Local>& locals = {}) {
    Byte(0x50).Name(name).Zeros(8);
    return Locals(locals);
  }
  UbrofBuilder& Block(const std::vector<Local>& locals = {}) { return Byte(0x48).Locals(locals); }
  UbrofBuilder& BlockEnd() { return Byte(0x49); }

  // Tag 0x4C: kind 1 public label, 2 public, 3 local label, 4 local, 9 constant.
  UbrofBuilder& Symbol(uint8_t kind, uint8_t segmentType, uint32_t value, const std::string& name,
                       uint16_t typeIndex = 0) {
    Byte(0x4C).Byte(kind).Byte(0).Byte(segmentType).Long(value).Name(name).Word(typeIndex);
    return Byte(0);  // no trailing bytes
  }
  // Tag 0xCD kind 1: one name of the name table.
  UbrofBuilder& DeclareName(const std::string& name) {
    Byte(0xCD).Zeros(4).Byte(1).Long(static_cast<uint32_t>(name.size()));
    file.insert(file.end(), name.begin(), name.end());
    return Zeros(4);
  }
  // Tag 0xCE: a symbol named by the name table.
  UbrofBuilder& NamedSymbol(uint8_t kind, uint8_t b1, uint8_t segmentType, uint32_t value, uint32_t nameIndex,
                            uint16_t typeIndex = 0) {
    Byte(0xCE).Zeros(4).Byte(kind).Byte(b1).Byte(segmentType).Long(value).Long(nameIndex).Word(typeIndex);
    return Word(0).Byte(0);
  }
  UbrofBuilder& NamedBlock(uint32_t nameIndex) { return Byte(0xD0).Long(nameIndex); }
  UbrofBuilder& SourceFile(const std::string& name) { return Byte(0x46).Word(1).Name(name).Word(2).Byte(0).Byte(0); }
  UbrofBuilder& Line(uint16_t number) {
    Byte(0x47).Zeros(4).Word(number);
    return Zeros(3);
  }
  // Tag 0x51 with segment type 0 (code).
  UbrofBuilder& Address(uint32_t address, uint8_t segmentType = 0) { return Byte(0x51).Byte(segmentType).Long(address); }
  UbrofBuilder& Content(const std::vector<uint8_t>& code) {
    Byte(0x39).Byte(static_cast<uint8_t>(code.size()));
    return Raw(code);
  }

  // Tag 0x4A forms.
  struct Member {
    uint32_t offset;
    std::string name;
    uint16_t typeIndex;
  };
  UbrofBuilder& Struct(const std::string& tag, uint32_t size, const std::vector<Member>& members, bool isUnion = false) {
    Byte(0x4A).Word(0).Byte(isUnion ? 18 : 17).Name(tag).Long(size).Word(static_cast<uint16_t>(members.size()));
    for (const Member& m : members) {
      if (!isUnion) Long(m.offset);
      Name(m.name).Word(m.typeIndex);
    }
    return *this;
  }
  UbrofBuilder& Pointer(uint8_t code, uint16_t target) { return Byte(0x4A).Word(0).Byte(code).Word(target); }
  UbrofBuilder& Array(uint16_t element, uint16_t dimension) {
    return Byte(0x4A).Word(0).Byte(16).Word(element).Zeros(4).Word(dimension);
  }
  // Code 21: the memory attribute in bits 4 to 6 of the first byte.
  UbrofBuilder& Spaced(uint8_t attribute, uint16_t base) {
    return Byte(0x4A).Word(0).Byte(21).Byte(static_cast<uint8_t>(attribute << 4)).Word(base);
  }
  UbrofBuilder& Function(uint16_t result, const std::vector<uint16_t>& parameters) {
    Byte(0x4A).Word(0).Byte(20).Word(result).Byte(0).Byte(static_cast<uint8_t>(parameters.size()));
    for (uint16_t p : parameters) Word(p);
    return *this;
  }
  UbrofBuilder& BitField(uint8_t width, uint8_t offset, uint16_t base) {
    return Byte(0x4A).Word(0).Byte(19).Byte(width).Byte(offset).Word(base);
  }

  bool Write(const std::string& path) const {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    bool ok = file.empty() || std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return std::fclose(out) == 0 && ok;
  }

  std::vector<uint8_t> file;

 private:
  UbrofBuilder& Locals(const std::vector<Local>& locals) {
    Word(static_cast<uint16_t>(locals.size()));
    for (const Local& l : locals)
      Byte(l.kind).Byte(0).Byte(l.segmentType).Long(l.value).Name(l.name).Word(l.typeIndex);
    return *this;
  }
};
