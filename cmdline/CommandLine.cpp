// The console compiler over the five functions libconvert.so exports.
#include "cmdline/CommandLine.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <new>

#include "Converter/driver/Convert.h"
#include "Converter/driver/toolinfo/ToolInfo.h"
#include "cmdline/FolderNoCase.h"
#include "cmdline/OptionsFile.h"

namespace {

// Turns a console command line into one call of Convert and prints a closing tally of errors and
// warnings. commandLineMain first deals with help and "@" arguments, which need no Keil
// installation, and only then reads the registered root. From that root come the BIN folder and
// the C51 version, and these two decide which arguments rewriteArguments adds or drops. GetErrInfo
// is asked for the message records after Convert has returned, and Convert's result becomes the
// exit code whatever the tally says.
const char* const kUsage[] = {
    "Usage: Quillon file.cpp [converter directives] [-CC<back-end compiler directives>]",
    "Option (case insensitive) is one of",
    "   -H\t\t\tDisplay help",
    "   -FIRSTPATH:<path>\tFirst search path for the back end utilities",
    "",
    "---------------------- Preprocessor Options -------------------------",
    "",
    "   -I<folder>\tInclude '<folder>' in headers search paths",
    "   -D<macro>\tDefine name 'macro'",
    "   -U<macro>\tUndefine name 'macro'",
    "   -SAVEPP\tSave preprocessor output in file '<filename>.i'",
    "",
    "---------------------- Translator Options ---------------------------",
    "",
    "   -O:<folder>\tOutput folder",
    "   -OBJ:<obj>\tSpecify output object file name",
    "   -BCLASS\tGenerate classes browse information",
    "   -ERR:<file>\tspecify the <file> for translation errors report",
    "",
    "---------------------- Listing Options-------------------------------",
    "",
    "   -LIST\t\tGenerate listing file",
    "   -LISTMOD:INC\t\tInclude headers in listing file",
    "   -LISTMOD:NOINC\tDo not include headers in listing file",
    "   -LISTWIDTH:<num>\tSpecify page width in listing file",
    "   -LISTHEIGHT:<num>\tSpecify page height in listing file",
    "   -CODE\t\tAppend object assembly code in listing file",
    "",
    "---------------------- Translator Optimizations ---------------------",
    "",
    "   -OPT:EIM\tExpand inline function calls",
    "   -OPT:SUUM\tSupress unused inline function definitions",
    "",
    "---------------------- Prelink Options ------------------------------",
    "",
    "   -LLINK:<lnk_name>  Create module link object in '<lnk_name>_lnk.obj'",
    "   -LLIB:<lib_name>   Create library link object in '<lib_name>_lnk.obj'",
    "",
    "---------------------- Link Options ---------------------------------",
    "",
    "   -LINK\t\tPerform linking stage for input files",
    "   -EXE:<name>\t\tName of executable to create",
    "   -CPPLIB:<libname>\tSpecify a EC++ library for linking",
    "   -CLIB:<libname>\tSpecify a C library for linking",
    "   -LK:<option>\t\tPass an option directly to linker",
    "   -LX\t\t\tSpecify to use LX51 instead BL51",
    "",
    "---------------------- Library Management Support--------------------",
    "",
    "   -LIB:<libname>\tCreate library '<libname>' from input files",
    "   -LB:<option>\t\tPass an option directly to library manager",
    "   -LBX:<option>\tSpecify to use LIBX51 instead LIB51",
    "",
    "---------------------- Memory Allocation Options --------------------",
    "",
    "   -MPSTART:<start_address> Specify a start address in the memory pool of XDATA",
    "   -MPLEN:<length>          Specify a length of the memory pool in XDATA",
    "",
};

// The Keil installation key of the registry store.
char kKeilKey[] = "Software\\Keil\\\xC2\xB5Vision2";

// Compares the whole text, so it suits options without a value; options followed by a value go
// through startsWithNoCase.
bool equalsNoCase(const std::string& a, const char* b) { return ::strcasecmp(a.c_str(), b) == 0; }

// Compares only as many characters as the prefix has: "-firstpath:/opt" matches "-FIRSTPATH:" on
// its 11 characters, and a text shorter than the prefix does not match.
bool startsWithNoCase(const std::string& text, const char* prefix) {
  return ::strncasecmp(text.c_str(), prefix, std::char_traits<char>::length(prefix)) == 0;
}

// Only the last two characters count, so "main.c" and "MAIN.C" match while "main.cpp" does not.
// The size test comes first because size() - 2 would wrap around on a shorter text.
bool isCSource(const std::string& argument) {
  return argument.size() >= 2 && argument[argument.size() - 2] == '.' &&
         (argument.back() == 'c' || argument.back() == 'C');
}

// The last "-BE:" argument decides; none (or only "-BE:NONE") is Keil C51.
bool backEndPreprocesses(const std::vector<std::string>& arguments) {
  bool preprocesses = true;
  // Values not listed here leave the earlier choice standing: "-BE:VC60 -BE:NONE" gives false,
  // "-BE:VC60 -BE:RC51" gives true.
  for (const std::string& argument : arguments) {
    if (equalsNoCase(argument, "-BE:KEILC51") || equalsNoCase(argument, "-BE:RC51")) preprocesses = true;
    else if (equalsNoCase(argument, "-BE:VC60") || equalsNoCase(argument, "-BE:CXA")) preprocesses = false;
  }
  return preprocesses;
}

}  // namespace

