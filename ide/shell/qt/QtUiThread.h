// The user-interface thread seam over Qt: Post is a queued
// QMetaObject::invokeMethod, RunUntil a QEventLoop with a deadline that
// ends as soon as the condition holds after a posted call. While user
// input is held back (the debug start's wait), that loop leaves keys and
// clicks queued until the wait ended.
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
  // Whether RunUntil holds user input back; returns the previous setting.
  bool HoldUserInput(bool hold) {
    const bool was = holdUserInput_;
    holdUserInput_ = hold;
    return was;
  }

 signals:
  void Ran();  // a posted call ran

 private:
  bool holdUserInput_ = false;
};

// The program's one instance, made on first use (on the user-interface
// thread) as a child of the application object.
CQtUiThread& QtUiThread();

}  // namespace ide
