// Text dragged out of an edit view through Qt's own drag loop (QDrag on the
// X server's drag and drop, which the offscreen platform does not have):
// a move and a Ctrl copy into another view, and a drop onto the dragged
// selection itself. Timers queued before the drag starts play the mouse
// inside the drag's event loop, as a hand on the mouse would.
#include <QApplication>
#include <QHBoxLayout>
#include <QTimer>
#include <QtTest>

#include "ide/editor/LucidEditView.h"
#include "ide/editor/tests/FillBuffer.h"

using namespace ide;

namespace {

using editor_tests::Fill;

std::string Text(const CLucidTextBuffer& buffer) { return std::string(buffer.GetLine(0)); }

// Two edit views side by side in one window, each over a buffer of its own.
struct TwoViews {
  QWidget window;
  CLucidEditView* from = new CLucidEditView;
  CLucidEditView* to = new CLucidEditView;
  CLucidTextBuffer source, target;
  TwoViews(const std::string& sourceText, const std::string& targetText) {
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(from);
    layout->addWidget(to);
    window.resize(800, 200);
    Fill(source, sourceText);
    Fill(target, targetText);
    from->AttachToBuffer(&source);
    to->AttachToBuffer(&target);
  }
  ~TwoViews() {
    from->DetachFromBuffer();
    to->DetachFromBuffer();
  }
  // The client point of a character of a view's line 0 (its left half).
  static QPoint At(CLucidEditView* view, int character) {
    return {view->GetMarginWidth() + character * view->GetCharWidth() + 1, view->GetLineHeight() / 2};
  }
};

// Presses inside the dragged view's selection at `press` and moves: the
// view starts its QDrag. While the drag runs, the queued timers move the
// mouse over `drop` (in `over`'s viewport) and release it there.
void DragAndDrop(CLucidEditView* dragged, QPoint press, CLucidEditView* over, QPoint drop,
                 Qt::KeyboardModifiers modifiers) {
  QWidget* target = over->viewport();
  QTimer::singleShot(100, target, [target, drop, modifiers] {
    QTest::mouseMove(target, drop - QPoint(3, 0));
    QMouseEvent move(QEvent::MouseMove, drop, target->mapToGlobal(drop), Qt::NoButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &move);
  });
  QTimer::singleShot(300, target, [target, drop, modifiers] {
    QMouseEvent release(QEvent::MouseButtonRelease, drop, target->mapToGlobal(drop), Qt::LeftButton, Qt::NoButton,
                        modifiers);
    QApplication::sendEvent(target, &release);
  });
  QTest::mousePress(dragged->viewport(), Qt::LeftButton, {}, press);
  // The first move with the button down starts the drag and returns when it ended.
  QMouseEvent start(QEvent::MouseMove, press + QPoint(8, 0), dragged->viewport()->mapToGlobal(press + QPoint(8, 0)),
                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(dragged->viewport(), &start);
}

}  // namespace

class EditDragTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { CTextViewCore::SetSelectionMarginSwitch(true); }

  void aDragMovesOrCopiesIntoAnotherView() {
    const struct {
      Qt::KeyboardModifiers modifiers;
      const char* source;  // the dragged view's text after the drop
      const char* what;
    } cases[] = {
        {Qt::NoModifier, "hello ", "a move takes the text away"},
        {Qt::ControlModifier, "hello world", "a copy with Ctrl leaves it"},
    };
    for (const auto& c : cases) {
      TwoViews views("hello world", "say it");
      views.window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&views.window));
      views.from->SetSelection({6, 0}, {11, 0});  // "world"
      views.from->SetCursorPos({11, 0});
      DragAndDrop(views.from, TwoViews::At(views.from, 8), views.to, TwoViews::At(views.to, 4), c.modifiers);
      QVERIFY2(Text(views.target) == "say worldit", c.what);
      QVERIFY2(Text(views.source) == c.source, c.what);
      // The dropped text is selected in the target.
      CTextPos start, end;
      views.to->GetSelection(start, end);
      QCOMPARE(start, (CTextPos{4, 0}));
      QCOMPARE(end, (CTextPos{9, 0}));
      // One undo step each side.
      QVERIFY(views.target.CanUndo());
      QCOMPARE(views.source.CanUndo(), c.modifiers == Qt::NoModifier);
    }
  }

  void aDropOntoTheDraggedSelectionChangesNothing() {
    TwoViews views("hello world", "");
    views.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&views.window));
    views.from->SetSelection({6, 0}, {11, 0});
    views.from->SetCursorPos({11, 0});
    DragAndDrop(views.from, TwoViews::At(views.from, 7), views.from, TwoViews::At(views.from, 9), Qt::NoModifier);
    QCOMPARE(Text(views.source), std::string("hello world"));
    QVERIFY(!views.source.CanUndo());
    QCOMPARE(views.from->GetCursorPos(), (CTextPos{9, 0}));  // at the drop point
  }

  void aDropBesideTheSelectionMovesTheTextWithinTheView() {
    TwoViews views("hello world", "");
    views.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&views.window));
    views.from->SetSelection({0, 0}, {6, 0});  // "hello "
    views.from->SetCursorPos({6, 0});
    DragAndDrop(views.from, TwoViews::At(views.from, 2), views.from, TwoViews::At(views.from, 11), Qt::NoModifier);
    QCOMPARE(Text(views.source), std::string("worldhello "));
  }
};

int main(int argc, char** argv) {
  qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");  // no session bus under xvfb
  QApplication app(argc, argv);
  EditDragTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "edit_drag_test.moc"