// The registered root with '/' for every separator, a run of them as one
// and none at the end ("C:\\Keil\\" and "/opt/keil/" name the folder alike).
std::optional<std::string> readKeilRoot() {
  char* text = nullptr;
  if (!ReadRegistry(kKeilKey, text)) return std::nullopt;
  std::string root;
  for (const char* c = text; *c; ++c) {
    // The separator is converted before the test for a run, so mixed runs shrink too:
    // "C:\Keil\/C51\" becomes "C:/Keil/C51/" here and loses its last '/' below.
    const char next = *c == '\\' ? '/' : *c;
    if (next == '/' && !root.empty() && root.back() == '/') continue;
    root.push_back(next);
  }
  // The text has been copied into root by now; the early return above skips this call because the
  // read did not succeed.
  FreeArray(text);
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  return root;
}

void printCommandLineUsage() {
  for (const char* line : kUsage) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
  }
  std::fflush(stdout);
}

// Yields major * 10 plus the first minor digit, the scale on which callers compare with 62: "6.20"
// gives 62, "6.12" gives 61, "7.06" gives 70 and "7" gives 70. Text that does not start with a
// digit gives 0, which ranks below every real version.
int c51VersionOf(const std::string& productVersion) {
  size_t at = 0;
  int major = 0;
  while (at < productVersion.size() && std::isdigit(static_cast<unsigned char>(productVersion[at]))) {
    // Further digits are skipped once major reaches 100000, so it stays at or below 999999 and the
    // final multiplication by 10 cannot overflow an int.
    if (major < 100000) major = major * 10 + (productVersion[at] - '0');
    ++at;
  }
  if (at == 0) return 0;
  int minor = 0;
  if (at + 1 < productVersion.size() && productVersion[at] == '.' &&
      std::isdigit(static_cast<unsigned char>(productVersion[at + 1])))
    minor = productVersion[at + 1] - '0';
  return major * 10 + minor;
}

