// libFuzzer target: a tool's output through the line splitter into the
// Keil and sdcc filters, in reads whose sizes come from the input's first
// byte. Every line must be shorter than the cut and free of line ends, the
// counts must not pass the number of lines, and a flush must hand on every
// kept line once.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ide/project/ToolOutputFilter.h"

namespace {

class CountingOutput : public ide::IBuildOutput {
 public:
  using ide::IBuildOutput::Show;
  void Show(const std::vector<ide::BuildMessage>& batch) override {
    for (const ide::BuildMessage& m : batch) {
      if (m.text.size() > ide::CLineSplitter::kMaxLine) std::abort();
      if (m.text.find_first_of("\r\n") != std::string::npos) std::abort();
    }
    count += batch.size();
  }
  std::size_t count = 0;
};

// Every line to both filters.
class Both : public ide::CToolLineCollector {
 public:
  void AddLine(const std::string& line) override {
    if (line.size() > ide::CLineSplitter::kMaxLine || line.find_first_of("\r\n") != std::string::npos) std::abort();
    ++lines;
    keil.AddLine(line);
    sdcc.AddLine(line);
  }
  void Flush(ide::IBuildOutput*) override {}
  std::size_t Pending() const override { return 0; }
  ide::CToolOutputFilter keil;
  ide::CSdccOutputFilter sdcc{"sdcc"};
  std::int32_t lines = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::size_t step = static_cast<std::size_t>(data[0]) + 1;
  Both both;
  both.sdcc.SetModuleSources({"/p/main.c", "/p/a.a51"});
  ide::CLineSplitter splitter(both);
  for (std::size_t at = 1; at < size; at += step) {
    splitter.Add(std::string_view(reinterpret_cast<const char*>(data) + at, std::min(step, size - at)));
  }
  splitter.Finish();
  if (both.keil.errorCount > both.lines || both.keil.warningCount > both.lines) std::abort();
  if (both.sdcc.errorCount + both.sdcc.warningCount > both.lines) std::abort();
  const std::size_t keilKept = both.keil.Pending(), sdccKept = both.sdcc.Pending();
  CountingOutput out;
  both.keil.Flush(&out);
  both.sdcc.Flush(&out);
  if (out.count != keilKept + sdccKept || both.keil.Pending() != 0 || both.sdcc.Pending() != 0) std::abort();
  for (const std::string& line : both.keil.Kept()) {
    std::string file;
    ide::CToolOutputFilter::GetFileName(line, file);
    if (file.size() > line.size() || ide::CToolOutputFilter::GetLineNumber(line) < -1) std::abort();
  }
  return 0;
}
