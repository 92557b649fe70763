// Intel HEX: ":" count(2) address(4) type(2) data(2 x count) checksum(2).
// Line ends and blanks before a ":" are skipped (and the end-of-file
// character 0x1A); any other text there is a bad line; every digit of a
// record must be hexadecimal, and the bytes of a record from the count to
// the checksum must add up to 0 modulo 256: a damaged record is a format
// error in every reader, never a load of wrong bytes. A read that fails
// keeps the number of the bad line and what is wrong with it. Records of type 2
// (extended segment) and 4 (extended linear) move the base of the addresses
// that follow; the writer uses type 2 below 1 MB and type 4 above, and
// splits data records at 64 KB boundaries.
#include "debug/loader/HexFormat.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "debug/loader/ContentBlock.h"
#include "debug/loader/ReaderUtils.h"
#include "debug/loader/TargetAccess.h"

namespace {

// Digit values by character, 0xFF for a character that is no hexadecimal
// digit. A table instead of two calls per character halved the time of a
// HEX load.
struct DigitTable {
  uint8_t value[0x100];
  constexpr DigitTable() : value() {
    for (int c = 0; c < 0x100; ++c) value[c] = 0xFF;
    for (int c = '0'; c <= '9'; ++c) value[c] = static_cast<uint8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) value[c] = static_cast<uint8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) value[c] = static_cast<uint8_t>(c - 'a' + 10);
  }
};
constexpr DigitTable kDigits;

// The byte of two hexadecimal digits; false when one is no digit.
inline bool HexByte(const unsigned char* digits, unsigned& value) {
  unsigned high = kDigits.value[digits[0]];
  unsigned low = kDigits.value[digits[1]];
  if ((high | low) > 0xF) return false;
  value = high << 4 | low;
  return true;
}

// The base an extended address record sets: its 16-bit value times 16 (type
// 2) or times 65536 (type 4).
uint32_t ExtendedBase(const unsigned char* data, uint8_t type) {
  uint32_t value = uint32_t{data[0]} << 8 | data[1];
  return type == 2 ? value * 16 : value << 16;
}

}  // namespace

// The digits after the colon are taken from the stream's buffer in two
// views, the head and the rest, instead of one call per character: with the
// unzeroed stream buffer that took a 64 KB HEX load from 285 to 125 µs
// (bench/loader_load_bench, read of the file 15 to 18 µs). A file that
// ends inside a record has no room for the view: a format error, as a
// missing digit is.
ERRORCODE THexFormat::Bad(unsigned line, const char* what) {
  badLine_ = line != 0 ? "line " + std::to_string(line) + ": " + what : what;
  return EC_BADFORMAT;
}

ERRORCODE THexFormat::ReadRecord(TObjFileStream& stream, Record& record) {
  int c;
  do {
    c = stream.Get();
    if (c < 0) return Bad(0, "no end-of-file record");
    if (c == '\n') ++line_;
    else if (c != ':' && c != '\r' && c != ' ' && c != '\t' && c != 0x1A) return Bad(line_, "not an Intel HEX record");
  } while (c != ':');
  const unsigned line = line_;
  const unsigned char* head = stream.View(8);
  if (head == nullptr) return Bad(line, "record cut short");
  unsigned count, high, low, type;
  if (!HexByte(head, count) || !HexByte(head + 2, high) || !HexByte(head + 4, low) || !HexByte(head + 6, type))
    return Bad(line, "bad hexadecimal digit");
  record.count = static_cast<uint16_t>(count);
  record.address = static_cast<uint16_t>(high << 8 | low);
  record.type = static_cast<uint8_t>(type);
  const unsigned char* digits = stream.View(2 * count + 2);  // data and checksum
  if (digits == nullptr) return Bad(line, "record cut short");
  unsigned sum = count + high + low + type;
  for (unsigned i = 0; i < count; ++i) {
    unsigned byte;
    if (!HexByte(digits + 2 * i, byte)) return Bad(line, "bad hexadecimal digit");
    record.data[i] = static_cast<unsigned char>(byte);
    sum += byte;
  }
  unsigned checksum;
  if (!HexByte(digits + 2 * count, checksum)) return Bad(line, "bad hexadecimal digit");
  if (((sum + checksum) & 0xFF) != 0) return Bad(line, "checksum error");
  if ((record.type == 2 || record.type == 4) && record.count < 2) return Bad(line, "bad extended address record");
  return EC_OK;
}

ERRORCODE THexFormat::LoadHexFile() {
  line_ = 1;
  badLine_.clear();
  TObjFileStream stream;
  if (!stream.Open(path_.c_str())) return EC_NOFILE;
  Record record;
  uint32_t base = 0;
  ERRORCODE result = EC_OK;
  for (;;) {
    if ((result = ReadRecord(stream, record)) != EC_OK) break;
    uint32_t address = base + record.address;
    if (record.count != 0 && (address > 0xFFFF || address + record.count - 1 > 0xFFFF)) {
      result = EC_HEXRANGE;
      break;
    }
    if (record.type == 0) {
      if (record.count == 0) continue;
      result = DeliverContent(LOC_CODE, address, record.count, record.data);
      if (result != EC_OK) break;
    } else if (record.type == 1) {
      break;
    } else if (record.type == 2 || record.type == 4) {
      base = ExtendedBase(record.data, record.type);
    } else {
      result = Bad(line_, "unknown record type");  // start addresses (3, 5) included
      break;
    }
  }
  stream.Close();
  return result;
}

