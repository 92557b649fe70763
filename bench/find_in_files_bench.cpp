// Find in Files on a generated tree of 10 000 files (about 40 MB in 100
// folders) beside `LC_ALL=C grep -rnI --include=*.c`, in the same run: plain,
// ignoring case, regular expression and whole word, best of three each, the
// ratio to grep (target at most 2). The search runs on its worker while this
// thread plays the user-interface thread: a 10 ms timer that drains the
// output queue; its worst lateness during the search is printed (target
// 50 ms). Then the file watcher's latency from a touch of a watched file to
// the FILECHANGE call, median and worst of 200, beside a bare inotify
// descriptor's in the same run. Last, a sparse 1 GB file (text at its
// start, middle and end, NUL bytes between) searched the same way beside
// `grep -a` (grep -I skips a file with holes as binary), with the process's
// peak resident size before and after.
//
//   build/bin/find_in_files_bench [FOLDER]   (default: a scratch folder in /tmp)
#include <fcntl.h>
#include <sys/resource.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BestOfThree.h"
#include "ide/shell/core/FileWatcher.h"
#include "ide/frame/core/FindInFiles.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// 10 000 C files of about 4 KB: statements of common names; about one
// line in a hundred names the searched "cnt" (alone, as "x_cnt" or "CNT").
void MakeTree(const std::string& root) {
  const char* names[] = {"value", "index", "total", "result", "buffer", "length", "offset", "status"};
  const char* rare[] = {"cnt", "x_cnt", "CNT", "cnt_1"};
  for (int d = 0; d < 100; ++d) {
    std::string dir = root + "/dir" + std::to_string(d);
    std::filesystem::create_directories(dir);
    for (int f = 0; f < 100; ++f) {
      std::string text;
      unsigned seed = d * 100 + f;
      while (text.size() < 4000) {
        seed = seed * 1103515245 + 12345;
        const char* a = (seed >> 20) % 100 == 0 ? rare[(seed >> 8) % 4] : names[(seed >> 8) % 8];
        const char* b = names[(seed >> 12) % 8];
        text += "    " + std::string(a) + " = " + b + " + " + std::to_string(seed % 1000) + ";\n";
      }
      std::ofstream(dir + "/f" + std::to_string(f) + ".c") << text;
    }
  }
}

struct Case {
  const char* name;
  const char* what;
  uint32_t flags;
  const char* grep;
};

// One search on the worker; this thread drains the queue every 10 ms and
// records how late each tick came.
double SearchWithUi(const ide::FindInFilesQuery& query, double& worstLateMs, int& results) {
  ide::CQueueUiThread ui;
  ide::COutputWindow window(ui);
  ide::CFindInFilesRunner runner(ui, window);
  bool ended = false;
  runner.onEnded = [&](int n) {
    ended = true;
    results = n;
  };
  Clock::time_point start = Clock::now();
  runner.Start(query);
  Clock::time_point due = start + std::chrono::milliseconds(10);
  while (!ended) {
    ui.RunUntil([&] { return ended; }, static_cast<int>(std::max(0.0, Ms(due - Clock::now()))));
    Clock::time_point now = Clock::now();
    if (now >= due) {
      worstLateMs = std::max(worstLateMs, Ms(now - due));
      window.Flush();
      due += std::chrono::milliseconds(10);
      if (due < now) due = now + std::chrono::milliseconds(10);
    }
  }
  double seconds = Ms(Clock::now() - start) / 1e3;
  window.Flush();
  return seconds;
}

