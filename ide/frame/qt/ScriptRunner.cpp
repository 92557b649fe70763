// The script runner's verbs.
#include "ide/frame/qt/ScriptRunner.h"

#include <fstream>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QMessageBox>
#include <QDockWidget>
#include <QToolBar>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPixmap>
#include <QScreen>
#include <QtTest/QTest>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>

#include "ide/shell/qt/MessageBoxPrompt.h"
#include "ide/shell/qt/OptionsSheet.h"
#include "ide/shell/core/CommandIds.h"
#include "ide/shell/core/OutputLines.h"
#include "ide/project/qt/ProjectSheet.h"
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include "ide/editor/ChildFrame.h"
#include "ide/editor/SampleView.h"
#include "ide/editor/EditorScriptVerbs.h"
#include "ide/frame/qt/DebugScriptVerbs.h"
#include "ide/editor/LucidTextView.h"

namespace ide {
namespace {

// Removes every '&', so that a menu or button text such as "&Build" compares equal to the script's
// "Build". A doubled "&&", which shows as one ampersand, disappears as well.
QString Plain(QString text) {
  text.remove('&');
  return text;
}

// The widget that would get a key now.
QWidget* KeyTarget(QWidget* frame) {
  // An open popup menu takes the keys first, as it grabs the keyboard.
  if (QWidget* popup = QApplication::activePopupWidget()) return popup;
  // A modal dialog takes the keys, even before the window system has made
  // it the active window.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    if (!modal->isActiveWindow()) QApplication::setActiveWindow(modal);
    // The child that holds the dialog's focus gets the key. A dialog in which nothing has the
    // focus yet gets it itself.
    return modal->focusWidget() ? modal->focusWidget() : modal;
  }
  if (QWidget* w = QApplication::focusWidget()) return w;
  if (QWidget* w = QApplication::activeWindow()) return w;
  // Without a window manager the frame may never become active; its last
  // focused child is where a person's keys would go.
  if (QWidget* w = frame->focusWidget()) return w;
  return frame;
}

// An entry of the menu bar's menus as they are now, found by its text: the
// entries made for a session (View > Target's categories of the chip) are
// in no menu resource.
uint32_t MenuBarCommand(QWidget& frame, const QString& text) {
  auto* bar = frame.findChild<QMenuBar*>();
  if (bar == nullptr) return 0;
  std::vector<QMenu*> menus;
  for (QAction* a : bar->actions())
    if (a->menu()) menus.push_back(a->menu());
  // The vector serves as a stack: submenus found on the way are pushed and searched too, whatever
  // their depth. The last menu is taken first, so of two entries with the same text in different
  // top menus the one further right is found.
  while (!menus.empty()) {
    QMenu* menu = menus.back();
    menus.pop_back();
    for (QAction* a : menu->actions()) {
      // Only the part before a tab is compared, since the shortcut may follow it: "Build\tF7"
      // matches "Build". An entry whose data is 0 carries no command and is passed over, which
      // leaves 0 free to mean "not found".
      if (a->menu()) menus.push_back(a->menu());
      else if (Plain(a->text()).section('\t', 0, 0) == text && a->data().toUInt() != 0) return a->data().toUInt();
    }
  }
  return 0;
}

// The folder dialogs of a script choose the folder it named.
class CScriptFolderChooser : public IFolderChooser {
 public:
  // Answers at once with the script's folder as both path and name. It returns true in every case,
  // so a script cannot cancel a folder dialog this way.
  bool ChooseFolder(const std::string&, const std::string&, std::string& path, std::string& name) override {
    path = name = folder;
    return true;
  }
  std::string folder;
};

}  // namespace

// The single-shot timer drives the script: each expiry calls Step, which runs one command and arms
// the timer for the next. The editor and debug verbs are added here because Load parses with
// parser_ and needs to know them by then.
CScriptRunner::CScriptRunner(CIdeApp& app, CIdeUi& ui, CScriptedPrompt& prompt, std::ostream& out)
    : app_(app), ui_(ui), prompt_(prompt), out_(out) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &CScriptRunner::Step);
  AddEditorScriptVerbs(parser_);  // goto-line, find, print-pdf on the active editor view
  AddDebugScriptVerbs(parser_);   // print-bar, print-windows, watch-add
}

