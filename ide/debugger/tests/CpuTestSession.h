// Test helpers of the CPU and memory windows: a debug session on the
// simulator over a real program (the disassembler's sdas/sdcc fixtures, or
// a program rebuilt with sdcc in the test), the window host seam recording
// what the windows ask of the main frame, and the listing pages.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "debug/engine/tests/SimSession.h"
#include "ide/debugger/DebugWindowHost.h"
#include "ide/debugger/UnweaveLine.h"
#include "libs/unweave/tests/ListingFixture.h"

namespace ide::test {

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

inline std::string SourceDir() {
  return NORVANE_SOURCE_DIR;
}

// The main frame as the windows see it; what they ask is recorded.
class RecordingHost : public IDebugWindowHost {
 public:
  TDebugClass* DebugObject() override { return debug; }
  void ShowDebugError(ERRORCODE error) override { errors.push_back(error); }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void RefreshBreakpointMarks() override { ++markRefreshes; }
  void AddWatch(const std::string& text) override { watches.push_back(text); }
  void GetWindowColors(int category, int index, uint32_t& back, uint32_t& text) override {
    back = 0x100000u * static_cast<uint32_t>(category) + static_cast<uint32_t>(index);
    text = 0x200000u * static_cast<uint32_t>(category) + static_cast<uint32_t>(index);
  }
  bool EnterValue(const std::string& preset, unsigned long& value) override {
    presets.push_back(preset);
    if (answers.empty()) return false;
    value = answers.front();
    answers.erase(answers.begin());
    return true;
  }

  TDebugClass* debug = nullptr;
  std::vector<ERRORCODE> errors;
  std::vector<std::string> messages;
  std::vector<std::string> watches;
  std::vector<std::string> presets;
  std::vector<unsigned long> answers;  // EnterValue's answers; none: Cancel
  int markRefreshes = 0;
};

// A program loaded into a simulator session; the host is bound to it.
struct CpuSession {
  static constexpr unsigned short kToolsChip = 5;
  SimSession sim;
  RecordingHost host;
  ERRORCODE loaded = EC_FAIL;

  explicit CpuSession(const std::string& program) {
    // The chip pathwise-debug and tarvel-run take by default (80C52), so
    // that both sessions agree byte for byte.
    *sim.debug.GetChip() = kToolsChip;
    sim.debug.SetRefParam();
    sim.debug.Init();
    sim.debug.InitSimulator();
    sim.debug.SetPCCounter(sim.debug.ResetPCCounter());
    const bool hex = program.size() > 4 && program.compare(program.size() - 4, 4, ".ihx") == 0;
    loaded = sim.Load(program, hex ? VF_INTELHEX : VF_KEIL);
    // A HEX file loads its code and reports 21: it has no debug tables.
    if (hex && loaded == static_cast<ERRORCODE>(21)) loaded = EC_OK;
    host.debug = &sim.debug;
  }
  TDebugClass& debug() { return sim.debug; }
};

// An instruction line taken apart: address, bytes (from the hex digits of
// the content) and the disassembler's text.
struct ShownInstruction {
  uint32_t address = 0;
  std::vector<uint8_t> bytes;
  std::string text;
};

inline ShownInstruction TakeApart(TUnweaveLine& line, int longest = 3) {
  ShownInstruction s;
  s.address = line.RetAddress();
  const std::string content = line.LineContLPSTR();
  for (int b = 0; b < longest && 2 * b + 1 < static_cast<int>(content.size()) && content[2 * b] != ' '; ++b)
    s.bytes.push_back(static_cast<uint8_t>(std::stoul(content.substr(2 * b, 2), nullptr, 16)));
  s.text = content.size() > static_cast<std::size_t>(2 * longest + 2) ? content.substr(2 * longest + 2) : "";
  return s;
}

// Every line of the pages formed forward from `from` (GotoAsmBuffer, then
// PageDown) until the page passes `to`; the composed texts in order.
inline std::vector<std::string> PageForward(TUnweaveCont& cont, unsigned long from, unsigned long to,
                                            unsigned short n, std::vector<ShownInstruction>* instructions = nullptr) {
  std::vector<std::string> lines;
  unsigned long address = from;
  ERRORCODE error = EC_OK;
  bool first = true;
  while (address <= to) {
    const unsigned long start = address;
    const unsigned long next = first ? cont.GotoAsmBuffer(address, n, error) : cont.PageDown(address, n, error);
    first = false;
    EXPECT_EQ(error, EC_OK);
    if (error != EC_OK) break;
    for (std::size_t i = 0; i < cont.LineCount(); ++i) {
      TUnweaveLine* line = cont.RetLinePtr(static_cast<unsigned short>(i));
      if (line->RetAddress() > to) return lines;
      lines.push_back(line->GetUnweaveLine());
      if (instructions != nullptr && line->IsSource() == 0) instructions->push_back(TakeApart(*line));
    }
    if (next <= start) break;
    address = next;
  }
  return lines;
}

}  // namespace ide::test
