// A small writer of PE files for the version reader's tests: a DOS header,
// the PE signature, a COFF header, a PE32 or PE32+ optional header and one
// ".rsrc" section holding the resource tree (type 16, name 1, language
// 0x409) and a version block built from its parts. The offsets of every
// field the reader follows are kept, so a test can break one of them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace pebuild {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& bytes, size_t at, uint32_t value) {
  if (bytes.size() < at + 2) bytes.resize(at + 2);
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

inline void put32(Bytes& bytes, size_t at, uint32_t value) {
  put16(bytes, at, value & 0xFFFF);
  put16(bytes, at + 2, value >> 16);
}

inline void pad4(Bytes& bytes) {
  while (bytes.size() % 4) bytes.push_back(0);
}

inline void appendUtf16(Bytes& bytes, const std::u16string& text, bool terminate = true) {
  for (char16_t unit : text) {
    bytes.push_back(static_cast<uint8_t>(unit));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  if (terminate) bytes.insert(bytes.end(), {0, 0});
}

// One version block: length, value length, type, key, value, children.
inline Bytes block(const std::u16string& key, const Bytes& value, uint16_t valueLength,
                   uint16_t type, const std::vector<Bytes>& children = {}) {
  Bytes out(6, 0);
  appendUtf16(out, key);
  pad4(out);
  out.insert(out.end(), value.begin(), value.end());
  for (const Bytes& child : children) {
    pad4(out);
    out.insert(out.end(), child.begin(), child.end());
  }
  put16(out, 0, static_cast<uint32_t>(out.size()));
  put16(out, 2, valueLength);
  put16(out, 4, type);
  return out;
}

// A String block of a text value.
inline Bytes stringBlock(const std::u16string& key, const std::u16string& text) {
  Bytes value;
  appendUtf16(value, text);
  return block(key, value, static_cast<uint16_t>(text.size() + 1), 1);
}

// A whole VS_VERSIONINFO with the given strings in the table `tableKey`.
inline Bytes versionInfo(const std::vector<std::pair<std::u16string, std::u16string>>& strings,
                         const std::u16string& tableKey = u"040904B0") {
  Bytes fixed(52, 0);
  put32(fixed, 0, 0xFEEF04BD);
  std::vector<Bytes> entries;
  for (const auto& [key, text] : strings) entries.push_back(stringBlock(key, text));
  Bytes table = block(tableKey, {}, 0, 1, entries);
  Bytes info = block(u"StringFileInfo", {}, 0, 1, {table});
  Bytes translation = {0x09, 0x04, 0xB0, 0x04};
  Bytes var = block(u"VarFileInfo", {}, 0, 1, {block(u"Translation", translation, 4, 0)});
  return block(u"VS_VERSION_INFO", fixed, 52, 0, {info, var});
}

// A built file and where its parts lie.
struct Image {
  Bytes bytes;
  size_t peOffset = 0x40;     // the PE signature
  size_t optional = 0;        // the optional header
  size_t resourceEntry = 0;   // the resource data directory (address, size)
  size_t section = 0;         // the section table's one entry
  size_t resources = 0;       // file offset of the resource root
  size_t typeEntry = 0;       // the root's entry for type 16
  size_t dataEntry = 0;       // the data entry (address, size)
  size_t version = 0;         // file offset of the version block
};

constexpr uint32_t kSectionAddress = 0x1000;
constexpr uint32_t kSectionFileOffset = 0x200;

// A PE32 (or PE32+) file whose resource section holds `versionData`; with
// no data, a file without a resource section.
inline Image build(bool pe32plus, const Bytes& versionData) {
  Image image;
  Bytes& b = image.bytes;
  b.assign(kSectionFileOffset, 0);
  put16(b, 0, 0x5A4D);  // "MZ"
  put32(b, 0x3C, static_cast<uint32_t>(image.peOffset));
  put32(b, image.peOffset, 0x00004550);  // "PE\0\0"
  const size_t coff = image.peOffset + 4;
  const uint16_t optionalSize = pe32plus ? 240 : 224;
  put16(b, coff, pe32plus ? 0x8664 : 0x14C);
  put16(b, coff + 2, versionData.empty() ? 0 : 1);
  put16(b, coff + 16, optionalSize);
  image.optional = coff + 20;
  put16(b, image.optional, pe32plus ? 0x20B : 0x10B);
  const size_t countField = image.optional + (pe32plus ? 108 : 92);
  put32(b, countField, 16);
  image.resourceEntry = countField + 4 + 2 * 8;
  image.section = image.optional + optionalSize;
  if (versionData.empty()) return image;

  // The resource tree: three one-entry directories, the data entry, the data.
  image.resources = kSectionFileOffset;
  Bytes tree(0x58, 0);
  put16(tree, 0x0E, 1);
  put32(tree, 0x10, 16);
  put32(tree, 0x14, 0x80000000u | 0x18);
  put16(tree, 0x18 + 0x0E, 1);
  put32(tree, 0x18 + 0x10, 1);
  put32(tree, 0x18 + 0x14, 0x80000000u | 0x30);
  put16(tree, 0x30 + 0x0E, 1);
  put32(tree, 0x30 + 0x10, 0x409);
  put32(tree, 0x30 + 0x14, 0x48);
  put32(tree, 0x48, kSectionAddress + 0x58);
  put32(tree, 0x4C, static_cast<uint32_t>(versionData.size()));
  tree.insert(tree.end(), versionData.begin(), versionData.end());
  while (tree.size() % 0x200) tree.push_back(0);
  image.typeEntry = image.resources + 0x10;
  image.dataEntry = image.resources + 0x48;
  image.version = image.resources + 0x58;

  std::memcpy(&b[image.section], ".rsrc\0\0\0", 8);
  put32(b, image.section + 8, static_cast<uint32_t>(tree.size()));
  put32(b, image.section + 12, kSectionAddress);
  put32(b, image.section + 16, static_cast<uint32_t>(tree.size()));
  put32(b, image.section + 20, kSectionFileOffset);
  put32(b, image.resourceEntry, kSectionAddress);
  put32(b, image.resourceEntry + 4, static_cast<uint32_t>(tree.size()));
  b.insert(b.end(), tree.begin(), tree.end());
  return image;
}

}  // namespace pebuild
