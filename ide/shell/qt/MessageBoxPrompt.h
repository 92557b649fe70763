// The prompt seam over QMessageBox (plain text, never markup). A question
// asked from a worker thread is carried to the user-interface thread by a
// blocking queued call; the worker waits for the answer.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QWidget>

#include "ide/shell/core/IPrompt.h"

namespace ide {

class CMessageBoxPrompt : public QObject, public IPrompt {
  Q_OBJECT
 public:
  explicit CMessageBoxPrompt(QString appTitle) : title_(std::move(appTitle)) {}
  PromptAnswer Ask(const PromptRequest& request) override;
  void SetParentWindow(QWidget* parent) { parent_ = parent; }

 private:
  PromptAnswer AskHere(const PromptRequest& request);
  QString title_;
  QWidget* parent_ = nullptr;
};

// Sets up a message box as a question shows it: the caption (title when
// the request has none), the plain text, the icon and the buttons.
void FillPromptBox(QMessageBox& box, const QString& title, const PromptRequest& request);

// Forwards to another prompt on the thread of `owner` (blocking queued when
// called from another thread). The script runner's prompt uses it.
PromptAnswer AskOnThreadOf(QObject* owner, IPrompt& prompt, const PromptRequest& request);

}  // namespace ide
