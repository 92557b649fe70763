// Replace All through the edit view's plain core: every replacement is an
// edit the attached view follows (its caches, the longest line for the
// horizontal range), so the time per Replace All shows whether the view's
// per-edit work grows with the number of lines. Three shapes of 100 000
// matches: 1 000 lines of 100, 10 000 lines of 10 and 100 000 lines of one,
// all lines equally long, so each replacement shortens a longest line.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ide/editor/core/EditViewCore.h"
#include "ide/editor/core/FindReplace.h"
#include "ide/shell/core/IPrompt.h"

namespace {

class CBenchEditView : public CEditViewCore {
 public:
  CBenchEditView(int lines, int matchesPerLine) {
    std::string line;
    for (int i = 0; i < matchesPerLine; ++i) line += "ab ";
    std::string text;
    for (int i = 0; i < lines; ++i) {
      if (i > 0) text += "\r\n";
      text += line;
    }
    buffer.InitNew();
    int endLine = 0, endChar = 0;
    buffer.InternalInsertText(nullptr, 0, 0, std::string_view(text), endLine, endChar);
    AttachToBuffer(&buffer);
    SetClientSize(GetMarginWidth() + 80 * 8, 10 * 16);
  }
  ~CBenchEditView() override { DetachFromBuffer(); }
  CLucidTextBuffer buffer;
};

const std::string kFind = "ab", kReplace = "c";

void BM_ReplaceAll(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const int perLine = static_cast<int>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    auto view = std::make_unique<CBenchEditView>(lines, perLine);
    view->GetMaxLineLength();  // the view has shown the text once
    ide::CScriptedPrompt prompt;
    CReplaceRun run(*view, &prompt);
    run.settings.findWhat = kFind;
    run.settings.replaceWith = kReplace;
    state.ResumeTiming();
    run.ReplaceAll();
    state.PauseTiming();
    view.reset();
    state.ResumeTiming();
  }
  state.counters["matches"] = static_cast<double>(lines) * perLine;
}
BENCHMARK(BM_ReplaceAll)->Args({1000, 100})->Args({10000, 10})->Args({100000, 1})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
