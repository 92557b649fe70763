// The disassembler library: `TAsmClass`, the base through which the device
// object and the debugger engine ask about 8051 instructions (lengths, cycles,
// branch classes, branch and call targets, external memory cycles), turn
// code bytes into assembler text and find instruction boundaries backwards.
//
// Every answer comes from the shared opcode table (common/Opcodes8051.h).
// What the disassembler cannot know by itself it asks its host through the
// virtual call-backs at the end of the class: symbols and source lines of the
// loaded program, register names, and target memory for the answers that
// depend on register contents (the destination of RET or JMP @A+DPTR, the
// address of a MOVX). The base versions answer "nothing known", except the
// register names, for which the base knows the standard 8051/8052 names.
//
// Instruction texts use the usual assembler syntax: upper-case mnemonic, one
// blank, operands separated by commas, numbers in hexadecimal with an H
// suffix ("MOV A,#0FFH", "LJMP 1234H", "SETB P1.0", "SJMP 0105H" with the
// destination of a relative jump). Code, data and bit addresses that the
// host knows a symbol for are shown by the symbol's name ("LCALL main"). With
// the mixed flag set, a code destination without a symbol that begins a
// source line also gets the line as a comment ("SJMP 0105H ; #MAIN#31"). The
// reserved opcode 0xA5 and a buffer that ends inside an instruction are shown
// as data ("DB 0A5H").
#pragma once

#include <cstdint>
#include <string>

#include "common/ChipRecords.h"
#include "common/DebugRecords.h"
#include "libs/unweave/Decoder.h"
#include "libs/unweave/RegisterNames.h"

class TAsmClass {
 public:
  TAsmClass() = default;
  TAsmClass(const TAsmClass&) = default;
  TAsmClass& operator=(const TAsmClass&) = default;
  virtual ~TAsmClass() = default;

  // Takes the chip registered with Set_UNWEAVE_Ref: chips without timer 2
  // get no 8052 register names. 1 always (the opcode table is built in).
  int LoadASMCharacteristics();

  // Opcode queries; only the first byte of `code` is read. Inline: the
  // simulator's host asks them for every instruction it runs (callgrind on
  // bench/device_run: 8 host instructions a simulated one less).
  // Nonzero: an instruction of the chip.
  int InstExist(unsigned char* code) const { return code && i8051::kOpcodes[code[0]].exists ? 1 : 0; }
  // 1 to 3 bytes; 1 for 0xA5 and for null, never 0, so that callers summing
  // lengths always advance.
  int AsmCommandSize(unsigned char* code) const { return code ? i8051::kOpcodes[code[0]].length : 1; }
  // Machine cycles (12 clocks each).
  unsigned char GetOpCycle(unsigned char* code) const { return code ? i8051::kOpcodes[code[0]].cycles : 0; }
  int GetMaxAsmSize() const { return unweave::kMaxInstructionLength; }
  // Instructions' worth of extra bytes the disassembly container reads so
  // that backward decoding has a lead-in to synchronise on.
  int GetCommNum() const { return kExtraInstructions; }

  // Branch classes. classification 1 counts calls as branches, 0 does not;
  // jumps, conditional jumps, JMP @A+DPTR, RET and RETI always count.
  int IsBranchCommand(unsigned char* code, int classification) const;
  // Nonzero for a call or a jump whose destination the instruction carries.
  int FindRetCommand(unsigned char* code) const;
  int IsCall(unsigned char* code) const;
  // Nonzero for an instruction whose destination depends on where it sits
  // (relative jumps, and the page jumps AJMP and ACALL): it cannot be moved.
  int IsRelJump(unsigned char* code) const;

