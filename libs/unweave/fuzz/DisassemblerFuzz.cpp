// libFuzzer target of the disassembler: the input is copied into a buffer of
// exactly its size (so AddressSanitizer sees any read past it), and every
// query is asked at every position, with the bytes left as the available
// length. The host answers memory reads from the same bytes and gives every
// code, data and bit address a long symbol name, so the texts reach their
// longest forms. The first input byte chooses the mixed flag and whether the
// 8052 register names are known.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "libs/unweave/Unweave.h"

namespace {

class FuzzHost : public TAsmClass {
 public:
  FuzzHost(const unsigned char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

  ERRORCODE HereReadBlock(LOCATE, uint32_t address, int32_t length, unsigned char* buffer) override {
    return Copy(address, length, buffer);
  }
  ERRORCODE ReadCodeBlock(LOCATE, uint32_t address, int32_t length, unsigned char* buffer) override {
    return Copy(address, length, buffer);
  }
  int FindReplaceSymbolAddr(LOCATE space, uint32_t address, uint32_t, Info_Union& out) override {
    if ((address & 3) != 0) return 0;
    // The longest name a symbol record holds.
    std::memset(out.symbol.name, 'a' + static_cast<int>(address % 26), sizeof out.symbol.name - 1);
    out.symbol.name[sizeof out.symbol.name - 1] = '\0';
    out.symbol.space = space;
    out.symbol.address = address;
    return 1;
  }
  int FindLineNumbered(uint32_t address, Info_Union& out, char* moduleName, int length) override {
    if ((address & 1) == 0 || length <= 0) return 0;
    out.line.address = address;
    out.line.line = 0xFFFFFFFF;
    std::memset(moduleName, 'M', static_cast<std::size_t>(length - 1));
    moduleName[length - 1] = '\0';
    return 1;
  }

 private:
  ERRORCODE Copy(uint32_t address, int32_t length, unsigned char* buffer) const {
    if (length < 0 || address > size_ || static_cast<std::size_t>(length) > size_ - address) return EC_FAIL;
    if (length != 0) std::memcpy(buffer, bytes_ + address, static_cast<std::size_t>(length));
    return EC_OK;
  }
  const unsigned char* bytes_;
  std::size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0x1001) return 0;
  const uint8_t flags = data[0];
  const std::size_t length = size - 1;
  std::unique_ptr<unsigned char[]> code(new unsigned char[length == 0 ? 1 : length]);
  if (length != 0) std::memcpy(code.get(), data + 1, length);
  ChipInfo chip{};
  Set_UNWEAVE_Ref((flags & 2) != 0 ? &chip : nullptr);
  FuzzHost host(code.get(), length);
  host.LoadASMCharacteristics();
  const int mixed = flags & 1;
  std::unique_ptr<char[]> text(new char[255]);
  const uint32_t base = (flags & 4) != 0 ? 0xFFFF - static_cast<uint32_t>(length) : 0;
  for (std::size_t position = 0; position < length; ++position) {
    unsigned char* at = code.get() + position;
    const auto left = static_cast<unsigned short>(length - position);
    const uint32_t address = base + static_cast<uint32_t>(position);
    host.InstExist(at);
    int instructionSize = host.AsmCommandSize(at);
    if (instructionSize < 1 || instructionSize > host.GetMaxAsmSize()) __builtin_trap();
    host.GetOpCycle(at);
    host.IsBranchCommand(at, 0);
    host.IsBranchCommand(at, 1);
    host.FindRetCommand(at);
    host.IsCall(at);
    host.IsRelJump(at);
    uint32_t target = 0;
    host.ExtractCallAddr(at, address, target, left);
    host.JumpBackAddr(at, left, target, address);
    host.GetBranchAddr(at, address, target, left);
    uint32_t memoryAddress = 0;
    host.AccessMemoryOpcode(at, &memoryAddress, left);
    int decoded = host.AsmCommand(static_cast<uint32_t>(position), code.get(), text.get(), mixed, address,
                                  static_cast<unsigned short>(length));
    if (decoded < 1 || decoded > 3 || decoded > left || std::strlen(text.get()) > 254) __builtin_trap();
    if (host.AsmCommandAt(static_cast<uint32_t>(position), text.get(), mixed) > 3) __builtin_trap();
  }
  if (host.AsmCommand(static_cast<uint32_t>(length), code.get(), text.get(), mixed, base,
                      static_cast<unsigned short>(length)) != 0)
    __builtin_trap();  // a position past the block
  for (int count : {1, 2, 8, static_cast<int>(length) + 1}) {
    unsigned short back = host.FindAddressBack(static_cast<unsigned short>(length), count, code.get());
    if (length != 0 && back > length) __builtin_trap();
  }
  ResetUnweave();
  return 0;
}
