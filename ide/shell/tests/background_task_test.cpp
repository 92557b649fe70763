// The thread holders over a stand-in task of the tests' own: a "tool" that
// starts `sleep 30` as a real child process under the run's token, a clean
// that waits on the token, and a two-second call that cannot be cut. The
// user-interface thread is the test's own thread with the plain queue.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "ide/shell/core/BackgroundTask.h"
#include "ide/shell/core/OutputWindow.h"

namespace ide {
namespace {

using namespace std::chrono_literals;

std::atomic<int> g_tasksMade{0};
std::atomic<int> g_tasksDeleted{0};
COutputWindow* g_output = nullptr;

// What a builder does, in small: each action holds the global lock.
class CStandInTask : public CBackgroundTask {
 public:
  CStandInTask() : serial(++g_tasksMade) {}
  ~CStandInTask() override { ++g_tasksDeleted; }
  void Cancel() override {
    if (g_output) {
      g_output->AddLine(0, "Cancelled by user...");
      g_output->AddLine(0, "");
    }
  }
  // A tool: a child process that runs for 30 s unless its group is ended.
  int Action1() override {
    std::lock_guard<std::mutex> hold(GlobalLock());
    platform::ProcessStart start{"sleep", {"sleep", "30"}, {}, -1, -1, -1, {}};
    if (!Token().StartChild(child, start)) return 9;
    childGroup = child.pid();
    auto status = Token().WaitChild(child);
    return status && status->success() ? 0 : 1;
  }
  // A call that cannot be interrupted.
  int Action2() override {
    std::lock_guard<std::mutex> hold(GlobalLock());
    std::this_thread::sleep_for(2s);
    return 2;
  }
  // Clean: waits on the token.
  int Action3() override {
    std::lock_guard<std::mutex> hold(GlobalLock());
    return Token().WaitFor(30s) ? 30 : 3;
  }
  // Ends at once.
  int Action4() override { return 4; }

  int serial;
  platform::ChildProcess child;
  std::atomic<pid_t> childGroup{-1};
};

CBackgroundTask* MakeStandIn() { return new CStandInTask; }

class TaskThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTaskFactory(TaskKind::Build, &MakeStandIn);
    RegisterTaskFactory(TaskKind::Debug, &MakeStandIn);
    g_output = &output;
  }
  void TearDown() override {
    build.Stop();
    build.ReleaseTask();
    g_output = nullptr;
  }

  // A completion callback that records how often and where it ran.
  CTaskThread::Callback Recorder() {
    return [this] {
      ++callbacks;
      callbackThread = std::this_thread::get_id();
      runningInCallback = build.IsRunning();
    };
  }
  bool GlobalLockFree() {
    if (!GlobalLock().try_lock()) return false;
    GlobalLock().unlock();
    return true;
  }
  CStandInTask* Task() { return static_cast<CStandInTask*>(build.GetTask()); }

  CQueueUiThread ui;
  COutputWindow output{ui};
  CBuildThread build{ui};
  int callbacks = 0;
  std::thread::id callbackThread;
  bool runningInCallback = true;
};

TEST_F(TaskThreadTest, StartNeedsATaskAndRefusesASecondActionWhileOneRuns) {
  EXPECT_FALSE(build.StartClean(Recorder()));  // no task yet
  EXPECT_EQ(build.LastResult(), -1);
  ASSERT_NE(build.GetTask(), nullptr);
  ASSERT_TRUE(build.StartClean(Recorder()));
  EXPECT_TRUE(build.IsRunning());
  EXPECT_FALSE(build.StartClean(Recorder()));
  EXPECT_FALSE(build.StartBuild(Recorder()));
  EXPECT_FALSE(build.ReleaseTask());
  EXPECT_TRUE(build.Stop());
  EXPECT_FALSE(build.Stop());
  EXPECT_EQ(callbacks, 1);
}

TEST_F(TaskThreadTest, NormalEndRunsTheCallbackOnceOnTheUiThreadAfterRunningCleared) {
  ASSERT_NE(build.GetTask(), nullptr);
  ASSERT_TRUE(build.StartRebuild(Recorder()));
  EXPECT_EQ(build.Wait(10000), WAIT_OBJECT_0);
  EXPECT_EQ(build.LastResult(), 4);
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(callbackThread, std::this_thread::get_id());
  EXPECT_FALSE(runningInCallback);
  ui.RunPending();
  EXPECT_EQ(callbacks, 1);
}

