// libFuzzer target of the CPU and memory windows' lines: the input becomes
// the target's code memory (from address 0) in a simulator session, and
// pages are formed forward and backward from addresses the first bytes
// choose, in mixed mode and not, with the memory views' dumps of code and
// external RAM beside. The tail of the input is also typed into the Goto
// dialog's filter and read as the listing's range fields.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "debug/engine/DebugClass.h"
#include "ide/debugger/CpuDialogsCore.h"
#include "ide/debugger/CpuViewCore.h"
#include "ide/debugger/MemoryBuffer.h"

namespace {


TDebugClass& Session() {
  static TDebugClass* debug = [] {
    char folder[] = "/tmp/cpu-window-fuzz.XXXXXX";
    const char* made = mkdtemp(folder);
    auto* d = new TDebugClass(DT_EMULATOR, made != nullptr ? made : "");
    d->SetEMUMode(EM_SIMULATOR);
    d->SetRefParam();
    d->Init();
    d->InitSimulator();
    d->SetGoMode(0);
    return d;
  }();
  return *debug;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  TDebugClass& debug = Session();
  const unsigned short lines = static_cast<unsigned short>(1 + data[0] % 64);
  const unsigned long from = (static_cast<unsigned long>(data[1]) << 8 | data[2]) % 0x10000;
  debug.mixedSource = data[3] & 1;
  std::vector<unsigned char> code(data + 4, data + size);
  if (code.size() > 0x10000) code.resize(0x10000);
  std::vector<unsigned char> erased(0x10000, 0xFF);
  debug.WriteBlock(LOC_CODE, 0, static_cast<int32_t>(erased.size()), erased.data(), -1);
  if (!code.empty()) debug.WriteBlock(LOC_CODE, 0, static_cast<int32_t>(code.size()), code.data(), -1);

  ide::CQuietDebugWindowHost host(&debug, 0x5A);
  ide::CCpuViewCore view(host);
  view.SetScreenLines(lines);
  view.OnGoto(from);
  for (int code : {ide::kPageDown, ide::kLineDown, ide::kPageUp, ide::kLineUp, ide::kPageUp, ide::kScrollBottom,
                   ide::kLineUp, ide::kPageUp})
    view.OnVScroll(code);
  for (int i = 0; i < lines; ++i) {
    view.GetLineChars(i);
    view.GetLineFlags(i);
    view.CopyText(i, 9, i + 1, 0);
  }
  ide::CMemoryViewCore memory(host, LOC_CODE);
  memory.SetScreenLines(lines);
  memory.OnVScroll(ide::kThumbPosition, static_cast<unsigned>(from / 16));
  memory.EditByte(0, 12 + data[0] % 70);

  const std::string text(reinterpret_cast<const char*>(data + 4), std::min<std::size_t>(size - 4, 40));
  ide::FilterGotoText(text, static_cast<int>(data[0]), nullptr);
  ide::GotoAddressValue(text.substr(0, ide::kGotoAddressLength));
  unsigned long start = 0, stop = 0;
  ide::GetRange(text, text.substr(text.size() / 2), start, stop);
  return 0;
}
