// The version-resource reader. Two walks, both bounded by the bytes:
//  - the file walk: headers, then the resource directories of the three
//    fixed levels (type, name, language), each entry checked and the set of
//    directories seen kept, so a directory pointing at itself or at an
//    earlier one ends the walk;
//  - the block walk over the version data: every block is `wLength` bytes
//    with a UTF-16 key, a value and child blocks, each starting on a 4-byte
//    boundary of the data. Siblings are visited while the next one starts
//    after the current one and inside the parent, so a zero or short length
//    cannot loop. The three levels below the root are three nested loops.
#include "Converter/driver/toolinfo/PeVersion.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace toolinfo {
namespace {

constexpr uint16_t kPe32Magic = 0x10b;
constexpr uint16_t kPe32PlusMagic = 0x20b;
constexpr uint32_t kVersionType = 16;       // resource type of the version block
constexpr uint32_t kSubdirectory = 0x80000000u;  // entry points at a directory
constexpr size_t kResourceDirectory = 2;    // index among the data directories
constexpr size_t kSectionSize = 40;

// Little-endian reads that fail instead of reading past the end.
struct Bytes {
  std::span<const uint8_t> data;

  bool fits(size_t offset, size_t length) const {
    return offset <= data.size() && length <= data.size() - offset;
  }
  bool u16(size_t offset, uint16_t& value) const {
    if (!fits(offset, 2)) return false;
    value = static_cast<uint16_t>(data[offset] | data[offset + 1] << 8);
    return true;
  }
  bool u32(size_t offset, uint32_t& value) const {
    if (!fits(offset, 4)) return false;
    value = static_cast<uint32_t>(data[offset]) | static_cast<uint32_t>(data[offset + 1]) << 8 |
            static_cast<uint32_t>(data[offset + 2]) << 16 |
            static_cast<uint32_t>(data[offset + 3]) << 24;
    return true;
  }
};

// A stretch of the file: where an address of the loaded image lies.
struct Located {
  size_t offset = 0;  // file offset
  size_t length = 0;  // bytes of the section's raw data from there on
};

class PeFile {
 public:
  explicit PeFile(std::span<const uint8_t> data) : bytes_{data} {}

  // The bytes of the version resource, or nothing.
  std::optional<std::span<const uint8_t>> versionResource();

 private:
  bool readHeaders();
  std::optional<Located> locate(uint32_t address) const;
  // The offset (from the resource root) an entry of the directory at
  // `directory` leads to; `wantId` picks the entry with that id, else the
  // first one is taken.
  std::optional<uint32_t> entry(size_t directory, std::optional<uint32_t> wantId) const;

