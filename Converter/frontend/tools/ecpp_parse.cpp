// ecpp-parse [--tokens | --dump] FILE: parses a preprocessed EC++ file and
// prints the token stream as the parser received it (code, spelling, file
// and line) or the text dump of the tree (stable ids), then the
// diagnostics. Exit status 0 when the parse had no error, 1 otherwise.
#include <cstring>
#include <iostream>
#include <sstream>

#include "Converter/frontend/Frontend.h"
#include "Converter/frontend/Parser.h"
#include "Converter/frontend/TokenBuffer.h"

int main(int argc, char** argv) {
  bool tokens = false, dump = false;
  const char* file = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--tokens") == 0)
      tokens = true;
    else if (std::strcmp(argv[i], "--dump") == 0)
      dump = true;
    else
      file = argv[i];
  }
  if (!file) {
    std::cerr << "usage: ecpp-parse [--tokens | --dump] FILE\n";
    return 2;
  }
  cpppState().stableDumpIds = true;
  std::ostringstream messages;
  CpppDiag diag(messages);
  if (tokens)
    CpppFrontParser::tokenBuffer().tap = [](const CpppToken& token, const std::string& spelling) {
      std::cout << token.code << '\t' << spelling << '\t' << (token.position.file() ? token.position.file() : "")
                << ':' << token.position.line() << '\n';
    };
  CpppParser holder;
  int result = CpppFrontParser::parseFile(holder, CpppDiagSink(&diag), file);
  if (dump && holder.root) holder.dumpText(std::cout);
  std::cout << messages.str();
  return result == 0 && !cpppState().translationError ? 0 : 1;
}
