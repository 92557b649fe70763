/*
 * Checks the answers the disassembler gives about single instructions, small blocks and register
 * names against values worked out by hand. Most tests run a table of cases through one or more
 * queries; a bare TAsmClass is enough where the code bytes decide, and TestHost supplies registers
 * and internal data where a destination or address depends on them. Refused queries are often
 * given a preset output, which must come back unchanged. The registered chip is state shared
 * beyond one object, so the test that sets it resets it before and after.
 */
#include <gtest/gtest.h>

#include <vector>

#include "libs/unweave/tests/TestHost.h"

namespace {

// Size and cycles are compared exactly; the other columns are truth values, for which any nonzero
// answer counts as 1.
struct ClassCase {
  uint8_t opcode;
  int exists, size, cycles, branch0, branch1, retCommand, call, relJump;
};

// In these rows the two classifications of IsBranchCommand differ only for the calls. RET, RETI
// and JMP @A+DPTR are branches for both, yet FindRetCommand gives 0 because their destination is
// not in the code bytes.
TEST(AsmQueries, OpcodeClassesAndSizes) {
  // opcode exists size cycles branch(0) branch(1) FindRet IsCall IsRelJump
  const ClassCase cases[] = {
      {0x00, 1, 1, 1, 0, 0, 0, 0, 0},  // NOP
      {0x02, 1, 3, 2, 1, 1, 1, 0, 0},  // LJMP
      {0x12, 1, 3, 2, 0, 1, 1, 1, 0},  // LCALL: a branch only with classification 1
      {0xF1, 1, 2, 2, 0, 1, 1, 1, 1},  // ACALL: page call, cannot be moved
      {0x21, 1, 2, 2, 1, 1, 1, 0, 1},  // AJMP
      {0x80, 1, 2, 2, 1, 1, 1, 0, 1},  // SJMP
      {0x20, 1, 3, 2, 1, 1, 1, 0, 1},  // JB bit,rel
      {0xB9, 1, 3, 2, 1, 1, 1, 0, 1},  // CJNE R1,#data,rel
      {0xDF, 1, 2, 2, 1, 1, 1, 0, 1},  // DJNZ R7,rel
      {0x22, 1, 1, 2, 1, 1, 0, 0, 0},  // RET: a branch without a carried destination
      {0x32, 1, 1, 2, 1, 1, 0, 0, 0},  // RETI
      {0x73, 1, 1, 2, 1, 1, 0, 0, 0},  // JMP @A+DPTR
      {0x84, 1, 1, 4, 0, 0, 0, 0, 0},  // DIV AB
      {0x85, 1, 3, 2, 0, 0, 0, 0, 0},  // MOV direct,direct
      {0xE0, 1, 1, 2, 0, 0, 0, 0, 0},  // MOVX A,@DPTR
      {0xA5, 0, 1, 1, 0, 0, 0, 0, 0},  // reserved
  };
  TAsmClass asmClass;
  for (const ClassCase& c : cases) {
    // Three bytes hold the longest instruction; the operands stay zero because the opcode alone
    // decides these answers.
    unsigned char code[3] = {c.opcode, 0, 0};
    SCOPED_TRACE(testing::Message() << std::hex << int{c.opcode});
    EXPECT_EQ(asmClass.InstExist(code) != 0, c.exists != 0);
    EXPECT_EQ(asmClass.AsmCommandSize(code), c.size);
    EXPECT_EQ(asmClass.GetOpCycle(code), c.cycles);
    EXPECT_EQ(asmClass.IsBranchCommand(code, 0) != 0, c.branch0 != 0);
    EXPECT_EQ(asmClass.IsBranchCommand(code, 1) != 0, c.branch1 != 0);
    EXPECT_EQ(asmClass.FindRetCommand(code) != 0, c.retCommand != 0);
    EXPECT_EQ(asmClass.IsCall(code) != 0, c.call != 0);
    EXPECT_EQ(asmClass.IsRelJump(code) != 0, c.relJump != 0);
  }
  EXPECT_EQ(asmClass.GetMaxAsmSize(), 3);
  EXPECT_GT(asmClass.GetCommNum(), 0);
}

// A loop that advances by AsmCommandSize would never end on a size of 0, so even a null pointer
// yields 1.
TEST(AsmQueries, NullCodeNeverStallsALengthWalk) {
  TAsmClass asmClass;
  EXPECT_EQ(asmClass.AsmCommandSize(nullptr), 1);
  EXPECT_EQ(asmClass.InstExist(nullptr), 0);
  EXPECT_EQ(asmClass.GetOpCycle(nullptr), 0);
  EXPECT_EQ(asmClass.IsBranchCommand(nullptr, 1), 0);
}

TEST(AsmQueries, CallDestinations) {
  TAsmClass asmClass;
  uint32_t target = 0x5555;
  unsigned char lcall[] = {0x12, 0xAB, 0xCD};
  EXPECT_EQ(asmClass.ExtractCallAddr(lcall, 0x0100, target), 1);
  EXPECT_EQ(target, 0xABCDu);
  // The top three opcode bits are address bits 10 to 8: F1H gives 7, and with 23H the offset 723H.
  // The next instruction is at 07FEH + 2 = 0800H, so the 2 KB page is 0800H and the target 0F23H;
  // the page of the ACALL itself would give 0723H.
  unsigned char acall[] = {0xF1, 0x23};  // page 7
  EXPECT_EQ(asmClass.ExtractCallAddr(acall, 0x07FE, target, 2), 1);
  EXPECT_EQ(target, 0x0F23u) << "the page of the instruction that follows";
  // The 16-bit operand replaces only the low half of the address, so the 12H above it is kept.
  EXPECT_EQ(asmClass.ExtractCallAddr(lcall, 0x12'0100, target), 1);
  EXPECT_EQ(target, 0x12'ABCDu) << "a banked call stays in its bank";

  // The preset value shows that a refused query leaves the target untouched.
  target = 0x5555;
  unsigned char ljmp[] = {0x02, 0x12, 0x34};
  EXPECT_EQ(asmClass.ExtractCallAddr(ljmp, 0, target), 0) << "a jump is no call";
  EXPECT_EQ(asmClass.ExtractCallAddr(lcall, 0, target, 2), 0) << "cut-off buffer";
  EXPECT_EQ(target, 0x5555u);
}

// The range runs from the instruction's address for bytesLeft bytes, the end excluded. JNZ at
// 0200H with 8 bytes left reaches 0202H + 3 = 0205H, which is inside, while 0202H + 6 = 0208H is
// the end itself and gives 0. Targets before the start, such as 01F2H, also give 1, and the target
// is stored for both results.
TEST(AsmQueries, JumpBackTellsWhetherTheJumpStaysInTheRange) {
  TAsmClass asmClass;
  struct Case {
    std::vector<unsigned char> code;
    uint32_t address, bytesLeft;
    int result;
    uint32_t target;
  } cases[] = {
      {{0x80, 0xFE}, 0x0200, 2, 1, 0x0200},        // SJMP $: a loop on itself
      {{0x80, 0xF0}, 0x0200, 2, 1, 0x01F2},        // backwards
      {{0x70, 0x03}, 0x0200, 8, 1, 0x0205},        // JNZ forwards inside the range
      {{0x70, 0x06}, 0x0200, 8, 0, 0x0208},        // just past its end
      {{0x02, 0x30, 0x00}, 0x0200, 9, 0, 0x3000},  // LJMP far away
      {{0xDE, 0xFE}, 0x0200, 2, 1, 0x0200},        // DJNZ R6,$
  };
  for (const Case& c : cases) {
    uint32_t target = 0;
    // The table is const, but the queries take a pointer to non-const bytes, hence the copy.
    std::vector<unsigned char> code = c.code;
    // The target comes before the address here, the reverse of the order in ExtractCallAddr and
    // GetBranchAddr.
    EXPECT_EQ(asmClass.JumpBackAddr(code.data(), c.bytesLeft, target, c.address), c.result) << std::hex << c.target;
    EXPECT_EQ(target, c.target);
  }
  uint32_t target = 0x77;
  unsigned char ljmp[] = {0x02, 0x00, 0x00};
  // Two bytes cannot hold the three of LJMP, so no destination is formed and the target keeps 77H.
  EXPECT_EQ(asmClass.JumpBackAddr(ljmp, 2, target, 0), 0) << "the range ends inside the instruction";
  EXPECT_EQ(target, 0x77u);
  unsigned char ret[] = {0x22};
  EXPECT_EQ(asmClass.JumpBackAddr(ret, 1, target, 0), 0) << "no destination in the instruction";
}

TEST(AsmQueries, BranchDestinationsFromCodeAndRegisters) {
  TestHost host;
  // RET takes the high byte from the address in SP and the low byte from the one below: 12H at 30H
  // and 34H at 2FH make 1234H.
  host.sfr[0x81] = 0x30;  // SP
  host.data[0x30] = 0x12;  // high byte of the return address at SP
  host.data[0x2F] = 0x34;
  // A is chosen so that the sum carries out of DPL: 10FEH + 05H = 1103H, which an 8-bit addition
  // to DPL would miss.
  host.sfr[0xE0] = 0x05;   // A
  host.sfr[0x82] = 0xFE;   // DPL
  host.sfr[0x83] = 0x10;   // DPH
  struct Case {
    std::vector<unsigned char> code;
    uint32_t address;
    int result;
    uint32_t target;
  } cases[] = {
      {{0x22}, 0x0500, 1, 0x1234},              // RET
      {{0x32}, 0x0500, 1, 0x1234},              // RETI
      {{0x73}, 0x0500, 1, 0x1103},              // JMP @A+DPTR = 10FEH + 5
      {{0x40, 0x10}, 0x0500, 1, 0x0512},        // JC, taken
      {{0x02, 0xBE, 0xEF}, 0x0500, 1, 0xBEEF},  // LJMP
      {{0x12, 0x00, 0x40}, 0x0500, 1, 0x0040},  // LCALL
      {{0xE8}, 0x0500, 0, 0},                   // MOV A,R0: no branch
      {{0xA5}, 0x0500, 0, 0},                   // reserved
  };
  for (const Case& c : cases) {
    uint32_t target = 0;
    std::vector<unsigned char> code = c.code;
    // PSW is zero here, so the carry is clear, yet JC must still report its taken destination:
    // 0500H + 2 + 10H = 0512H.
    EXPECT_EQ(host.GetBranchAddr(code.data(), c.address, target, static_cast<unsigned short>(code.size())), c.result)
        << std::hex << int{c.code[0]};
    if (c.result) {
      EXPECT_EQ(target, c.target) << std::hex << int{c.code[0]};
    }
  }
  // RET needs SP and the stack, so failing reads must turn into result 0 with the target
  // unchanged.
  host.memoryFails = true;
  uint32_t target = 0x99;
  unsigned char ret[] = {0x22};
  EXPECT_EQ(host.GetBranchAddr(ret, 0x0500, target), 0) << "registers cannot be read";
  EXPECT_EQ(target, 0x99u);
  unsigned char sjmp[] = {0x80, 0x00};
  EXPECT_EQ(host.GetBranchAddr(sjmp, 0x0500, target, 1), 0) << "cut-off buffer";
  TAsmClass bare;
  EXPECT_EQ(bare.GetBranchAddr(ret, 0, target), 0) << "the base host has no memory";
}

// The result is 1 for a read from external data, 2 for a write and 0 when the instruction makes no
// such cycle; in the last case the address is kNoAddress.
TEST(AsmQueries, ExternalMemoryCycles) {
  TestHost host;
  host.sfr[0x82] = 0x34;
  host.sfr[0x83] = 0x12;
  // PSW bits 4 and 3 select the bank: 10H means bank 2, whose R1 lies at 2 * 8 + 1 = 11H.
  host.sfr[0xD0] = 0x10;   // PSW: register bank 2
  host.data[0x11] = 0x77;  // R1 of bank 2
  host.data[0x01] = 0x55;  // R1 of bank 0, which must not be used
  struct Case {
    uint8_t opcode;
    int kind;
    uint32_t address;
  } cases[] = {
      {0xE0, 1, 0x1234},      // MOVX A,@DPTR
      {0xF0, 2, 0x1234},      // MOVX @DPTR,A
      {0xE3, 1, 0x77},        // MOVX A,@R1
      {0xF3, 2, 0x77},        // MOVX @R1,A
      {0x93, 0, kNoAddress},  // MOVC: a code read, no external data cycle
      {0xE8, 0, kNoAddress},  // MOV A,R0
  };
  for (const Case& c : cases) {
    unsigned char code[] = {c.opcode};
    uint32_t address = 0;
    EXPECT_EQ(host.AccessMemoryOpcode(code, &address, 1), c.kind) << std::hex << int{c.opcode};
    EXPECT_EQ(address, c.address) << std::hex << int{c.opcode};
  }
  // The kind follows from the opcode alone and survives the failed reads; only the address is
  // lost. The address pointer may also be null when just the kind is wanted.
  host.memoryFails = true;
  unsigned char movx[] = {0xF0};
  uint32_t address = 0;
  EXPECT_EQ(host.AccessMemoryOpcode(movx, &address), 2) << "the cycle kind does not need the registers";
  EXPECT_EQ(address, kNoAddress);
  EXPECT_EQ(host.AccessMemoryOpcode(movx, nullptr), 2);
}

TEST(AsmQueries, FindAddressBackOnSmallBlocks) {
  TAsmClass asmClass;
  // NOP; LJMP 1234H; MOV A,#5; INC A
  unsigned char block[] = {0x00, 0x02, 0x12, 0x34, 0x74, 0x05, 0x04};
  // The instructions start at 0, 1, 4 and 6 and the block ends at 7, so each further count moves
  // one start back: 6, 4, 1, 0.
  EXPECT_EQ(asmClass.FindAddressBack(sizeof block, 1, block), 6);
  EXPECT_EQ(asmClass.FindAddressBack(sizeof block, 2, block), 4);
  EXPECT_EQ(asmClass.FindAddressBack(sizeof block, 3, block), 1);
  EXPECT_EQ(asmClass.FindAddressBack(sizeof block, 4, block), 0);
  EXPECT_EQ(asmClass.FindAddressBack(sizeof block, 9, block), 0) << "fewer instructions than asked: the first";
  // Going back no instruction leaves the position at the end of the block.
  EXPECT_EQ(asmClass.FindAddressBack(sizeof block, 0, block), sizeof block);
  EXPECT_EQ(asmClass.FindAddressBack(0, 3, block), 0);
  // Without bytes to walk the end is returned as well; the one-byte fallback would have given 3 -
  // 3 = 0.
  EXPECT_EQ(asmClass.FindAddressBack(3, 3, nullptr), 3);

  // A block ending inside an LJMP: no chain ends at the end, one byte a line.
  unsigned char cut[] = {0x00, 0x00, 0x02, 0x12};
  // From 0 the chain runs 0, 1, 2 and then 5, past the end at 4, and the 12H at 3 would need three
  // bytes too. The fallback then gives 4 - 1 = 3.
  EXPECT_EQ(asmClass.FindAddressBack(sizeof cut, 1, cut), 3);
  // 0xA5 is a one-byte line, as AsmCommand shows it: chains run through it.
  const struct {
    std::vector<unsigned char> block;
    int count;
    unsigned short position;
  } reserved[] = {
      {{0xA5, 0x00, 0x00}, 3, 0},
      {{0xA5, 0x00, 0x00}, 2, 1},
      {{0x00, 0xA5, 0x00}, 3, 0},
      {{0x00, 0x00, 0xA5}, 1, 2},
      {{0xA5, 0x74, 0x05}, 2, 0},        // A5; MOV A,#5
      {{0xA5, 0x02, 0x12, 0x34}, 2, 0},  // A5; LJMP 1234H
      {{0x02, 0xA5, 0x12}, 1, 0},        // LJMP 0A512H: the A5 is an operand byte
      {{0xA5, 0xA5, 0xA5}, 3, 0},
  };
  // In the row 02 A5 12 only position 0 has a chain ending at 3: from 1 the A5 leads to 2, where
  // 12H would run to 5.
  for (const auto& c : reserved) {
    std::vector<unsigned char> block = c.block;
    EXPECT_EQ(asmClass.FindAddressBack(static_cast<unsigned short>(block.size()), c.count, block.data()), c.position)
        << "block of " << block.size() << " bytes, count " << c.count;
  }
}

TEST(AsmQueries, RegisteredChipSelectsTheRegisterNames) {
  // Clears any chip left registered earlier in the process, so that the first lookup really sees
  // none.
  ResetUnweave();
  TAsmClass asmClass;
  char name[16];
  asmClass.LoadASMCharacteristics();
  EXPECT_EQ(asmClass.RetFindRegister(0xC8, name, sizeof name), 1) << "no chip: the 8052 names are known";
  EXPECT_STREQ(name, "T2CON");

  ChipInfo chip{};
  // Two timers describe an 8051 without timer 2, so T2CON at C8H and its bit TR2 at CAH must
  // vanish while P1 stays.
  chip.timerCount = 2;
  Set_UNWEAVE_Ref(&chip);
  EXPECT_EQ(UnweaveRegisteredChip(), &chip);
  EXPECT_EQ(asmClass.LoadASMCharacteristics(), 1);
  EXPECT_EQ(asmClass.RetFindRegister(0xC8, name, sizeof name), 0) << "an 8051 has no T2CON";
  EXPECT_EQ(asmClass.RetFindBitRegister(0xCA, name, sizeof name), 0);
  EXPECT_EQ(asmClass.RetFindRegister(0x90, name, sizeof name), 1);
  EXPECT_STREQ(name, "P1");

  // The chip is registered by pointer, so the new count reaches the next LoadASMCharacteristics
  // without registering it again.
  chip.timerCount = 3;
  asmClass.LoadASMCharacteristics();
  EXPECT_EQ(asmClass.RetFindBitRegister(0xCA, name, sizeof name), 1);
  EXPECT_STREQ(name, "TR2");
  // The chip is a local variable; left registered, its pointer would dangle once the test returns.
  ResetUnweave();
  EXPECT_EQ(UnweaveRegisteredChip(), nullptr);
}

TEST(AsmQueries, RegisterNameLookups) {
  TAsmClass asmClass;
  char name[8];
  struct Case {
    uint32_t bit;
    const char* name;
  } bits[] = {{0xD7, "CY"}, {0x90, "P1.0"}, {0x97, "P1.7"}, {0xE5, "ACC.5"}, {0xF0, "B.0"}, {0xAF, "EA"}};
  // An SFR bit address is the register's address plus the bit number: 97H is P1 at 90H, bit 7. A
  // bit with a name of its own gets that instead, as D7H gives CY.
  for (const Case& c : bits) {
    ASSERT_EQ(asmClass.RetFindBitRegister(c.bit, name, sizeof name), 1) << c.name;
    EXPECT_STREQ(name, c.name);
  }
  // Bit addresses below 80H lie in internal RAM, not in an SFR.
  EXPECT_EQ(asmClass.RetFindBitRegister(0x7F, name, sizeof name), 0) << "RAM bits are no registers";
  EXPECT_EQ(asmClass.RetFindBitRegister(0xC3, name, sizeof name), 0) << "no SFR at 0C0H";
  EXPECT_EQ(asmClass.RetFindRegister(0x84, name, sizeof name), 0) << "no SFR at 84H";
  EXPECT_EQ(asmClass.RetFindRegister(0x100, name, sizeof name), 0);
  // Three bytes hold two characters and the terminator. Cutting the name still counts as found, so
  // the result stays 1.
  char tiny[3];
  EXPECT_EQ(asmClass.RetFindRegister(0xC8, tiny, sizeof tiny), 1);
  EXPECT_STREQ(tiny, "T2") << "cut to the buffer";
  uint8_t address = 0;
  // The lookups by name ignore case, but the whole name must match: "Cy" is found and "CYX" is
  // not.
  EXPECT_TRUE(unweave::FindSfr("psw", address));
  EXPECT_EQ(address, 0xD0);
  EXPECT_TRUE(unweave::FindBit("Cy", address));
  EXPECT_EQ(address, 0xD7);
  EXPECT_FALSE(unweave::FindBit("CYX", address));
  // With false as the last argument T2CON is not found, although the lookup at C8H above knows it.
  EXPECT_FALSE(unweave::FindSfr("T2CON", address, false));
}

}  // namespace