ERRORCODE THexFormat::LoadHexDump(const char* path, LOCATE space, void*) {
  line_ = 1;
  badLine_.clear();
  TObjFileStream stream;
  if (!stream.Open(path)) return EC_NOFILE;
  TContentBlock block;
  block.Init(128);
  Record record;
  uint32_t base = 0;
  for (;;) {
    if (ERRORCODE read = ReadRecord(stream, record); read != EC_OK) return read;  // the gathered block is dropped
    if (record.type == 1) break;
    if (record.type == 2 || record.type == 4) {
      base = ExtendedBase(record.data, record.type);
      continue;
    }
    if (record.type != 0) continue;
    // Records longer than the block go in pieces that fit it.
    uint32_t address = base + record.address;
    for (uint16_t done = 0; done < record.count;) {
      uint8_t piece = static_cast<uint8_t>(std::min<unsigned>(record.count - done, block.capacity));
      if (ERRORCODE result = GatherContent(block, space, address + done, record.data + done, piece); result != EC_OK)
        return result;
      done = static_cast<uint16_t>(done + piece);
    }
  }
  return FlushContent(block, space);
}

ERRORCODE THexFormat::FillHexFileMem(const char* path, unsigned char* memory, unsigned short size) {
  line_ = 1;
  badLine_.clear();
  TObjFileStream stream;
  if (!stream.Open(path)) return EC_NOFILE;
  Record record;
  uint32_t base = 0;
  for (;;) {
    if (ERRORCODE read = ReadRecord(stream, record); read != EC_OK) return read;
    if (record.type == 1) return EC_OK;
    if (record.type == 2 || record.type == 4) {
      base = ExtendedBase(record.data, record.type);  // banked data never lands on low addresses
      continue;
    }
    if (record.type != 0) continue;
    uint64_t address = uint64_t{base} + record.address;
    if (address + record.count > size) return EC_HEXBUFFER;
    if (memory != nullptr && record.count != 0) std::memcpy(memory + address, record.data, record.count);
  }
}

unsigned char THexFormat::CalcChecksum(const char* text, unsigned short length) {
  unsigned sum = 0;
  for (unsigned short i = 0; i + 1 < length; i += 2)
    sum += static_cast<unsigned>(HexDigitValue(text[i]) * 16 + HexDigitValue(text[i + 1]));
  return static_cast<unsigned char>(0x100 - (sum & 0xFF));
}

int THexFormat::SaveHexDump(const char* path, const unsigned char* bytes, uint32_t startAddress,
                            unsigned short count) {
  if (path == nullptr || (bytes == nullptr && count != 0)) return 0;
  // Written next to the target and renamed over it, so a failed save leaves
  // the old file as it was.
  std::string temporary = std::string(path) + ".tmp" + std::to_string(::getpid());
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) return 0;
  bool ok = true;
  auto line = [&](const std::string& body) {
    std::string text = body;
    char sum[3];
    std::snprintf(sum, sizeof sum, "%02X", CalcChecksum(body.c_str() + 1, static_cast<unsigned short>(body.size() - 1)));
    text += sum;
    text += "\r\n";
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) ok = false;
  };
  // The bases the reader will add to the next record's address. Below 1 MB
  // an extended segment record (value × 16) sets the base; a segment value
  // has only 16 bits, so from 1 MB on an extended linear record (value ×
  // 65536) does. Readers that add both bases together (objcopy) need the
  // other kind set back to 0 first, which our reader takes as a plain base.
  uint32_t segmentBase = 0, linearBase = 0;
  auto setBase = [&](bool linear, uint32_t value) {
    uint32_t& current = linear ? linearBase : segmentBase;
    if (current == value) return;
    current = value;
    char extended[32];
    if (linear)
      std::snprintf(extended, sizeof extended, ":02000004%04X", value >> 16);
    else
      std::snprintf(extended, sizeof extended, ":02000002%04X", value >> 4);
    line(extended);
  };
  uint32_t address = startAddress;
  for (uint32_t done = 0; done < count;) {
    // A record's 16-bit offset wraps inside its base, so no record crosses
    // a 64 KB boundary: it ends there and the next base comes first.
    uint32_t n = std::min<uint32_t>({16, count - done, 0x10000 - (address & 0xFFFF)});
    bool linear = address >= 0x100000;
    setBase(!linear, 0);
    setBase(linear, address & (linear ? 0xFFFF0000u : 0xF0000u));
    char head[16];
    std::snprintf(head, sizeof head, ":%02X%04X00", n, address & 0xFFFF);
    std::string body = head;
    for (uint32_t i = 0; i < n; ++i) {
      char byte[3];
      std::snprintf(byte, sizeof byte, "%02X", bytes[done + i]);
      body += byte;
    }
    line(body);
    address += n;
    done += n;
  }
  const char end[] = ":00000001FF\r\n";
  if (std::fwrite(end, 1, sizeof end - 1, file) != sizeof end - 1) ok = false;
  if (std::fflush(file) != 0) ok = false;
  if (std::fclose(file) != 0) ok = false;
  struct stat old {};
  if (ok && ::stat(path, &old) == 0) ::chmod(temporary.c_str(), old.st_mode & 07777);  // keep the file's mode
  if (ok && std::rename(temporary.c_str(), path) != 0) ok = false;
  if (!ok) std::remove(temporary.c_str());
  return ok ? 1 : 0;
}
