// The edit view's keystrokes against IDE.md's target (16 ms worst from the
// key to the end of the repaint on a 1 000 000-line file), on the offscreen
// platform: files of 10 000, 100 000 and 1 000 000 generated C lines, the
// cursor at the middle; a typed character, Enter, a Backspace joining
// lines, PageDown, and Ctrl+End the first and the second time. Each key is
// sent to the view and timed until the event loop has painted what it
// invalidated (an event filter on the viewport counts the paints); median
// and worst of 1000 (Ctrl+End: of the calls made), and the ParseLine calls
// per key of a parser that reads every character. Peers in the same run:
// a QPlainTextEdit's typed character on the same text, and `grep -n -F -m1`
// beside FindText of a string found only on the last line. The keys run
// again on the source view over the same file opened as a C document, so
// that the C colouring parses (and counts) the lines.
// `editor_keystroke_bench --max-lines N` stops after the sizes up to N.
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BestOfThree.h"
#include "ide/editor/LucidEditView.h"
#include "ide/editor/SampleView.h"

namespace {

using Clock = std::chrono::steady_clock;

class CountingView : public ide::CLucidEditView {
 public:
  uint32_t ParseLine(uint32_t cookie, int line, TEXTBLOCK*, int&) override {
    ++parses;
    for (char c : Line(line)) cookie = cookie * 31 + static_cast<unsigned char>(c);
    return cookie & 0x7FFFFFFF;
  }
  long parses = 0;
};

// The source view with its C colouring, counting the ParseLine calls.
class ColouredView : public ide::CSampleView {
 public:
  explicit ColouredView(ide::CSampleDoc& doc) : CSampleView(doc) {}
  uint32_t ParseLine(uint32_t cookie, int line, TEXTBLOCK* blocks, int& count) override {
    ++parses;
    return CSampleView::ParseLine(cookie, line, blocks, count);
  }
  long parses = 0;
};

class PaintCounter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  long paints = 0;
};

struct Figures {
  double median = 0, worst = 0, parsesPerKey = 0;
  long paints = 0;
  long mostParses = 0;  // the most ParseLine calls of one key
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

Figures Time(QWidget& target, const long& parses, PaintCounter& counter, int key, Qt::KeyboardModifiers modifiers,
             const QString& text, int times) {
  std::vector<double> ms;
  const long parsesBefore = parses, paintsBefore = counter.paints;
  Figures f;
  for (int i = 0; i < times; ++i) {
    const long keyParses = parses;
    const auto start = Clock::now();
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&target, &press);
    QApplication::processEvents();
    ms.push_back(Ms(Clock::now() - start));
    f.mostParses = std::max(f.mostParses, parses - keyParses);
  }
  std::sort(ms.begin(), ms.end());
  f.median = ms[ms.size() / 2];
  f.worst = ms.back();
  f.parsesPerKey = static_cast<double>(parses - parsesBefore) / times;
  f.paints = counter.paints - paintsBefore;
  return f;
}

void Print(const char* what, int lines, const Figures& f) {
  std::printf("%-22s lines %8d  median %8.3f ms  worst %8.3f ms  ParseLine/key %10.1f (most %ld)  paints %ld\n", what,
              lines, f.median, f.worst, f.parsesPerKey, f.mostParses, f.paints);
}

std::string Generate(int lines) {
  std::string text;
  text.reserve(static_cast<size_t>(lines) * 40);
  for (int i = 0; i < lines - 1; ++i) {
    switch (i % 4) {
      case 0: text += "int value" + std::to_string(i) + " = " + std::to_string(i * 7) + ";\n"; break;
      case 1: text += "\tif (value > 10) { counter++; }\n"; break;
      case 2: text += "/* comment line of the generated file */\n"; break;
      default: text += "\treturn compute(a, b, c);\n"; break;
    }
  }
  text += "last_line_marker();\n";
  return text;
}

