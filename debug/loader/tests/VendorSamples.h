// Small whole programs in the UBROF, IEEE-695 and 2500AD formats, made by
// the test builders. They carry a bit of every kind of record a real tool
// chain writes (scopes, symbols, types, lines, source files, code) and serve
// the golden dumps, the truncation and byte-flip tests and the fuzzers' seeds.
#pragma once

#include <cstdint>
#include <vector>

#include "debug/loader/tests/UbrofBuilder.h"

namespace samples {

// Code bytes of one line of a sample program.
inline std::vector<uint8_t> Code(uint8_t first, unsigned count) {
  std::vector<uint8_t> code(count);
  for (unsigned i = 0; i < count; ++i) code[i] = static_cast<uint8_t>(first + i);
  return code;
}

// A C module "main" with a struct, a pointer and an SFR type, publics in
// data, xdata and SFR space, a named symbol, a procedure with a local, a
// nested block and three lines; `base` is the code address of main.
inline UbrofBuilder UbrofProgram(uint32_t base = 0x0000) {
  UbrofBuilder u;
  u.GlobalScope()
      .DeclareName("tick_count")
      .DeclareName("isr_timer0")
      .Struct("point", 4, {{0, "x", 6}, {2, "y", 6}})  // type 100
      .Pointer(24, 100)                                // 101: xdata pointer to point
      .Spaced(5, 1)                                    // 102: unsigned char in SFR space
      .Function(12, {6, 101})                          // 103: void (int, point*)
      .ModuleBegin("main")
      .SourceFile("main.c")
      .Symbol(2, 2, 0x30, "origin", 100)
      .Symbol(2, 3, 0x0100, "cursor", 101)
      .Symbol(9, 0, 0x90, "P1", 102)
      .Symbol(2, 1, base, "main", 103)
      .NamedSymbol(2, 0, 2, 0x34, 0, 5)
      .Procedure("main", {{4, 2, 0x08, "i", 6}, {7, 0, 2, "r2", 1}})
      .Address(base)
      .Line(10)
      .Content(Code(0x10, 6))
      .Line(11)
      .Content(Code(0x20, 4))
      .Block({{4, 2, 0x09, "j", 2}})
      .Line(12)
      .Content(Code(0x30, 5))
      .BlockEnd()
      .BlockEnd()
      .NamedBlock(1)
      .Address(base + 0x40)
      .Line(20)
      .Content(Code(0x40, 3))
      .BlockEnd()
      .ModuleEnd()
      .End();
  return u;
}

// The same program linked into code bank 1 (0x18000 and up).
inline UbrofBuilder UbrofBankedProgram() { return UbrofProgram(0x18000); }

}  // namespace samples
