// One preprocess-and-parse for the developer tools; see SourceInput.h.
#include "Converter/frontend/tools/SourceInput.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <thread>

#include "Converter/frontend/Parser.h"

#ifdef ECPP_PARSE_WITH_PREPROCESSOR
#include "Converter/CppLib/pp.h"
#endif

bool cpppHavePreprocessor() {
#ifdef ECPP_PARSE_WITH_PREPROCESSOR
  return true;
#else
  return false;
#endif
}

// The parser reads one end of the pipe while the preprocessor thread fills the other, so output
// larger than the pipe's buffer cannot stall the run. A failure to start returns 1 before any
// parsing; later the two outcomes are reported separately.
int cpppPreprocessAndParse(const CpppSourceInput& input, CpppParser& holder, CpppDiagSink sink,
                           std::ostream& messages, bool& preprocessorFailed) {
  preprocessorFailed = false;
#ifdef ECPP_PARSE_WITH_PREPROCESSOR
  int fds[2];
  if (::pipe(fds) != 0) {
    std::cerr << "cannot make a pipe: " << std::strerror(errno) << '\n';
    preprocessorFailed = true;
    return 1;
  }
  std::vector<std::string> copies = input.ppArguments;  // the preprocessor may write into its arguments
  std::vector<char*> arguments;
  for (std::string& argument : copies) arguments.push_back(argument.data());
  arguments.push_back(nullptr);
  ErrMsgChain head{};
  // The count leaves out the closing null: three arguments give four pointers and a count of 3.
  // The record points at locals of this function, so it must not return while the thread runs.
  PpStartRecord record{fds[1], arguments.data(), static_cast<int>(arguments.size()) - 1, &head};
  pp_reset();
  if (pp_start_thread(&record) < 0) {
    std::cerr << "cannot start the preprocessor\n";
    ::close(fds[0]);
    ::close(fds[1]);
    preprocessorFailed = true;
    return 1;
  }
  int result = CpppParser::parseFile(holder, sink, input.file(), fds[0]);
  ::close(fds[0]);
  // The output is closed before the status is stored; wait for the status.
  while (pp_status() == -1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  preprocessorFailed = pp_status() != 0;
  // The list is read only after the status has arrived. The head is a local that carries no
  // message, so printing and freeing both begin at its successor.
  for (ErrMsgChain* message = head.next; message; message = message->next)
    messages << message->file << ':' << message->line << ": " << message->text << '\n';
  freeErrMsgChain(head.next);
  return result;
#else
  (void)messages;
  return CpppParser::parseFile(holder, sink, input.file());
#endif
}
