// Starting the preprocessor for one source, in one of three ways:
// - in-process: pp_run on the calling thread to its end; its output goes to
//   the file named in its arguments (or standard output);
// - thread: pp_start_thread writing into a pipe whose read end the parser
//   reads while the text is produced;
// - spawned: the `ecpp` program (looked up in the preprocessor folder, then
//   on PATH; element 0 of its vector stays "cpp.exe") with its standard
//   output on a pipe. Its standard error goes to a second pipe drained by a
//   reader thread, and the diagnostic lines read there become message
//   records, so the spawned mode reports what the other two report.
// Arguments are handed over as a vector in every mode, so the preparation is
// the same everywhere: quotes around a whole argument, and around the value
// of an "-I" argument, are removed; nothing is quoted for a command line.
// After the parse, finishPreprocessor waits for the run (thread: its stored
// status, without polling; spawned: the child's exit) and hands back its
// status and, when it failed, its messages.
#pragma once

#include <string>
#include <vector>

#include "Converter/ErrMsg.h"

// The arguments as the preprocessor receives them (see above).
std::vector<std::string> preparePreprocessorArguments(const std::vector<std::string>& arguments);

// In-process run: 0 when the preprocessor succeeded, else -3 ("Can not start
// preprocessor" on the error stream). Its messages reach the message list
// whatever the result. The program name is not used.
int runPreprocessorInProcess(const std::string& program, const std::vector<std::string>& arguments);

// Thread run feeding a pipe: the pipe's read end, or -3. The preprocessor's
// messages are appended behind `head`, which must stay valid until
// finishPreprocessor has returned. The program name is not used.
int startPreprocessorThread(const std::string& program, const std::vector<std::string>& arguments,
                            ErrMsgChain* head);

// Spawned run feeding a pipe: the pipe's read end, or -3. `program` is the
// preprocessor folder followed by "cpp.exe"; its folder is searched for
// `ecpp`, then PATH.
int spawnPreprocessor(const std::string& program, const std::vector<std::string>& arguments);

// Waits for the thread or spawned run started last and returns its status
// (0 success; -1 when no run was started). For a spawned run that failed,
// the diagnostic lines it wrote are appended to the message list.
int finishPreprocessor();

// The diagnostic lines of a preprocessor run as message records, appended
// to the message list: "FILE:LINE: TEXT" (kind 1) and "FILE:LINE: warning:
// TEXT" (kind 0); include-context lines are skipped; any other line is a
// kind-1 record without position.
void addPreprocessorDiagnostics(const std::string& text);
