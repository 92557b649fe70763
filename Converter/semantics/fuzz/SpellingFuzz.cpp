// Fuzz target of the type spellings and the queries over them: each input
// line is "class NAME[:BASE]", "converts NAME TYPE", "constructs NAME
// TYPE", "rank FROM|TO" or "choose ARGS|PARAMS|PARAMS...". Unknown
// spellings must come back as errors; every query ends in bounded time.
// The unit is ended after each input.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "Converter/semantics/Semantics.h"
#include "Converter/semantics/tools/TypeSpelling.h"

namespace {

std::vector<std::string> fields(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, '|')) parts.push_back(part);
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static unsigned inputs = 0;
  if (inputs++ % 64 == 0) CpppLibrary::reload();
  std::ostringstream ignored;
  CpppDiag diag(ignored);
  auto* context = new CpppSemContext(CpppDiagSink(&diag));
  {
    CpppTypeSpelling spelling(context);
    std::stringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    std::string line, error;
    int queries = 0;
    while (std::getline(lines, line) && queries < 64) {
      std::size_t space = line.find(' ');
      std::string word = line.substr(0, space), rest = space == std::string::npos ? "" : line.substr(space + 1);
      std::size_t second = rest.find(' ');
      std::string name = rest.substr(0, second), type = second == std::string::npos ? "" : rest.substr(second + 1);
      if (word == "class") {
        spelling.declareClass(rest, error);
      } else if (word == "converts") {
        spelling.addConversionFunction(name, type, error);
      } else if (word == "constructs") {
        spelling.addConvertingConstructor(name, type, error);
      } else if (word == "rank") {
        std::vector<std::string> f = fields(rest);
        CpppTypeInfo* from = f.size() == 2 ? spelling.parse(f[0], error) : nullptr;
        CpppTypeInfo* to = from ? spelling.parse(f[1], error) : nullptr;
        if (to) {
          CpppMatch match;
          from->classConversion(match, to, nullptr, true);
        }
        ++queries;
      } else if (word == "choose") {
        std::vector<std::string> f = fields(rest);
        if (f.size() >= 2) spelling.choose(f[0], std::vector<std::string>(f.begin() + 1, f.end()), error);
        ++queries;
      }
    }
  }
  CpppSemantics::endTranslationUnit();
  return 0;
}
