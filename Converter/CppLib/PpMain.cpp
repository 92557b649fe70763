// The preprocessor's entry points, the steps of a run, the run state and its
// reset, and the two run modes (caller's thread, run thread feeding a pipe).
//
// A run that ends early (a fatal error, "--help", a bad option) goes through
// `exitRun`, which throws an internal exception that unwinds to `pp_main`;
// the normal end returns its status there. Any other exception that reaches
// the entry (a fault of ours, or of a caller's clock) ends the run as an
// internal error with its record, so none leaves an entry point. Nothing
// ends the process or the thread from inside. Only after the run has returned or unwound are the
// outputs closed and the status published (release ordering), so once
// `pp_status` (acquire) shows it the output is complete and the run thread
// no longer touches the run state. SIGPIPE is blocked on the run thread: a
// reader that goes away makes the final write fail with a message instead of
// ending the process.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include "Converter/CppLib/PpState.h"

namespace pp {

RunState* S = nullptr;

unsigned char idChar[256];
unsigned char idStart[256];
unsigned char horSpace[256];
unsigned char anySpace[256];
unsigned char runClass[256];

namespace {

std::atomic<int> g_status{-1};
std::atomic<intptr_t> g_runThread{-1};
std::atomic<intptr_t> g_nextHandle{1};
thread_local bool tl_onRunThread = false;
thread_local bool tl_inRun = false;

struct RunExit {
  int status;
};

void freshState() {
  delete S;
  S = nullptr;  // stays null when the new state cannot be made
  S = new RunState();
}

// Closes the outputs of the run and publishes its status.
void finishRun(int status) {
  if (S) {
    if (S->outFile) {
      fclose(S->outFile);
      S->outFile = nullptr;
    }
    if (S->outputFd >= 0) {
      close(S->outputFd);
      S->outputFd = -1;
    }
    if (S->pcpFile && !S->pcpIsStdout) fclose(S->pcpFile);
    S->pcpFile = nullptr;
  }
  if (tl_onRunThread) g_runThread.store(-1, std::memory_order_release);
  g_status.store(status, std::memory_order_release);
  g_status.notify_all();
}

// Opens a file named by -imacros or -include and reads it; a failure ends
// the run.
void readOptionFile(const char* name, bool macrosOnly) {
  std::string path = normalizeSeparators(name);
  IncludeFile* rec = nullptr;
  int err = 0;
  int fd = pp_open_include_file(path, nullptr, false, &rec, &err);
  if (fd == -2) return;
  if (fd < 0) {
    pp_perror_with_name(name, err);
    exitRun(33);
  }
  bool wasSuppressed = S->suppressOutput;
  if (macrosOnly) S->suppressOutput = true;
  pp_read_include_file(fd, rec, *S->outbuf, 0, nullptr, true);
  S->suppressOutput = wasSuppressed;
}

// The steps of a run; returns the status of a run that reaches its end.
int run(int argc, char** argv, ErrMsgChain* diagHead) {
  Options& o = S->opt;
  // 1-3: diagnostics list, install folder, program name, option slots
  S->diagTail = diagHead;
  const char* incl = getenv("CPP_INCL");
  S->installInclude = incl ? incl : "./";
  if (argc > 0 && argv && argv[0]) S->progname = std::string(pp_base_name(argv[0]));
  if (argc < 1 || !argv) argc = 1;
  PendingOptions pend;
  for (auto* table : {&pend.imacros, &pend.defines, &pend.undefs, &pend.asserts,
                      &pend.assertOptions, &pend.includes})
    table->assign(argc, nullptr);
  // 4-5: character classes and options
  initCharClasses(true);
  readOptions(argc, argv, pend);
  initCharClasses(o.dollarsInIdents);
  // 6: CPATH
  if (!o.noStandardIncludes)
    if (const char* cpath = getenv("CPATH")) pp_path_include(cpath);
  // 7-9: output buffer, main level, wide-character type
  S->outbuf = std::make_unique<OutputBuffer>(10);
  S->outbuf->spoolable = true;
  S->suppressOutput = o.noOutput;
  InputLevel* main = pushLevel(LevelKind::File);
  main->hasFname = !o.inFname.empty();
  main->fname = main->nominal = o.inFname;
  main->lineno = 0;
  main->noGuard = true;
  main->text.assign(1, '\0');
  main->buf = main->p = main->limit = main->text.data();
  S->baseFile = o.inFname;
  if (o.cplusplus) S->wcharType = "__wchar_t";
  // 10-12: built-ins, then -U, -D, -A in argument order
  pp_init_builtins();
  for (int i = 1; i < argc; i++) {
    if (pend.undefs[i]) pp_undef_option(pend.undefs[i]);
    if (pend.defines[i]) pp_define_option(pend.defines[i]);
    if (pend.asserts[i]) pp_assert_option(pend.asserts[i]);
  }
  S->doneInitializing = true;
  // 13-14: include chain and dependencies
  completeIncludeChain();
  setupDependencies();
  // 15: -imacros files
  for (int i = 1; i < argc; i++)
    if (pend.imacros[i]) readOptionFile(pend.imacros[i], true);
  // 16: no input
  if (o.inFname.empty()) return 0;
  // 17-18: the main file
  std::string path = normalizeSeparators(o.inFname);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) pp_pfatal_with_name(o.inFname.c_str(), errno);
  struct stat st {};
  if (fstat(fd, &st) != 0) st.st_mode = 0;
  if (S_ISDIR(st.st_mode)) {
    close(fd);
    pp_fatal("Input file `%s' is a directory", o.inFname.c_str());
  }
  main = &S->levels[0];
  int err = 0;
  bool ok = loadFileText(fd, st.st_mode ? &st : nullptr, 20, main, &err);
  close(fd);
  if (!ok) pp_pfatal_with_name(o.inFname.c_str(), err);
  main->lineno = 1;
  finishFileText(main);
  // One growth of the output buffer for the part of the text that stays in
  // memory while complete lines go to the spool, whatever the size of the
  // main file: included text may make the output far larger, and each
  // doubling moved the text to fresh pages. Pages of it that a small output
  // never reaches are never touched. (Include-heavy input, with the input
  // levels made on demand: 127 page faults a run before, 116 after.)
  S->outbuf->reserve(kSpoolChunk);
  // 19: the output file
  if (o.hasOutFname && !o.outFname.empty()) {
    S->outFile = fopen(o.outFname.c_str(), "w");
    if (!S->outFile) pp_pfatal_with_name(o.outFname.c_str(), errno);
    S->outName = o.outFname;
  }
  // 20-22: marker, -include files, scan
  OutputBuffer& op = *S->outbuf;
  pp_output_line_marker(main, op, false, 0);
  for (int i = 1; i < argc; i++)
    if (pend.includes[i]) readOptionFile(pend.includes[i], false);
  pp_rescan(op, false);
  // 23: end of the main file
  main = &S->levels[0];
  if (main->appendedNewline) {
    main->lineno--;
    if (o.pedantic) pp_pedwarn("file does not end in newline");
  }
  pp_end_file_conditionals(main);
  // 24-27: output, dependencies, -pcp, status
  if (o.dumpMacros == 1)
    pp_dump_all_macros();
  else if (!o.depsSuppressOutput)
    pp_write_output();
  if (o.printDeps && S->errors == 0) writeDependencies();
  if (S->pcpFile && !S->pcpIsStdout) {
    bool bad = ferror(S->pcpFile) != 0;
    if (fclose(S->pcpFile) != 0) bad = true;
    S->pcpFile = nullptr;
    if (bad) pp_fatal("I/O error on `-pcp' output");
  }
  // A normal end returns rather than throws: the first exception of a
  // statically linked program sorts the unwind tables of the whole program,
  // some 4.5 M instructions (a fifth of a 1 MB file's run).
  return S->errors ? 33 : 0;
}

}  // namespace