// The keys of the table on a shown view with the cursor at the middle.
template <typename View>
void RunKeys(View& view, int lines) {
  PaintCounter counter;
  view.viewport()->installEventFilter(&counter);
  view.resize(900, 700);
  view.show();
  view.setFocus();
  const int middle = view.GetLineCount() / 2;
  view.GoToLine(middle + 1, false);
  view.MoveEnd(false);
  const auto firstPaint = Clock::now();
  const long parsesBefore = view.parses;
  QApplication::processEvents();
  std::printf("first paint at the middle  lines %8d  %8.3f ms  ParseLine %ld\n", lines,
              Ms(Clock::now() - firstPaint), view.parses - parsesBefore);
  const Figures keys[] = {
      Time(view, view.parses, counter, Qt::Key_X, Qt::NoModifier, "x", 1000),
      Time(view, view.parses, counter, Qt::Key_Return, Qt::NoModifier, "\r", 1000),
      Time(view, view.parses, counter, Qt::Key_Backspace, Qt::NoModifier, {}, 1000),
      Time(view, view.parses, counter, Qt::Key_PageDown, Qt::NoModifier, {}, 1000),
  };
  const char* const names[] = {"typed character", "Enter", "Backspace joining", "PageDown"};
  long most = 0;
  for (int k = 0; k < 4; ++k) {
    Print(names[k], lines, keys[k]);
    most = std::max(most, keys[k].mostParses);
  }
  // The colouring's bound: a key parses at most the lines in sight (a
  // partly shown last row and the edited line's neighbour included),
  // whatever the file's length.
  const long bound = view.GetScreenLines() + 2;
  std::printf("ParseLine bound      lines %8d  in sight %d, bound %ld a key; most of one key %ld: %s\n", lines,
              view.GetScreenLines(), bound, most, most <= bound ? "holds" : "EXCEEDED");
  view.GoToLine(middle + 1, false);
  QApplication::processEvents();
  Print("Ctrl+End first", lines, Time(view, view.parses, counter, Qt::Key_End, Qt::ControlModifier, {}, 1));
  view.GoToLine(middle + 1, false);
  QApplication::processEvents();
  Print("Ctrl+End second", lines, Time(view, view.parses, counter, Qt::Key_End, Qt::ControlModifier, {}, 1));
  view.viewport()->removeEventFilter(&counter);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int maxLines = 1000000;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--max-lines") maxLines = std::atoi(argv[i + 1]);
  QApplication app(argc, argv);
  const std::string folder = std::filesystem::temp_directory_path() / "editor-keystroke-bench";
  std::filesystem::create_directories(folder);
  for (int lines : {10000, 100000, 1000000}) {
    if (lines > maxLines) break;
    const std::string path = folder + "/gen.c";
    const std::string text = Generate(lines);
    std::ofstream(path, std::ios::binary) << text;
    CLucidTextBuffer buffer;
    buffer.LoadFromFile(path);
    CountingView view;
    view.AttachToBuffer(&buffer);
    std::printf("-- the edit view, a parser reading every character\n");
    RunKeys(view, lines);
    const int middle = buffer.GetLineCount() / 2;
    // The same typed character in a QPlainTextEdit holding the same text.
    {
      QPlainTextEdit peer;
      peer.setLineWrapMode(QPlainTextEdit::NoWrap);
      peer.resize(900, 700);
      const auto load = Clock::now();
      peer.setPlainText(QString::fromStdString(text));
      peer.show();
      QApplication::processEvents();
      const double loadMs = Ms(Clock::now() - load);
      QTextCursor cursor(peer.document()->findBlockByNumber(middle));
      cursor.movePosition(QTextCursor::EndOfBlock);
      peer.setTextCursor(cursor);
      PaintCounter counter, peerPaints;
      view.viewport()->installEventFilter(&counter);
      peer.viewport()->installEventFilter(&peerPaints);
      Figures ours = Time(view, view.parses, counter, Qt::Key_Y, Qt::NoModifier, "y", 200);
      const long noParses = 0;
      Figures theirs = Time(peer, noParses, peerPaints, Qt::Key_Y, Qt::NoModifier, "y", 200);
      std::printf("typed character, QPlainTextEdit peer (loaded in %.0f ms): ours median %.3f ms, peer median %.3f ms, "
                  "ratio %.2f; worst %.3f / %.3f ms\n",
                  loadMs, ours.median, theirs.median, theirs.median > 0 ? ours.median / theirs.median : 0.0,
                  ours.worst, theirs.worst);
    }
    // FindText of a string only the last line holds, beside grep.
    CTextPos found;
    const double ours = bestOfThreeCall([&] {
      return view.FindText("last_line_marker", {0, 0}, FIND_MATCH_CASE, false, found) > 0;
    });
    const double grep = bestOfThreeSeconds("grep -n -F -m1 last_line_marker '" + path + "' > /dev/null");
    std::printf("FindText last line     lines %8d  ours %8.3f ms  grep -n -F -m1 %8.3f ms  ratio %.2f\n", lines,
                ours * 1000, grep * 1000, grep > 0 ? ours / grep : 0.0);
    view.DetachFromBuffer();
    view.hide();
    // The same keys on the source view of the file opened as a C document.
    {
      ide::CSampleDoc doc;
      if (!doc.OnOpenDocument(path)) {
        std::printf("the source document did not open %s\n", path.c_str());
        continue;
      }
      doc.SetPathName(path);
      ColouredView coloured(doc);
      coloured.OnInitialUpdate();
      std::printf("-- the source view with the C colouring\n");
      RunKeys(coloured, lines);
    }
  }
  std::filesystem::remove_all(folder);
  return 0;
}
