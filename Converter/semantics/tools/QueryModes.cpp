// ecpp-sem's query modes, for developers and for the comparison of the
// conversion ranking and the overload choice with g++:
//   --rank FROM TO              "kind K value V" of converting FROM to TO
//   --choose ARGS P1 P2 ...     "chosen N" (1-based), "ambiguous" or "none"
// Classes come first: --class NAME[:BASE], --converts NAME TYPE (a
// conversion function of NAME to TYPE), --constructs NAME TYPE (a
// constructor NAME(TYPE)). Unknown spellings and malformed lists are usage
// errors (exit 2) naming them.
#include "Converter/semantics/tools/QueryModes.h"

#include <cstring>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "Converter/semantics/tools/TypeSpelling.h"

void printQueryUsage(std::ostream& out) {
  out << "       ecpp-sem [CLASSES] --rank FROM TO\n"
         "       ecpp-sem [CLASSES] --choose ARGS PARAMS1 [PARAMS2 ...]\n"
         "  CLASSES: --class NAME[:BASE]  --converts NAME TYPE  --constructs NAME TYPE\n"
         "  types as typeText prints them (\"char const *\", \"int &\", \"int[4]\", \"...\", \"D\")\n"
         "  or with a leading \"const\"; lists comma-separated (\"\" or \"void\" for none), a\n"
         "  parameter with a trailing \"=\" has a default argument.\n"
         "  --rank prints \"kind K value V\"; --choose prints \"chosen N\" (1-based),\n"
         "  \"ambiguous\" or \"none\".\n";
}

namespace {

bool isQueryOption(const char* arg) {
  for (const char* option : {"--rank", "--choose", "--class", "--converts", "--constructs"})
    if (std::strcmp(arg, option) == 0) return true;
  return false;
}

int usageError(std::ostream& err, const std::string& why) {
  err << "ecpp-sem: " << why << '\n';
  return 2;
}

}  // namespace

int runQueryMode(int argc, char** argv, std::ostream& out, std::ostream& err) {
  bool any = false;
  for (int i = 1; i < argc; ++i) any = any || isQueryOption(argv[i]);
  if (!any) return -1;

  std::ostringstream ignored;
  CpppDiag diag(ignored);
  auto* context = new CpppSemContext(CpppDiagSink(&diag));
  CpppTypeSpelling spelling(context);
  std::string error;
  auto finish = [&](int code) {
    CpppSemantics::endTranslationUnit();
    return code;
  };
  int i = 1;
  for (; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--class") {
      if (i + 1 >= argc) return finish(usageError(err, "--class needs NAME[:BASE]"));
      if (!spelling.declareClass(argv[++i], error)) return finish(usageError(err, error));
    } else if (option == "--converts" || option == "--constructs") {
      if (i + 2 >= argc) return finish(usageError(err, option + " needs NAME TYPE"));
      bool made = option == "--converts" ? spelling.addConversionFunction(argv[i + 1], argv[i + 2], error)
                                         : spelling.addConvertingConstructor(argv[i + 1], argv[i + 2], error);
      if (!made) return finish(usageError(err, error));
      i += 2;
    } else {
      break;
    }
  }
  if (i >= argc) return finish(usageError(err, "--rank or --choose expected"));
  std::string mode = argv[i++];
  if (mode == "--rank") {
    if (argc - i != 2) return finish(usageError(err, "--rank needs FROM TO"));
    CpppTypeInfo* from = spelling.parse(argv[i], error);
    CpppTypeInfo* to = from ? spelling.parse(argv[i + 1], error) : nullptr;
    if (!to) return finish(usageError(err, error));
    CpppMatch match;
    from->classConversion(match, to, nullptr, true);
    out << "kind " << match.kind << " value " << match.value << '\n';
  } else if (mode == "--choose") {
    if (argc - i < 2) return finish(usageError(err, "--choose needs ARGS and at least one parameter list"));
    std::vector<std::string> lists(argv + i + 1, argv + argc);
    std::string answer = spelling.choose(argv[i], lists, error);
    if (answer.empty()) return finish(usageError(err, error));
    out << answer << '\n';
  } else {
    return finish(usageError(err, "unknown option \"" + mode + "\""));
  }
  return finish(0);
}
