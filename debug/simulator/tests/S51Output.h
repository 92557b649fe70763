// Reading s51's console output (uCsim of Debian's sdcc-ucsim) for the
// comparison tests, and running s51 live when it is installed. s51 always
// runs under `timeout`, with its commands on standard input.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// One "Stop at" record: the state after a step or at a breakpoint.
struct S51Stop {
  uint32_t pc = 0;
  unsigned ticks = 0;  // of the step ("stepped N ticks"); 0 at a breakpoint
  uint8_t r[8] = {};
  uint8_t a = 0, b = 0, psw = 0, sp = 0;
  uint16_t dptr = 0;
};

struct S51Final {
  S51Stop stop;
  uint64_t ticks = 0;                  // "Simulated N ticks"
  std::map<uint32_t, uint8_t> iram;    // dump iram: 0x00-0x7F, the 8051 has 128 bytes
  std::map<uint32_t, uint8_t> sfr;     // dump sfr
  std::map<uint32_t, uint8_t> xram;    // dump xram
};

// Every "Stop at" record of the text, in order.
std::vector<S51Stop> ParseS51Stops(const std::string& text);
// The ticks simulated up to the end of each run: its "Simulated N ticks"
// line and those before it added up, in order.
std::vector<uint64_t> S51RunTicks(const std::string& text);
// The breakpoint stop, the tick total and the three dumps (in the order
// iram, sfr, xram) of a final-state run.
std::optional<S51Final> ParseS51Final(const std::string& text);

// s51 commands: clear IRAM and XRAM, load, then the given commands.
std::string S51Commands(const std::string& ihxPath, const std::vector<std::string>& commands);
// Runs `timeout 60 s51 -b -t TYPE` with the commands; nullopt when it cannot run.
std::optional<std::string> RunS51(const std::string& commands, const char* type = "8051");
// True when s51 and timeout are on PATH.
bool S51Available();

std::string ReadTextFile(const std::string& path);
std::string FixtureDir();
