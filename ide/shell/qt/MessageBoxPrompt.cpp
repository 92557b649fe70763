// Message boxes of the prompt seam.
#include "ide/shell/qt/MessageBoxPrompt.h"

#include <QMessageBox>
#include <QThread>

namespace ide {

// Shows questions as message boxes on the thread that owns the window, whichever thread asks. A
// call from that thread runs directly, while one from another thread is queued to it and blocks
// until the answer is stored. FillPromptBox turns the request into box settings, and AskHere turns
// the pressed button back into an answer.
PromptAnswer AskOnThreadOf(QObject* owner, IPrompt& prompt, const PromptRequest& request) {
  if (QThread::currentThread() == owner->thread()) return prompt.Ask(request);
  PromptAnswer answer = DefaultAnswer(request.buttons);
  QMetaObject::invokeMethod(owner, [&] { answer = prompt.Ask(request); },
                            Qt::BlockingQueuedConnection);
  return answer;
}

PromptAnswer CMessageBoxPrompt::Ask(const PromptRequest& request) {
  // The direct path is needed as well as quick: a blocking queued call to the caller's own thread
  // would deadlock.
  if (QThread::currentThread() != thread()) {
    // The default stands if the call cannot be delivered. The lambda may write to this local by
    // reference because the worker stays in this function until the call has run.
    PromptAnswer answer = DefaultAnswer(request.buttons);
    QMetaObject::invokeMethod(this, [&] { answer = AskHere(request); },
                              Qt::BlockingQueuedConnection);
    return answer;
  }
  return AskHere(request);
}

void FillPromptBox(QMessageBox& box, const QString& title, const PromptRequest& request) {
  // Set before the text, so that a message containing something like "<b>" is shown as written and
  // not taken for markup.
  box.setTextFormat(Qt::PlainText);
  box.setWindowTitle(request.caption.empty() ? title : QString::fromStdString(request.caption));
  box.setText(QString::fromStdString(request.text));
  switch (request.icon) {
    case PromptIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case PromptIcon::Information: box.setIcon(QMessageBox::Information); break;
    case PromptIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case PromptIcon::Question: box.setIcon(QMessageBox::Question); break;
    case PromptIcon::Error: box.setIcon(QMessageBox::Critical); break;
  }
  switch (request.buttons) {
    case PromptButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case PromptButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case PromptButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case PromptButtons::YesNoCancel:
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      break;
  }
}

PromptAnswer CMessageBoxPrompt::AskHere(const PromptRequest& request) {
  QMessageBox box(parent_);
  FillPromptBox(box, title_, request);
  switch (box.exec()) {
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    case QMessageBox::Cancel: return PromptAnswer::Cancel;
    case QMessageBox::Ok: return PromptAnswer::Ok;
    default:  // closed with Escape or the window's close button
      // Leaving without a button counts as the most cautious answer the buttons offer: Cancel
      // where there is one, No for YesNo, and Ok when nothing else can be answered.
      return request.buttons == PromptButtons::Ok ? PromptAnswer::Ok
             : request.buttons == PromptButtons::YesNo ? PromptAnswer::No
                                                       : PromptAnswer::Cancel;
  }
}

}  // namespace ide