void WatcherLatency(const std::string& root) {
  std::string path = root + "/watched.c";
  std::ofstream(path) << "x\n";
  ide::CQueueUiThread ui;
  ide::CScriptedPrompt prompt;
  struct Docs : ide::IWatchedDocuments {
    std::vector<ide::WatchedDocument> Documents() override { return {}; }
    bool Reload(const std::string&) override { return false; }
    void KeepText(const std::string&) override {}
  } docs;
  ide::CFileWatcher watcher(ui, prompt);
  watcher.SetDocuments(&docs);
  watcher.AddFile(path);
  while (watcher.WatchedCount() == 0) usleep(1000);
  std::vector<double> ours, bare;
  int fd = open(path.c_str(), O_WRONLY);
  for (int i = 0; i < 200; ++i) {
    uint64_t before = watcher.FileChangeCount();
    Clock::time_point t = Clock::now();
    futimens(fd, nullptr);
    ui.RunUntil([&] { return watcher.FileChangeCount() > before; }, 2000);
    ours.push_back(Ms(Clock::now() - t));
    usleep(2000);
    ui.RunPending();
  }
  watcher.Stop();
  // The peer: a bare inotify descriptor on the same folder.
  int in = inotify_init1(IN_CLOEXEC);
  inotify_add_watch(in, root.c_str(), IN_ATTRIB | IN_MODIFY | IN_CLOSE_WRITE);
  char buffer[4096];
  for (int i = 0; i < 200; ++i) {
    Clock::time_point t = Clock::now();
    futimens(fd, nullptr);
    pollfd p{in, POLLIN, 0};
    poll(&p, 1, 2000);
    bare.push_back(Ms(Clock::now() - t));
    while (read(in, buffer, sizeof buffer) < 0 && errno == EINTR) {
    }
  }
  close(in);
  close(fd);
  std::sort(ours.begin(), ours.end());
  std::sort(bare.begin(), bare.end());
  std::printf("watcher: touch to FILECHANGE median %.3f ms, worst %.3f ms; bare inotify median %.3f ms, "
              "worst %.3f ms; median ratio %.1f\n",
              ours[ours.size() / 2], ours.back(), bare[bare.size() / 2], bare.back(),
              ours[ours.size() / 2] / bare[bare.size() / 2]);
}

long PeakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void SparseGigabyte() {
  char pattern[] = "/tmp/norvane-fif-sparse-XXXXXX";
  const std::string root = mkdtemp(pattern);
  const std::string path = root + "/big.c";
  {
    std::ofstream out(path, std::ios::binary);
    for (int i = 1; i <= 2000; ++i) out << "line " << i << " filler text\n";
    out << "needle at the start\n";
  }
  const off_t size = off_t(1) << 30;
  if (truncate(path.c_str(), size) != 0) return;
  {
    std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(size / 2);
    out << "\nneedle in the middle\n";
    out.seekp(size - 40);
    out << "\nneedle at the end\n";
  }
  const long before = PeakKb();
  double worstLate = 0;
  int results = 0;
  ide::FindInFilesQuery query{"needle", {"*.c"}, root, ide::FIND_MATCH_CASE, false};
  const double ours = SearchWithUi(query, worstLate, results);
  const long after = PeakKb();
  const double peer = bestOfThreeSeconds("LC_ALL=C grep -rna -F -e needle " + root + " | wc -l > /dev/null");
  std::printf("sparse 1 GB file     ours %.3f s (%d lines), grep -a %.3f s, ratio %.2f; worst UI lateness %.1f ms; "
              "peak resident %ld KB before, %ld KB after\n",
              ours, results, peer, peer > 0 ? ours / peer : -1.0, worstLate, before, after);
  std::filesystem::remove_all(root);
}