  // Targets. `available` is the number of readable bytes at code; an
  // instruction that does not fit gives 0 and leaves target alone.
  // ExtractCallAddr: the destination of ACALL or LCALL at address.
  int ExtractCallAddr(unsigned char* code, uint32_t address, uint32_t& target,
                      unsigned short available = unweave::kMaxInstructionLength) const;
  // JumpBackAddr: target = the destination of the jump at address; nonzero
  // when it lies before the end of the `bytesLeft` bytes from address on,
  // that is when the jump can lead back into the range being stepped.
  int JumpBackAddr(unsigned char* code, uint32_t bytesLeft, uint32_t& target, uint32_t address) const;
  // GetBranchAddr: where the branch at address goes (a conditional jump: when
  // taken). RET/RETI and JMP @A+DPTR read SP, the stack, A and DPTR through
  // HereReadBlock. 0 for a non-branch or when the registers cannot be read.
  int GetBranchAddr(unsigned char* code, uint32_t address, uint32_t& target,
                    unsigned short available = unweave::kMaxInstructionLength);
  // The external memory cycle of the instruction: 1 read (MOVX A,...), 2
  // write (MOVX ...,A), 0 none; memoryAddress = the external address from
  // DPTR or Ri through HereReadBlock (kNoAddress when it cannot be read or
  // there is no cycle).
  int AccessMemoryOpcode(unsigned char* code, uint32_t* memoryAddress,
                         unsigned short available = unweave::kMaxInstructionLength);

  // Decodes the instruction at code[position] of a block of `length` bytes
  // that starts at address − position, writes its text (at most 254
  // characters and a zero) and returns its length in bytes: 1 to 3, the bytes
  // left for an instruction cut off by the end of the block, 0 when position
  // is not inside the block.
  int AsmCommand(uint32_t position, unsigned char* code, char* text, int mixed, uint32_t address,
                 unsigned short length);
  // The same for the instruction at a code address, read through
  // ReadCodeBlock; 0 and an empty text when the code cannot be read.
  int AsmCommandAt(uint32_t address, char* text, int mixed);

  // The position in the block at which `count` whole instructions begin that
  // end exactly at the end of the block. Of the instruction chains that end
  // there, the one reaching furthest back is taken: the chains of wrong
  // starting points fall into it after a few instructions. When the chain
  // holds fewer than count instructions its first one is returned; when no
  // chain ends at the end, blockLength − count (one byte a line).
  unsigned short FindAddressBack(unsigned short blockLength, int count, unsigned char* block) const;

  // ---- call-backs to the host ----
  // The line record at address and its module's name; 1 found, 0 not.
  virtual int FindLineNumbered(uint32_t address, Info_Union& out, char* moduleName, int length);
  // The symbol at exactly address in space; 1 found, 0 not.
  virtual int FindReplaceSymbolAddr(LOCATE space, uint32_t address, uint32_t length, Info_Union& out);
  // The nearest symbol at or below address, at most length bytes below.
  virtual int ReplaceFindNearestSymbolAddr(uint32_t address, uint32_t length, Info_Union& out, LOCATE space);
  // Name of the SFR at a direct address / of the bit at a bit address
  // (0x80-0xFF) into name (length bytes with the zero); 1 found, 0 not. The
  // base knows the standard names and writes "P1.0" for unnamed SFR bits.
  virtual int RetFindRegister(uint32_t address, char* name, int length);
  virtual int RetFindBitRegister(uint32_t bitAddress, char* name, int length);
  // Target memory; the base reads nothing and returns 3.
  virtual ERRORCODE ReadCodeBlock(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer);
  virtual ERRORCODE HereReadBlock(LOCATE space, uint32_t address, int32_t length, unsigned char* buffer);

  // On the sdcc-built fixture program a lead-in of 4 instructions already
  // gives every boundary exactly (2 missed some); 8 leaves a margin.
  static constexpr int kExtraInstructions = 8;

 private:
  bool ReadByte(LOCATE space, uint32_t address, uint8_t& value);
  std::string OperandText(const unweave::Instruction& in, int index, bool mixed, std::string& comment);
  std::string DirectText(uint8_t address);
  std::string BitText(uint8_t bit);
  std::string CodeText(uint32_t target, bool mixed, std::string& comment);
  bool SymbolAt(LOCATE space, uint32_t address, std::string& name);
  bool withTimer2_ = true;  // the chip has the 8052's timer 2 registers
};

// The chip record of the session (kept, not copied; null forgets it).
void Set_UNWEAVE_Ref(ChipInfo* chip);
ChipInfo* UnweaveRegisteredChip();
// Forgets the registered chip (tests, end of a session).
void ResetUnweave();
