// The edit view on one long line, on the offscreen platform: a line of
// 20 KB, 80 KB and 1 MB of two-byte characters (and, as the peer, the same
// bytes of ASCII), and with `--max-bytes 10485760` also 10 MB of two- and
// three-byte characters, opened with the cursor at its middle; the first paint,
// a typed character, Left, End and Home, each sent to the view and timed
// until the event loop has painted. The figures show whether the view's
// column and byte positions cost the line once or once per character.
// `editor_long_line_bench --max-bytes N` stops after the sizes up to N.
#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ide/editor/LucidEditView.h"
#include "ide/editor/SampleView.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Figures {
  double median = 0, worst = 0, first = 0;
};

Figures Time(QWidget& target, int key, const QString& text, int times) {
  std::vector<double> ms;
  for (int i = 0; i < times; ++i) {
    const auto start = Clock::now();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&target, &press);
    QApplication::processEvents();
    ms.push_back(Ms(Clock::now() - start));
  }
  const double first = ms.front();
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back(), first};
}

// The keys on a shown view of the line.
template <typename View>
void Keys(const char* kind, View& view, const std::string& line, const std::string& unit, size_t bytes) {
  view.resize(900, 700);
  const auto open = Clock::now();
  view.show();
  view.setFocus();
  view.SetCursorPos({static_cast<int>(line.size() / 2 / unit.size() * unit.size()), 0});
  view.EnsureVisible(view.GetCursorPos());
  QApplication::processEvents();
  const double first = Ms(Clock::now() - open);
  const int times = bytes > (200u << 10) ? 10 : 40;
  const Figures typed = Time(view, Qt::Key_X, "x", times);
  const Figures left = Time(view, Qt::Key_Left, {}, times);
  const Figures end = Time(view, Qt::Key_End, {}, 3);
  const Figures home = Time(view, Qt::Key_Home, {}, 3);
  std::printf("%-8s %8zu bytes  open %9.3f ms  typed first %8.3f median %8.3f worst %8.3f  Left %8.3f  End %8.3f  Home %8.3f ms\n",
              kind, line.size(), first, typed.first, typed.median, typed.worst, left.median, end.worst, home.worst);
}

void Run(const char* kind, const std::string& unit, size_t bytes) {
  std::string line;
  line.reserve(bytes + unit.size());
  while (line.size() < bytes) line += unit;
  {
    CLucidTextBuffer buffer;
    buffer.InitNew();
    int endLine = 0, endChar = 0;
    buffer.InternalInsertText(nullptr, 0, 0, std::string_view(line), endLine, endChar);
    ide::CLucidEditView view;
    view.AttachToBuffer(&buffer);
    Keys(kind, view, line, unit, bytes);
    view.DetachFromBuffer();
  }
  // The source view of a C document: its colouring parses the line.
  ide::CSampleDoc doc;
  doc.SetPathName("long.c");
  doc.m_TextBuffer.FreeAll();
  doc.m_TextBuffer.InitNew();
  int endLine = 0, endChar = 0;
  // Many tokens: words of the unit, each its own block of the colouring;
  // at most the bytes asked for, so that 1 MB stays a coloured line.
  const std::string piece = "x = 1 + \"" + unit + "\"; ";
  std::string text;
  text.reserve(bytes + 16);
  while (text.size() + piece.size() <= bytes) text += piece;
  doc.m_TextBuffer.InternalInsertText(nullptr, 0, 0, std::string_view(text), endLine, endChar);
  ide::CSampleView source(doc);
  source.OnInitialUpdate();
  Keys((std::string(kind) + " C").c_str(), source, text, unit, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  size_t maxBytes = size_t{1} << 20;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--max-bytes") maxBytes = std::strtoul(argv[i + 1], nullptr, 10);
  QApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  for (size_t bytes : {size_t{20} << 10, size_t{80} << 10, size_t{1} << 20, size_t{10} << 20}) {
    if (bytes > maxBytes) break;
    Run("UTF-8", "\xC3\xA9", bytes);  // é
    if (bytes > (size_t{1} << 20)) Run("UTF-8/3", "\xE2\x82\xAC", bytes);  // €
    Run("ASCII", "e", bytes);
  }
  return 0;
}