// Line breaks in the question become spaces, so each prompt takes exactly one line of the output:
// "Save?\nAll" is written as "Save? All". An empty caption is replaced by the program's default
// one.
void PrintPromptLine(std::ostream& out, const CScriptedPrompt::Record& r) {
  std::string text = r.request.text;
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  out << "prompt " << (r.request.caption.empty() ? "Wrenfield" : r.request.caption) << ": " << text
      << " -> " << AnswerName(r.answer) << std::endl;
}

// Reports every faulty line, not just the first. On failure the command list is emptied and
// loadStatus_ set to 1; if Start is called all the same, the first Step finds no commands and
// calls Finish(0), which raises the status to max(0, 1) = 1.
bool CScriptRunner::Load(const std::string& text) {
  std::vector<ScriptError> errors;
  parser_.Parse(text, commands_, errors);
  for (const ScriptError& e : errors) out_ << "script " << e.line << ": error " << e.text << std::endl;
  if (!errors.empty()) {
    commands_.clear();  // a faulty script runs nothing
    loadStatus_ = 1;
  }
  return errors.empty();
}

// The path is kept for the picture taken at the end of the run; an empty one means no picture.
// Nothing of the script runs inside this call, as the first command comes from the timer.
void CScriptRunner::Start(const QString& screenshotPath) {
  screenshot_ = screenshotPath;
  if (CMainFrame* frame = ui_.Frame()) {
    frame->raise();
    frame->activateWindow();
  }
  Next();
}

// Ends the whole run with status 1 after naming the script line. Callers return right after it,
// because Finish does not leave their function for them.
void CScriptRunner::Error(int line, const std::string& text) {
  out_ << "script " << line << ": error " << text << std::endl;
  Finish(1);
}

// Under X11 the screen area of the window is copied, so its title bar and whatever stands over it,
// such as menus and dialogs, are in the picture. On other platforms, or when that copy is null,
// the widget draws itself, without window frame or other windows. The format is PNG whatever the
// file's extension.
bool CScriptRunner::TakeScreenshot(QWidget* window, const QString& path) {
  QPixmap picture;
  if (QGuiApplication::platformName() == "xcb" && window->screen()) {
    QRect r = window->frameGeometry();
    picture = window->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height());
  }
  if (picture.isNull()) picture = window->grab();
  return !picture.isNull() && picture.save(path, "PNG");
}

void CScriptRunner::Finish(int status) {
  if (finished_) return;
  // Set before anything below can process events: a timer or a nested dialog loop that gets its
  // turn then finds finished_ true and starts no further command, and a second Finish returns at
  // once.
  finished_ = true;
  timer_.stop();
  status = std::max(status, loadStatus_);
  CMainFrame* frame = ui_.Frame();
  // The picture is taken before the dialogs are closed, so a dialog the script left open is still
  // in it.
  if (!screenshot_.isEmpty() && frame && frame->isVisible()) {
    if (!TakeScreenshot(frame, screenshot_)) {
      out_ << "script: error cannot write the screenshot " << screenshot_.toStdString() << std::endl;
      status = 1;
    }
  }
  // Modal dialogs end first, so that their loops return to the main one.
  while (QWidget* modal = QApplication::activeModalWidget()) {
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
    QCoreApplication::processEvents();
    // The same dialog is still on top after its events were processed, so it refused to close.
    // Without this test the loop would never end.
    if (QApplication::activeModalWidget() == modal) break;
  }
  QCoreApplication::exit(status);
}

