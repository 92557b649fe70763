// Fix-up file layout, all numbers little-endian:
//   header  "RWMFIX\r\n" magic (8), version u32, vendor format i32,
//           absolute file size u64, its modification time i64 (ns),
//           module count u32, body length u32, CRC-32 of the body u32
//   body    per module: the module record (0x31C bytes), entry count i32,
//           map length u32, map bytes
// A map's length must match what its count needs for its language, so a
// decoded map never claims entries beyond its bytes.
#include "libs/rowmend/FixupFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace rowmend {
namespace {

// Turns a FixupContents into one run of bytes and back, and puts such bytes on disk as a whole.
// EncodeFixup builds the body first, because the header ahead of it carries the body's length and
// checksum. DecodeFixup checks the header and checksum before it walks the modules, then tests
// each record's strings and map length. Module records are copied as raw ModuleInfo bytes, so a
// change to that struct's layout calls for a new kFixupVersion.
constexpr char kMagic[8] = {'R', 'W', 'M', 'F', 'I', 'X', '\r', '\n'};
// The terms add up to 44 and follow the order of the Put calls in EncodeFixup and the Get calls in
// DecodeFixup; all three must change together.
constexpr std::size_t kHeaderSize = 8 + 4 + 4 + 8 + 8 + 4 + 4 + 4;

// Lowest byte first, whatever the host's order: 0x0102 in 4 bytes becomes 02 01 00 00.
void Put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The position must not pass the end of the bytes, or the subtraction in Get would wrap. Get moves
// it only after its check, and on a short input changes neither value nor position.
struct Reader {
  const std::vector<uint8_t>& bytes;
  std::size_t at;
  bool Get(uint64_t& value, int size) {
    if (bytes.size() - at < static_cast<std::size_t>(size)) return false;
    value = 0;
    for (int i = 0; i < size; ++i) value |= uint64_t{bytes[at + i]} << (8 * i);
    at += size;
    return true;
  }
};

// The bytes a map of `count` entries takes for a module of `language`.
bool MapFits(char language, int32_t count, const std::vector<uint8_t>& map) {
  if (count < 0) return map.empty();
  if (language == 'P') return map.size() == uint64_t(count) * sizeof(PlmEntry);
  if (language != 'A' || map.size() < sizeof(AsmMapHeader)) return false;
  AsmMapHeader header;
  std::memcpy(&header, map.data(), sizeof header);
  // Computed in 64 bits, since a large lineCount from the file could wrap a 32-bit product and
  // make a short map seem to fit.
  uint64_t lineEnd = sizeof header + uint64_t{header.lineCount} * sizeof(AsmLineRecord);
  uint64_t segmentEnd = header.segmentOffset + uint64_t{header.segmentCount} * sizeof(AsmSegmentRecord);
  return header.lineCount == uint32_t(count) && header.segmentOffset >= lineEnd && segmentEnd <= map.size();
}

bool Terminated(const char* field, std::size_t size) { return std::memchr(field, 0, size) != nullptr; }

}  // namespace

uint32_t Crc32(const uint8_t* data, std::size_t size) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  // Starts from all ones and is inverted at the end, so an empty body gives 0.
  uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::string FixupPathOf(const std::string& absolutePath) { return absolutePath + ".rwf"; }

bool AbsoluteStamp(const std::string& absolutePath, uint64_t& size, int64_t& time) {
  struct stat status;
  if (::stat(absolutePath.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  size = static_cast<uint64_t>(status.st_size);
  // Seconds and nanoseconds are joined in one number: 5 s and 7 ns give 5000000007.
  time = int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec;
  return true;
}

std::vector<uint8_t> EncodeFixup(const FixupContents& contents) {
  std::vector<uint8_t> body;
  for (const SavedModule& module : contents.modules) {
    ModuleInfo info = module.info;
    info.mapId = 0;
    const auto* raw = reinterpret_cast<const uint8_t*>(&info);
    body.insert(body.end(), raw, raw + sizeof info);
    // A count of -1 is stored as FFFFFFFF and becomes -1 again through the int32_t cast in
    // DecodeFixup.
    Put(body, static_cast<uint32_t>(module.count), 4);
    Put(body, module.map.size(), 4);
    body.insert(body.end(), module.map.begin(), module.map.end());
  }
  std::vector<uint8_t> out(kMagic, kMagic + sizeof kMagic);
  Put(out, kFixupVersion, 4);
  Put(out, static_cast<uint32_t>(contents.vendorFormat), 4);
  Put(out, contents.absoluteSize, 8);
  Put(out, static_cast<uint64_t>(contents.absoluteTime), 8);
  Put(out, contents.modules.size(), 4);
  Put(out, body.size(), 4);
  Put(out, Crc32(body.data(), body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

bool DecodeFixup(const std::vector<uint8_t>& bytes, FixupContents& contents) {
  contents = FixupContents{};
  if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return false;
  Reader in{bytes, sizeof kMagic};
  uint64_t version, vendor, size, time, count, bodyLength, crc;
  // The results can be ignored because the size check above guarantees a full header.
  in.Get(version, 4), in.Get(vendor, 4), in.Get(size, 8), in.Get(time, 8);
  in.Get(count, 4), in.Get(bodyLength, 4), in.Get(crc, 4);
  if (version != kFixupVersion || bodyLength != bytes.size() - kHeaderSize ||
      Crc32(bytes.data() + kHeaderSize, bodyLength) != crc)
    return false;
  contents.vendorFormat = static_cast<int32_t>(vendor);
  contents.absoluteSize = size;
  contents.absoluteTime = static_cast<int64_t>(time);
  // The count needs no limit of its own: each pass uses up at least one record, so a count that is
  // too large fails once the bytes run out.
  for (uint64_t m = 0; m < count; ++m) {
    SavedModule module{};
    if (bytes.size() - in.at < sizeof(ModuleInfo)) return false;
    std::memcpy(&module.info, bytes.data() + in.at, sizeof(ModuleInfo));
    in.at += sizeof(ModuleInfo);
    uint64_t entries, length;
    if (!in.Get(entries, 4) || !in.Get(length, 4) || bytes.size() - in.at < length) return false;
    module.count = static_cast<int32_t>(entries);
    module.map.assign(bytes.begin() + in.at, bytes.begin() + in.at + length);
    in.at += length;
    if (!Terminated(module.info.fileName, kFileNameSize) || !Terminated(module.info.moduleName, kModuleNameSize) ||
        !Terminated(module.info.folder, kFolderSize) || !MapFits(module.info.language, module.count, module.map))
      return false;
    contents.modules.push_back(std::move(module));
  }
  // Bytes left over after the last module also make the file invalid.
  return in.at == bytes.size();
}

bool WriteFileReplacing(const std::string& target, const std::vector<uint8_t>& bytes) {
  std::size_t slash = target.find_last_of('/');
  // A target right under the root keeps "/" as its folder, and a bare name uses ".".
  std::string folder = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temporary = folder + "/." + name + ".XXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) return false;
  // mkstemp creates the file for its owner alone; this lets others read it.
  bool ok = ::fchmod(fd, 0644) == 0;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) ok = false;
    else done += static_cast<std::size_t>(written);
  }
  // Flushed before the rename, so the target's name is not given to data that has yet to reach the
  // disk.
  ok = ok && ::fsync(fd) == 0;
  // close stands first in the expression so that the descriptor is released even when an earlier
  // step failed.
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

}  // namespace rowmend
