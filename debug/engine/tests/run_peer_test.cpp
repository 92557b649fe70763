// The stops of a pathwise-debug session in simulation against s51, the
// simulator of sdcc-ucsim: s51 runs the same sdcc program with a
// breakpoint at each of our stops' addresses; at each stop its simulated
// ticks are 12 times our cycles and its registers are ours.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "debug/engine/tests/SimSession.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Registers {
  unsigned a = 0, b = 0, psw = 0, sp = 0, dptr = 0;
  unsigned r[8] = {};
  bool operator==(const Registers& o) const {
    return a == o.a && b == o.b && psw == o.psw && sp == o.sp && dptr == o.dptr && std::equal(r, r + 8, o.r);
  }
};

std::ostream& operator<<(std::ostream& out, const Registers& r) {
  out << std::hex << "A=" << r.a << " B=" << r.b << " PSW=" << r.psw << " SP=" << r.sp << " DPTR=" << r.dptr
      << " R=";
  for (unsigned v : r.r) out << v << ",";
  return out << std::dec;
}

struct Stop {
  unsigned pc = 0;
  unsigned long long ticks = 0;  // ours: 12 times the cycles
  Registers regs;
};

// Our stops: each "stop" line followed by a "regs" line.
std::vector<Stop> OurStops(const std::string& out) {
  std::vector<Stop> stops;
  std::regex stop(R"(stop 0x([0-9A-F]+) .* cycles=(\d+)\nregs A=(\w+) B=(\w+) PSW=(\w+) SP=(\w+) DPTR=(\w+) PC=\w+ )"
                  R"(R0=(\w+) R1=(\w+) R2=(\w+) R3=(\w+) R4=(\w+) R5=(\w+) R6=(\w+) R7=(\w+))");
  for (std::sregex_iterator m(out.begin(), out.end(), stop), end; m != end; ++m) {
    Stop s;
    s.pc = std::stoul((*m)[1], nullptr, 16);
    s.ticks = 12ull * std::stoull((*m)[2]);
    unsigned* fields[] = {&s.regs.a, &s.regs.b, &s.regs.psw, &s.regs.sp, &s.regs.dptr};
    for (int i = 0; i < 5; ++i) *fields[i] = std::stoul((*m)[3 + i], nullptr, 16);
    for (int i = 0; i < 8; ++i) s.regs.r[i] = std::stoul((*m)[8 + i], nullptr, 16);
    stops.push_back(s);
  }
  return stops;
}

// s51's stops: after each "Simulated N ticks" the register block of the
// "info registers" that follows it.
std::vector<Stop> PeerStops(const std::string& out) {
  std::vector<Stop> stops;
  std::regex block(R"(Simulated (\d+) ticks[^]*?\n +R0 R1 R2 R3 R4 R5 R6 R7\n +((?:[0-9a-f]{2} ){7}[0-9a-f]{2})\n)"
                   R"(@R0 \w+ .  ACC= 0x(\w+) .*B= 0x(\w+)\n@R1 \w+ .  PSW= 0x(\w+) .*\nSP 0x(\w+) .*\n +DPTR= 0x(\w+))");
  unsigned long long total = 0;
  for (std::sregex_iterator m(out.begin(), out.end(), block), end; m != end; ++m) {
    Stop s;
    total += std::stoull((*m)[1]);
    s.ticks = total;
    std::string rs = (*m)[2];
    for (int i = 0; i < 8; ++i) s.regs.r[i] = std::stoul(rs.substr(i * 3, 2), nullptr, 16);
    s.regs.a = std::stoul((*m)[3], nullptr, 16);
    s.regs.b = std::stoul((*m)[4], nullptr, 16);
    s.regs.psw = std::stoul((*m)[5], nullptr, 16);
    s.regs.sp = std::stoul((*m)[6], nullptr, 16);
    s.regs.dptr = std::stoul((*m)[7], nullptr, 16);
    stops.push_back(s);
  }
  return stops;
}

TEST(S51Peer, StopsOfASessionAgreeWithS51) {
  TempFolder folder;
  for (const char* name : {"main.c", "util.c"})
    folder.Write(name, ReadAll(FixtureFolder() + name));
  std::string program = SdccBuild(folder, {"main.c", "util.c"}, {"--model-large"});
  ASSERT_FALSE(program.empty()) << "sdcc failed";
  const std::string hex = program.substr(0, program.size() - 4) + ".ihx";

  // Every stop is followed by regs; the session's first stop is at main.
  const std::string script =
      "regs; next; regs; step; regs; next; regs; out; regs; break 19; go; regs; go; regs; run-to util.c:8; regs; "
      "nexti; regs; stepi; regs; next; regs";
  ASSERT_EQ(RunProgram({PATHWISE_DEBUG, "--commands", script, program}, folder.path + "our", folder.path + "err"), 0)
      << ReadAll(folder.path + "our");
  std::vector<Stop> ours = OurStops(ReadAll(folder.path + "our"));
  ASSERT_EQ(ours.size(), 11u) << ReadAll(folder.path + "our");

  std::string commands;
  for (const Stop& s : ours) {
    char line[80];
    std::snprintf(line, sizeof line, "break 0x%04x\nrun\ninfo registers\ndelete\n", s.pc);
    commands += line;
  }
  commands += "quit\n";
  folder.Write("s51.cmd", commands);
  // s51 stops at the first breakpoint it meets: each of ours is set alone,
  // so a run goes to exactly that stop.
  RunProgram({"sh", "-c", "s51 -t 8051 '" + hex + "' < '" + folder.path + "s51.cmd'"}, folder.path + "peer",
             folder.path + "peer.err");
  std::vector<Stop> peer = PeerStops(ReadAll(folder.path + "peer"));
  ASSERT_EQ(peer.size(), ours.size()) << ReadAll(folder.path + "peer");
  for (std::size_t i = 0; i < ours.size(); ++i) {
    SCOPED_TRACE("stop " + std::to_string(i) + " at " + std::to_string(ours[i].pc));
    EXPECT_EQ(peer[i].ticks, ours[i].ticks);
    EXPECT_EQ(peer[i].regs, ours[i].regs);
  }
}

}  // namespace
