/*
 * Exercises the target access object in three steps: the plain base class, whose slots give fixed
 * "nothing there" answers, the guarded control-block calls, and the loader's registration
 * functions. A recording subclass overrides the raw read, write and fill, so a table of cases can
 * show whether a guarded call got through and which access mode it asked about. The registration
 * tests change state that outlives a single test, so their fixture resets it after each one.
 * Content sinks append to one shared list, which is also exported with a forwarding sink because
 * the originals sit in an unnamed namespace.
 */
#include <gtest/gtest.h>

#include <vector>

#include "debug/loader/Loader.h"

namespace {

TEST(TargetAccessBase, EverySlotAnswersNothingThere) {
  TBufferClass base;
  unsigned char buffer[4] = {};
  Info_Union info{};
  char kind = static_cast<char>(255);
  char name[] = "main";
  uint32_t address = 0;
  LOCATE outSpace = LOC_NONE;
  EXPECT_EQ(base.ReadBlock(LOC_CODE, 0, 4, buffer, -1), EC_FAIL);
  EXPECT_EQ(base.WriteBlock(LOC_CODE, 0, 4, buffer, -1), EC_FAIL);
  EXPECT_EQ(base.FillBlock(LOC_XDATA, 0, 4, 0xFF), EC_FAIL);
  EXPECT_EQ(base.HereSizeMem(LOC_CODE), 0);
  // Mode 1 is what a guarded read asks and mode 2 what a write or fill asks, so a zero here makes
  // the base refuse them all.
  for (int mode = 1; mode <= 3; ++mode) EXPECT_EQ(base.IsSpaceOnTheFly(LOC_CODE, mode), 0);
  EXPECT_EQ(base.GetCommErr(), 1);
  EXPECT_EQ(base.SLDFindModuleID(name), 0xFFFF);
  EXPECT_EQ(base.SLDFindModuleInScopeID(name, 3), 0xFFFF);
  EXPECT_EQ(base.FindLocalSymbol(name, 3, info), EC_FAIL);
  EXPECT_EQ(base.FindSymbol(name, info, kind), EC_FAIL);
  EXPECT_EQ(base.SetLineValue(&address, 10, 1, 1), 0);
  for (char letter : {'C', 'D', 'X', '?'}) EXPECT_EQ(base.RetMemorySpaceType(letter), LOC_DEFDATA);
  EXPECT_EQ(base.RetMemorySpaceCh(LOC_CODE), ' ');
  EXPECT_EQ(base.RetLangType(), LS_C);
  EXPECT_EQ(base.RetExprFrmt(), 0);
  EXPECT_EQ(base.CalcBitAddr(LOC_DATA, 0x20, 3, &outSpace, &address), 0);
  EXPECT_EQ(base.GetUserBankNumber(), 0);
  EXPECT_EQ(base.IsBankEnable(), 0);
  EXPECT_EQ(base.GetBufferClassPtr(), &base);
}

// Records every call the guarded forwards make.
class RecordingTarget : public TBufferClass {
 public:
  // The defaults describe a reachable space on a healthy link; each table row overwrites both
  // before the first call.
  int onTheFly = 1;
  int commErr = 0;
  std::vector<int> askedModes;
  int reads = 0, writes = 0, fills = 0;

