// Posted calls and waits on the Qt event loop.
#include "ide/shell/qt/QtUiThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <memory>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace ide {
namespace {

// Qt's event queue hands a posted call from the poster to this thread
// under its own lock, which ThreadSanitizer cannot see in an
// uninstrumented Qt: the handover is told to it here.
void HandOver(void* what) {
#if defined(__SANITIZE_THREAD__)
  __tsan_release(what);
#else
  (void)what;
#endif
}

void TakeOver(void* what) {
#if defined(__SANITIZE_THREAD__)
  __tsan_acquire(what);
#else
  (void)what;
#endif
}

}  // namespace

void CQtUiThread::Post(std::function<void()> work) {
  auto posted = std::make_shared<std::function<void()>>(std::move(work));
  HandOver(posted.get());
  QMetaObject::invokeMethod(
      this,
      [this, posted] {
        TakeOver(posted.get());
        (*posted)();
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
