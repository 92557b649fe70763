// The C preprocessor of the compiler library: its public entry points.
//
// One run turns one source file into preprocessed text with line markers.
// A run executes on the caller's thread (`pp_main`, `pp_run`) or on a thread
// of its own that writes into a pipe (`pp_start_thread`, then `pp_status`).
// All run state is process-wide, so only one run exists at a time; `pp_reset`
// returns every table, option and buffer to its initial state and frees the
// memory of the previous run.
#pragma once

#include <cstdint>
#include <ctime>

#include "Converter/ErrMsg.h"

// The start record of the thread mode; it belongs to the caller and must stay
// valid until `pp_status` is no longer -1.
struct PpStartRecord {
  int outputFd;            // write end of the caller's pipe
  char** argv;             // argument vector, null-terminated, element 0 the program path
  int argc;                // argument count
  ErrMsgChain* diagHead;   // caller-owned head record, or null for no records
};

// Runs the preprocessor over the argument vector with the run state as it
// stands (the caller resets between runs). Diagnostics are appended behind
// `diagHead` when it is given. Returns the run status: 0 without errors, 33
// after an error or a fatal error, 0 after "--help", and for an unknown
// option beginning with "--" its index in the vector.
int pp_main(int argc, char** argv, ErrMsgChain* diagHead);

// Resets the run state, makes `outputFd` (-1 for none) the output and runs
// `pp_main`.
int pp_run(int argc, char** argv, int outputFd, ErrMsgChain* diagHead);

// Starts `pp_thread_proc` on a new thread. Returns a positive handle, or -1
// when the thread cannot be started or a run thread is still marked.
intptr_t pp_start_thread(PpStartRecord* record);

// The body of the run thread: `pp_run` with the record's fields.
void pp_thread_proc(PpStartRecord* record);

// The status of the last run, or -1 while no run has ended since the reset.
// Read with acquire ordering: once it is set, the output is closed and the
// diagnostics list is complete.
int pp_status();

// Blocks (without polling) until the status of the last run is no longer -1
// and returns it. Only for a run that has been started: after a reset with
// no run under way it would wait for ever.
int pp_wait_status();

// Returns the whole run state to its initial values. Does nothing while a
// run thread is marked.
void pp_reset();

// Ends the current run with `status`: unwinds to the entry point, which
// closes the outputs and then stores the status. Outside a run it only closes
// the outputs of the last run and stores the status.
void pp_exit(int status);

// Replaces the clock that gives the time stamp of `__DATE__` and `__TIME__`
// (null restores the system clock). A setting of the library, not of a run:
// `pp_reset` keeps it.
void pp_set_clock(time_t (*clock)());
