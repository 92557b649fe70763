// A program with type records, made with the loader tests' OMF builder:
//
//   struct point { int x; int y; };          struct flags { unsigned f : 2 (bits 3-4); unsigned char g; };
//   xdata struct point pts[3]      at X:0x20   struct point xdata *pp  at X:0x30
//   xdata int counts[4]            at X:0x40   long total              at X:0x50
//   xdata float ratio              at X:0x54   struct flags bits       at X:0x58
//   unsigned char *gp (generic)    at X:0x5C   char sc                 at X:0x60
//   unsigned int func()            at C:0x100
//
// Not an sdcc program, so its multi-byte values are stored high byte first.
#pragma once

#include <string>

#include "debug/engine/tests/TempFolder.h"
#include "debug/loader/tests/OmfBuilder.h"

inline std::string WriteTypedProgram(const TempFolder& folder) {
  OmfPayload defs;
  defs.Byte(0x20).Word(2).Word(0).TypeIndex(4).Name("x").Word(2).TypeIndex(4).Name("y");  // 32: members
  defs.Byte(0x24).TypeIndex(0).Name("point");                                            // 33: tag
  defs.Byte(0x25).Word(4).TypeIndex(0).TypeIndex(0);                                     // 34: struct point
  defs.Byte(0x26).Byte(0).Byte(3).Byte(2);                                               // 35: bit field 3..4
  defs.Byte(0x20).Word(2).Word(0).TypeIndex(35).Name("f").Word(1).TypeIndex(3).Name("g");  // 36: members
  defs.Byte(0x24).TypeIndex(0).Name("flags");                                            // 37: tag
  defs.Byte(0x25).Word(2).TypeIndex(0).TypeIndex(0);                                     // 38: struct flags
  defs.Byte(0x22).Byte(1).Word(3).TypeIndex(34);                                         // 39: point [3]
  defs.Byte(0x22).Byte(1).Word(4).TypeIndex(4);                                          // 40: int [4]
  defs.Byte(0x27).TypeIndex(34).Byte(2).Byte(2);                                         // 41: point xdata *
  defs.Byte(0x21).TypeIndex(3);                                                          // 42: unsigned char *
  defs.Byte(0x23).TypeIndex(5).TypeIndex(0);                                             // 43: unsigned int ()
  OmfBuilder omf;
  omf.ModuleHeader("TYPED").Scope(0, "TYPED").Record(0x20, defs);
  omf.Content(0, 0x100, {0x22});  // RET
  omf.Lines({{0, 0x100, 1}});      // a module with lines is a C module
  omf.Symbols(1,
              {{"pts", 0x01, 0x20, 0, 39},
               {"pp", 0x01, 0x30, 0, 41},
               {"counts", 0x01, 0x40, 0, 40},
               {"total", 0x01, 0x50, 0, 6},
               {"ratio", 0x01, 0x54, 0, 12},
               {"bits", 0x01, 0x58, 0, 38},
               {"gp", 0x01, 0x5C, 0, 42},
               {"sc", 0x01, 0x60, 0, 2},
               {"func", 0x00, 0x100, 0, 43}},
              true);
  omf.Scope(3, "TYPED").ModuleEnd("TYPED");
  const std::string path = folder.path + "typed.omf";
  return omf.Write(path) ? path : "";
}
