// The user-interface thread seam over Qt: Post is a queued
// QMetaObject::invokeMethod, RunUntil a QEventLoop with a deadline that
// ends as soon as the condition holds after a posted call.
#pragma once

#include <QObject>

#include "ide/shell/core/UiThread.h"

namespace ide {

class CQtUiThread : public QObject, public IUiThread {
  Q_OBJECT
 public:
  explicit CQtUiThread(QObject* parent = nullptr) : QObject(parent) {}
  void Post(std::function<void()> work) override;
  bool RunUntil(const std::function<bool()>& done, int timeoutMs) override;
  bool IsUiThread() const override;

 signals:
  void Ran();  // a posted call ran
};

// The program's one instance, made on first use (on the user-interface
// thread) as a child of the application object.
CQtUiThread& QtUiThread();

}  // namespace ide
