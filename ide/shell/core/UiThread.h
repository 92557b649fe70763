// The seam to the user-interface thread. Workers hand their results to it
// with Post; a wait on it (a holder's Wait or Stop, a search being
// cancelled) runs its event loop until a condition holds, so that whatever
// a worker posts meanwhile (a question, an output line) is handled. The Qt
// program posts with a queued QMetaObject::invokeMethod and waits in a
// QEventLoop; CQueueUiThread is the same contract over a plain queue, for
// tests and tools that have no Qt event loop.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace ide {

class IUiThread {
 public:
  virtual ~IUiThread() = default;
  // From any thread: `work` runs later on the user-interface thread, in
  // the order posted.
  virtual void Post(std::function<void()> work) = 0;
  // On the user-interface thread: handles posted work (and, in Qt, every
  // other event) until `done` holds or `timeoutMs` passed (-1: no limit).
  // True when `done` held. `done` is tested after each handled item.
  virtual bool RunUntil(const std::function<bool()>& done, int timeoutMs) = 0;
  // Whether the calling thread is the user-interface thread.
  virtual bool IsUiThread() const = 0;
};

// Posted work in a locked queue, run by whoever calls RunUntil or
// RunPending on the thread that made the object.
class CQueueUiThread : public IUiThread {
 public:
  CQueueUiThread() : owner_(std::this_thread::get_id()) {}
  void Post(std::function<void()> work) override;
  bool RunUntil(const std::function<bool()>& done, int timeoutMs) override;
  bool IsUiThread() const override { return std::this_thread::get_id() == owner_; }
  // Runs what is queued now; the number of items run.
  int RunPending();

 private:
  std::thread::id owner_;
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace ide
