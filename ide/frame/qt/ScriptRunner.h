// Runs a `--script` from the event loop, one command per step. The next
// step is due before a command runs, so a command that opens a modal dialog
// does not stop the script: the dialog's own event loop runs the next
// steps (an "answer", a "click"). An error prints "script LINE: error TEXT"
// and ends the run with status 1 after the screenshot.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <ostream>

#include "ide/shell/core/IPrompt.h"
#include "ide/shell/core/IdeApp.h"
#include "ide/shell/core/ScriptParser.h"
#include "ide/frame/qt/IdeUi.h"

namespace ide {

// "prompt CAPTION: TEXT -> ANSWER", the line a scripted prompt prints.
void PrintPromptLine(std::ostream& out, const CScriptedPrompt::Record& record);

class CScriptRunner : public QObject {
  Q_OBJECT
 public:
  CScriptRunner(CIdeApp& app, CIdeUi& ui, CScriptedPrompt& prompt, std::ostream& out);

  // The verbs of this runner's parser (later parts of the IDE add theirs).
  CScriptParser& Parser() { return parser_; }
  // Parses the script; the errors are printed. False when any line failed:
  // then nothing runs and the run ends with status 1 after the screenshot.
  bool Load(const std::string& text);
  // Starts stepping; at the end the screenshot is written (when a path is
  // given) and the application's event loop exits with the run's status.
  void Start(const QString& screenshotPath);

  // The main window's picture: under X the screen area it covers (dialogs
  // over it included), elsewhere the window's own rendering.
  static bool TakeScreenshot(QWidget* window, const QString& path);
  // Told of every question the script's prompt answered. After
  // "screenshot-prompt FILE" the next one is drawn as its message box over
  // the main window and pictured into FILE, then the box goes (the
  // question keeps its scripted answer).
  void OnPrompt(const CScriptedPrompt::Record& record);

 private:
  void Step();
  void Run(const ScriptCommand& c);
  void Error(int line, const std::string& text);
  void Finish(int status);
  void Next(int milliseconds = 0) { timer_.start(milliseconds); }
  // Runs `work` after `milliseconds` of the event loop, then the next step
  // (no step runs in between).
  void Later(int milliseconds, std::function<void()> work);
  void PrintLayout(QWidget* frame);
  // While a debug session's target runs, the next step waits for its stop;
  // after 10 s the run is broken off (Break) and waited for again.
  void WaitForStop(int waited, bool broke);
  void WaitForBuild(int line, int waited);
  // Sets a control of the options sheet by its id: a check box to 0 or 1,
  // an edit's text, a combo's or list's entry by text, a button by "click".
  static bool SetControl(QWidget* sheet, const std::string& id, const std::string& value);

  CIdeApp& app_;
  CIdeUi& ui_;
  CScriptedPrompt& prompt_;
  std::ostream& out_;
  CScriptParser parser_;
  std::vector<ScriptCommand> commands_;
  std::size_t next_ = 0;
  QString screenshot_;
  QTimer timer_;
  bool finished_ = false;
  int loadStatus_ = 0;  // 1 when the script did not parse
  std::string promptShot_;  // the picture of the next question, when armed
};

}  // namespace ide
