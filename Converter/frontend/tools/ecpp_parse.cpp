// ecpp-parse [--tokens | --dump] [--as-c] [preprocessor options] FILE: runs
// the preprocessor, the scanner and the parser on FILE and prints the token
// stream as the parser received it (code, spelling, file:line) or the text
// dump of the tree (stable ids), then the diagnostics in their line format.
// Exit status 0 when the parse had no error, 1 otherwise (2 for a usage
// error; --help prints the usage on standard output and exits with 0).
//
// The preprocessor gets the options the translator gives it after the
// user's (-D__cplusplus=1 -+ -lang-c++), so that "#ifdef __cplusplus" blocks
// are seen as in a compilation; --as-c leaves them out.
//
// The preprocessor runs on its own thread and writes into a pipe that the
// scanner reads, as in a compilation. Built without the preprocessor
// library, the tool reads FILE as preprocessed text and takes no
// preprocessor options.
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Converter/frontend/Frontend.h"
#include "Converter/frontend/Parser.h"
#include "Converter/frontend/TokenBuffer.h"

#ifdef ECPP_PARSE_WITH_PREPROCESSOR
#include "Converter/CppLib/pp.h"
#endif

namespace {

const char kUsage[] =
    "usage: ecpp-parse [--tokens | --dump] [--as-c] [preprocessor options] FILE\n"
    "Preprocesses and parses an EC++ source, then prints the diagnostics.\n"
    "  --tokens  print each token as the parser receives it: code, spelling, file:line\n"
    "  --dump    print the syntax tree (stable ids)\n"
    "  --as-c    preprocess as plain C: without -D__cplusplus=1 -+ -lang-c++\n"
    "  --help    print this text\n"
    "Other options (-D, -U, -I, ...) go to the preprocessor.\n"
    "Exit status: 0 for a clean parse, 1 after an error, 2 for a usage error.\n";

// The options the translator passes to the preprocessor after the user's.
const char* const kTranslatorOptions[] = {"-D__cplusplus=1", "-+", "-lang-c++"};

void printTokens(const CpppToken& token, const std::string& spelling) {
  std::cout << token.code << '\t' << spelling << '\t' << (token.position.file() ? token.position.file() : "") << ':'
            << token.position.line() << '\n';
}

#ifdef ECPP_PARSE_WITH_PREPROCESSOR
// Preprocesses into a pipe on the preprocessor's thread and parses from it.
// Returns the parse result; preprocessorFailed tells whether the
// preprocessor's run reported an error.
int preprocessAndParse(std::vector<char*>& ppArguments, const char* file, CpppParser& holder, CpppDiagSink sink,
                       bool& preprocessorFailed) {
  int fds[2];
  if (::pipe(fds) != 0) {
    std::cerr << "ecpp-parse: cannot make a pipe: " << std::strerror(errno) << '\n';
    preprocessorFailed = true;
    return 1;
  }
  ErrMsgChain head{};
  ppArguments.push_back(nullptr);
  PpStartRecord record{fds[1], ppArguments.data(), static_cast<int>(ppArguments.size()) - 1, &head};
  pp_reset();
  if (pp_start_thread(&record) < 0) {
    std::cerr << "ecpp-parse: cannot start the preprocessor\n";
    ::close(fds[0]);
    ::close(fds[1]);
    preprocessorFailed = true;
    return 1;
  }
  int result = CpppParser::parseFile(holder, sink, file, fds[0]);
  ::close(fds[0]);
  // The output is closed before the status is stored; wait for the status.
  while (pp_status() == -1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  preprocessorFailed = pp_status() != 0;
  for (ErrMsgChain* message = head.next; message; message = message->next)
    std::cout << message->file << ':' << message->line << ": " << message->text << '\n';
  freeErrMsgChain(head.next);
  return result;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  bool tokens = false, dump = false, asC = false;
  std::vector<char*> ppArguments = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::cout << kUsage;
      return 0;
    }
    if (std::strcmp(argv[i], "--tokens") == 0)
      tokens = true;
    else if (std::strcmp(argv[i], "--dump") == 0)
      dump = true;
    else if (std::strcmp(argv[i], "--as-c") == 0)
      asC = true;
    else
      ppArguments.push_back(argv[i]);
  }
  if (ppArguments.size() < 2 || ppArguments.back()[0] == '-') {
    std::cerr << kUsage;
    return 2;
  }
  const char* file = ppArguments.back();
  if (!asC)
    for (const char* option : kTranslatorOptions)
      ppArguments.insert(ppArguments.end() - 1, const_cast<char*>(option));
  cpppState().stableDumpIds = true;
  std::ostringstream messages;
  CpppDiag diag(messages);
  if (tokens) CpppParser::tokenBuffer().tap = printTokens;
  CpppParser holder;
  bool preprocessorFailed = false;
#ifdef ECPP_PARSE_WITH_PREPROCESSOR
  int result = preprocessAndParse(ppArguments, file, holder, CpppDiagSink(&diag), preprocessorFailed);
#else
  if (ppArguments.size() > 2 + (asC ? 0 : std::size(kTranslatorOptions))) {
    std::cerr << "ecpp-parse: built without the preprocessor: FILE must be preprocessed text, no options\n";
    return 2;
  }
  int result = CpppParser::parseFile(holder, CpppDiagSink(&diag), file);
#endif
  if (dump && holder.root) holder.dumpText(std::cout);
  std::cout << messages.str();
  return result == 0 && !preprocessorFailed && !cpppState().translationError ? 0 : 1;
}
