// The stops of a pathwise-debug session in simulation against s51, the
// simulator of sdcc-ucsim: s51 runs the same sdcc program with a
// breakpoint at each of our stops' addresses; at each stop its simulated
// ticks are 12 times our cycles, its registers are ours, and so are its
// internal RAM up to SP and the external RAM the program defines (s51
// starts with its own values in external RAM, which sdcc's start-up
// leaves alone outside the program's areas: xdata 0 holds 0x95 there).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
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
  std::vector<int> iram = std::vector<int>(256, -1);  // -1: not shown
  std::vector<int> xram = std::vector<int>(256, -1);
};

// The bytes of "idata 00F0: 01 02 ..." and "xdata ..." lines of our mem
// commands up to the next stop.
void OurMemory(const std::string& text, Stop& stop) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<int>* into = line.rfind("idata ", 0) == 0 ? &stop.iram : line.rfind("xdata ", 0) == 0 ? &stop.xram
                                                                                                    : nullptr;
    if (into == nullptr) continue;
    std::istringstream fields(line.substr(6));
    std::string address;
    fields >> address;
    unsigned at = std::stoul(address, nullptr, 16);
    for (std::string byte; fields >> byte && at < 256; ++at) (*into)[at] = static_cast<int>(std::stoul(byte, nullptr, 16));
  }
}

// The bytes of s51's "dump iram 0 0xff 1" lines ("0x1f    5e ^") and
// "dump xram ..." lines ("0x001f    5e ^") in a stop's text.
void PeerMemory(const std::string& text, Stop& stop) {
  std::regex byte(R"(^0x([0-9a-f]{2}|[0-9a-f]{4}) +([0-9a-f]{2}) )");
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, byte)) continue;
    unsigned at = std::stoul(m[1], nullptr, 16);
    if (at < 256) (m[1].length() == 2 ? stop.iram : stop.xram)[at] = static_cast<int>(std::stoul(m[2], nullptr, 16));
  }
}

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
    const std::size_t from = static_cast<std::size_t>(m->position() + m->length());
    const std::size_t next = out.find("\nstop ", from);
    OurMemory(out.substr(from, next == std::string::npos ? std::string::npos : next - from), s);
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
    const std::size_t from = static_cast<std::size_t>(m->position() + m->length());
    const std::size_t next = out.find("Simulated ", from);
    PeerMemory(out.substr(from, next == std::string::npos ? std::string::npos : next - from), s);
    stops.push_back(s);
  }
  return stops;
}

// The external RAM areas of sdcc's map ("XSEG  00000001  0000000F ..."):
// the addresses the program defines.
std::vector<unsigned> DefinedXdata(const std::string& map) {
  std::vector<unsigned> addresses;
  std::regex area(R"(^(XSEG|XISEG) +([0-9A-F]{8}) +([0-9A-F]{8}) )");
  std::istringstream in(map);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, area)) continue;
    const unsigned start = std::stoul(m[2], nullptr, 16), length = std::stoul(m[3], nullptr, 16);
    for (unsigned a = start; a < start + length && a < 256; ++a) addresses.push_back(a);
  }
  return addresses;
}

TEST(S51Peer, StopsOfASessionAgreeWithS51) {
  struct Program {
    const char* folder;                // under tests/fixtures
    std::vector<std::string> sources;  // the first holds main
    std::vector<std::string> options;
    std::string script;  // every stop is followed by regs and the dumps
    std::size_t stops;
  };
  const std::string dumps = "regs; mem idata:0:256; mem xdata:0:256; ";
  auto each = [&](std::initializer_list<const char*> commands) {
    std::string script = dumps;
    for (const char* c : commands) script += std::string(c) + "; " + (std::string(c).rfind("break", 0) == 0 ? "" : dumps);
    return script;
  };
  const Program programs[] = {
      {"twomod", {"main.c", "util.c"}, {"--model-large"},
       each({"next", "step", "next", "out", "break 19", "go", "go", "run-to util.c:8", "nexti", "stepi", "next"}), 11},
      // Nested calls and a reentrant function whose activations share the
      // stack: step out of the deepest one returns into the one above.
      {"recur", {"recur.c"}, {"--model-large"},
       each({"next", "next", "step", "step", "step", "out", "out", "break 37", "go", "go", "run-to 14", "out",
             "out", "next"}),
       14},
  };
  for (const Program& p : programs) {
    SCOPED_TRACE(p.folder);
    TempFolder folder;
    const std::string fixtures = FixtureFolder() + "../" + p.folder + "/";
    for (const std::string& name : p.sources) folder.Write(name, ReadAll(fixtures + name));
    std::string program = SdccBuild(folder, p.sources, p.options);
    ASSERT_FALSE(program.empty()) << "sdcc failed";
    const std::string stem = program.substr(0, program.size() - 4);
    std::vector<unsigned> xdata = DefinedXdata(ReadAll(stem + ".map"));
    ASSERT_FALSE(xdata.empty());

    ASSERT_EQ(RunProgram({PATHWISE_DEBUG, "--commands", p.script, program}, folder.path + "our", folder.path + "err"),
              0)
        << ReadAll(folder.path + "our");
    std::vector<Stop> ours = OurStops(ReadAll(folder.path + "our"));
    ASSERT_EQ(ours.size(), p.stops) << ReadAll(folder.path + "our");

    // The commands from a file of their own (-C): read from the standard
    // input, s51 echoes them into its output wherever it stands.
    std::string commands = "file \"" + stem + ".ihx\"\n";
    for (const Stop& s : ours) {
      char line[120];
      std::snprintf(line, sizeof line,
                    "break 0x%04x\nrun\ninfo registers\ndump iram 0 0xff 1\ndump xram 0 0xff 1\ndelete\n", s.pc);
      commands += line;
    }
    commands += "quit\n";
    const std::string file = folder.Write("s51.cmd", commands);
    // s51 stops at the first breakpoint it meets: each of ours is set
    // alone, so a run goes to exactly that stop.
    RunProgram({"sh", "-c", "timeout 60 s51 -t 8051 -C '" + file + "' < /dev/null"}, folder.path + "peer",
               folder.path + "peer.err");
    std::vector<Stop> peer = PeerStops(ReadAll(folder.path + "peer"));
    ASSERT_EQ(peer.size(), ours.size()) << ReadAll(folder.path + "peer");
    for (std::size_t i = 0; i < ours.size(); ++i) {
      SCOPED_TRACE("stop " + std::to_string(i) + " at " + std::to_string(ours[i].pc));
      EXPECT_EQ(peer[i].ticks, ours[i].ticks);
      EXPECT_EQ(peer[i].regs, ours[i].regs);
      for (unsigned a = 0; a <= ours[i].regs.sp; ++a) {
        ASSERT_NE(ours[i].iram[a], -1) << a;
        EXPECT_EQ(peer[i].iram[a], ours[i].iram[a]) << "iram " << a;
      }
      for (unsigned a : xdata) {
        ASSERT_NE(ours[i].xram[a], -1) << a;
        EXPECT_EQ(peer[i].xram[a], ours[i].xram[a]) << "xram " << a;
      }
    }
  }
}

}  // namespace
