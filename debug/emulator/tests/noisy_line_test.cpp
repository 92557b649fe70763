// tarvel-run over a noisy serial line. The emulator hardware is not here:
// the virtual emulator (tarvel-virtual) answers on one pseudo-terminal, and
// tarvel-noise-relay carries the bytes between it and a pseudo-terminal of
// its own that tarvel-run opens, dropping, doubling or flipping bytes at a
// given rate. Each run loads an sdcc program, stops at its breakpoints and
// dumps memory; it must either print exactly what the clean line gives or
// end with result 17, in bounded time and without a sanitizer report.
//
// NORVANE_NOISE_RUNS sets the runs per rate (a few by default, so ./test
// stays short; the full count is a separate run, bench/noisy_line), and
// NORVANE_NOISE_RATES the rates ("0.0002,0.05").
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "debug/emulator/tests/DeviceFixture.h"

namespace {

// A child whose standard input stays open until it is stopped, and whose
// first line ("pty PATH") is read back.
struct Child {
  pid_t pid = -1;
  int input = -1;
  std::string pty;

  bool Start(const std::vector<std::string>& args) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return false;
    pid = fork();
    if (pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    input = in[1];
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char c = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{out[0], POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      if (read(out[0], &c, 1) != 1) break;
      if (c == '\n') break;
      line += c;
    }
    close(out[0]);
    if (line.rfind("pty ", 0) != 0) return false;
    pty = line.substr(4);
    return true;
  }
  ~Child() {
    if (pid <= 0) return;
    close(input);
    kill(pid, SIGTERM);
    // A child that does not end within five seconds is killed, and the run
    // fails: the test tools must end when asked.
    for (int i = 0; i < 500; ++i) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) return;
      usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    ADD_FAILURE() << "a test tool did not end on SIGTERM";
  }
};

std::string Output(const std::string& command, int* status) {
  std::string text;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  int raw = pclose(pipe);
  *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return text;
}

// The lines that must not depend on the line's noise: no timings, no
// frame counts of the load.
std::string Comparable(const std::string& text) {
  std::istringstream in(text);
  std::string kept;
  for (std::string line; std::getline(in, line);)
    if (line.find("seconds") == std::string::npos) kept += line + "\n";
  return kept;
}

struct RunResult {
  std::string out;
  int status = 0;
};

RunResult RunOverRelay(double rate, unsigned seed) {
  Child emulator;
  if (!emulator.Start({TARVEL_VIRTUAL})) return {"tarvel-virtual did not start", -1};
  Child relay;
  if (!relay.Start({TARVEL_NOISE_RELAY, "--device", emulator.pty, "--rate", std::to_string(rate), "--seed",
                    std::to_string(seed)}))
    return {"tarvel-noise-relay did not start", -1};
  const std::string program = devicetest::SourceDir() + "/debug/emulator/tests/fixtures/emu/emu_crc.ihx";
  RunResult r;
  r.out = Output("timeout 150 " + std::string(TARVEL_RUN) + " --mode emu --port " + relay.pty +
                     " --halt-mech 5 --break 0x62 --break 0xC7 --stops 4 --timeout 60"
                     " --dump data:0:64 --dump code:0:48 --dump xdata:0:16 '" +
                     program + "'",
                 &r.status);
  return r;
}

// A program straight against the virtual emulator with the given faults:
// two breakpoints (main and a handler, or a place after a long loop), four
// stops and dumps.
struct Program {
  const char* file;     // in the source tree
  const char* chip;
  const char* options;  // the breakpoints, and any dump beside the common ones
};
#define SIMULATOR_FIXTURE "debug/simulator/tests/fixtures/"
const Program kNest = {SIMULATOR_FIXTURE "nest.omf", "4", "--break 0x109 --break 0xee"};
// t2 with the serial halt mechanism, which its faults' places are counted in
// (it clears EA at its end, so the device would pick another).
const Program kTimer2 = {SIMULATOR_FIXTURE "t2.omf", "5", "--halt-mech 0 --break 0xaa --break 0x8d"};
const Program kTimer2Start = {SIMULATOR_FIXTURE "t2.omf", "5",
                              "--halt-mech 0 --break 0xb0 --break 0x8d"};  // main's TH2 = 0xFF
const Program kTimer2Iph = {SIMULATOR_FIXTURE "t2.omf", "5",
                            "--halt-mech 0 --break 0xaa --break 0x8d --dump sfr:0xB0:16"};
// main, and after the CRC over 4 KB of code (a run of about 800 000 cycles)
const Program kCrc = {"debug/emulator/tests/fixtures/emu/emu_crc.omf", "4", "--halt-mech 5 --break 0x96 --break 0xc7"};
// main's loop start (0x62, whose bytes end in 0x83, the reset order) and after the CRC
const Program kCrcLoop = {"debug/emulator/tests/fixtures/emu/emu_crc.omf", "4", "--halt-mech 5 --break 0x62 --break 0xc7"};