// Builds the list for Convert: the caller's arguments keep their order, and the added ones follow
// at the end. With "main.cpp", no "-BE:" and no first path, version 62 adds -NOHASH, -FIRSTPATH
// and -CCNOPREPROCESS; version 61 adds only the first two.
std::vector<std::string> rewriteArguments(const std::vector<std::string>& arguments, bool firstPathGiven,
                                          int c51Version, const std::string& binFolder) {
  bool cSource = false;
  // A single C source among the arguments is enough to hold back both -NOHASH and -CCNOPREPROCESS
  // for the whole run.
  for (const std::string& argument : arguments) cSource = cSource || isCSource(argument);
  std::vector<std::string> result;
  bool savePreprocessed = false;
  for (const std::string& argument : arguments) {
    // Both spellings are taken out and replaced by one -SAVEPP after the loop, however often they
    // were given.
    if (equalsNoCase(argument, "-CCPREPRINT") || equalsNoCase(argument, "-CCPP")) {
      savePreprocessed = true;
      continue;
    }
    if (equalsNoCase(argument, "-CCSRC")) continue;
    result.push_back(argument);
  }
  if (savePreprocessed) result.push_back("-SAVEPP");
  if (!cSource) result.push_back("-NOHASH");
  if (!firstPathGiven) result.push_back("-FIRSTPATH:" + binFolder);
  if (!cSource && c51Version >= 62 && backEndPreprocesses(arguments)) result.push_back("-CCNOPREPROCESS");
  return result;
}

// Adds to the caller's totals without clearing them, so they must start at zero. Records of a kind
// other than 0 or 1 count as neither.
void countMessages(const ErrMsg* records, int count, int& errors, int& warnings) {
  for (int i = 0; i < count; ++i) {
    if (records[i].kind == 1) ++errors;
    else if (records[i].kind == 0) ++warnings;
  }
}

int commandLineMain(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("The syntax of the command is incorrect. Type 'quillon -h'\n", stdout);
    return 1;
  }
  std::vector<std::string> arguments(argv, argv + argc);
  bool firstPathGiven = false;
  // The scan covers all arguments before anything else is acted on, so -H wins even after an "@"
  // argument.
  for (size_t i = 1; i < arguments.size(); ++i) {
    if (equalsNoCase(arguments[i], "-H")) {
      printCommandLineUsage();
      return 0;
    }
    if (startsWithNoCase(arguments[i], "-FIRSTPATH:")) firstPathGiven = true;
  }
  // The original argc and argv are handed on, before the registry is read or any argument is
  // rewritten.
  if (!arguments[1].empty() && arguments[1].front() == '@') return optionsFileMode(argc, argv);
  const std::optional<std::string> root = readKeilRoot();
  if (!root) {
    std::fputs("No Keil uVision2 installation is detected on your PC.\n"
               "The program may not work correctly without Keil uVision2 installed.",
               stdout);
    std::fflush(stdout);
    return 12;
  }
  const std::string binFolder = entryNoCase(entryNoCase(*root, "C51"), "BIN");
  std::string compiler = entryNoCase(binFolder, "C51.EXE");
  char version[32] = {};
  // A version that cannot be read counts as 0, so it is treated like a compiler older than 6.20:
  // fixLines is set and -CCNOPREPROCESS is not added.
  const int c51Version = getProductVersion(compiler.data(), version) ? c51VersionOf(version) : 0;
  const bool fixLines = c51Version < 62;

  std::vector<char*> vector;
  // Owns the characters that the pointers in vector refer to, so it must stay alive and unchanged
  // until Convert returns; that is why it is declared outside the try block.
  std::vector<std::string> rewritten;
  try {
    rewritten = rewriteArguments(arguments, firstPathGiven, c51Version, binFolder);
    for (std::string& argument : rewritten) vector.push_back(argument.data());
    // Ends the array with a null pointer as argv does; the count given to Convert is taken from
    // rewritten and so leaves it out.
    vector.push_back(nullptr);
  } catch (const std::bad_alloc&) {
    std::fputs("Failed to allocate dynamic memory.\n", stdout);
    return 1;
  }
  std::fflush(stdout);
  const int result = Convert(static_cast<int>(rewritten.size()), vector.data(), fixLines);
  // The array's size and the limit passed to GetErrInfo must stay the same number.
  std::unique_ptr<ErrMsg[]> records(new ErrMsg[100]);
  const int count = GetErrInfo(records.get(), 100);
  int errors = 0, warnings = 0;
  countMessages(records.get(), count, errors, warnings);
  std::printf("\nQUILLON COMPILATION COMPLETE. %d ERROR(S), %d WARNING(S)\n", errors, warnings);
  std::fflush(stdout);
  return result;
}
