// The C syntax colouring against IDE.md's targets (colouring work follows
// the lines shown, not the file; a keystroke within 16 ms from key to
// repaint). On a generated C file of 1 000 000 lines (directives, strings
// and character constants with escapes, both comment kinds, comments
// spanning lines, a backslash continuation):
// - the cookies of every line without a block buffer, by `ParseCLine` over
//   the lines in memory and by the text view's cookie cache over the real
//   buffer (what the first Ctrl+End or a jump far down costs), beside a
//   pass that only counts one byte over the same lines (the floor of any
//   scanner that reads every character);
// - `ParseCLine` with blocks for a screen of 50 lines, what a repaint asks.
// `c_colouring_bench --lines N` sets the file's size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/FastestReporter.h"
#include "ide/editor/core/EditViewCore.h"
#include "ide/editor/core/SyntaxColouring.h"

namespace {

int g_lines = 1000000;
constexpr int kScreenLines = 50;

// A C file of `lines` lines in a repeating pattern of 16.
std::string Generate(int lines) {
  static const char* const kPattern[] = {
      "#include \"board.h\"",
      "#define LIMIT(x) ((x) > 0x7f ? 0x7f : (x)) /* clamp */",
      "static const char banner[] = \"Norvane \\\"8051\\\" monitor\\n\";",
      "unsigned char xdata buffer[64];",
      "/* A comment that spans",
      "   two lines of the file. */",
      "void handler(void) interrupt 1 using 2 {",
      "\tchar c = '\\\\';  // the escaped backslash",
      "\tif (counter > 1000UL) { counter = 0; flag = 1; }",
      "\tfor (i = 0; i < sizeof buffer; ++i) buffer[i] = 0x00;",
      "\tvalue = 1.5e3 + ratio * 0.25;",
      "\tprintf(\"%d %s\\n\", value, \"a \\\\ string\");",
      "#if defined(DEBUG) && \\",
      "    DEBUG > 1",
      "\treturn compute(a, b, c);",
      "}",
  };
  std::string text;
  text.reserve(static_cast<size_t>(lines) * 40);
  for (int i = 0; i < lines; ++i) {
    text += kPattern[i % 16];
    text += '\n';
  }
  return text;
}

const std::string& Text() {
  static const std::string text = Generate(g_lines);
  return text;
}

const std::vector<std::string_view>& Lines() {
  static const std::vector<std::string_view> lines = [] {
    std::vector<std::string_view> out;
    std::string_view rest = Text();
    while (!rest.empty()) {
      const size_t end = rest.find('\n');
      out.push_back(rest.substr(0, end));
      rest.remove_prefix(end + 1);
    }
    return out;
  }();
  return lines;
}

// The text view's cookie cache over a real buffer, parsing with the C
// colouring as the source view does.
class ColouringView : public CEditViewCore {
 public:
  explicit ColouringView(CLucidTextBuffer& buffer) { AttachToBuffer(&buffer); }
  ~ColouringView() override { DetachFromBuffer(); }
  uint32_t ParseLine(uint32_t cookie, int line, TEXTBLOCK* blocks, int& count) override {
    return ParseCLine(cookie, Line(line), blocks, count);
  }
  void Forget() { ForgetCaches(); }
};

void BM_CookiesOfAllLines(benchmark::State& state) {
  const auto& lines = Lines();
  for (auto _ : state) {
    uint32_t cookie = 0;
    int none = 0;
    for (std::string_view line : lines) cookie = ParseCLine(cookie, line, nullptr, none);
    benchmark::DoNotOptimize(cookie);
  }
  state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_CookiesOfAllLines)->Unit(benchmark::kMillisecond)->Repetitions(3);

void BM_CookiesThroughViewCache(benchmark::State& state) {
  const std::string path = (std::filesystem::temp_directory_path() / "c-colouring-bench.c").string();
  std::ofstream(path, std::ios::binary) << Text();
  CLucidTextBuffer buffer;
  if (!buffer.LoadFromFile(path)) {
    state.SkipWithError("the generated file did not load");
    return;
  }
  std::filesystem::remove(path);
  ColouringView view(buffer);
  const int last = buffer.GetLineCount() - 1;
  for (auto _ : state) {
    state.PauseTiming();
    view.Forget();
    state.ResumeTiming();
    benchmark::DoNotOptimize(view.GetParseCookie(last));
  }
  state.counters["lines"] = buffer.GetLineCount();
}
BENCHMARK(BM_CookiesThroughViewCache)->Unit(benchmark::kMillisecond)->Repetitions(3);

// The floor: every byte of every line read once, for one comparison each.
void BM_CountOneByteOfAllLines(benchmark::State& state) {
  const auto& lines = Lines();
  for (auto _ : state) {
    size_t quotes = 0;
    for (std::string_view line : lines) quotes += static_cast<size_t>(std::count(line.begin(), line.end(), '"'));
    benchmark::DoNotOptimize(quotes);
  }
}
BENCHMARK(BM_CountOneByteOfAllLines)->Unit(benchmark::kMillisecond)->Repetitions(3);

// A screen of lines with blocks, from the cookie before the screen, as a
// repaint parses them; every starting line of the pattern in turn.
void BM_ScreenWithBlocks(benchmark::State& state) {
  const auto& lines = Lines();
  std::vector<TEXTBLOCK> blocks;
  size_t first = 0;
  int total = 0;
  for (auto _ : state) {
    uint32_t cookie = 0;
    for (size_t i = first; i < first + kScreenLines && i < lines.size(); ++i) {
      const std::string_view line = lines[i];
      if (blocks.size() < line.size() * 3 + 1) blocks.resize(line.size() * 3 + 1);
      int count = 0;
      cookie = ParseCLine(cookie, line, blocks.data(), count);
      total += count;
    }
    benchmark::DoNotOptimize(cookie);
    first = (first + 1) % 16;
  }
  benchmark::DoNotOptimize(total);
  state.counters["lines"] = kScreenLines;
}
BENCHMARK(BM_ScreenWithBlocks)->Unit(benchmark::kMicrosecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::string(argv[i]) == "--lines" && i + 1 < argc) {
      g_lines = std::max(16, std::atoi(argv[++i]));
      continue;
    }
    args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  FastestReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double lines = static_cast<double>(g_lines);
  const double raw = reporter.Fastest("BM_CookiesOfAllLines/");
  const double cached = reporter.Fastest("BM_CookiesThroughViewCache/");
  const double floor = reporter.Fastest("BM_CountOneByteOfAllLines/");
  const double screen = reporter.Fastest("BM_ScreenWithBlocks/");
  std::printf("cookies of %d lines without blocks: %.2f ms (%.1f ns a line, %.2f ns a byte)\n", g_lines, raw / 1e6,
              raw / lines, raw / static_cast<double>(Text().size()));
  std::printf("the same through the view's cookie cache over the buffer: %.2f ms (%.1f ns a line)\n", cached / 1e6,
              cached / lines);
  if (floor > 0)
    std::printf("one byte counted over the same lines: %.2f ms; cookies / count %.1f\n", floor / 1e6, raw / floor);
  std::printf("ParseLine with blocks for a screen of %d lines: %.1f us (%.2f %% of the 16 ms keystroke budget)\n",
              kScreenLines, screen / 1e3, screen / 16e6 * 100);
  std::printf("target: a screen's colouring far below 16 ms and independent of the file; the cookies of the\n"
              "whole file are computed once (the first jump far down), then only from an edited line on\n");
  benchmark::Shutdown();
  return 0;
}