RunState::~RunState() {
  for (IncludeDir& d : dirArena)
    if (d.folderFd >= 0) close(d.folderFd);
}

void initCharClasses(bool dollarsInIdents) {
  for (int c = 0; c < 256; c++) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    bool digit = c >= '0' && c <= '9';
    bool dollar = c == '$' && dollarsInIdents;
    idChar[c] = letter || digit || c == '_' || dollar;
    idStart[c] = letter || c == '_' || dollar;
    horSpace[c] = c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
    anySpace[c] = horSpace[c] || c == '\n';
    if (idStart[c])
      runClass[c] = kRunName;
    else if (digit)
      runClass[c] = kRunDigit;
    else if (c == '.')
      runClass[c] = kRunDot;
    else if (c == '\n')
      runClass[c] = kRunNewline;
    else if (c == 0 || std::strchr("\\%#\"'/", c))
      runClass[c] = kRunStop;
    else
      runClass[c] = horSpace[c] ? kRunBlank : kRunToken;
  }
}

void* ppAlloc(size_t n) {
  void* p = std::malloc(n);
  if (!p) pp_fatal("Memory exhausted.");
  return p;
}

void exitRun(int status) { throw RunExit{status}; }

}  // namespace pp

using namespace pp;

namespace {

// One run with every exception caught: exhausted memory becomes the fatal
// "Memory exhausted.", anything else the internal-error report, each with
// its record; both end the run with 33. `prepare` runs inside the guard, so
// a failure while the run state is made is caught too.
template <class Prepare>
int guardedRun(int argc, char** argv, ErrMsgChain* diagHead, Prepare prepare) {
  if (tl_inRun) return 33;  // a run never starts inside a run
  tl_inRun = true;
  int status = 33;
  try {
    try {
      prepare();
      if (!S) freshState();
      status = run(argc, argv, diagHead);
    } catch (const RunExit&) {
      throw;
    } catch (const std::bad_alloc&) {
      if (!S) throw;
      pp_fatal("Memory exhausted.");
    } catch (...) {
      if (!S) throw;
      if (!S->diagTail) S->diagTail = diagHead;
      pp_internal_error("pp", __LINE__);
    }
  } catch (const RunExit& e) {
    status = e.status;
  } catch (...) {
    // The report itself failed (no memory even for it): the status alone.
    status = 33;
  }
  tl_inRun = false;
  try {
    finishRun(status);
  } catch (...) {
    g_status.store(status, std::memory_order_release);
    g_status.notify_all();
  }
  return status;
}

}  // namespace