TEST_F(TaskThreadTest, StopEndsTheToolsProcessGroupAndFreesTheLock) {
  CStandInTask* task = Task();
  ASSERT_TRUE(build.StartCompile(Recorder()));
  // Wait until the tool runs.
  for (int i = 0; i < 500 && task->childGroup.load() <= 0; ++i) std::this_thread::sleep_for(10ms);
  pid_t group = task->childGroup.load();
  ASSERT_GT(group, 0);
  EXPECT_FALSE(GlobalLockFree());
  EXPECT_EQ(task->Token().ChildCount(), 1u);

  EXPECT_TRUE(build.Stop());
  EXPECT_FALSE(build.IsRunning());
  EXPECT_EQ(build.LastResult(), -1);
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(callbackThread, std::this_thread::get_id());
  EXPECT_TRUE(GlobalLockFree());
  EXPECT_EQ(kill(-group, 0), -1);  // no process of its group is left
  EXPECT_EQ(errno, ESRCH);
  const auto& lines = output.Tab(0).Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "Cancelled by user...");
  EXPECT_EQ(lines[1].text, "");
  // The worker's own end, still queued, adds no second callback.
  ui.RunPending();
  EXPECT_EQ(callbacks, 1);
}

TEST_F(TaskThreadTest, StopWaitsForACallThatCannotBeCutWhileTheUiAnswers) {
  ASSERT_NE(build.GetTask(), nullptr);
  std::vector<std::string> status;
  build.onStatus = [&](const std::string& s) { status.push_back(s); };
  ASSERT_TRUE(build.StartBuild(Recorder()));
  // A timer of the user-interface thread: a tick posted every 10 ms.
  std::atomic<bool> ticking{true};
  int ticks = 0;
  std::thread timer([&] {
    while (ticking) {
      ui.Post([&] { ++ticks; });
      std::this_thread::sleep_for(10ms);
    }
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(build.Stop());
  auto waited = std::chrono::steady_clock::now() - start;
  ticking = false;
  timer.join();
  EXPECT_GT(ticks, 20);  // the ticks ran while Stop waited
  EXPECT_GT(waited, 1s);
  EXPECT_EQ(status, (std::vector<std::string>{"Stopping...", ""}));
  EXPECT_EQ(build.LastResult(), -1);
  EXPECT_EQ(callbacks, 1);
  EXPECT_TRUE(GlobalLockFree());
}

TEST_F(TaskThreadTest, AStopThatComesWhileStopWaitsDoesNothingMore) {
  // Stop waits with the event loop running; a second Stop (a second click)
  // handled there is refused: the task's Cancel and the callback run once.
  ASSERT_NE(build.GetTask(), nullptr);
  ASSERT_TRUE(build.StartBuild(Recorder()));
  int nested = 0;
  bool nestedResult = true;
  ui.Post([&] {
    ++nested;
    EXPECT_TRUE(build.IsStopping());
    nestedResult = build.Stop();
  });
  EXPECT_TRUE(build.Stop());
  ui.RunPending();
  EXPECT_EQ(nested, 1);
  EXPECT_FALSE(nestedResult);
  EXPECT_EQ(callbacks, 1);
  std::vector<std::string> texts;
  for (const auto& l : output.Tab(0).Lines()) texts.push_back(l.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Cancelled by user...", ""}));
  EXPECT_FALSE(build.IsRunning());
  EXPECT_FALSE(build.IsStopping());
  EXPECT_TRUE(GlobalLockFree());
}

TEST_F(TaskThreadTest, ASecondBuildAfterTheFirstRunsOnANewTask) {
  int first = Task()->serial;
  ASSERT_TRUE(build.StartRebuild(Recorder()));
  EXPECT_EQ(build.Wait(), WAIT_OBJECT_0);
  int deleted = g_tasksDeleted;
  ASSERT_TRUE(build.ReleaseTask());
  EXPECT_EQ(g_tasksDeleted, deleted + 1);
  EXPECT_NE(Task()->serial, first);
  ASSERT_TRUE(build.StartRebuild(Recorder()));
  EXPECT_EQ(build.Wait(), WAIT_OBJECT_0);
  EXPECT_EQ(callbacks, 2);
}

TEST_F(TaskThreadTest, WaitTimesOutAndTheUiKeepsRunningPostedWork) {
  ASSERT_NE(build.GetTask(), nullptr);
  ASSERT_TRUE(build.StartClean(Recorder()));
  int posted = 0;
  ui.Post([&] { ++posted; });
  EXPECT_EQ(build.Wait(50), WAIT_TIMEOUT);
  EXPECT_EQ(posted, 1);
  EXPECT_TRUE(build.IsRunning());
  EXPECT_TRUE(build.Stop());
}

// A task that asks the user-interface thread a question and waits for the
// answer, as a worker's message box does.
class CAskingTask : public CBackgroundTask {
 public:
  explicit CAskingTask(IUiThread& ui) : ui_(ui) {}
  int Action1() override {
    std::promise<int> answer;
    ui_.Post([&answer] { answer.set_value(42); });
    return answer.get_future().get();
  }

 private:
  IUiThread& ui_;
};

TEST_F(TaskThreadTest, WaitAnswersAWorkersQuestion) {
  static CQueueUiThread* uiForTask = nullptr;
  uiForTask = &ui;
  RegisterTaskFactory(TaskKind::Debug, [] { return static_cast<CBackgroundTask*>(new CAskingTask(*uiForTask)); });
  CDebugThread debug(ui);
  CBackgroundTask* session = debug.GetTask();
  ASSERT_TRUE(debug.Start([session] { delete session; }));
  EXPECT_EQ(debug.Wait(10000), WAIT_OBJECT_0);  // no dead lock: Wait ran the question
  EXPECT_EQ(debug.LastResult(), 42);
  EXPECT_TRUE(debug.ReleaseTask());
}

TEST_F(TaskThreadTest, DestroyingAHolderStopsItsWorker) {
  int deleted = g_tasksDeleted;
  CBackgroundTask* task = nullptr;
  {
    CBuildThread local(ui);
    task = local.GetTask();
    ASSERT_NE(task, nullptr);
    ASSERT_TRUE(local.StartClean({}));
    EXPECT_FALSE(local.ReleaseTask());
  }
  EXPECT_TRUE(GlobalLockFree());
  ui.RunPending();  // the stopped run's end reaches nothing
  EXPECT_EQ(g_tasksDeleted, deleted);  // the holder stops; releasing is the frame's
  delete task;
}

TEST_F(TaskThreadTest, DebugHolderReleasesItsSessionOnceAndOnlyAfterTheWorkerEnded) {
  CDebugThread debug(ui);
  auto* session = static_cast<CStandInTask*>(debug.GetTask());
  ASSERT_NE(session, nullptr);
  int releases = 0;
  bool workerEndedAtRelease = false;
  auto release = [&] {
    ++releases;
    workerEndedAtRelease = !debug.IsRunning();
    delete session;
  };
  ASSERT_TRUE(debug.Start(release));
  EXPECT_FALSE(debug.Start(release));
  for (int i = 0; i < 500 && session->childGroup.load() <= 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(debug.Stop());
  EXPECT_EQ(releases, 1);
  EXPECT_TRUE(workerEndedAtRelease);
  EXPECT_TRUE(debug.ReleaseTask());  // the session went with the stop
  EXPECT_EQ(releases, 1);

  // A normal start: the worker does not release; ReleaseTask does.
  session = static_cast<CStandInTask*>(debug.GetTask());
  ASSERT_TRUE(debug.Start(release));
  EXPECT_FALSE(debug.ReleaseTask());
  for (int i = 0; i < 500 && session->childGroup.load() <= 0; ++i) std::this_thread::sleep_for(10ms);
  session->Token().Cancel();  // ends its tool
  EXPECT_EQ(debug.Wait(), WAIT_OBJECT_0);
  EXPECT_EQ(debug.LastResult(), 1);
  EXPECT_EQ(releases, 1);
  EXPECT_TRUE(debug.ReleaseTask());
  EXPECT_EQ(releases, 2);
}

TEST(CancelTokenTest, ACancelledTokenStartsNoChildAndEndsWaitsAtOnce) {
  CCancelToken token;
  EXPECT_FALSE(token.WaitFor(1ms));
  token.Cancel();
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(token.WaitFor(30s));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  platform::ChildProcess child;
  std::string error;
  EXPECT_FALSE(token.StartChild(child, {"true", {"true"}, {}, -1, -1, -1, {}}, &error));
  EXPECT_EQ(error, "cancelled");
  EXPECT_FALSE(child.running());
}

TEST(CancelTokenTest, AWaitedChildLeavesTheList) {
  CCancelToken token;
  platform::ChildProcess child;
  ASSERT_TRUE(token.StartChild(child, {"true", {"true"}, {}, -1, -1, -1, {}}));
  EXPECT_EQ(token.ChildCount(), 1u);
  auto status = token.WaitChild(child);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->success());
  EXPECT_EQ(token.ChildCount(), 0u);
  token.Cancel();  // signals nothing
}

}  // namespace
}  // namespace ide
