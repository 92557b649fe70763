// ecpp-parse [--tokens | --dump] [preprocessor options] FILE: runs the
// preprocessor, the scanner and the parser on FILE and prints the token
// stream as the parser received it (code, spelling, file:line) or the text
// dump of the tree (stable ids), then the diagnostics in their line format.
// Exit status 0 when the parse had no error, 1 otherwise (2 for a usage
// error). The input side is SourceInput.h, shared with ecpp-sem.
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "Converter/frontend/Frontend.h"
#include "Converter/frontend/Parser.h"
#include "Converter/frontend/TokenBuffer.h"
#include "Converter/frontend/tools/SourceInput.h"

namespace {

void printTokens(const CpppToken& token, const std::string& spelling) {
  std::cout << token.code << '\t' << spelling << '\t' << (token.position.file() ? token.position.file() : "") << ':'
            << token.position.line() << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  bool tokens = false, dump = false;
  CpppSourceInput input;
  input.ppArguments.push_back(argv[0]);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--tokens") == 0)
      tokens = true;
    else if (std::strcmp(argv[i], "--dump") == 0)
      dump = true;
    else
      input.ppArguments.push_back(argv[i]);
  }
  if (!input.valid()) {
    std::cerr << "usage: ecpp-parse [--tokens | --dump] [preprocessor options] FILE\n";
    return 2;
  }
  if (!cpppHavePreprocessor() && input.hasOptions()) {
    std::cerr << "ecpp-parse: built without the preprocessor: FILE must be preprocessed text, no options\n";
    return 2;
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
