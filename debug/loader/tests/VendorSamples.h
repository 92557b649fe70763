// Small whole programs in the UBROF, IEEE-695 and 2500AD formats, made by
// the test builders. They carry a bit of every kind of record a real tool
// chain writes (scopes, symbols, types, lines, source files, code) and serve
// the golden dumps, the truncation and byte-flip tests and the fuzzers' seeds.
#pragma once

#include <cstdint>
#include <vector>

#include "debug/loader/tests/Ad2500Builder.h"
#include "debug/loader/tests/IeeeBuilder.h"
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

// An IEEE-695 program: code, data and xdata sections, two publics, a source
// module with a type block (a struct, a pointer defined before its target,
// an array and a function), a function with a stack local, a register, a
// static and two lines, a nested block, and the code of the data part.
inline IeeeFile IeeeProgram() {
  IeeeFile f;
  f.parts[0].Byte(0xF1).Byte(0xCE).Number(0).Number(0).Number(39).Number(2);  // case sensitive
  f.parts[2].Section(1, "CODE", 1, 0x0000, 0x100).Section(2, "DATA", 0, 0x30, 0x20).Section(3, "XDATA", 2, 0x0000);
  f.parts[3].Public(1, "main", 0, IeeeRecords::SectionPlus(1, 0));
  f.parts[3].Public(2, "counter", 16, IeeeRecords::SectionPlus(2, 4));
  f.parts[3].Public(3, "buffer", 3, IeeeRecords::SectionPlus(3, 0x100));
  IeeeRecords& d = f.parts[4];
  d.SourceBlock("C:\\work\\main.c");
  d.TypeBlock();
  d.NN(1, "point").Struct(256, 1, 4, {{"x", 16, 0}, {"y", 16, 2}});
  d.NN(2, "").TY(257, 2, 'P', {259});  // a pointer to the later "node"
  d.NN(3, "").TY(258, 3, 'Z', {3, 15});  // unsigned char [16]
  d.NN(4, "node").Struct(259, 4, 3, {{"value", 16, 0}, {"flag", 3, 2}});
  d.NN(5, "").TY(260, 5, 'X', {0, 16, 2, 16, 257});  // int (int, node*)
  d.BE();
  d.FileBlock("main.c");
  d.BE();
  d.FunctionBlock("main", 260, 0x0000);
  d.Variable(6, "i", 16, 1, {2});
  d.Variable(7, "r", 3, 2, {10});
  d.Variable(8, "origin", 256, 3, {}, IeeeRecords::SectionPlus(2, 8));
  d.Variable(9, "", 0, 7, {10, 0}, IeeeRecords::SectionPlus(1, 0));
  d.Variable(10, "", 0, 7, {11, 0}, IeeeRecords::SectionPlus(1, 6));
  d.Variable(11, "link", 257, 19, {0, 0}, IeeeRecords::SectionPlus(2, 0x0C));
  d.FunctionBlock("", 0, 0x0006, 6);
  d.Variable(12, "j", 16, 1, {4});
  d.FunctionEnd(0x0009);
  d.FunctionEnd(0x000F);
  d.BE();
  f.parts[5].At(1, 0x0000).LD(Code(0x10, 16)).At(1, 0x0040).LD(Code(0x40, 3));
  return f;
}

// The type definitions of the 2500AD sample, numbered from 32: a struct
// "point", an xdata pointer to it, a generic pointer to index 40 before 40
// exists, the members and tag of "node", an array, and "node" itself.
inline OmfPayload Ad2500Types() {
  OmfPayload t;
  t.Byte(0x20).Word(2).Word(0).Byte(4).Name("x").Word(2).Byte(4).Name("y");  // 32
  t.Byte(0x24).Byte(0).Name("point");                                        // 33
  t.Byte(0x25).Word(4).Word(0);                                              // 34
  t.Byte(0x27).Byte(34).Byte(2).Byte(2);                                     // 35
  t.Byte(0x21).Byte(40);                                                     // 36
  t.Byte(0x20).Word(2).Word(0).Byte(4).Name("value").Word(2).Byte(36).Name("next");  // 37
  t.Byte(0x24).Byte(0).Name("node");                                         // 38
  t.Byte(0x22).Byte(1).Word(4).Byte(3);                                      // 39
  t.Byte(0x25).Word(5).Word(0);                                              // 40
  return t;
}

// A 2500AD program: a module with its source, the types above, publics
// that use them, a procedure whose outermost DO block merges into it, an
// inner DO block, lines, and code at 0 and at 0x1234 (in segment 0x11, which
// this format does not bank).
inline Ad2500Builder Ad2500Program() {
  Ad2500Builder a;
  a.Header("PROG").Block(3, "main").Source("main.c").Types(Ad2500Types());
  a.Items(3, {{"origin", 0x02, 0x30, 34}, {"cursor", 0x02, 0x34, 35}, {"head", 0x02, 0x36, 36},
              {"buf", 0x01, 0x0100, 39}, {"main", 0x20, 0x0000, 0}, {"R5", 0x0A, 0x05, 0}});
  a.Items(3, {{"P1", 0x42, 0x90}, {"isr", 0x28, 0x0040}}, false);
  a.Block(2, "main").Block(4, "").Items(1, {{"i", 0x02, 0x08, 4}});
  a.LineNumbers({{0x0000, 10}, {0x0006, 11}});
  a.Block(4, "inner").Items(1, {{"j", 0x02, 0x09, 2}}).LineNumbers({{0x000A, 12}});
  a.Block(1).Block(1).Block(5);
  a.Code(0, 0x0000, Code(0x10, 16)).Code(0x11, 0x1234, Code(0x80, 0x10));
  a.Block(0).End("PROG");
  return a;
}

}  // namespace samples
