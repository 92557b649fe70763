// The request frames and completions of the link engine against the
// virtual emulator over a real pseudo-terminal: the bytes each request puts
// on the line (as the emulator logged them), the time-outs the engine gave
// its driver, and every completion path the emulator's switches can force.
#include <sys/resource.h>

#include <fstream>
#include <functional>

#include "debug/emulator/EmuIdentity.h"
#include "debug/emulator/tests/LinkFixture.h"

namespace linktest {
namespace {

using tarvel::Fault;

TEST_F(LinkTest, CalculateTimeOutFloorAndAnswerWaitAt57600) {
  Connect();
  ASSERT_EQ(link_->Driver().DataBitLen(), 8u);
  // With nothing to send or wait for, the floor of 567 remains. The second argument counts double:
  // 50 gives 567 + 100 = 667, and 3 gives 567 + 6 = 573. The 100 bytes of the last case add
  // nothing above the floor at this speed.
  EXPECT_EQ(link_->CalculateTimeOut(0, 0), 567u);
  EXPECT_EQ(link_->CalculateTimeOut(1, 50), 667u);
  EXPECT_EQ(link_->CalculateTimeOut(100, 3), 573u);
}

TEST(GetMemorySpaceID, WireIds) {
  // Several spaces share one wire id, so the id cannot be turned back into a space: 4, 5 and 17
  // all go out as 4. Spaces without an id, such as 0 and 33, give 0xFF.
  const std::pair<int, int> cases[] = {{4, 4},   {5, 4},   {17, 4},  {6, 3},   {7, 2},   {19, 2},  {10, 5},
                                       {18, 5},  {11, 7},  {13, 1},  {16, 1},  {20, 1},  {21, 9},  {22, 10},
                                       {23, 11}, {24, 12}, {32, 15}, {34, 20}, {0, 0xFF}, {33, 0xFF}};
  for (auto [space, id] : cases) EXPECT_EQ(CEmuEngine::GetMemorySpaceID(static_cast<LOCATE>(space)), id) << space;
}

struct RequestCase {
  const char* name;
  std::function<unsigned char(TestLink&)> op;
  const char* frame;      // the request as the emulator logged it
  uint32_t answerCount;   // bytes of the first read after the request (0: none)
  uint32_t readTimeout;   // its time-out
  unsigned long busyWait; // ms of the busy wait, 0 when there is none
};

TEST_F(LinkTest, EveryRequestFrameAndItsTimeOuts) {
  unsigned char buffer[64] = {};
  uint16_t word = 0;
  const unsigned char one = 0x5A, go3[3] = {1, 2, 3};
  // A long request starts with its command and a two-byte length, low byte first: SystemConfig
  // sends 01, then 03 00, then its three bytes. Addresses go high byte first, so 0x1234 is 12 34.
  // The orders from 80 upwards and the sync request 00 are single bytes without a length.
  const RequestCase cases[] = {
      {"SystemConfig", [](TestLink& l) { return l.SystemConfig(2, 1, 1); }, "> 01 03 00 02 01 01", 1, 567, 667},
      {"WriteSpace 1 byte", [&](TestLink& l) { return l.WriteSpace(LOC_DEFDATA, 0x1234, 0x1234, &one); },
       "> 02 07 00 04 12 34 12 34 5A", 1, 1967, 1967},
      {"FillSpace", [](TestLink& l) { return l.FillSpace(LOC_XDATA, 0x100, 0x1FF, 0xEE); },
       "> 03 06 00 02 01 00 01 FF EE", 1, 567, 52767},
      {"ReadSpace", [&](TestLink& l) { return l.ReadSpace(LOC_CODE, 0x10, 0x13, buffer); },
       "> 04 05 00 01 00 10 00 13", 4, 2367, 0},
      {"CommonGoMode", [&](TestLink& l) { return l.CommonGoMode(3, go3); }, "> 05 03 00 01 02 03", 1, 567, 667},
      {"GoHWBPMode", [](TestLink& l) { return l.GoHWBPMode(); }, "> 05 01 00 03", 1, 567, 667},
      {"WritePCCounter", [](TestLink& l) { return l.WritePCCounter(0xABCD); }, "> 05 03 00 03 AB CD", 1, 567, 667},
      {"TraceControl", [](TestLink& l) { return l.TraceControl(2); }, "> 06 01 00 02", 1, 567, 667},
      {"ReadTraceData", [&](TestLink& l) { return l.ReadTraceData(0x0102, 3, 2, buffer); },
       "> 07 03 00 01 02 03", 6, 767, 0},
      {"ReadTraceLines", [&](TestLink& l) { return l.ReadTraceLines(&word); }, "> 08 00 00", 2, 667, 0},
      {"ReadICEControl", [&](TestLink& l) { return l.ReadICEControl(5, 6, 7, buffer); }, "> 0C 03 00 05 06 07", 1, 667, 0},
      {"ReadVersion", [&](TestLink& l) { return l.ReadVersion(buffer); }, "> 0C 01 00 0A", 40, 667, 0},
      {"WriteICEControl", [](TestLink& l) { return l.WriteICEControl(5, 0x10, 0xFF); }, "> 0D 03 00 05 10 FF", 1, 567, 667},
      {"ChangeBaud 9600", [](TestLink& l) { return l.ChangeBaud(9600); }, "> 0E 01 00 01", 0, 0, 0},
      {"ChangeBaud 57600", [](TestLink& l) { return l.ChangeBaud(57600); }, "> 0E 01 00 05", 0, 0, 0},
      {"ChangeBaud 115200", [](TestLink& l) { return l.ChangeBaud(115200); }, "> 0E 01 00 06", 0, 0, 0},
      {"ExecuteControl", [](TestLink& l) { return l.ExecuteControl(1); }, "> 0F 01 00 01", 1, 567, 667},
      {"ReadStatus", [](TestLink& l) { return l.ReadStatus(); }, "> 80", 1, 567, 0},
      {"GoOrder", [](TestLink& l) { return l.GoOrder(); }, "> 81", 1, 567, 2567},
      {"HaltOrder", [](TestLink& l) { return l.HaltOrder(); }, "> 82", 1, 567, 2567},
      {"ResetOrder", [](TestLink& l) { return l.ResetOrder(); }, "> 83", 1, 567, 2567},
      {"ResetCommOrder", [](TestLink& l) { return l.ResetCommOrder(); }, "> 84", 1, 567, 2567},
      {"ReadFastReg", [&](TestLink& l) { return l.ReadFastReg(buffer); }, "> 86", 7, 667, 0},
      {"ReadError", [](TestLink& l) { return l.ReadError(); }, "> 88", 1, 667, 0},
      {"ReadPCOnly", [&](TestLink& l) { return l.ReadPCOnly(&word); }, "> 89", 2, 667, 0},
      {"CheckSyncPattern", [](TestLink& l) { return l.CheckSyncPattern(); }, "> 00", 12, 567, 0},
  };
  tarvel::VirtualOptions options;
  Connect(options);
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One connection serves all rows, so the log and the transfer list are emptied before each
    // request.
    emulator_->ClearLog();
    link_->driver->transfers.clear();
    // A marker no real wait would produce. If it is still there after the call, the request made
    // no busy wait.
    const unsigned long busyBefore = 0xDEAD;
    link_->SetES(0);
    link_->MarkBusyWait(busyBefore);
    EXPECT_EQ(c.op(*link_), 0);
    auto requests = Lines(">", 1);
    ASSERT_FALSE(requests.empty());
    // Only the first logged request is compared, because a busy wait sends status reads after it.
    EXPECT_EQ(requests[0], c.frame) << ::testing::PrintToString(emulator_->Log());
    const auto& transfers = link_->driver->transfers;
    ASSERT_GE(transfers.size(), 1u);
    EXPECT_TRUE(transfers[0].write);
    if (c.answerCount != 0) {
      // the first read: the answer, or the status read of the busy wait
      auto read = std::find_if(transfers.begin(), transfers.end(), [](const Transfer& t) { return !t.write; });
      ASSERT_NE(read, transfers.end());
      EXPECT_EQ(read->count, c.answerCount);
      EXPECT_EQ(read->timeout, c.readTimeout);
    } else {
      // Nothing is read after a baud change request, so the write is the only transfer.
      EXPECT_EQ(transfers.size(), 1u);
    }
    EXPECT_EQ(link_->LastBusyWait(), c.busyWait != 0 ? c.busyWait : busyBefore);
  }
}

// Each request must notice the closed port before it touches the driver, and answer 0xFF. That
// value differs from 0x20, the result for a silent line.
TEST_F(LinkTest, RequestsOnAClosedPortSendNothing) {
  Connect();
  link_->ClosePort();
  emulator_->ClearLog();
  unsigned char buffer[40];
  uint16_t word = 0;
  const unsigned char one = 1;
  EXPECT_EQ(link_->ReadStatus(), 0xFF);
  EXPECT_EQ(link_->SystemConfig(1, 2, 3), 0xFF);
  EXPECT_EQ(link_->WriteSpace(LOC_DEFDATA, 0, 0, &one), 0xFF);
  EXPECT_EQ(link_->ReadSpace(LOC_DEFDATA, 0, 0, buffer), 0xFF);
  EXPECT_EQ(link_->ReadVersion(buffer), 0xFF);
  EXPECT_EQ(link_->ReadPCOnly(&word), 0xFF);
  EXPECT_EQ(link_->GoOrder(), 0xFF);
  EXPECT_EQ(link_->CheckSyncPattern(), 0xFF);
  EXPECT_EQ(link_->DeviceStatusBusy(100), 0xFF);
  EXPECT_EQ(link_->WaitingHalt(100), 0xFF);
  EXPECT_TRUE(link_->driver->transfers.empty());
  // The emulator may log a frame a little after it is sent, so an empty log proves something only
  // after a pause.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(emulator_->Log().empty());
}

TEST_F(LinkTest, MemoryRoundTripsPerSpace) {
  Connect();
  // The second value is the space's wire id. It also selects the emulator's memory to compare
  // with.
  const std::pair<LOCATE, unsigned char> spaces[] = {{LOC_DEFDATA, 4}, {LOC_XDATA, 2}, {LOC_CODE, 1}, {LOC_SFR, 5}, {LOC_PDATA, 3}};
  for (auto [space, id] : spaces) {
    SCOPED_TRACE(static_cast<int>(space));
    std::vector<unsigned char> bytes(100);
    // Adding the id gives each space its own pattern, so data that lands in the wrong space is
    // noticed.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 13 + id);
    // The end address is included: 0x80 to 0xE3 is 100 bytes.
    ASSERT_EQ(link_->WriteSpace(space, 0x80, 0x80 + 99, bytes.data()), 0);
    std::vector<unsigned char> back(100);
    ASSERT_EQ(link_->ReadSpace(space, 0x80, 0x80 + 99, back.data()), 0);
    // Among the SFRs a write of SBUF (0x99) starts a transmission: SBUF
    // keeps the byte received, none yet.
    std::vector<unsigned char> expected = bytes;
    if (space == LOC_SFR) expected[0x99 - 0x80] = 0;
    EXPECT_EQ(back, expected);
    // Looking into the emulator's memory catches an address error made in the same way by the
    // write and the read, which would cancel out in the round trip.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), emulator_->Memory(id).begin() + 0x80));
  }
  ASSERT_EQ(link_->FillSpace(LOC_XDATA, 0x10, 0x1F, 0x77), 0);
  EXPECT_EQ(emulator_->Memory(2)[0x10], 0x77);
  EXPECT_EQ(emulator_->Memory(2)[0x1F], 0x77);
  // The fill includes its end address 0x1F and must stop there.
  EXPECT_EQ(emulator_->Memory(2)[0x20], 0);
}

TEST_F(LinkTest, WriteLargerThanTheFrameIsRefusedUnsent) {
  Connect();
  std::vector<unsigned char> bytes(121);
  emulator_->ClearLog();
  // Addresses 0 to 120 make 121 bytes, one too many. The next call has its end before its start.
  // Both are refused with 0x20, the code a silent line also gives, so only the empty transfer list
  // shows that nothing was sent.
  EXPECT_EQ(link_->WriteSpace(LOC_XDATA, 0, 120, bytes.data()), 0x20);
  EXPECT_EQ(link_->WriteSpace(LOC_XDATA, 10, 9, bytes.data()), 0x20);
  EXPECT_TRUE(link_->driver->transfers.empty());
  EXPECT_EQ(link_->WriteSpace(LOC_XDATA, 0, 119, bytes.data()), 0);  // 120 bytes fill the frame
}

TEST_F(LinkTest, IdentityRecordAndProgramCounter) {
  tarvel::VirtualOptions options;
  options.clockSynth = true;
  Connect(options);
  INFOINFO info{};
  // The answer's 40 bytes go straight over the record, so INFOINFO must be at least that long and
  // keep its layout.
  ASSERT_EQ(link_->ReadVersion(reinterpret_cast<unsigned char*>(&info)), 0);
  // Exactly six characters are taken, so the name needs no terminator.
  EXPECT_EQ(std::string(info.name, 6), "TARVEL");
  EXPECT_EQ(info.clockSynth, 1);
  EXPECT_EQ(info.probe, emulink::kIdentProbe);
  // The program counter is written and read back before the target is started, since a running
  // program would move it.
  ASSERT_EQ(link_->WritePCCounter(0x1234), 0);
  uint16_t pc = 0;
  ASSERT_EQ(link_->ReadPCOnly(&pc), 0);
  EXPECT_EQ(pc, 0x1234);
  ASSERT_EQ(link_->GoOrder(), 0);
  ASSERT_EQ(link_->ReadStatus(), 0);
  EXPECT_EQ(link_->Status() & emulink::ST_RUNNING, emulink::ST_RUNNING);
  ASSERT_EQ(link_->HaltOrder(), 0);
  // No ReadStatus is needed after the halt: the order's own busy wait has read the status, so
  // Status is already fresh.
  EXPECT_EQ(link_->Status() & emulink::ST_RUNNING, 0);
}

// Completion paths forced by the emulator's switches.
struct CompletionCase {
  const char* name;
  Fault fault;
  // The meaning depends on the fault: for Partial the bytes sent before the cut, for Error the
  // code reported, for HangUp the frames answered first, for Busy how long the emulator stays
  // busy.
  uint32_t arg;
  std::function<unsigned char(TestLink&)> op;
  // 0 means done, 0x20 no usable answer, 0x21 an answer cut short and 0x22 still busy when the
  // wait ran out. An error code from the emulator is passed on unchanged, as with 0x47.
  unsigned char result;
};

TEST_F(LinkTest, CompletionPaths) {
  // Static, so that the lambdas in the table can use it without a capture.
  static unsigned char buffer[64];
  // The two busy rows lie on either side of SystemConfig's wait of 667: busy for 3000 ends in
  // 0x22, busy for 200 is waited out and ends in 0.
  const CompletionCase cases[] = {
      {"done", Fault::None, 0, [](TestLink& l) { return l.ReadSpace(LOC_DEFDATA, 0, 3, buffer); }, 0},
      {"status silent", Fault::Silence, 0, [](TestLink& l) { return l.ReadStatus(); }, 0x20},
      {"no error answer", Fault::Silence, 0, [](TestLink& l) { return l.ReadError(); }, 0x20},
      {"data cut, idle", Fault::Partial, 2, [](TestLink& l) { return l.ReadSpace(LOC_DEFDATA, 0, 3, buffer); }, 0x21},
      {"version cut", Fault::Partial, 5, [](TestLink& l) { return l.ReadVersion(buffer); }, 0x21},
      {"busy all along", Fault::Busy, 3000, [](TestLink& l) { return l.SystemConfig(1, 2, 3); }, 0x22},
      {"busy a while", Fault::Busy, 200, [](TestLink& l) { return l.SystemConfig(1, 2, 3); }, 0},
      {"error pending", Fault::Error, 0x47, [](TestLink& l) { return l.SystemConfig(1, 2, 3); }, 0x47},
      {"error after data", Fault::Error, 0x48, [](TestLink& l) { return l.ReadSpace(LOC_DEFDATA, 0, 3, buffer); }, 0x48},
      {"sync garbage", Fault::Garbage, 0, [](TestLink& l) { return l.CheckSyncPattern(); }, 0x20},
      {"write ack garbage", Fault::Garbage, 0,
       [](TestLink& l) { return l.WriteSpace(LOC_DEFDATA, 0, 0, buffer); }, 0x20},
      {"slow but in time", Fault::Slow, 100, [](TestLink& l) { return l.ReadSpace(LOC_DEFDATA, 0, 3, buffer); }, 0},
      {"hang-up", Fault::HangUp, 0, [](TestLink& l) { return l.ReadStatus(); }, 0x20},
  };
  for (const CompletionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Connect(WithFault(c.fault, c.arg));
    EXPECT_EQ(c.op(*link_), c.result);
    // Each fault gets a fresh pair. The link goes first, so it never outlives the emulator at the
    // other end of its line.
    link_.reset();
    emulator_.reset();
  }
}

// The first status that reports the bit also uses it up. Code that needs to know about a power-up
// must look at the first status it reads.
TEST_F(LinkTest, PowerUpBitShowsOnce) {
  Connect(WithFault(Fault::PowerUp));
  ASSERT_EQ(link_->ReadStatus(), 0);
  EXPECT_EQ(link_->Status() & emulink::ST_POWERUP, emulink::ST_POWERUP);
  ASSERT_EQ(link_->ReadStatus(), 0);
  EXPECT_EQ(link_->Status() & emulink::ST_POWERUP, 0);
}

TEST_F(LinkTest, HangUpAfterFramesFailsEveryLaterRequest) {
  // A status is read twice (two answers that agree): two frames each.
  Connect(WithFault(Fault::HangUp, 4));
  EXPECT_EQ(link_->ReadStatus(), 0);
  EXPECT_EQ(link_->ReadStatus(), 0);
  // The two reads before this one used up the four frames, so the fifth finds the line gone.
  EXPECT_EQ(link_->ReadStatus(), 0x20);
  unsigned char buffer[8];
  EXPECT_NE(link_->ReadSpace(LOC_DEFDATA, 0, 3, buffer), 0);
  EXPECT_EQ(link_->CheckSyncPattern(), 0x20);
}

// Each fault ends every kind of request with a link result; the test's
// CTest time-out catches a hang.
TEST_F(LinkTest, EveryFaultEnds) {
  // The arguments are large enough to outlast the waits: Slow 700 exceeds the 567 allowed for a
  // status read, and Busy 5000 exceeds the 2567 of the halt order.
  const tarvel::FaultSpec faults[] = {{Fault::Silence, 0}, {Fault::Garbage, 0}, {Fault::Partial, 1},
                                      {Fault::HangUp, 1},  {Fault::Slow, 700},  {Fault::Busy, 5000}};
  for (const auto& fault : faults) {
    SCOPED_TRACE(static_cast<int>(fault.kind));
    Connect(WithFault(fault.kind, fault.arg));
    unsigned char buffer[64];
    const unsigned char one = 1;
    uint16_t word;
    // Which request fails depends on the fault, so the results are merged with OR and only a total
    // of zero is wrong. The single codes cannot be told from the sum.
    unsigned results = 0;
    results |= link_->ReadStatus();
    results |= link_->ReadSpace(LOC_DEFDATA, 0, 7, buffer);
    results |= link_->WriteSpace(LOC_DEFDATA, 0, 0, &one);
    results |= link_->ReadPCOnly(&word);
    results |= link_->HaltOrder();
    results |= link_->CheckSyncPattern();
    EXPECT_NE(results, 0u);  // every one of these faults spoils at least one answer
    link_.reset();
    emulator_.reset();
  }
}

TEST_F(LinkTest, BusyWaitSleeps) {
  Connect(WithFault(Fault::Busy, 3000));
  // This request gives up after about 667 of the 3000, so the emulator stays busy for longer than
  // the 1000 waited below and cannot end that wait early.
  ASSERT_EQ(link_->SystemConfig(1, 2, 3), 0x22);  // arms the busy time first
  rusage before{}, after{};
  // Only the calling thread is measured, so work done by other threads during the wait does not
  // count against the engine.
  getrusage(RUSAGE_THREAD, &before);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(link_->DeviceStatusBusy(1000), 0x22);
  auto elapsed = std::chrono::steady_clock::now() - start;
  getrusage(RUSAGE_THREAD, &after);
  // User and system time together, in microseconds. The limit of 0.2e6 is a fifth of a second for
  // a wait of one second, which a polling loop without sleep would exceed.
  auto cpu = [](const rusage& r) { return r.ru_utime.tv_sec * 1e6 + r.ru_utime.tv_usec + r.ru_stime.tv_sec * 1e6 + r.ru_stime.tv_usec; };
  EXPECT_GE(elapsed, std::chrono::milliseconds(1000));  // it did wait the whole second
  EXPECT_LT(cpu(after) - cpu(before), 0.2e6);           // and slept through it
}

TEST_F(LinkTest, MalformedRequestsLeaveAnErrorCode) {
  Connect();
  struct Bad {
    std::vector<unsigned char> bytes;
    unsigned char code;
  };
  const Bad cases[] = {
      {{0x04, 0x7E, 0x00}, tarvel::VE_FRAME_LENGTH},            // a length past the frame
      {{0x30, 0x00, 0x00}, tarvel::VE_UNKNOWN},                 // unknown command
      {{0x04, 0x05, 0x00, 0x63, 0, 0, 0, 1}, tarvel::VE_SPACE}, // no space 0x63
      {{0x02, 0x07, 0x00, 0x04, 0, 9, 0, 1, 0xAA}, tarvel::VE_ARGUMENT},  // length and range disagree
      {{0x01, 0x02, 0x00, 0x04, 0x05}, tarvel::VE_ARGUMENT},               // configuration needs three bytes
  };
  for (const Bad& c : cases) {
    std::vector<unsigned char> bytes = c.bytes;
    // The bytes go straight to the driver, past the engine's request methods, which would not
    // build such frames.
    ASSERT_TRUE(link_->Driver().WriteCOMPort(bytes.data(), static_cast<uint32_t>(bytes.size()), 0));
    // No answer is read for the bad frame, so the pause gives the emulator time to take it in and
    // record its error.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(link_->DeviceStatusError(), c.code);
    EXPECT_EQ(link_->DeviceStatusError(), 0);  // read once, gone
  }
}

TEST_F(LinkTest, TraceFileKeepsItsFormatUnderGarbage) {
  // The results of the requests do not matter here. They only have to bring garbage bytes into the
  // trace.
  Connect(WithFault(Fault::Garbage));
  unsigned char buffer[16];
  link_->ReadSpace(LOC_DEFDATA, 0, 15, buffer);
  link_->CheckSyncPattern();
  // Destroying the link before the file is opened ensures that nothing is still being written to
  // it.
  link_.reset();
  std::ifstream trace(dir_ + "/trace.rtf");
  std::string line;
  int lines = 0;
  while (std::getline(trace, line)) {
    ++lines;
    ASSERT_GE(line.size(), 4u);
    std::string word = line.substr(0, 4);
    EXPECT_TRUE(word == "IN  " || word == "OUT ") << line;
    std::string bytes = line.substr(4);
    // After the four-character word, each byte takes three characters: two hex digits and a blank.
    // A line with two bytes is 4 + 6 = 10 long. The assertion also keeps the loop from reading
    // past the end.
    ASSERT_EQ(bytes.size() % 3, 0u) << line;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
      // The casts are needed because isxdigit is undefined for negative values, which a plain char
      // can hold.
      EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(bytes[i])) && std::isxdigit(static_cast<unsigned char>(bytes[i + 1])) &&
                  bytes[i + 2] == ' ')
          << line;
    }
  }
  // A missing or empty trace file would run through the loop without a single check, so at least
  // one line is required.
  EXPECT_GT(lines, 0);
}

}  // namespace
}  // namespace linktest