int pp_main(int argc, char** argv, ErrMsgChain* diagHead) {
  return guardedRun(argc, argv, diagHead, [] {});
}

int pp_run(int argc, char** argv, int outputFd, ErrMsgChain* diagHead) {
  return guardedRun(argc, argv, diagHead, [outputFd] {
    g_status.store(-1, std::memory_order_release);
    try {
      freshState();
    } catch (...) {
      // The reader of the output must still see its end.
      if (outputFd >= 0) close(outputFd);
      throw;
    }
    S->outputFd = outputFd;
  });
}

void pp_thread_proc(PpStartRecord* record) {
  sigset_t pipeSet;
  sigemptyset(&pipeSet);
  sigaddset(&pipeSet, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSet, nullptr);
  tl_onRunThread = true;
  pp_run(record->argc, record->argv, record->outputFd, record->diagHead);
}

intptr_t pp_start_thread(PpStartRecord* record) {
  if (!record) return -1;
  intptr_t handle = g_nextHandle.fetch_add(1);
  intptr_t none = -1;
  if (!g_runThread.compare_exchange_strong(none, handle, std::memory_order_acq_rel)) return -1;
  g_status.store(-1, std::memory_order_release);
  try {
    std::thread worker(pp_thread_proc, record);
    worker.detach();
  } catch (...) {
    g_runThread.store(-1, std::memory_order_release);
    return -1;
  }
  return handle;
}

int pp_status() { return g_status.load(std::memory_order_acquire); }

int pp_wait_status() {
  g_status.wait(-1, std::memory_order_acquire);
  return g_status.load(std::memory_order_acquire);
}

void pp_reset() {
  if (g_runThread.load(std::memory_order_acquire) != -1) return;
  g_status.store(-1, std::memory_order_release);
  try {
    freshState();
  } catch (...) {
    // No memory for a new state: the next run makes it, or ends with 33.
  }
}

void pp_exit(int status) {
  if (tl_inRun) exitRun(status);
  finishRun(status);
}
