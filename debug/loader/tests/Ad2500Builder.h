// Builds 2500AD absolute files for tests on the OMF-51 record frame of
// OmfBuilder (type, 16-bit length, payload, checksum), with the record
// types and layouts of the 2500AD tools.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "debug/loader/tests/OmfBuilder.h"

class Ad2500Builder : public OmfBuilder {
 public:
  Ad2500Builder& Header(const std::string& name, uint8_t translator = 0xAD) {
    Record(0x02, OmfPayload().Name(name).Byte(translator).Byte(0));
    return *this;
  }
  Ad2500Builder& End(const std::string& name) {
    Record(0x04, OmfPayload().Name(name));
    return *this;
  }
  // Block types: 3 module, 2 procedure, 4 DO block begin (with a name);
  // 0 module, 5 procedure, 1 DO block end.
  Ad2500Builder& Block(uint8_t blockType, const std::string& name = "") {
    OmfPayload payload;
    payload.Byte(blockType);
    if (blockType >= 2 && blockType <= 4) payload.Name(name);
    Record(0x24, payload);
    return *this;
  }
  Ad2500Builder& Code(uint8_t segment, uint16_t address, const std::vector<uint8_t>& code) {
    Record(0x10, OmfPayload().Byte(segment).Word(address).Bytes(code));
    return *this;
  }
  struct LineEntry {
    uint16_t address;
    uint16_t number;
  };
  Ad2500Builder& LineNumbers(const std::vector<LineEntry>& lines) {
    OmfPayload payload;
    payload.Byte(0);
    for (const LineEntry& l : lines) payload.Byte(0).Word(l.address).Word(l.number);
    Record(0x06, payload);
    return *this;
  }
  struct Item {
    std::string name;
    uint8_t info;
    uint16_t address;
    uint8_t typeIndex = 0;  // extended records only
  };
  // Definition types: 3 public, 2 segment symbols, 1 local.
  Ad2500Builder& Items(uint8_t definition, const std::vector<Item>& items, bool extended = true) {
    OmfPayload payload;
    payload.Byte(definition);
    for (const Item& i : items) payload.Byte(0).Byte(i.info).Word(i.address).Byte(extended ? i.typeIndex : 0).Name(i.name);
    Record(extended ? 0x08 : 0x06, payload);
    return *this;
  }
  Ad2500Builder& Source(const std::string& name) {
    Record(0x12, OmfPayload().Byte(0).Byte(0).Byte(0).Name(name));
    return *this;
  }
  Ad2500Builder& Types(const OmfPayload& entries) {
    Record(0x13, entries);
    return *this;
  }
};
