// Posted calls and waits on the Qt event loop.
#include "ide/shell/qt/QtUiThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace ide {

void CQtUiThread::Post(std::function<void()> work) {
  QMetaObject::invokeMethod(
      this,
      [this, work = std::move(work)] {
        work();
        emit Ran();
      },
      Qt::QueuedConnection);
}

bool CQtUiThread::RunUntil(const std::function<bool()>& done, int timeoutMs) {
  if (done()) return true;
  QEventLoop loop;
  connect(this, &CQtUiThread::Ran, &loop, [&] {
    if (done()) loop.quit();
  });
  QTimer deadline;
  if (timeoutMs >= 0) {
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
  }
  loop.exec(holdUserInput_ ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
  return done();
}

bool CQtUiThread::IsUiThread() const {
  return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

CQtUiThread& QtUiThread() {
  static CQtUiThread* instance = new CQtUiThread(QCoreApplication::instance());
  return *instance;
}

}  // namespace ide
