// haltkeeper-run against s51 on sdcc-built programs: the same breakpoints
// give the same stops (PC, machine cycles × 12 = s51's ticks so far, the
// registers), with the manager's breakpoints tested per instruction and as
// code patches. s51 runs live when it is installed; the committed golden
// output stands in for it otherwise. Also the tool's own errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "debug/simulator/tests/S51Output.h"
#include "libs/haltkeeper/tools/HaltRunner.h"

namespace {

std::string Fixtures() {
  return std::string(NORVANE_SOURCE_DIR) + "/libs/haltkeeper/tests/fixtures";
}

struct Program {
  std::string name;
  unsigned stops = 0;
  std::vector<std::string> breaks;
};

std::vector<Program> Programs() {
  std::vector<Program> programs;
  std::istringstream in(ReadTextFile(Fixtures() + "/programs.txt"));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Program p;
    fields >> p.name >> p.stops;
    for (std::string b; fields >> b;) p.breaks.push_back(b);
    if (!p.name.empty()) programs.push_back(p);
  }
  return programs;
}

// s51's stops with the tick count after each run added up.
struct PeerStop {
  S51Stop stop;
  uint64_t ticks;
};

std::vector<PeerStop> PeerStops(const std::string& text) {
  std::vector<S51Stop> stops = ParseS51Stops(text);
  std::vector<uint64_t> ticks = S51RunTicks(text);
  std::vector<PeerStop> result;
  for (size_t i = 0; i < stops.size() && i < ticks.size(); ++i) result.push_back({stops[i], ticks[i]});
  return result;
}

struct OwnStop {
  uint32_t pc = 0;
  uint64_t cycles = 0;
  unsigned a = 0, b = 0, psw = 0, sp = 0, dptr = 0, r[8] = {};
  bool operator==(const OwnStop&) const = default;
};

std::vector<OwnStop> OwnStops(const std::string& text) {
  std::vector<OwnStop> stops;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    OwnStop s;
    unsigned long long cycles = 0;
    if (std::sscanf(line.c_str(),
                    "stop 0x%x cycles %llu A=%x B=%x PSW=%x SP=%x DPTR=%x R0=%x R1=%x R2=%x R3=%x R4=%x R5=%x R6=%x "
                    "R7=%x",
                    &s.pc, &cycles, &s.a, &s.b, &s.psw, &s.sp, &s.dptr, &s.r[0], &s.r[1], &s.r[2], &s.r[3], &s.r[4],
                    &s.r[5], &s.r[6], &s.r[7]) == 15) {
      s.cycles = cycles;
      stops.push_back(s);
    }
  }
  return stops;
}

std::string PeerOutput(const Program& p) {
  if (S51Available()) {
    std::vector<std::string> commands;
    for (const std::string& b : p.breaks) commands.push_back("break " + b);
    for (unsigned i = 0; i < p.stops; ++i) commands.push_back("run");
    if (auto live = RunS51(S51Commands(Fixtures() + "/" + p.name + ".ihx", commands))) return *live;
  }
  return ReadTextFile(Fixtures() + "/golden/" + p.name + ".stops.txt");
}

int RunTool(std::vector<std::string> args, std::string& out, std::string& err) {
  std::ostringstream o, e;
  const int status = RunHaltkeeper(args, o, e);
  out = o.str();
  err = e.str();
  return status;
}

TEST(HaltkeeperRun, SameStopsAsS51) {
  const std::vector<Program> programs = Programs();
  ASSERT_EQ(programs.size(), 2u);
  for (const Program& p : programs) {
    const std::vector<PeerStop> peer = PeerStops(PeerOutput(p));
    ASSERT_EQ(peer.size(), p.stops) << p.name;
    for (const bool soft : {false, true}) {
      SCOPED_TRACE(p.name + (soft ? " with --soft" : " per instruction"));
      std::vector<std::string> args;
      if (soft) args.push_back("--soft");
      for (const std::string& b : p.breaks) args.insert(args.end(), {"--break", b});
      args.insert(args.end(), {"--stops", std::to_string(p.stops), Fixtures() + "/" + p.name + ".ihx"});
      std::string out, err;
      ASSERT_EQ(RunTool(args, out, err), 0) << err;
      EXPECT_NE(out.find("\nresult 0\n"), std::string::npos);
      const std::vector<OwnStop> own = OwnStops(out);
      ASSERT_EQ(own.size(), peer.size());
      for (size_t i = 0; i < own.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "stop " << i);
        const S51Stop& s = peer[i].stop;
        EXPECT_EQ(own[i].pc, s.pc);
        EXPECT_EQ(own[i].cycles * 12, peer[i].ticks);
        EXPECT_EQ(own[i].a, s.a);
        EXPECT_EQ(own[i].b, s.b);
        EXPECT_EQ(own[i].psw, s.psw);
        EXPECT_EQ(own[i].sp, s.sp);
        EXPECT_EQ(own[i].dptr, s.dptr);
        for (int r = 0; r < 8; ++r) EXPECT_EQ(own[i].r[r], s.r[r]) << "R" << r;
      }
    }
  }
}

TEST(HaltkeeperRun, PatchesLeaveTheProgramAsItWas) {
  // 96 stops in the inner loop of all six calls, then the call of halt()
  // after the loop, where A holds the program's total: a code byte left
  // patched or restored wrongly on the way changes it.
  const std::string file = Fixtures() + "/loop.ihx";
  const std::vector<std::string> breaks = {"--break", "0x7C", "--break", "0xA9", "--stops", "97", file};
  std::string perInstruction, soft, err;
  ASSERT_EQ(RunTool(breaks, perInstruction, err), 0) << err;
  std::vector<std::string> softArgs = breaks;
  softArgs.insert(softArgs.begin(), "--soft");
  ASSERT_EQ(RunTool(softArgs, soft, err), 0) << err;
  const std::vector<OwnStop> a = OwnStops(perInstruction), b = OwnStops(soft);
  ASSERT_EQ(a.size(), 97u);
  EXPECT_EQ(a[95].pc, 0x7Cu);
  EXPECT_EQ(a[96].pc, 0xA9u);
  EXPECT_TRUE(a == b);
}

TEST(HaltkeeperRun, Errors) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;  // in the error output
  };
  const std::string loop = Fixtures() + "/loop.ihx";
  const Case cases[] = {
      {{}, 2, "no HEX file given"},
      {{"--break", loop}, 2, "--break needs a number"},
      {{"--break", "0x10000", loop}, 2, "beyond 0xFFFF"},
      {{"--frobnicate", loop}, 2, "unknown option"},
      {{Fixtures() + "/missing.ihx"}, 2, "cannot open"},
      // The last two bytes of code space cannot take a patch: refused when set.
      {{"--soft", "--break", "0xFFFE", loop}, 2, "no breakpoint can be set at 0xFFFE"},
      // The halt loop is reached without a stop.
      {{"--break", "0x7C", "--stops", "1000", "--max-instructions", "5000", loop}, 1, ""},
  };
  for (const Case& c : cases) {
    std::string out, err;
    EXPECT_EQ(RunTool(c.args, out, err), c.status) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    if (c.status == 1) {
      EXPECT_NE(out.find("\nresult 1\n"), std::string::npos) << out;
    }
  }
}

}  // namespace
