// Builds IEEE-695 absolute files in memory for tests. IeeeRecords appends
// records to one part (numbers in the shortest form, counted names);
// IeeeFile puts the module header, the AD record and the seven part offsets
// (written as 4-byte numbers) in front of the parts and fills in the
// offsets. A part that is left out gets offset 0.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class IeeeRecords {
 public:
  IeeeRecords& Byte(uint8_t value) {
    bytes.push_back(value);
    return *this;
  }
  IeeeRecords& Raw(const std::vector<uint8_t>& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
  IeeeRecords& Number(uint32_t value) {
    if (value < 0x80) return Byte(static_cast<uint8_t>(value));
    unsigned length = value > 0xFFFFFF ? 4 : value > 0xFFFF ? 3 : value > 0xFF ? 2 : 1;
    Byte(static_cast<uint8_t>(0x80 + length));
    for (unsigned i = length; i-- > 0;) Byte(static_cast<uint8_t>(value >> (8 * i)));
    return *this;
  }
  IeeeRecords& Name(const std::string& name) {
    Byte(static_cast<uint8_t>(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
    return *this;
  }

  // Expression items: a section base, and the operators.
  static std::vector<uint8_t> SectionPlus(uint32_t section, uint32_t offset) {
    IeeeRecords e;
    e.Byte(0xCC).Number(section).Number(offset).Byte(0xA5);
    return e.bytes;
  }
  static std::vector<uint8_t> Constant(uint32_t value) { return IeeeRecords().Number(value).bytes; }

  // Section part.
  IeeeRecords& Section(uint32_t index, const std::string& name, uint32_t space, uint32_t base, uint32_t size = 0) {
    Byte(0xE6).Number(index).Byte(0xC1).Byte(0xD3).Name(name);
    Byte(0xE2).Byte(0xCD).Number(index).Number(space);
    Byte(0xE2).Byte(0xCC).Number(index).Number(base);
    return Byte(0xE2).Byte(0xD3).Number(index).Number(size);
  }
  // External part: NI, ATI with attribute 8, ASI with the address.
  IeeeRecords& Public(uint32_t index, const std::string& name, uint32_t typeIndex, const std::vector<uint8_t>& address) {
    Byte(0xE8).Number(index).Name(name);
    Byte(0xF1).Byte(0xC9).Number(index).Number(typeIndex).Number(8).Number(0);
    return Byte(0xE2).Byte(0xC9).Number(index).Raw(address);
  }
  // Debug part.
  IeeeRecords& NN(uint32_t index, const std::string& name) { return Byte(0xF0).Number(index).Name(name); }
  IeeeRecords& ATN(uint32_t index, uint32_t typeIndex, uint32_t attribute, const std::vector<uint32_t>& numbers = {}) {
    Byte(0xF1).Byte(0xCE).Number(index).Number(typeIndex).Number(attribute);
    for (uint32_t n : numbers) Number(n);
    return *this;
  }
  IeeeRecords& ASN(uint32_t index, const std::vector<uint8_t>& expression) {
    return Byte(0xE2).Byte(0xCE).Number(index).Raw(expression);
  }
  // A named variable: NN, ATN and (for attributes with an address) ASN.
  IeeeRecords& Variable(uint32_t index, const std::string& name, uint32_t typeIndex, uint32_t attribute,
                        const std::vector<uint32_t>& numbers, const std::vector<uint8_t>& address = {}) {
    NN(index, name).ATN(index, typeIndex, attribute, numbers);
    if (!address.empty()) ASN(index, address);
    return *this;
  }
  IeeeRecords& TypeBlock() { return Byte(0xF8).Byte(1).Number(0).Name(""); }
  IeeeRecords& ModuleBlock(const std::string& name) { return Byte(0xF8).Byte(3).Number(0).Name(name); }
  IeeeRecords& FunctionBlock(const std::string& name, uint32_t typeIndex, uint32_t address, uint8_t type = 4) {
    return Byte(0xF8).Byte(type).Number(0).Name(name).Number(0).Number(typeIndex).Number(address);
  }
  IeeeRecords& FileBlock(const std::string& name) { return Byte(0xF8).Byte(5).Number(0).Name(name); }
  IeeeRecords& SourceBlock(const std::string& path) {
    return Byte(0xF8).Byte(10).Number(0).Name(path).Name("tool").Number(0);
  }
  IeeeRecords& BE() { return Byte(0xF9); }
  IeeeRecords& FunctionEnd(uint32_t end) { return Byte(0xF9).Number(end); }
  // TY: type index, N, the current name index, the type letter and its numbers.
  IeeeRecords& TY(uint32_t index, uint32_t nameIndex, char letter, const std::vector<uint32_t>& numbers = {}) {
    Byte(0xF2).Number(index).Byte(0xCE).Number(nameIndex).Number(static_cast<uint8_t>(letter));
    for (uint32_t n : numbers) Number(n);
    return *this;
  }
  struct Member {
    std::string name;
    uint32_t typeIndex;
    uint32_t offset;
  };
  IeeeRecords& Struct(uint32_t index, uint32_t nameIndex, uint32_t size, const std::vector<Member>& members,
                      char letter = 'S') {
    TY(index, nameIndex, letter, {size});
    for (const Member& m : members) Name(m.name).Number(m.typeIndex).Number(m.offset);
    return *this;
  }
  // Data part.
  IeeeRecords& At(uint32_t section, uint32_t address) { return Byte(0xE2).Byte(0xD0).Number(section).Number(address); }
  IeeeRecords& LD(const std::vector<uint8_t>& data) {
    Byte(0xED).Byte(static_cast<uint8_t>(data.size()));
    return Raw(data);
  }

  std::vector<uint8_t> bytes;
};

struct IeeeFile {
  std::string processor = "8051";
  std::string module = "PROG";
  std::array<IeeeRecords, 7> parts;  // 0 AD extension, 1 environment, 2 sections, 3 externals, 4 debug, 5 data, 6 trailer
  std::array<bool, 7> present{true, false, true, true, true, true, true};

  std::vector<uint8_t> Build() const {
    IeeeRecords out;
    out.Byte(0xE0).Name(processor).Name(module);
    out.Byte(0xEC).Number(8).Number(1).Byte(0xCD);
    std::size_t offsets = out.bytes.size();
    for (uint8_t part = 0; part < 7; ++part) out.Byte(0xE2).Byte(0xD7).Number(part).Raw({0x84, 0, 0, 0, 0});
    for (uint8_t part = 0; part < 7; ++part) {
      if (!present[part]) continue;
      uint32_t at = static_cast<uint32_t>(out.bytes.size());
      for (int i = 0; i < 4; ++i) out.bytes[offsets + part * 8 + 4 + i] = static_cast<uint8_t>(at >> (24 - 8 * i));
      if (part == 6 && parts[6].bytes.empty()) out.Byte(0xE1);  // ME
      else out.Raw(parts[part].bytes);
    }
    return out.bytes;
  }
};
