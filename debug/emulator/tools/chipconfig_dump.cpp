// chipconfig-dump [--chip CODE] [--probe ID]: selects a chip the way a
// simulation session does (a type table over a plain target-access object,
// InitProbe, InitChip) and prints what the chip configuration then holds,
// one record a line: the chip, every memory space, every register and bit,
// the CPU register and flag iterations, the categories, and the InitChip
// result. Exit status 0 when that result is 0.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/ResultNames.h"
#include "debug/emulator/Emulator.h"
#include "debug/loader/TargetAccess.h"
#include "debug/loader/TypeTable.h"

namespace {

bool ParseCode(const char* text, unsigned long limit, unsigned long& value) {
  if (text == nullptr || *text == '\0') return false;
  int base = std::strncmp(text, "0x", 2) == 0 || std::strncmp(text, "0X", 2) == 0 ? 16 : 10;
  char* end = nullptr;
  value = std::strtoul(base == 16 ? text + 2 : text, &end, base);
  return *end == '\0' && end != (base == 16 ? text + 2 : text) && value <= limit;
}

int Usage() {
  std::fprintf(stderr, "usage: chipconfig-dump [--chip CODE] [--probe ID]\n");
  return 2;
}

TYPE TypeOf(const RegisterNode& n) { return n.type != nullptr ? n.type->TypeCode() : n.typeCode; }

}  // namespace

int main(int argc, char** argv) {
  unsigned long chip = 1, probe = 255;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--chip" && i + 1 < argc) {
      if (!ParseCode(argv[++i], 0xFFFF, chip)) return Usage();
    } else if (arg == "--probe" && i + 1 < argc) {
      if (!ParseCode(argv[++i], 0xFF, probe)) return Usage();
    } else {
      return Usage();
    }
  }

  TBufferClass access;
  TTypeTable types(&access, VF_KEIL, LS_C);
  TChipConfig config;
  config.SetTypeTablePtr(&types);
  config.SetEmuMode(EM_SIMULATOR);
  config.InitProbe(static_cast<unsigned char>(probe));
  *config.GetChip() = static_cast<unsigned short>(chip);
  ERRORCODE result = config.InitChip();

  std::printf("chip %s 0x%X substituted %d\n", config.ChipName(), *config.GetChip(), config.IsChipSubstituted());
  for (const vaultcell::SpaceInfo& s : vaultcell::kSpaces) {
    char letter = config.MemorySpaceCh(s.space);
    std::printf("space %d %c 0x%X 0x%X\n", static_cast<int>(s.space), letter != 0 ? letter : '-',
                config.SpaceStart(s.space), static_cast<unsigned>(config.SizeMem(s.space)));
  }
  for (const RegisterNode* n = config.registers.Head(); n != nullptr; n = n->next) {
    if (n->typeCode == T_BIT)
      std::printf("bit %s %d 0x%X 0x%X\n", n->name, static_cast<int>(n->space), n->address, n->categories);
    else
      std::printf("register %s %d 0x%X %d 0x%X 0x%X\n", n->name, static_cast<int>(n->space), n->address,
                  static_cast<int>(TypeOf(*n)), n->reset, n->categories);
  }
  std::printf("cpu-registers");
  for (ERRORCODE e = config.registers.FindCpuReg(); e == EC_OK; e = config.registers.NextCpuReg())
    std::printf(" %s", config.registers.Cursor()->name);
  std::printf("\ncpu-flags");
  for (ERRORCODE e = config.registers.FindCpuFlagReg(); e == EC_OK; e = config.registers.NextCpuFlagReg())
    std::printf(" %s", config.registers.Cursor()->name);
  std::printf("\n");
  for (unsigned short i = 0; i < 16; ++i) {
    if (!config.registers.IsCategExist(i)) continue;
    char name[sigilbook::kCategoryNameSize] = {};
    std::printf("category %u %u %s\n", i, config.registers.CategRegNumber(i),
                config.registers.CategoryName(name, i) != nullptr ? name : "-");
  }
  std::printf("result %s\n", results::Text(result).c_str());
  return result == EC_OK ? 0 : 1;
}
