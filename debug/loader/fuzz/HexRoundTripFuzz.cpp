// libFuzzer target of the Intel HEX writer and readers together: the first
// four input bytes are a start address (little-endian), the rest (at most
// 0xFFFF bytes) the bytes to save. SaveHexDump writes them; LoadHexDump must
// hand exactly those bytes back at their addresses (modulo 2^32, as the
// addresses are 32-bit), each once. A run that ends below 0x10000 must also
// come back through LoadHexFile and FillHexFileMem.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "debug/loader/Loader.h"

namespace {

struct Expected {
  uint32_t start = 0;
  const uint8_t* bytes = nullptr;
  std::size_t count = 0;
  std::vector<uint8_t> seen;  // per offset: delivered once
};
Expected gExpected;

// Every delivered byte must be the saved one at its offset, and new.
ERRORCODE CheckingSink(LOCATE, uint32_t address, int32_t length, unsigned char* bytes) {
  if (length < 0) __builtin_trap();
  for (int32_t i = 0; i < length; ++i) {
    uint32_t offset = address + static_cast<uint32_t>(i) - gExpected.start;
    if (offset >= gExpected.count || gExpected.seen[offset] != 0 || bytes[i] != gExpected.bytes[offset])
      __builtin_trap();
    gExpected.seen[offset] = 1;
  }
  return EC_OK;
}

void ExpectAllSeen() {
  for (uint8_t seen : gExpected.seen)
    if (seen == 0) __builtin_trap();
  std::fill(gExpected.seen.begin(), gExpected.seen.end(), 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/hex_roundtrip_fuzz_" + std::to_string(::getpid()) + ".hex";
  if (size < 4) return 0;
  uint32_t start = uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 | uint32_t{data[3]} << 24;
  std::size_t count = std::min<std::size_t>(size - 4, 0xFFFF);
  // An exact-size copy, so a read past the bytes is seen.
  std::vector<uint8_t> bytes(data + 4, data + 4 + count);
  gExpected.start = start;
  gExpected.bytes = bytes.data();
  gExpected.count = count;
  gExpected.seen.assign(count, 0);
  THexFormat hex;
  if (hex.SaveHexDump(path.c_str(), bytes.data(), start, static_cast<unsigned short>(count)) != 1) __builtin_trap();
  InitCallBackSymbolFunc(CheckingSink);
  if (hex.LoadHexDump(path.c_str(), LOC_XDATA, nullptr) != EC_OK) __builtin_trap();
  ExpectAllSeen();
  if (uint64_t{start} + count <= 0x10000) {
    THexFormat program(nullptr, path.c_str());
    if (program.LoadHexFile() != EC_OK) __builtin_trap();
    ExpectAllSeen();
    std::vector<unsigned char> memory(0x10000 - 1);  // the largest buffer the fill takes
    ERRORCODE filled = hex.FillHexFileMem(path.c_str(), memory.data(), static_cast<unsigned short>(memory.size()));
    if (count == 0 || uint64_t{start} + count <= memory.size()) {  // nothing to fill always fits
      if (filled != EC_OK || (count != 0 && std::memcmp(memory.data() + start, bytes.data(), count) != 0))
        __builtin_trap();
    } else if (filled != EC_HEXBUFFER) {
      __builtin_trap();
    }
  }
  ResetLoaderRegistrations();
  std::remove(path.c_str());
  return 0;
}