void CScriptRunner::OnPrompt(const CScriptedPrompt::Record& record) {
  CMainFrame* frame = ui_.Frame();
  if (promptShot_.empty() || !frame) return;
  const QString path = QString::fromStdString(promptShot_);
  // One request pictures one prompt; the next prompt finds the path empty and shows no box.
  promptShot_.clear();
  // The box stands over the dialog that asked (or the frame) and is pictured
  // once the event loop has drawn it, after the question has returned with
  // its scripted answer; then it goes.
  QWidget* asker = QApplication::activeModalWidget();
  auto* box = new QMessageBox(asker ? asker : frame);
  box->setAttribute(Qt::WA_DeleteOnClose);
  FillPromptBox(*box, "Wrenfield", record.request);
  // The box must not be modal: it only illustrates a question already answered, and a modal one
  // would become the target of the script's next keys and clicks.
  box->setWindowModality(Qt::NonModal);
  box->show();
  // The box deletes itself on closing and also goes with its parent, so it may be gone when the
  // timer fires. The guarded pointer is null then.
  QPointer<QMessageBox> alive(box);
  QTimer::singleShot(300, this, [this, frame, path, alive] {
    if (!alive) return;
    alive->raise();
    QCoreApplication::processEvents();
    if (TakeScreenshot(frame, path))
      out_ << "screenshot " << path.toStdString() << std::endl;
    else
      out_ << "script: error cannot write the screenshot " << path.toStdString() << std::endl;
    alive->close();
  });
}

// Runs the work after the given time and only then lets the script go on. Step has already armed
// timer_ for the next command, so it is stopped first; otherwise that command could overtake the
// work.
void CScriptRunner::Later(int milliseconds, std::function<void()> work) {
  timer_.stop();
  QTimer::singleShot(milliseconds, this, [this, work] {
    work();
    // The work may have ended the run through Error, and then no further step may be armed.
    if (!finished_) Next();
  });
}

// Holds the script until the debugged program has stopped, looking every 20 ms from the event loop
// so that the window stays alive. "waited" adds up the poll intervals, not measured time. When it
// reaches 10000 the Break command is sent once; "broke" is carried along so that it is not sent
// again, and the polling continues until the program stops.
void CScriptRunner::WaitForStop(int waited, bool broke) {
  timer_.stop();
  QTimer::singleShot(20, this, [this, waited, broke] {
    if (finished_) return;
    if (!app_.Debug().IsProgramRunning()) return Next();
    bool halted = broke;
    if (!halted && waited >= 10000) {
      ui_.Frame()->ExecuteCommand(33077);  // Break
      halted = true;
    }
    WaitForStop(waited + 20, halted);
  });
}

void CScriptRunner::WaitForBuild(int line, int waited) {
  // The next command waits, polled from the event loop, until the build
  // action ended and its lines reached the Build tab.
  timer_.stop();
  // With no build running the first poll, after 20 ms, already goes on. The limit of 600000 is ten
  // minutes of poll intervals, that is 30000 polls.
  QTimer::singleShot(20, this, [this, line, waited] {
    if (finished_) return;
    CMainFrame* frame = ui_.Frame();
    if (!frame->BuildThread().IsRunning()) {
      frame->OutputBar()->Window().Flush();
      return Next();
    }
    if (waited >= 600000) return Error(line, "wait-build: the build did not end");
    WaitForBuild(line, waited + 20);
  });
}

void CScriptRunner::PrintLayout(QWidget* frame) {
  // Rectangles in the screenshot's coordinates: the frame's outer corner is 0 0.
  QPoint origin = frame->frameGeometry().topLeft();
  out_ << "layout frame 0 0 " << frame->frameGeometry().width() << " "
       << frame->frameGeometry().height() << std::endl;
  QList<QWidget*> bars;
  for (QToolBar* b : frame->findChildren<QToolBar*>()) bars << b;
  for (QDockWidget* b : frame->findChildren<QDockWidget*>()) bars << b;
  for (QWidget* b : bars) {
    // Both points are global, so their difference is relative to the frame's outer corner: a bar
    // at 104,120 in a frame at 100,50 is printed as 4 70.
    QRect r(b->mapToGlobal(QPoint(0, 0)) - origin, b->size());
    out_ << "layout " << b->objectName().toStdString() << " " << r.x() << " " << r.y() << " "
         << r.width() << " " << r.height() << (b->isVisible() ? " shown" : " hidden") << std::endl;
  }
}