  Bytes bytes_;
  size_t sections_ = 0;       // file offset of the section table
  uint16_t sectionCount_ = 0;
  uint32_t resourceAddress_ = 0;
  Located resources_;         // the resource section from the root on
};

bool PeFile::readHeaders() {
  uint16_t magic = 0;
  uint32_t peOffset = 0;
  if (!bytes_.u16(0, magic) || magic != 0x5A4D || !bytes_.u32(0x3C, peOffset)) return false;
  uint32_t signature = 0;
  if (!bytes_.u32(peOffset, signature) || signature != 0x00004550) return false;
  const size_t coff = size_t{peOffset} + 4;
  uint16_t optionalSize = 0;
  if (!bytes_.u16(coff + 2, sectionCount_) || !bytes_.u16(coff + 16, optionalSize)) return false;
  const size_t optional = coff + 20;
  uint16_t optionalMagic = 0;
  if (!bytes_.u16(optional, optionalMagic)) return false;
  size_t countField = 0;
  if (optionalMagic == kPe32Magic) {
    countField = 92;
  } else if (optionalMagic == kPe32PlusMagic) {
    countField = 108;
  } else {
    return false;
  }
  uint32_t directoryCount = 0;
  if (!bytes_.u32(optional + countField, directoryCount) || directoryCount <= kResourceDirectory) {
    return false;
  }
  const size_t resourceEntry = optional + countField + 4 + kResourceDirectory * 8;
  if (resourceEntry + 8 > optional + optionalSize) return false;
  if (!bytes_.u32(resourceEntry, resourceAddress_) || resourceAddress_ == 0) return false;
  sections_ = optional + optionalSize;
  if (!bytes_.fits(sections_, size_t{sectionCount_} * kSectionSize)) return false;
  std::optional<Located> root = locate(resourceAddress_);
  if (!root) return false;
  resources_ = *root;
  return true;
}

std::optional<Located> PeFile::locate(uint32_t address) const {
  for (size_t index = 0; index < sectionCount_; ++index) {
    const size_t section = sections_ + index * kSectionSize;
    uint32_t start = 0, rawSize = 0, rawOffset = 0;
    if (!bytes_.u32(section + 12, start) || !bytes_.u32(section + 16, rawSize) ||
        !bytes_.u32(section + 20, rawOffset)) {
      return std::nullopt;
    }
    if (address < start || address - start >= rawSize) continue;
    const size_t offset = size_t{rawOffset} + (address - start);
    if (offset >= bytes_.data.size()) return std::nullopt;
    const size_t inSection = rawSize - (address - start);
    return Located{offset, std::min(inSection, bytes_.data.size() - offset)};
  }
  return std::nullopt;
}

std::optional<uint32_t> PeFile::entry(size_t directory, std::optional<uint32_t> wantId) const {
  uint16_t named = 0, ids = 0;
  if (directory > resources_.length || resources_.length - directory < 16) return std::nullopt;
  const size_t at = resources_.offset + directory;
  if (!bytes_.u16(at + 12, named) || !bytes_.u16(at + 14, ids)) return std::nullopt;
  const size_t count = size_t{named} + ids;
  if ((resources_.length - directory - 16) / 8 < count) return std::nullopt;
  for (size_t index = 0; index < count; ++index) {
    uint32_t name = 0, target = 0;
    bytes_.u32(at + 16 + index * 8, name);
    bytes_.u32(at + 20 + index * 8, target);
    if (!wantId || name == *wantId) return target;
  }
  return std::nullopt;
}

std::optional<std::span<const uint8_t>> PeFile::versionResource() {
  if (!readHeaders()) return std::nullopt;
  // Type 16, then the first name, then the first language: two directories
  // below the root, then the data entry.
  std::vector<uint32_t> visited{0};
  uint32_t directory = 0;
  for (int level = 0; level < 2; ++level) {
    std::optional<uint32_t> target =
        entry(directory, level == 0 ? std::optional<uint32_t>(kVersionType) : std::nullopt);
    if (!target || !(*target & kSubdirectory)) return std::nullopt;
    directory = *target & ~kSubdirectory;
    if (std::find(visited.begin(), visited.end(), directory) != visited.end()) return std::nullopt;
    visited.push_back(directory);
  }
  std::optional<uint32_t> dataEntry = entry(directory, std::nullopt);
  if (!dataEntry || (*dataEntry & kSubdirectory)) return std::nullopt;
  if (*dataEntry > resources_.length || resources_.length - *dataEntry < 16) return std::nullopt;
  uint32_t dataAddress = 0, dataSize = 0;
  bytes_.u32(resources_.offset + *dataEntry, dataAddress);
  bytes_.u32(resources_.offset + *dataEntry + 4, dataSize);
  std::optional<Located> data = locate(dataAddress);
  if (!data || dataSize > data->length) return std::nullopt;
  return bytes_.data.subspan(data->offset, dataSize);
}

constexpr size_t align4(size_t offset) { return (offset + 3) & ~size_t{3}; }

// One block of the version data.
struct Block {
  std::u16string key;
  size_t value = 0;     // offset of the value
  size_t children = 0;  // offset of the first child
  size_t end = 0;       // offset after the block
};

// The block at `offset`, which must end by `limit`.
std::optional<Block> readBlock(const Bytes& bytes, size_t offset, size_t limit) {
  uint16_t length = 0, valueLength = 0, type = 0;
  if (!bytes.u16(offset, length) || !bytes.u16(offset + 2, valueLength) ||
      !bytes.u16(offset + 4, type)) {
    return std::nullopt;
  }
  if (length < 6 || length > limit - offset) return std::nullopt;
  Block block;
  block.end = offset + length;
  size_t at = offset + 6;
  for (;;) {
    uint16_t unit = 0;
    if (at + 2 > block.end || !bytes.u16(at, unit)) return std::nullopt;
    at += 2;
    if (unit == 0) break;
    block.key.push_back(static_cast<char16_t>(unit));
  }
  block.value = std::min(align4(at), block.end);
  const size_t valueBytes = type == 1 ? size_t{valueLength} * 2 : valueLength;
  block.children = std::min(align4(block.value + valueBytes), block.end);
  return block;
}

bool sameKey(const std::u16string& key, const char* ascii) {
  size_t index = 0;
  for (; ascii[index]; ++index) {
    if (index >= key.size()) return false;
    char16_t a = key[index], b = static_cast<unsigned char>(ascii[index]);
    if (a >= 'a' && a <= 'z') a = static_cast<char16_t>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<char16_t>(b - 'a' + 'A');
    if (a != b) return false;
  }
  return index == key.size();
}

// Calls `visit` for each child block of `parent` in order.
template <typename Visit>
void eachChild(const Bytes& bytes, const Block& parent, Visit visit) {
  size_t offset = parent.children;
  while (offset + 6 <= parent.end) {
    std::optional<Block> child = readBlock(bytes, offset, parent.end);
    if (!child || !visit(*child)) return;
    const size_t next = align4(child->end);
    if (next <= offset) return;
    offset = next;
  }
}

void appendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | code >> 6));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | code >> 12));
    out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | code >> 18));
    out.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// The UTF-16 text from `offset` up to its terminator or `end`, in UTF-8; an