// One folder of 100 000 small files (one in a thousand naming the text):
// the whole search on its worker beside `grep -rn`, its progress reports
// (how many, the longest wait for the next one) and the peak resident size
// before and after; then a search cancelled after 100 ms: how long Cancel
// took and the tab's last line.
void HundredThousandFiles() {
  char pattern[] = "/tmp/norvane-fif-many-XXXXXX";
  const std::string root = mkdtemp(pattern);
  constexpr int kFiles = 100000;
  for (int f = 0; f < kFiles; ++f) {
    std::ofstream(root + "/f" + std::to_string(f) + ".c")
        << "int value_" << f << " = " << f % 97 << ";\n" << (f % 1000 == 0 ? "int needle;\n" : "int other;\n");
  }
  bestOfThreeSeconds("find " + root + " -name '*.c' -exec cat -- {} + > /dev/null");
  const ide::FindInFilesQuery query{"needle", {"*.c"}, root, ide::FIND_MATCH_CASE, false};
  const long before = PeakKb();
  ide::CQueueUiThread ui;
  ide::COutputWindow window(ui);
  ide::CFindInFilesRunner runner(ui, window);
  std::vector<Clock::time_point> reports;
  int results = 0;
  bool ended = false;
  runner.onProgress = [&](const ide::FindInFilesProgress&) { reports.push_back(Clock::now()); };
  runner.onEnded = [&](int n) {
    results = n;
    ended = true;
  };
  const Clock::time_point start = Clock::now();
  runner.Start(query);
  while (!ended) {
    ui.RunUntil([&] { return ended; }, 10);
    window.Flush();
  }
  const double ours = Ms(Clock::now() - start) / 1e3;
  double longestWait = reports.empty() ? 0 : Ms(reports.front() - start);
  for (size_t i = 1; i < reports.size(); ++i) longestWait = std::max(longestWait, Ms(reports[i] - reports[i - 1]));
  const long after = PeakKb();
  const double peer = bestOfThreeSeconds("LC_ALL=C grep -rnI -F -e needle " + root + " | wc -l > /dev/null");
  std::printf("100 000 files        ours %.3f s (%d lines), grep %.3f s, ratio %.2f; %zu progress reports, longest "
              "wait for one %.1f ms; peak resident %ld KB before, %ld KB after\n",
              ours, results, peer, peer > 0 ? ours / peer : -1.0, reports.size(), longestWait, before, after);
  // Cancelled after 100 ms.
  ended = false;
  runner.Start(query);
  ui.RunUntil([] { return false; }, 100);
  const Clock::time_point cancel = Clock::now();
  const bool wasRunning = runner.Cancel();
  const double cancelMs = Ms(Clock::now() - cancel);
  ui.RunPending();
  window.Flush();
  const auto& lines = window.Tab(2).Lines();
  std::printf("100 000 files cancelled after 100 ms: running %s, Cancel took %.1f ms, last line \"%s\"\n",
              wasRunning ? "yes" : "no", cancelMs, lines.empty() ? "" : lines.back().text.c_str());
  std::filesystem::remove_all(root);
}

}  // namespace

int main(int argc, char** argv) {
  std::string root;
  bool made = false;
  if (argc > 1) {
    root = argv[1];
  } else {
    char pattern[] = "/tmp/norvane-fif-bench-XXXXXX";
    root = mkdtemp(pattern);
    made = true;
  }
  if (made || !std::filesystem::exists(root + "/dir0")) MakeTree(root);
  // The files are read once before anything is timed, so both sides find them in the cache.
  bestOfThreeSeconds("cat -- " + root + "/dir*/*.c > /dev/null");
  const Case cases[] = {
      {"plain", "cnt", ide::FIND_MATCH_CASE, "-F"},
      {"ignoring case", "cnt", 0, "-F -i"},
      {"regular expression", "c[a-z]*t = [a-z]", ide::FIND_MATCH_CASE | ide::FIND_REGEXP, "-E"},
      {"whole word", "cnt", ide::FIND_MATCH_CASE | ide::FIND_WHOLE_WORD, "-F -w"},
  };
  for (const Case& c : cases) {
    ide::FindInFilesQuery query{c.what, {"*.c"}, root, c.flags | ide::FIND_SUBFOLDERS, false};
    double best = -1, worstLate = 0;
    int results = 0;
    for (int run = 0; run < 3; ++run) {
      double s = SearchWithUi(query, worstLate, results);
      if (best < 0 || s < best) best = s;
    }
    std::string grep = "LC_ALL=C grep -rnI " + std::string(c.grep) + " --include='*.c' -e '" + c.what + "' " +
                       root + " | wc -l > /dev/null";  // grep stops at the first match when it writes to /dev/null
    double peer = bestOfThreeSeconds(grep);
    std::printf("%-20s ours %.3f s (%d lines), grep %.3f s, ratio %.2f (target 1.5); worst UI lateness %.1f ms\n",
                c.name, best, results, peer, peer > 0 ? best / peer : -1.0, worstLate);
  }
  WatcherLatency(root);
  SparseGigabyte();
  HundredThousandFiles();
  if (made) std::filesystem::remove_all(root);
  return 0;
}