// Finds the control by its object name and sets it as a user would, with the signals a user's
// action gives. False means no such control or a value it does not take. The order of the tests
// matters: check boxes and radio buttons are also QAbstractButtons and must be handled before the
// general button case at the end, which takes only "click".
bool CScriptRunner::SetControl(QWidget* sheet, const std::string& id, const std::string& value) {
  QString text = QString::fromStdString(value);
  QWidget* w = sheet->findChild<QWidget*>(QString::fromStdString(id));
  if (!w) return false;
  if (auto* box = qobject_cast<QCheckBox*>(w)) {
    if (value != "0" && value != "1") return false;
    // A click, not setChecked, so that the handlers of clicked() run too. A box already in the
    // wanted state is left alone, as a click would reverse it.
    if (box->isChecked() != (value == "1")) box->click();
    return true;
  }
  // A radio button can only be switched on. Any value but "1" falls through to the button case,
  // where "click" works and "0" is refused.
  if (auto* radio = qobject_cast<QRadioButton*>(w); radio && value == "1") {
    radio->click();
    return true;
  }
  if (auto* spin = qobject_cast<QSpinBox*>(w)) {
    bool ok = false;
    int v = text.toInt(&ok);
    if (!ok) return false;
    spin->setValue(v);  // clamped to its range, as typing is
    return true;
  }
  if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
    if (plain->isReadOnly()) return false;
    plain->setPlainText(text);
    return true;
  }
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    edit->setText(text);
    // setText does not send editingFinished, which Qt gives only on Enter or loss of focus, so it
    // is sent by hand for the handlers that wait for it.
    emit edit->editingFinished();
    return true;
  }
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    // An entry by its text, or by its position ("#3").
    int index = value.size() > 1 && value[0] == '#' ? text.mid(1).toInt() : combo->findText(text);
    // Positions count from 0, so "#3" is the fourth entry. A text that is not in the list gives
    // -1; an editable box then takes it as typed text, any other refuses it.
    if (index < 0 || index >= combo->count()) {
      if (!combo->isEditable()) return false;
      combo->setCurrentIndex(-1);
      combo->setEditText(text);
      emit combo->lineEdit()->editingFinished();
      return true;
    }
    combo->setCurrentIndex(index);
    // Changing the index by code sends no activated signal, which Qt keeps for a user's choice, so
    // it is added here.
    emit combo->activated(index);
    return true;
  }
  if (auto* list = qobject_cast<QListWidget*>(w)) {
    QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    if (found.isEmpty()) return false;
    list->setCurrentItem(found.first());
    return true;
  }
  if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    if (value != "click") return false;
    button->click();
    return true;
  }
  return false;
}

void CScriptRunner::Step() {
  if (finished_) return;
  if (next_ >= commands_.size()) {
    Finish(0);
    return;
  }
  // The command is not taken yet: next_ stays where it is, and the same command is tried again 10
  // ms later.
  if (app_.Debug().IsStarting()) return Next(10);  // a debug start's wait runs timers
  if (DebugScriptVerbTyping()) return Next(10);     // watch-add's entry is not typed into yet
  // next_ moves on before the command runs because Step can be entered again from within Run: a
  // command that opens a modal dialog stays in the dialog's event loop, where the timer calls Step
  // for the following command. That is how a script operates a dialog whose opening command has
  // not returned.
  const ScriptCommand& c = commands_[next_++];
  Next();  // due before the command runs: a modal dialog does not stop the script
  Run(c);
}