  int IsSpaceOnTheFly(LOCATE, int mode) override {
    askedModes.push_back(mode);
    return onTheFly;
  }
  int GetCommErr() override { return commErr; }
  ERRORCODE ReadBlock(LOCATE, uint32_t, int32_t, unsigned char*, short) override {
    ++reads;
    return EC_OK;
  }
  ERRORCODE WriteBlock(LOCATE, uint32_t, int32_t, unsigned char*, short) override {
    ++writes;
    // A result other than the EC_OK of the sibling overrides shows that the guard hands back the
    // target's own code; the "accessible" row expects this same 7.
    return static_cast<ERRORCODE>(7);
  }
  ERRORCODE FillBlock(LOCATE, uint32_t, int32_t, unsigned char) override {
    ++fills;
    return EC_OK;
  }
};

struct GuardCase {
  const char* name;
  int onTheFly;
  int commErr;
  ERRORCODE readResult, writeResult, fillResult;
  int forwarded;  // calls that reach the target, per operation
};

class GuardedForwards : public ::testing::TestWithParam<GuardCase> {};

TEST_P(GuardedForwards, ForwardOnlyWhenAccessibleAndLinkHealthy) {
  const GuardCase& c = GetParam();
  RecordingTarget target;
  target.onTheFly = c.onTheFly;
  target.commErr = c.commErr;
  unsigned char buffer[2] = {};
  EXPECT_EQ(target.ReadControlBlock(LOC_XDATA, 0x100, 2, buffer, -1), c.readResult);
  EXPECT_EQ(target.WriteControlBlock(LOC_XDATA, 0x100, 2, buffer, -1), c.writeResult);
  EXPECT_EQ(target.FillControlBlock(LOC_XDATA, 0x100, 2, 0), c.fillResult);
  EXPECT_EQ(target.reads, c.forwarded);
  EXPECT_EQ(target.writes, c.forwarded);
  EXPECT_EQ(target.fills, c.forwarded);
  // The same list is expected in every row, so the space is asked exactly once per operation even
  // when the link error alone is enough to refuse.
  EXPECT_EQ(target.askedModes, (std::vector<int>{1, 2, 2})) << "read asks 1, write and fill ask 2";
}

// The lambda turns each row's name into the test suffix, so names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, GuardedForwards,
    ::testing::Values(GuardCase{"accessible", 1, 0, EC_OK, static_cast<ERRORCODE>(7), EC_OK, 1},
                      GuardCase{"not_now", 0, 0, EC_NOACCESS, EC_NOACCESS, EC_NOACCESS, 0},
                      GuardCase{"comm_error", 1, 1, EC_NOACCESS, EC_NOACCESS, EC_NOACCESS, 0},
                      GuardCase{"both", 0, 1, EC_NOACCESS, EC_NOACCESS, EC_NOACCESS, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The base answers 0 for access and 1 for link error, so both conditions of the guard fail here.
TEST(TargetAccessBase, BaseObjectRefusesGuardedCalls) {
  TBufferClass base;
  unsigned char buffer[1] = {};
  EXPECT_EQ(base.ReadControlBlock(LOC_CODE, 0, 1, buffer, -1), EC_NOACCESS);
  EXPECT_EQ(base.FillControlBlock(LOC_CODE, 0, 1, 0), EC_NOACCESS);
}

// Resetting in TearDown also covers a test that stops early, so no pointer to a test's local
// objects stays registered.
class Registrations : public ::testing::Test {
 protected:
  void TearDown() override { ResetLoaderRegistrations(); }
};

std::vector<std::vector<unsigned char>> g_delivered;

// Stores the low 16 address bits high byte first, then the content: address 0x1234 with bytes AA
// BB becomes 12 34 AA BB. Higher address bits are dropped, and blocks are only ever appended here.
ERRORCODE RecordingSink(LOCATE space, uint32_t address, int32_t length, unsigned char* bytes) {
  EXPECT_EQ(space, LOC_CODE);
  std::vector<unsigned char> block{static_cast<unsigned char>(address >> 8), static_cast<unsigned char>(address)};
  block.insert(block.end(), bytes, bytes + length);
  g_delivered.push_back(block);
  return EC_OK;
}

// Its error differs from the EC_FAIL given when no sink is registered, which lets the delivery
// test tell the two refusals apart.
ERRORCODE FailingSink(LOCATE, uint32_t, int32_t, unsigned char*) { return EC_NOACCESS; }

TEST_F(Registrations, StoreReplaceAndReset) {
  DebugControls controls{};
  TBufferClass access;
  // Only the address of this int is compared, so no real type table has to be built.
  int typeTableStandIn = 0;
  EXPECT_EQ(RegisteredContentSink(), nullptr);
  InitCallBackSymbolFunc(FailingSink);
  InitCallBackSymbolFunc(RecordingSink);
  EXPECT_EQ(RegisteredContentSink(), &RecordingSink) << "a second registration replaces the first";
  Set_SYMB_Ref(&controls);
  EXPECT_EQ(RegisteredDebugControls(), &controls);
  SetUpdateRef([](int32_t) { return EC_OK; });
  EXPECT_NE(RegisteredUpdateCallback(), nullptr);
  SetAccessPtr(&access, &typeTableStandIn);
  EXPECT_EQ(RegisteredAccessObject(), &access);
  EXPECT_EQ(static_cast<void*>(RegisteredTypeTable()), static_cast<void*>(&typeTableStandIn));
  ResetLoaderRegistrations();
  EXPECT_EQ(RegisteredContentSink(), nullptr);
  EXPECT_EQ(RegisteredDebugControls(), nullptr);
  EXPECT_EQ(RegisteredAccessObject(), nullptr);
}

TEST_F(Registrations, DeliveryWithoutSinkIsRefused) {
  unsigned char bytes[3] = {1, 2, 3};
  EXPECT_EQ(DeliverContent(LOC_CODE, 0, 3, bytes), EC_FAIL);
  InitCallBackSymbolFunc(FailingSink);
  EXPECT_EQ(DeliverContent(LOC_CODE, 0, 3, bytes), EC_NOACCESS) << "the sink's error comes back";
}

}  // namespace

// Shared with the content-block tests.
std::vector<std::vector<unsigned char>>& DeliveredBlocks() { return g_delivered; }
ERRORCODE TestRecordingSink(LOCATE space, uint32_t address, int32_t length, unsigned char* bytes) {
  return RecordingSink(space, address, length, bytes);
}
