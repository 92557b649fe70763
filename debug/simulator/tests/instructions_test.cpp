// Instruction semantics at the points where this simulator is particular:
// the edge cases of the instruction families, the stack arithmetic, the
// call trace bounds, MOVX and MOVC addressing, RETI and the second data
// pointer.
#include "debug/simulator/tests/SimFixture.h"

namespace {

using Instructions = SimFixture;

TEST_F(Instructions, AddAndSubbEdgeCases) {
  A() = 0x80;
  Step({0x24, 0x80});  // ADD A,#0x80
  EXPECT_EQ(A(), 0x00);
  EXPECT_TRUE(Cy());
  EXPECT_TRUE(Ov());
  EXPECT_FALSE(Ac());

  A() = 0x01;
  Step({0x24, 0x7F});  // ADD A,#0x7F
  EXPECT_EQ(A(), 0x80);
  EXPECT_FALSE(Cy());
  EXPECT_TRUE(Ov());
  EXPECT_TRUE(Ac());

  A() = 0x00;
  Psw() = 0;
  Step({0x94, 0x01});  // SUBB A,#1
  EXPECT_EQ(A(), 0xFF);
  EXPECT_TRUE(Cy());
  EXPECT_TRUE(Ac());
  EXPECT_FALSE(Ov());
}

TEST_F(Instructions, DaOf9AGivesZeroWithCarry) {
  A() = 0x9A;
  Psw() = 0;
  Step({0xD4});
  EXPECT_EQ(A(), 0x00);
  EXPECT_TRUE(Cy());
}

TEST_F(Instructions, DivByZeroSetsOvClearsCyKeepsOperands) {
  A() = 0x37;
  B() = 0;
  Psw() = 0x80;
  Step({0x84});
  EXPECT_EQ(A(), 0x37);
  EXPECT_EQ(B(), 0);
  EXPECT_TRUE(Ov());
  EXPECT_FALSE(Cy());
}

TEST_F(Instructions, PushWrapsAtTheDataSize) {
  host->dataSize = 128;
  Sp() = 0x7F;
  host->Data(0x30) = 0x5C;
  Step({0xC0, 0x30});  // PUSH 0x30
  EXPECT_EQ(Sp(), 0x00);
  EXPECT_EQ(host->Data(0x00), 0x5C);
}

TEST_F(Instructions, PushSpPushesTheOldValueAndPopSpKeepsThePoppedValue) {
  Sp() = 0x40;
  Step({0xC0, 0x81});  // PUSH SP
  EXPECT_EQ(Sp(), 0x41);
  EXPECT_EQ(host->Data(0x41), 0x40);
  host->Data(0x41) = 0x55;
  Step({0xD0, 0x81});  // POP SP
  EXPECT_EQ(Sp(), 0x55);
}

TEST_F(Instructions, SjmpBackwardsFromOneIsNotReducedTo16Bits) {
  EXPECT_EQ(host->DoSjmp(0x0001, 0xFD), 0xFFFFFFFEu);
  EXPECT_EQ(host->DoJz(0x0001, 0xFD), A() == 0 ? 0xFFFFFFFEu : 1u);
}

// MOVX @Ri puts P2's latch on the high address byte, as the chip does:
// sdcc's start-up copies initialised xdata page by page with P2.
TEST_F(Instructions, MovxAtRiTakesTheHighByteFromP2) {
  struct Case {
    uint8_t p2, bank, r;
    uint16_t address;
  };
  const Case cases[] = {
      {0x12, 0x00, 0x34, 0x1234},  // R0 in bank 0
      {0x00, 0x00, 0x34, 0x0034},  // P2 = 0: the first page
      {0xFF, 0x18, 0xFF, 0xFFFF},  // R0 of bank 3, the last byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    host->Sfr(0xA0) = c.p2;
    Psw() = c.bank;
    host->bankBase = c.bank;
    host->Data(c.bank) = c.r;
    host->XData(c.r) = 0x99;  // the page-0 byte must not be reached
    host->XData(c.address) = 0x11;
    Step({0xE2});  // MOVX A,@R0
    EXPECT_EQ(A(), 0x11);
    A() = 0x77;
    Step({0xF2});  // MOVX @R0,A
    EXPECT_EQ(host->XData(c.address), 0x77);
    if (c.address != c.r) {
      EXPECT_EQ(host->XData(c.r), 0x99);
    }
  }
  // @R1 the same way.
  Psw() = 0;
  host->bankBase = 0;
  host->Sfr(0xA0) = 0x05;
  host->Data(1) = 0x80;
  host->XData(0x0580) = 0x42;
  Step({0xE3});  // MOVX A,@R1
  EXPECT_EQ(A(), 0x42);
}

TEST_F(Instructions, MovcPassesTheUnreducedSumToTheHost) {
  RecordingFlatHost recording;
  recording.Sfr(0xE0) = 0xFF;
  recording.Sfr(0x82) = 0xFF;
  recording.Sfr(0x83) = 0xFF;
  recording.DoMovC(0, 0x93);
  bool sawUnreduced = false;
  for (const HostCall& c : recording.calls)
    if (c.kind == HostCall::Read && c.space == LOC_CODE && c.address == 0x100FEu) sawUnreduced = true;
  EXPECT_TRUE(sawUnreduced);
}

TEST_F(Instructions, RetiWithoutLevelInServiceStillReturnsAndHolds) {
  Sp() = 0x09;
  host->Data(0x08) = 0x34;
  host->Data(0x09) = 0x12;
  Step({0x32});
  EXPECT_EQ(host->pc, 0x1234u);
  EXPECT_EQ(Sp(), 0x07);
  EXPECT_TRUE(host->executionControls.empty());
  EXPECT_EQ(host->interruptHold, 1);
  EXPECT_EQ(host->callDepth, 0) << "a return at depth 0 stays at 0";
}

TEST_F(Instructions, RetiEndsTheHighestLevelInService) {
  host->levelInService[1] = 1;
  host->levelInService[2] = 1;
  Sp() = 0x09;
  Step({0x32});
  ASSERT_EQ(host->executionControls.size(), 1u);
  EXPECT_EQ(host->executionControls[0], (std::pair<unsigned char, int>{0x32, 1}));
  EXPECT_EQ(host->levelInService[2], 0);
  EXPECT_EQ(host->levelInService[1], 1);
}

TEST_F(Instructions, TheFlatHostKeepsABoundedListOfExecutionControls) {
  // An interrupt served a million times must not grow the host without end.
  for (int n = 0; n < 100000; ++n) {
    host->levelInService[0] = 1;
    Sp() = 0x09;
    host->pc = 0;
    Step({0x32});
  }
  EXPECT_EQ(host->executionControlCount, 100000u);
  EXPECT_LE(host->executionControls.size(), FlatHost::kKeptControls);
  EXPECT_EQ(host->executionControls.back(), (std::pair<unsigned char, int>{0x32, 1}));
}

TEST_F(Instructions, CallTraceIsClampedAtTwentyEntries) {
  // LCALL 0x0100 at 0x0100 calls itself forever.
  host->Poke(0x0100, {0x12, 0x01, 0x00});
  host->pc = 0x0100;
  for (int i = 0; i < 30; ++i) host->SimStep();
  EXPECT_EQ(host->callDepth, 20);
  EXPECT_EQ(host->callers[19], 0x0100);
  EXPECT_EQ(host->callees[19], 0x0100);
  EXPECT_EQ(Sp(), static_cast<uint8_t>(0x07 + 60));
  host->Poke(0x0103, {0x22});  // RET, returning to itself: more returns than calls
  host->pc = 0x0103;
  for (int i = 0; i < 25; ++i) host->SimStep();
  EXPECT_EQ(host->callDepth, 0);
  EXPECT_EQ(host->pc, 0x0103u);
}

TEST_F(Instructions, AcallRecordsItsCallerAndPageTarget) {
  host->Poke(0x0800, {0x51, 0x23});  // ACALL 0x0A23
  host->pc = 0x0800;
  host->SimStep();
  EXPECT_EQ(host->pc, 0x0A23u);
  EXPECT_EQ(host->callers[0], 0x0800);
  EXPECT_EQ(host->callees[0], 0x0A23);
  EXPECT_EQ(host->Data(0x08), 0x02);
  EXPECT_EQ(host->Data(0x09), 0x08);
}

TEST_F(Instructions, MovToAtRiClearsARefusalWithCode15Only) {
  struct Refusing : FlatHost {
    ERRORCODE code = static_cast<ERRORCODE>(15);
    ERRORCODE HereWriteBlock(LOCATE space, uint32_t address, int32_t length, uint8_t* buffer) override {
      if (space == LOC_DEFDATA && address == 0x50) return code;
      return FlatHost::HereWriteBlock(space, address, length, buffer);
    }
  } refusing;
  refusing.Data(0) = 0x50;
  refusing.DoMov1(2, 0x76, 0x11);  // MOV @R0,#0x11
  EXPECT_EQ(refusing.accessError, EC_OK);
  refusing.code = EC_NOACCESS;
  refusing.DoMov1(2, 0x76, 0x11);
  EXPECT_EQ(refusing.accessError, EC_NOACCESS);
}

TEST_F(Instructions, BitOperationsThroughBothBitSpaces) {
  host->Data(0x20) = 0x00;
  Step({0xD2, 0x03});  // SETB 0x20.3
  EXPECT_EQ(host->Data(0x20), 0x08);
  Step({0xA2, 0x03});  // MOV C,0x20.3
  EXPECT_TRUE(Cy());
  Step({0x92, 0x90});  // MOV P1.0,C (P1 was FF)
  EXPECT_EQ(host->Sfr(0x90), 0xFF);
  Step({0xB0, 0x03});  // ANL C,/0x20.3
  EXPECT_FALSE(Cy());
  Step({0xA0, 0x04});  // ORL C,/0x20.4
  EXPECT_TRUE(Cy());
  Step({0x10, 0x03, 0x10});  // JBC 0x20.3,+16
  EXPECT_EQ(host->Data(0x20), 0x00);
  EXPECT_EQ(host->pc, 0x0A + 3u + 0x10u);
}

TEST_F(Instructions, CjneAndDjnzTakeTheirBranches) {
  A() = 0x10;
  Step({0xB4, 0x20, 0x05});  // CJNE A,#0x20,+5
  EXPECT_TRUE(Cy());
  EXPECT_EQ(host->pc, 8u);
  host->Data(0x05) = 1;  // R5
  Step({0xDD, 0x10});  // DJNZ R5,+16: 1 -> 0, not taken
  EXPECT_EQ(host->Data(0x05), 0);
  EXPECT_EQ(host->pc, 10u);
  Step({0xDD, 0xFE});  // DJNZ R5,$: 0 -> FF, taken to itself
  EXPECT_EQ(host->Data(0x05), 0xFF);
  EXPECT_EQ(host->pc, 10u);
}

TEST_F(Instructions, RegisterBankFollowsPsw) {
  Psw() = 0x18;
  host->SimStep();  // NOP: the step takes the bank from PSW
  EXPECT_EQ(host->RegBank(), 24);
  Step({0x78, 0xAB});  // MOV R0,#0xAB
  EXPECT_EQ(host->Data(24), 0xAB);
}

TEST_F(Instructions, SecondDataPointerWhenTheChipHasOne) {
  UseChip(4, 2, 1);
  host->Sfr(0x86) = 1;
  Step({0x90, 0x12, 0x34});  // MOV DPTR,#0x1234
  EXPECT_EQ(host->Sfr(0x85), 0x12);
  EXPECT_EQ(host->Sfr(0x84), 0x34);
  EXPECT_EQ(host->Sfr(0x83), 0x00);
  Step({0xA3});  // INC DPTR
  EXPECT_EQ(host->Sfr(0x84), 0x35);
}

TEST_F(Instructions, XchdSwapsLowNibbles) {
  A() = 0x12;
  host->Data(1) = 0x40;
  host->Data(0x40) = 0xAB;
  Step({0xD7});  // XCHD A,@R1
  EXPECT_EQ(A(), 0x1B);
  EXPECT_EQ(host->Data(0x40), 0xA2);
}

}  // namespace
