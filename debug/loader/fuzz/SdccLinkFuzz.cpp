// libFuzzer target: any bytes as sdcc's link map, object file and library.
// Read alone by each reader (what they give stays within their bounds),
// then as main.map beside a real sdcc program linked with a library
// (tests/fixtures/sdcclib), loaded and fixed up as the debugger loads it.
#include <cstdlib>
#include <string>
#include <string_view>

#include "debug/loader/SdccLink.h"
#include "debug/loader/fuzz/SdccProgramFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  SdccLinkMap map;
  if (ReadSdccMap(text, map, error))
    for (const LinkedObject& object : map.objects)
      if (object.file.empty() || object.member.size() > 255) std::abort();
  SdccObjectBits bits;
  if (ReadSdccObject(text, bits, error))
    for (const ObjectBit& bit : bits.bits)
      if (bit.offset >= bits.bitSize || bit.symbol.empty()) std::abort();
  std::string_view member;
  if (ArchiveMember(text, "flags.rel", member, error) &&
      (member.data() < text.data() || member.data() + member.size() > text.data() + text.size()))
    std::abort();

  static const SdccProgramFolder folder("link", {"main.omf", "main.rel", "main.rst", "libbits.lib"}, "main.map",
                                        "sdcclib");
  folder.LoadWith(data, size);
  return 0;
}