// Carries out one command. The next one is already due when this starts, so a verb that must hold
// the script back replaces that appointment through Next, Later or one of the WaitFor functions,
// and a failing verb ends the run through Error.
void CScriptRunner::Run(const ScriptCommand& c) {
  CMainFrame* frame = ui_.Frame();
  const std::string& a0 = c.args.empty() ? std::string() : c.args[0];
  // The whole text must be a number: "12ab" and an empty text give false.
  auto number = [](const std::string& s, int& out) {
    bool ok = false;
    out = QString::fromStdString(s).toInt(&ok);
    return ok;
  };
  if (c.verb == "command") {
    int id = 0;
    // A positive number is the command id itself. Anything else is looked up as an entry's text,
    // first by the frame and then in the menus as they stand.
    uint32_t command = number(a0, id) && id > 0 ? uint32_t(id)
                                                : frame->FindCommandByText(QString::fromStdString(a0));
    if (command == 0) command = MenuBarCommand(*frame, QString::fromStdString(a0));
    if (command == 0) return Error(c.line, "command " + a0 + ": no such entry");
    // The enabled states are refreshed first, since earlier commands may have changed what is
    // allowed; a disabled entry is then an error, just as a user could not choose it.
    frame->UpdateAllCommands();
    if (!frame->CommandState(command).enabled)
      return Error(c.line, "command " + a0 + ": the entry is disabled");
    frame->ExecuteCommand(command);
    // The command may have set the debugged program going. If it did not, the first poll lets the
    // script continue after 20 ms.
    if (app_.Debug().IsDebugSessionActive()) WaitForStop(0, false);
  } else if (c.verb == "open") {
    if (!app_.OpenDocumentFile(a0)) {
      CDocTemplate* source = app_.DocManager().FindTemplate(IDR_SOURCETYPE);
      const std::string reason = source ? source->LastOpenFailure() : std::string();
      return Error(c.line, "open " + a0 + ": cannot open the file" + (reason.empty() ? "" : " (" + reason + ")"));
    }
  } else if (c.verb == "open-project") {
    if (!app_.OpenProject(a0)) return Error(c.line, "open-project " + a0 + ": cannot open the project");
    // The menu's Open Project refreshes the workspace bar in its own handler. This verb goes
    // directly to the application, so it has to do so itself.
    frame->WorkspaceBar()->RefreshProject();
    frame->ScheduleUpdate();
  } else if (c.verb == "keys") {
    QKeySequence keys(QString::fromStdString(a0));
    if (keys.isEmpty() || keys[0].key() == Qt::Key_unknown)
      return Error(c.line, "keys " + a0 + ": not a key sequence");
    // A sequence may hold several chords, such as "Ctrl+K, Ctrl+C". The target is looked up for
    // each one, because the chord before may have moved the focus or opened a menu.
    for (int i = 0; i < keys.count(); ++i)
      QTest::keyClick(KeyTarget(frame), keys[i].key(), keys[i].keyboardModifiers());
  } else if (c.verb == "type") {
    // Printable ASCII as its keys; any other character as a key event that
    // carries only its text, as an input method or a foreign keyboard gives
    // it (the test library's key table knows ASCII only and asserts).
    const QString text = QString::fromUtf8(a0.data(), static_cast<qsizetype>(a0.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QChar ch = text.at(i);
      if (ch.unicode() >= 0x20 && ch.unicode() < 0x7F) {
        QTest::keyClick(KeyTarget(frame), ch.toLatin1());
        continue;
      }
      if (ch == QChar('\t')) {
        QTest::keyClick(KeyTarget(frame), Qt::Key_Tab);
        continue;
      }
      // A character outside the basic plane is two QChars, which must travel in one event to stay
      // one character. For such a pair at i = 3, size is 2, i becomes 4 below and the loop goes on
      // at 5.
      const qsizetype size = ch.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
      const QString one = text.mid(i, size);
      i += size - 1;
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, one);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, one);
      QApplication::sendEvent(KeyTarget(frame), &press);
      QApplication::sendEvent(KeyTarget(frame), &release);
    }
  } else if (c.verb == "screenshot-prompt") {
    // The path waits for the next prompt, where OnPrompt uses it up, so this verb stands before
    // the command that asks. A second one before any prompt replaces the first.
    promptShot_ = a0;
  } else if (c.verb == "answer") {
    PromptAnswer answer;
    if (!ParseAnswer(a0, answer)) return Error(c.line, "answer " + a0 + ": not yes, no, cancel or ok");
    // Has to come before the command that raises the question, since the prompt is answered
    // without waiting for the script.
    prompt_.QueueAnswer(answer);
  } else if (c.verb == "click") {
    QWidget* window = QApplication::activeModalWidget();
    if (!window) window = QApplication::activeWindow();
    QAbstractButton* found = nullptr;
    if (window) {
      for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (b->isVisible() && b->isEnabled() && Plain(b->text()) == QString::fromStdString(a0)) {
          found = b;
          break;
        }
      }
    }
    if (!found) return Error(c.line, "click " + a0 + ": no such button in the active dialog");
    // If the button opens a modal dialog, this call returns only when that dialog ends; the script
    // goes on meanwhile through the step already armed.
    found->click();
  } else if (c.verb == "wait-idle") {
    // The entries' pass now; the next step after the events already queued.
    frame->UpdateAllCommands();
    Later(0, [] {});
  } else if (c.verb == "wait") {
    int ms = 0;
    if (!number(a0, ms) || ms < 0 || ms > 600000)
      return Error(c.line, "wait " + a0 + ": not a time in milliseconds");
    Next(ms);
  } else if (c.verb == "resize") {
    int w = 0, h = 0;
    if (!number(c.args[0], w) || !number(c.args[1], h) || w < 100 || h < 100 || w > 10000 || h > 10000)
      return Error(c.line, "resize: not a size");
    // Leaves the maximized or minimized state first, so that the size applies to the normal
    // window.
    frame->showNormal();
    frame->resize(w, h);
  } else if (c.verb == "print-output") {
    int tab = -1, index = 0;
    // A tab is given by its position from 0 or by its name; 0 is the Build tab. The range is
    // checked after both attempts.
    if (number(a0, index)) tab = index;
    for (int t = 0; t < kOutputTabs; ++t) {
      if (a0 == OutputTabName(t)) tab = t;
    }
    if (tab < 0 || tab >= kOutputTabs) return Error(c.line, "print-output " + a0 + ": no such tab");
    // Lines still waiting to enter the lists are put there first, so the count and the text
    // printed are complete.
    frame->OutputBar()->Window().Flush();
    const auto& lines = frame->OutputBar()->Lines(tab).Lines();
    out_ << "output " << OutputTabName(tab) << " (" << lines.size() << " lines)" << std::endl;
    for (const OutputLine& l : lines) out_ << "  " << l.text << std::endl;
  } else if (c.verb == "screenshot") {
    // Taken once the window has painted what the earlier steps changed.
    frame->UpdateAllCommands();
    // The work runs after Run has returned, so the lambda takes copies of the line number and the
    // path.
    int line = c.line;
    Later(50, [this, frame, a0, line] {
      if (!TakeScreenshot(frame, QString::fromStdString(a0)))
        return Error(line, "screenshot " + a0 + ": cannot write the file");
      out_ << "screenshot " << a0 << std::endl;
    });
  } else if (c.verb == "select-tab") {
    QTabWidget* tabs = a0 == "Output" ? frame->OutputBar()->Tabs()
                       : a0 == "Project Space" ? frame->WorkspaceBar()->Tabs()
                                               : nullptr;
    // A debug bar's tabs (Watch, Variables, Stack, Target, Memory) by the bar's name.
    for (QDockWidget* bar : frame->findChildren<QDockWidget*>())
      if (tabs == nullptr && bar->objectName().toStdString() == a0) tabs = bar->findChild<QTabWidget*>();
    if (!tabs) return Error(c.line, "select-tab " + a0 + ": no such bar");
    int index = -1;
    for (int t = 0; t < tabs->count(); ++t) {
      if (tabs->tabText(t).toStdString() == c.args[1]) index = t;
    }
    if (index < 0) return Error(c.line, "select-tab " + a0 + " " + c.args[1] + ": no such tab");
    tabs->setCurrentIndex(index);
  } else if (c.verb == "options-page") {
    COptionsPropertySheet* sheet = frame->OptionsSheet();
    if (!sheet) return Error(c.line, "options-page " + a0 + ": the options sheet is not open");
    if (!sheet->SelectPage(QString::fromStdString(a0)))
      return Error(c.line, "options-page " + a0 + ": no such page");
  } else if (c.verb == "set-control") {
    QWidget* sheet = frame->OptionsSheet();
    // Without an open options sheet the Find in Files dialog is meant. The frame knows that dialog
    // only while OnFindInFiles is inside its exec, so this works from the nested event loop.
    if (!sheet) sheet = frame->FindInFilesDialog();
    if (!sheet) return Error(c.line, "set-control " + a0 + ": the options sheet is not open");
    if (!SetControl(sheet, a0, c.args[1]))
      return Error(c.line, "set-control " + a0 + " " + c.args[1] + ": no such control or value");
  } else if (c.verb == "wait-build") {
    WaitForBuild(c.line, 0);
  } else if (c.verb == "load-browse") {
    // The class view shows the files' classes; a file that cannot be read
    // gives its line in the Build tab.
    for (const std::string& message : frame->WorkspaceBar()->ClassView()->LoadBrowseFiles(c.args))
      frame->OutputBar()->AddText(0, message);
  } else if (c.verb == "settings-page") {
    CProjectPropertiesSheet* sheet = frame->ProjectSheet();
    if (!sheet) return Error(c.line, "settings-page " + a0 + ": the project settings sheet is not open");
    if (!sheet->SelectPage(QString::fromStdString(a0)))
      return Error(c.line, "settings-page " + a0 + ": no such page");
  } else if (c.verb == "settings-control") {
    CProjectPropertiesSheet* sheet = frame->ProjectSheet();
    if (!sheet) return Error(c.line, "settings-control " + a0 + ": the project settings sheet is not open");
    // Some ids repeat on several pages (2730, 2691): the current page's is meant.
    QWidget* page = sheet->Tabs()->currentWidget();
    // The current page is tried first. If it has no such control, or the control refuses the
    // value, the whole sheet is searched, where the id may belong to another page.
    if (!(page && SetControl(page, a0, c.args[1])) && !SetControl(sheet, a0, c.args[1]))
      return Error(c.line, "settings-control " + a0 + " " + c.args[1] + ": no such control or value");
  } else if (c.verb == "tool-lines") {
    std::ifstream in(a0, std::ios::binary);
    if (!in) return Error(c.line, "tool-lines " + a0 + ": cannot read the file");
    // Feeds the file to the output line by line, as a tool's own lines would come. The file is
    // opened as binary, so a carriage return before the line feed stays in the line.
    for (std::string l; std::getline(in, l);) AddToolOutputLine(l.c_str());
  } else if (c.verb == "wait-search") {
    // Waits inside this call for up to 60000 ms, unlike wait-build, which polls from the event
    // loop. The flush then brings the last hits into the tab before the next command reads it.
    if (!frame->FindRunner()->Wait(60000)) return Error(c.line, "wait-search: the search did not end");
    frame->OutputBar()->Window().Flush();
  } else if (c.verb == "tree-item") {
    CWorkspaceTreeView* tree = frame->WorkspaceBar()->Tree();
    CTreeItems* items = tree->Items();
    int found = CTreeItems::kNone;
    // A tree without items gives an empty work list and so ends in the "no such item" error. The
    // search takes from the end of the list, so of several items with the same text at the top
    // level the last one is found.
    std::vector<int> work(items ? items->TopLevel() : std::vector<int>{});
    while (!work.empty() && found == CTreeItems::kNone) {
      int id = work.back();
      work.pop_back();
      if (items->Get(id)->text == a0) found = id;
      work.insert(work.end(), items->Get(id)->children.begin(), items->Get(id)->children.end());
    }
    if (found == CTreeItems::kNone) return Error(c.line, "tree-item " + a0 + ": no such item");
    const std::string& act = c.args[1];
    // Selected before the action, because the tree's own commands, such as Compile and Remove,
    // work on the selected item.
    tree->SelectItem(found);
    tree->setFocus();
    QModelIndex index = tree->ItemModel()->IndexOf(found);
    if (act == "expand" || act == "collapse") {
      tree->setExpanded(index, act == "expand");
    } else if (act == "open") {
      if (tree->onOpenItem) tree->onOpenItem(found);
    } else if (act == "menu") {
      QPoint at = tree->ItemRect(found).center();
      // A result of 0 means there is no menu at that place; nothing is shown then, and it is no
      // error. An open popup receives the script's next keys through KeyTarget.
      if (uint32_t menu = frame->WorkspaceBar()->ContextMenuAt(at))
        frame->ShowContextMenu(menu, tree->viewport()->mapToGlobal(at));
    } else if (act != "select") {
      return Error(c.line, "tree-item " + a0 + " " + act + ": not select, expand, collapse, menu or open");
    }
  } else if (c.verb == "dialog-control") {
    QWidget* dialog = QApplication::activeModalWidget();
    // A list of several selectable items: the entry's selection toggles.
    auto* multi = dialog ? dialog->findChild<QListWidget*>(QString::fromStdString(a0)) : nullptr;
    if (multi && multi->selectionMode() == QAbstractItemView::MultiSelection) {
      QList<QListWidgetItem*> found = multi->findItems(QString::fromStdString(c.args[1]), Qt::MatchExactly);
      if (found.isEmpty()) return Error(c.line, "dialog-control " + a0 + " " + c.args[1] + ": no such entry");
      // Naming the same entry twice therefore puts it back as it was. Other entries keep their
      // selection.
      found.first()->setSelected(!found.first()->isSelected());
    } else if (!dialog || !SetControl(dialog, a0, c.args[1]))
      return Error(c.line, "dialog-control " + a0 + " " + c.args[1] + ": no such control or value");
  } else if (c.verb == "show-menu") {
    QAction* found = nullptr;
    for (QAction* a : frame->menuBar()->actions())
      if (a->menu() && Plain(a->text()) == QString::fromStdString(a0)) found = a;
    if (!found) return Error(c.line, "show-menu " + a0 + ": no such menu");
    frame->UpdateAllCommands();
    // Opens the menu as a click on it would, so that following keys go to the popup. The entries
    // were refreshed just before, so they show their present state.
    frame->menuBar()->setActiveAction(found);
  } else if (c.verb == "output-line") {
    // A person's double click on the line: the tab shown, the line scrolled
    // into sight, the click at its middle, no button held after it.
    COutputBar* bar = frame->OutputBar();
    int tab = -1;
    for (int t = 0; t < kOutputTabs; ++t)
      if (OutputTabName(t) == a0) tab = t;
    if (tab < 0) return Error(c.line, "output-line " + a0 + ": no such tab");
    bar->Window().Flush();
    COutputList* list = bar->List(tab);
    const auto& lines = list->Lines().Lines();
    int row = -1;
    // The first line that contains the given text anywhere is taken, so a script can name a part
    // such as the file and line number.
    for (std::size_t i = 0; i < lines.size() && row < 0; ++i)
      if (lines[i].text.find(c.args[1]) != std::string::npos) row = static_cast<int>(i);
    if (row < 0) return Error(c.line, "output-line " + a0 + " " + c.args[1] + ": no such line");
    bar->show();
    bar->SelectTab(tab);
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    // Lets the bar appear and the list scroll before the line's rectangle is read; otherwise the
    // click could land on the place where the line was before.
    QApplication::processEvents();
    const QPoint at = list->visualRect(index).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    // The double click's second press ends in a release, as a person's does:
    // a button left held would keep the keys typed next from the editor.
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
  } else if (c.verb == "choose-folder") {
    // The frame keeps a pointer to the chooser after this call, so the object has to outlive it. A
    // later choose-folder changes the folder of this same object.
    static CScriptFolderChooser chooser;
    chooser.folder = a0;
    frame->SetFolderChooser(&chooser);
  } else if (c.verb == "print-layout") {
    Later(20, [this, frame] { PrintLayout(frame); });
  } else if (c.verb == "quit") {
    // No further command may start while the frame closes, which can run an event loop of its own
    // for its questions.
    timer_.stop();
    QString shot = screenshot_;
    if (!shot.isEmpty() && !TakeScreenshot(frame, shot)) {
      out_ << "script: error cannot write the screenshot " << shot.toStdString() << std::endl;
      // Ends directly instead of through Finish, which would try the same failed picture again
      // because screenshot_ is still set.
      finished_ = true;
      QCoreApplication::exit(1);
      return;
    }
    // The picture is already written, so Finish must not take it a second time.
    screenshot_.clear();
    frame->close();
    // The frame can refuse to close, for example when a question about unsaved documents is
    // answered with Cancel. The script then ends with an error instead of a normal exit.
    if (frame->isVisible()) return Error(c.line, "quit: the main window stayed open");
    Finish(0);
  } else if (IsDebugScriptVerb(c.verb)) {
    std::string error;
    if (!RunDebugScriptVerb(*frame, c, out_, error)) return Error(c.line, error);
  } else if (IsEditorScriptVerb(c.verb)) {
    // These verbs work on the view of the active document window, so a script has to open a
    // document before it uses them.
    QMdiSubWindow* sub = frame->MdiArea()->activeSubWindow();
    CLucidTextView* view = sub != nullptr ? CChildFrame::ActiveViewOf(sub->widget()) : nullptr;
    if (view == nullptr) return Error(c.line, c.verb + ": no editor view is active");
    std::string error;
    if (!RunEditorScriptVerb(*view, c, error, &out_)) return Error(c.line, error);
  }
}

}  // namespace ide