// With `log`, the virtual emulator logs to that file.
RunResult RunFaulted(const Program& p, const std::vector<std::string>& faults, const std::string& log = "") {
  std::vector<std::string> args = {TARVEL_VIRTUAL, "--chip", p.chip};
  for (const std::string& f : faults) args.insert(args.end(), {"--fault", f});
  if (!log.empty()) args.insert(args.end(), {"--log", log});
  Child emulator;
  if (!emulator.Start(args)) return {"tarvel-virtual did not start", -1};
  const std::string program = devicetest::SourceDir() + "/" + p.file;
  RunResult r;
  r.out = Output("timeout 150 " + std::string(TARVEL_RUN) + " --mode emu --port " + emulator.pty + " --chip " +
                     p.chip + " " + p.options +
                     " --stops 4 --timeout 20 --dump data:0:64 --dump code:0:48 --dump xdata:0:16 '" + program + "'",
                 &r.status);
  return r;
}

// A go order the host never sent, made by the line of another order's
// byte, runs the target while the host believes it halted; a halt order
// the host never sent stops a run where no breakpoint is; a reset order
// left over from a frame the line lengthened puts the halted target back
// at its reset. The run must end with result 17, never report the state
// that run left as a stop's.
TEST(NoisyLine, AnOrderTheHostNeverSentEndsWithSeventeen) {
  struct Case {
    const char* name;
    const Program* program;
    const char* fault;
  };
  const Case cases[] = {
      // The first byte of a configuration order, after the step-off of the
      // second stop in the handler, with the patches in place: the target
      // runs on to the next entry of the handler, and the host's go stops
      // there at once (the 4th stop with DPTR 0017 and data 0x31 CF, result 0,
      // when the trace was not checked after a stop).
      {"a configuration order after the step-off", &kNest, "go-flip:5:30"},
      // A status order while the host restores the third stop's patches:
      // the target runs into its own breakpoint's patch and halts there
      // again four cycles later, timer 2 four counts on (the last dump's
      // data 0x14 2F for 30 with result 0, when the trace was only checked
      // after a stop).
      {"a status order after a stop", &kTimer2, "status-go:6:25"},
      // A status order among the last stop's reads, the program's own code
      // in place: it runs on, and the stop's registers and dumps are a
      // running program's (R4=C7 for 78 with result 0, when the trace was
      // only checked after a stop).
      {"a status order among the last stop's reads", &kTimer2, "status-go:8:120"},
      // A status order before the first run, while the host writes its
      // vectors and patches.
      {"a status order before the first run", &kTimer2, "status-go:0:900"},
      // A status order of the CRC's run, 80 arriving as 82: the target
      // stops where it is, in the CRC's loop (result 0 with that stop, when
      // a stop needed no breakpoint; seen on a noisy line as a stop right
      // after a step-off and one in main, on nest).
      {"a status order during a run, as a halt", &kCrc, "status-halt:2"},
      // The restore of main's loop start after the first stop (the load and
      // the patch wrote there before), AE 82 AF 83 with its first byte
      // doubled: the write reads back other bytes and is written again, and
      // the 83 pushed out of the frame reset the target. Before, the stop's
      // registers were the reset's (A=00 SP=07 DPTR=0000) and the next stop
      // a run from reset, with result 0 (seen at a noise rate of 0.0002).
      {"a reset order a lengthened write left over", &kCrcLoop, "push-out:98:1:2"},
      // A reset order after the program counter write that puts the target
      // at the reset trampoline before the first run (the third PC write:
      // the log-in's, the program's start read back, the trampoline): the
      // SFRs back at their reset values, the PC at 0. The run then enters
      // the monitor at its reset jump, not at the trampoline the host wrote,
      // and its trace shows that. (One after the second PC write is undone
      // by the writes that follow it: that run equals the clean one.)
      {"a reset order before the first run", &kCrcLoop, "reset-pc:2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult clean = RunFaulted(*c.program, {});
    ASSERT_EQ(clean.status, 0) << clean.out;
    ASSERT_NE(clean.out.find("stop 0x"), std::string::npos) << clean.out;
    const RunResult r = RunFaulted(*c.program, {c.fault});
    EXPECT_NE(Comparable(r.out), Comparable(clean.out)) << "the fault did not act\n" << r.out;
    EXPECT_NE(r.out.find("result 17 (communication failure)"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("result 0 "), std::string::npos) << r.out;
  }
}

// An emulator that answers a status order of a run late, serving nothing
// meanwhile (a board slow to answer; on a loaded machine the virtual
// emulator's process not scheduled): the poll asks again and the run goes
// on as the clean one. Before, a status that came in none of the read's two
// waits (1.1 s) ended the CRC's clean run with 17, as seen once under load.
// Silence past an order's time-out still ends the run with 17.
TEST(SlowEmulator, AStatusAnsweredLateDuringARunGoesOnAsTheCleanRun) {
  const RunResult clean = RunFaulted(kCrc, {});
  ASSERT_EQ(clean.status, 0) << clean.out;
  ASSERT_NE(clean.out.find("stop 0x00C7"), std::string::npos) << clean.out;
  struct Case {
    const char* fault;
    bool same;  // the run equals the clean one; else it ends with 17
  } cases[] = {
      {"stall:2500:4", true},   // the go order's wait for the emulator's acknowledgement
      {"stall:1800:10", true},  // a poll of the CRC's run
      {"stall:12000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    const RunResult r = RunFaulted(kCrc, {c.fault});
    if (c.same) {
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_EQ(Comparable(r.out), Comparable(clean.out));
    } else {
      EXPECT_NE(r.out.find("result 17 (communication failure)"), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("stop 0x00C7"), std::string::npos) << r.out;
    }
  }
}

// A register write the line changed on the way, among those a run's
// step-off and set-up send before the go: the registers that keep what is
// written are read back and written again, so the run equals the clean one.
// Timer counts are among them (a running timer is stopped for the write: it
// counts on while the target is halted).
TEST(NoisyLine, AWriteTheLineChangedBeforeAGoIsWrittenAgain) {
  struct Case {
    const char* name;
    const Program* program;
    const char* fault;  // flip-write:ADDRESS:5[:SKIP], an SFR
  };
  const Case cases[] = {
      // RCAP2H, written by the step-off of main's breakpoint (before, not
      // read back: timer 2 reloaded from 0xFE01, six lines of the dumps
      // other, result 0).
      {"timer 2's reload", &kTimer2, "flip-write:203:5"},
      {"the stack pointer", &kNest, "flip-write:129:5"},
      // TH2 = 0xFF before TR2 is set, the step-off of a breakpoint on it
      // (its third write of TH2): before, not read back, timer 2's first
      // period was 256 counts longer and every stop after it other, with
      // result 0.
      {"a stopped timer's count", &kTimer2Start, "flip-write:205:5:2"},
      // TL2 of the running timer 2, written by the step-off of main's
      // breakpoint: before, not read back, timer 2's period changed and the
      // dumps differed, with result 0.
      {"a running timer's count", &kTimer2, "flip-write:204:5"},
      // IPH of the 8052, its second write (the first is undone by the
      // reset after the load): before, not read back, every stop's dump
      // showed 0xB7 11 for 10, with result 0.
      {"the high priority register", &kTimer2Iph, "flip-write:183:5:1"},
  };
  char folder[] = "/tmp/noisy-line-test-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string log = std::string(folder) + "/virtual.log";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult clean = RunFaulted(*c.program, {});
    ASSERT_EQ(clean.status, 0) << clean.out;
    std::remove(log.c_str());
    const RunResult r = RunFaulted(*c.program, {c.fault}, log);
    std::string logged;
    if (FILE* f = std::fopen(log.c_str(), "r")) {
      char buffer[4096];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) logged.append(buffer, n);
      std::fclose(f);
    }
    EXPECT_NE(logged.find("flip write"), std::string::npos) << "the fault did not act";
    EXPECT_EQ(Comparable(r.out), Comparable(clean.out));
  }
  std::remove(log.c_str());
  rmdir(folder);
}

TEST(NoisyLine, EveryRunEqualsTheCleanRunOrEndsWithSeventeen) {
  unsigned runs = 2;
  if (const char* text = std::getenv("NORVANE_NOISE_RUNS")) runs = static_cast<unsigned>(std::atoi(text));
  const RunResult clean = RunOverRelay(0.0, 1);
  ASSERT_EQ(clean.status, 0) << clean.out;
  ASSERT_NE(clean.out.find("stop 0x0062"), std::string::npos) << clean.out;
  const std::string expected = Comparable(clean.out);
  std::vector<double> rates = {0.0002, 0.001, 0.01, 0.05};
  if (const char* text = std::getenv("NORVANE_NOISE_RATES")) {
    rates.clear();
    std::istringstream list(text);
    for (std::string rate; std::getline(list, rate, ',');) rates.push_back(std::atof(rate.c_str()));
  }
  for (double rate : rates) {
    unsigned same = 0, seventeen = 0;
    for (unsigned seed = 1; seed <= runs; ++seed) {
      SCOPED_TRACE("rate " + std::to_string(rate) + " seed " + std::to_string(seed));
      const RunResult r = RunOverRelay(rate, seed);
      EXPECT_EQ(r.out.find("AddressSanitizer"), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("runtime error"), std::string::npos) << r.out;
      EXPECT_NE(r.status, 124) << "tarvel-run did not end\n" << r.out;
      if (Comparable(r.out) == expected) {
        ++same;
        continue;
      }
      const std::string last = "result " + std::string("17 (communication failure)") + "\n";
      EXPECT_TRUE(r.out.size() >= last.size() && r.out.compare(r.out.size() - last.size(), last.size(), last) == 0)
          << "neither the clean run nor result 17\n"
          << r.out;
      ++seventeen;
    }
    std::printf("noise rate %g: %u runs, %u as the clean run, %u with result 17\n", rate, runs, same, seventeen);
    std::fflush(stdout);  // seen at once when the output goes to a file
  }
}

}  // namespace