// unpaired surrogate becomes U+FFFD.
std::string textAt(const Bytes& bytes, size_t offset, size_t end) {
  std::string out;
  uint16_t unit = 0;
  while (offset + 2 <= end && bytes.u16(offset, unit) && unit != 0) {
    offset += 2;
    uint32_t code = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      uint16_t low = 0;
      if (offset + 2 <= end && bytes.u16(offset, low) && low >= 0xDC00 && low <= 0xDFFF) {
        offset += 2;
        code = 0x10000 + ((uint32_t{unit} - 0xD800) << 10) + (low - 0xDC00);
      } else {
        code = 0xFFFD;
      }
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      code = 0xFFFD;
    }
    appendUtf8(out, code);
  }
  return out;
}

}  // namespace

std::optional<std::string> readProductVersion(std::span<const uint8_t> file) {
  std::optional<std::span<const uint8_t>> resource = PeFile(file).versionResource();
  if (!resource) return std::nullopt;
  const Bytes bytes{*resource};
  std::optional<Block> root = readBlock(bytes, 0, bytes.data.size());
  if (!root) return std::nullopt;
  std::string version;
  eachChild(bytes, *root, [&](const Block& info) {
    if (!sameKey(info.key, "StringFileInfo")) return true;
    eachChild(bytes, info, [&](const Block& table) {
      if (!sameKey(table.key, "040904B0")) return true;
      eachChild(bytes, table, [&](const Block& string) {
        if (!sameKey(string.key, "ProductVersion")) return true;
        version = textAt(bytes, string.value, string.end);
        return false;
      });
      return false;
    });
    return false;
  });
  return version;
}

std::optional<std::string> readProductVersionOfFile(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
    ::close(fd);
    return std::nullopt;
  }
  const size_t size = static_cast<size_t>(info.st_size);
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) return std::nullopt;
  std::optional<std::string> version =
      readProductVersion(std::span<const uint8_t>(static_cast<const uint8_t*>(map), size));
  ::munmap(map, size);
  return version;
}

}  // namespace toolinfo
