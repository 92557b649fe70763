// ecpp-parse [--tokens | --dump] [--as-c] [preprocessor options] FILE: runs
// the preprocessor, the scanner and the parser on FILE and prints the token
// stream as the parser received it (code, spelling, file:line) or the text
// dump of the tree (stable ids), then the diagnostics in their line format.
// Exit status 0 when the parse had no error, 1 otherwise (2 for a usage
// error; --help prints the usage on standard output and exits with 0).
//
// The preprocessor gets the options the translator gives it after the
// user's (-D__cplusplus=1 -+ -lang-c++), so that "#ifdef __cplusplus" blocks
// are seen as in a compilation; --as-c leaves them out. The input side is
// SourceInput.h, shared with ecpp-sem.
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "Converter/frontend/Frontend.h"
#include "Converter/frontend/Parser.h"
#include "Converter/frontend/TokenBuffer.h"
#include "Converter/frontend/tools/SourceInput.h"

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

}  // namespace

int main(int argc, char** argv) {
  bool tokens = false, dump = false, asC = false;
  CpppSourceInput input;
  input.ppArguments.push_back(argv[0]);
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
      input.ppArguments.push_back(argv[i]);
  }
  if (!input.valid()) {
    std::cerr << kUsage;
    return 2;
  }
  if (!cpppHavePreprocessor()) {
    if (input.hasOptions()) {
      std::cerr << "ecpp-parse: built without the preprocessor: FILE must be preprocessed text, no options\n";
      return 2;
    }
  } else if (!asC) {
    for (const char* option : kTranslatorOptions) input.ppArguments.insert(input.ppArguments.end() - 1, option);
  }
  cpppState().stableDumpIds = true;
  std::ostringstream messages;
  CpppDiag diag(messages);
  if (tokens) CpppParser::tokenBuffer().tap = printTokens;
  CpppParser holder;
  bool preprocessorFailed = false;
  int result = cpppPreprocessAndParse(input, holder, CpppDiagSink(&diag), std::cout, preprocessorFailed);
  if (dump && holder.root) holder.dumpText(std::cout);
  std::cout << messages.str();
  return result == 0 && !preprocessorFailed && !cpppState().translationError ? 0 : 1;
}
