// The place and register texts of a stop.
#include "debug/engine/tools/StopText.h"

#include <cstdio>
#include <cstring>

#include "debug/engine/CallStack.h"

std::string StopPlace(TDebugClass& debug, uint32_t address) {
  TLineElement* line = debug.IsSLDExist() != 0 ? debug.FindNearestLine(address) : nullptr;
  unsigned short holder = 0xFFFF;
  TSLDClass* sld = debug.RetSLDPtr();
  std::string place = "-";
  // The nearest line may belong to another module than the address, so its file and line are used
  // only when both module ids agree; otherwise the place stays "-".
  if (line != nullptr && sld != nullptr && sld->FindModuleOnlyID(address, holder) == EC_OK &&
      holder == line->moduleId) {
    for (ModuleStruct* m = debug.SLDModuleListHead(); m != nullptr; m = m->next)
      if (m->moduleId == line->moduleId && !m->fileName.empty())
        place = m->fileName + ":" + std::to_string(debug.FindSourceLine(line));
  }
  return place + " " + ProcedureAt(debug, address);
}

std::string RegisterLine(TDebugClass& debug, ERRORCODE& error) {
  static const char* const kNames[] = {"A", "B", "PSW", "SP", "DPTR", "PC", "R0", "R1", "R2", "R3", "R4", "R5",
                                       "R6", "R7"};
  // Keeps the first failure only: a value other than EC_OK that the caller passes in also stays.
  auto note = [&error](ERRORCODE e) {
    if (error == EC_OK) error = e;
  };
  std::string text = "regs";
  for (const char* name : kNames) {
    std::string copy = name;
    Info_Union reg{};
    unsigned value = 0;
    bool wide = std::strcmp(name, "DPTR") == 0 || std::strcmp(name, "PC") == 0;
    // Return_register takes no name, so it has to follow the FindRegister call that selects the
    // register.
    if (debug.FindRegister(copy.data(), 0) == EC_OK && debug.Return_register(reg) == EC_OK) {
      unsigned char bytes[2] = {};
      note(debug.ReadBlock(reg.symbol.space, reg.symbol.address, wide ? 2 : 1, bytes, -1));
      // For DPTR and PC, bytes 0x12 0x34 give 0x1234.
      value = wide ? (bytes[0] << 8 | bytes[1]) : bytes[0];  // high byte first
    } else {
      // The register is still printed, as zero, so only error tells a missing one from a real 00.
      note(EC_FAIL);
    }
    char field[16];
    std::snprintf(field, sizeof field, wide ? " %s=%04X" : " %s=%02X", name, value);
    text += field;
  }
  return text;
}
