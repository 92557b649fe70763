// Fuzz target of the memory model: the input is a script of logical
// accesses with any space, address, length and bit, mode changes, bank
// set-ups and bank address queries, monitor patches, and trace bytes as an
// emulator would deliver them. The device double below traps when the model
// asks it for bytes outside a space, so a range the check lets through is a
// finding, as is any sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "libs/vaultcell/Vaultcell.h"

namespace {

// The emulator's memories: 64 KB a space, code bank bits ignored.
class FuzzDevice : public TLogicView {
 public:
  FuzzDevice() : memory_(0x10000) {}
  ERRORCODE ReadBlockPtr(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer) override {
    std::memcpy(buffer, At(space, address, length), static_cast<std::size_t>(length));
    return EC_OK;
  }
  ERRORCODE WriteBlockPtr(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer) override {
    std::memcpy(At(space, address, length), buffer, static_cast<std::size_t>(length));
    return EC_OK;
  }
  ERRORCODE FillBlockPtr(LOCATE space, uint32_t address, int32_t length, unsigned char value) override {
    std::memset(At(space, address, length), value, static_cast<std::size_t>(length));
    return EC_OK;
  }

 private:
  unsigned char* At(LOCATE space, uint32_t address, int32_t length) {
    uint32_t start = SpaceStart(space);
    uint32_t offset = (address & 0xFFFF) - start;
    if (length <= 0 || (address & 0xFFFF) < start || offset + static_cast<uint32_t>(length) > static_cast<uint32_t>(SizeMem(space)))
      __builtin_trap();  // the model asked for bytes outside the space
    return &memory_[address & 0xFFFF];
  }
  std::vector<unsigned char> memory_;
};

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool More() const { return at < size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  uint32_t Word(int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | Byte();
    return v;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::vector<unsigned char> buffer(0x20000);
  FuzzDevice model;
  ChipInfo chip{};
  chip.chipType = 5;
  chip.value3to5 = 0xFF;
  chip.codeTop = 0x1FFF;
  model.InitChart(&chip);
  Reader in{data, size};
  for (int steps = 0; in.More() && steps < 256; ++steps) {
    uint8_t op = in.Byte();
    LOCATE space = static_cast<LOCATE>(in.Byte() % 40);
    uint32_t address = in.Word(3);
    int32_t length = static_cast<int32_t>(static_cast<int16_t>(in.Word(2)));
    short bit = static_cast<short>(in.Byte() % 10) - 1;
    DIRECT direct = static_cast<DIRECT>(op >> 7);
    switch (op % 8) {
      case 0: model.ReadLogicBlock(space, address, length, buffer.data(), bit, direct); break;
      case 1: model.WriteLogicBlock(space, address, length, buffer.data(), bit, direct); break;
      case 2: model.FillLogicBlock(space, address, length, static_cast<unsigned char>(address), bit, direct); break;
      case 3: model.ChangeEmuBuffer(static_cast<EMUMODE>(address % 6)); break;
      case 4: {
        unsigned char count = static_cast<unsigned char>(address);
        model.InitBankMemory(&count, address >> 8);
        model.GetFullBankAddr(address, bit & 1);
        model.GetFullWrapAddr(address, length, space);
        model.GetSpacePhAddr(address);
        model.IsEqualBank(address, static_cast<uint32_t>(length));
        model.PrepareBankToWrite(address);
        model.DefineCurrentBank();
        TAddressExtend extended(address, static_cast<uint32_t>(length), address >> 4);
        extended.SetOffset(address);
        TOffsetExpr offset(extended.RetSegmentRange(), 1);
        offset.SetValue(address);
        offset -= static_cast<uint32_t>(length);
        break;
      }
      case 5: {
        // Trace bytes as the emulator delivers them.
        unsigned short pointSize = static_cast<unsigned short>(bit + 1);
        model.SetTracePointSize(pointSize);
        unsigned short count = static_cast<unsigned short>(address & 0x7FFF);
        unsigned char* trace = model.TraceBufferHandleLock();
        uint32_t bytes = std::min<uint32_t>(count * 3u, static_cast<uint32_t>(in.size - in.at));
        std::memcpy(trace, in.data + in.at, bytes);
        in.at += bytes;
        model.SetTraceNumber(count);
        model.TraceBufferHandleUnlock();
        model.DefineTraceCycle();
        break;
      }
      case 6: {
        unsigned char point[4] = {static_cast<unsigned char>(address), static_cast<unsigned char>(address >> 8),
                                  static_cast<unsigned char>(address >> 16), 0};
        model.NewTracePoint(point);
        unsigned short index = static_cast<unsigned short>(length);
        unsigned char record[3] = {};
        char text[255];
        ERRORCODE error = EC_OK;
        if (model.ReadTracePoint(index, record) != nullptr) model.GetTraceAddress(record, 0, 1, bit, &error);
        model.GetTraceTimeStamps(text, record, index, bit & 1, bit, bit % 5, index, 1);
        model.IsTimeStamp(bit);
        break;
      }
      case 7:
        if (bit < 2) model.AddMonitorPatch(address, buffer.data(), length);
        else model.FixupMonitor(bit - 2);
        break;
    }
  }
  return 0;
}
