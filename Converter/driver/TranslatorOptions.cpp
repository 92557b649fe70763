// Option parsing. The family of an option is the letter after its '-',
// without regard to case; within a family "whole" options compare the whole
// argument and "prefix" options its beginning, both without regard to case,
// and a prefix option needs at least one character after the prefix (a bare
// prefix matches nothing). What matches no row of its family is an illegal
// option. Argument files (regular files only) and environment values are
// split and parsed from their first element; they nest at most
// kArgumentFileDepth deep.
#include "Converter/driver/TranslatorOptions.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>

#include "Converter/driver/TranslatorSettings.h"
#include "Converter/driver/TranslatorStreams.h"

namespace {

int argumentFileDepth = 0;  // "-AF"/"-AE" levels being parsed now

// Holds when `text` runs out exactly where `other` ends: a shorter text fails inside the loop, a
// longer one at the final size check. The casts to unsigned char are needed because std::toupper
// is undefined for negative values other than EOF, which a plain char above 127 can be.
bool equalsNoCase(const std::string& text, const char* other) {
  size_t i = 0;
  for (; other[i]; ++i)
    if (i >= text.size() || std::toupper(static_cast<unsigned char>(text[i])) !=
                                std::toupper(static_cast<unsigned char>(other[i])))
      return false;
  return i == text.size();
}

// The prefix matches and at least one character follows it.
bool prefixNoCase(const std::string& text, const char* prefix) {
  size_t n = std::char_traits<char>::length(prefix);
  return text.size() > n && equalsNoCase(text.substr(0, n), prefix);
}

// The prefix matches; nothing need follow it.
bool beginsNoCase(const std::string& text, const char* prefix) {
  size_t n = std::char_traits<char>::length(prefix);
  return text.size() >= n && equalsNoCase(text.substr(0, n), prefix);
}

// The leading decimal number of a text, held to [0, INT32_MAX]; 0 without
// digits.
int32_t leadingNumber(const std::string& text) {
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    // Clamping inside the loop keeps `value` small enough that the next multiplication by ten
    // cannot overflow, however many digits follow. "2147483648" gives 2147483647, and "12ab" gives
    // 12.
    if (value > INT32_MAX) return INT32_MAX;
  }
  return static_cast<int32_t>(value);
}

// A folder as the outputs are named from it: ending in a separator.
std::string withSeparator(std::string folder) {
  // An empty folder stays empty: adding a separator would turn "no folder" into the root folder. A
  // backslash at the end counts as a separator too, so "out" becomes "out/" while "out\" is kept.
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

// Turns the listing on without lowering a mode already chosen: after "-LISTMOD:INC" has set 2, a
// later "-LIST" or "-LISTHEIGHT:60" leaves it at 2.
void listingOn(TranslatorSettings& s) {
  if (s.listingMode == 0) s.listingMode = 1;
}

// Reads the character after "--d", and here letter case matters: 'p', 's' and 'c' add bits to the
// dump level, while 'P', 'H' and 'S' switch dumps or the semantic pass and leave the level alone.
// A number replaces the level, so "--dp" then "--ds" gives 3, but "--d8" after them gives 8. A
// bare "--d" or an unlisted letter sets 65535.
void parseDumpOption(TranslatorSettings& s, const std::string& a) {
  char c = a.size() > 3 ? a[3] : '\0';
  if (c >= '0' && c <= '9')
    s.dumpLevel = leadingNumber(a.substr(3));
  else if (c == 'p')
    s.dumpLevel |= 1;
  else if (c == 's')
    s.dumpLevel |= 2;
  else if (c == 'c')
    s.dumpLevel |= 4;
  else if (c == 'P')
    s.textDumps = true;
  else if (c == 'H')
    s.htmlDumps = true;
  else if (c == 'S')
    s.semanticPass = false;
  else
    s.dumpLevel = 65535;
  s.verbose = true;
  // The test sees the level gathered so far, not just this option: "--dc" alone gives 4 and no
  // event dump, but "--dc" with "--dp" gives 5 and turns it on.
  if (s.dumpLevel > 4) s.listingEventDump = true;
}

// "-P" family; false when the argument matches no row.
bool parsePreprocessorOption(TranslatorSettings& s, const std::string& a) {
  // The two whole-word rows must come before the tests of the third letter, since the last branch
  // below accepts any other "-P" text and would hand these to the preprocessor.
  if (prefixNoCase(a, "-PREPDIR:")) {
    s.preprocessorFolder = withSeparator(a.substr(9));
    return true;
  }
  if (equalsNoCase(a, "-PREPSPAWN")) {
    s.threadMode = false;
    return true;
  }
  if (a.size() < 3) return false;
  char third = static_cast<char>(std::toupper(static_cast<unsigned char>(a[2])));
  if (third == ',') {
    // Each comma-separated item is one argument; nothing after the comma
    // gives one empty argument.
    size_t begin = 3;
    // For "-P,-x,-y" the first comma is found at 5, so characters 3 and 4 give "-x"; `begin` moves
    // to 6, no further comma is found, and the rest, "-y", is the last item.
    for (;;) {
      size_t comma = a.find(',', begin);
      s.preprocessorOptions.push_back(a.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin));
      if (comma == std::string::npos) break;
      begin = comma + 1;
    }
  } else if (third == 'F') {
    s.preprocessorForce = true;
  } else if (third == 'H') {
    s.preprocessorHelp = true;
    s.preprocessorOptions.push_back("--help");
  } else {
    // The 'P' is dropped and the rest becomes an option of its own, in the letter case given:
    // "-PDX=1" is passed on as "-DX=1".
    s.preprocessorOptions.push_back("-" + a.substr(2));
  }
  return true;
}

bool parseListOption(TranslatorSettings& s, const std::string& a) {
  if (equalsNoCase(a, "-LIST")) {
    listingOn(s);
  } else if (equalsNoCase(a, "-LISTMOD:INC")) {
    s.listingMode = 2;
  } else if (equalsNoCase(a, "-LISTMOD:NOINC")) {
    listingOn(s);
  } else if (beginsNoCase(a, "-LISTHEIGHT:")) {
    listingOn(s);
    int32_t height = leadingNumber(a.substr(12));
    // A missing or zero number comes back as 0 and leaves the earlier height standing, though the
    // option has still turned the listing on.
    if (height > 0) s.listingHeight = height;
  } else if (beginsNoCase(a, "-LISTWIDTH:")) {
    listingOn(s);
    int32_t width = leadingNumber(a.substr(11));
    if (width > 0) s.listingWidth = width > 1024 ? 1024 : width;
  } else if (prefixNoCase(a, "-LIST:")) {
    listingOn(s);
    s.listingFileName = a.substr(6);
  } else {
    // A malformed "-LIST" option also switches off a listing that earlier options turned on,
    // besides being reported as illegal by the caller.
    s.listingMode = 0;
    return false;
  }
  return true;
}

// A link file name that is not empty is what puts the run into link mode, where the sources are
// not translated. "-LLIB:math" sets it to "math_lnk.c" and also keeps the library name, from which
// the link step then builds the initialiser and cleaner names.
bool parseLinkOption(TranslatorSettings& s, const std::string& a) {
  if (equalsNoCase(a, "-LDS")) {
    s.doubleBackslash = true;
  } else if (prefixNoCase(a, "-LLIB:")) {
    s.libraryName = a.substr(6);
    s.linkFileName = s.libraryName + "_lnk.c";
  } else if (prefixNoCase(a, "-LLINK:")) {
    s.linkFileName = a.substr(7);
  } else if (prefixNoCase(a, "-L:")) {
    // Mode 3 makes the link step append the source list to the object list, so in "-L:a.c b.c" the
    // plain argument b.c is linked after a.c.
    s.linkListMode = 3;
    s.objectList.push_back(a.substr(3));
  } else if (beginsNoCase(a, "-LIST")) {
    return parseListOption(s, a);
  } else {
    return false;
  }
  return true;
}

// The text is split into a vector of its own, parsed from element 0 because it has no program path
// in front. The settings are shared with the outer parse, so its options and sources take effect
// at the place where the "-A" option stood. An option that takes a following value finds it within
// the same text or not at all.
void parseArgumentText(std::istream& in) {
  std::vector<std::string> arguments;
  readArgumentFile(in, arguments);
  ++argumentFileDepth;
  parseTranslatorOptions(arguments, 0);
  --argumentFileDepth;
}

// "-A" family; false when the argument matches no row.
bool parseArgumentSource(const std::string& a) {
  if (a.size() < 3) return false;
  char third = static_cast<char>(std::toupper(static_cast<unsigned char>(a[2])));
  if (third != 'E' && third != 'F') return true;  // ignored
  // Bounds the recursion through parseTranslatorOptions: a file that names itself with "-AF" ends
  // as an illegal option instead of exhausting the stack.
  if (argumentFileDepth >= kArgumentFileDepth) return false;
  std::string name = a.substr(3);
  if (third == 'E') {
    const char* value = std::getenv(name.empty() ? "CO_ARGS" : name.c_str());
    // An unset variable, like a file that cannot be read below, counts as holding no arguments and
    // is not an error.
    if (!value) return true;
    std::istringstream in(value);
    parseArgumentText(in);
  } else {
    // Only a regular file is read: a folder holds no arguments, and a device
    // or a pipe (/dev/zero, a FIFO) could be read for ever.
    struct stat info;
    if (name.empty() || ::stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return true;
    std::ifstream in(name, std::ios::binary);
    if (!in) return true;
    parseArgumentText(in);
  }
  return true;
}

// One option (the argument begins with '-'); false when it is illegal.
// `skipNext` is set when the option takes the next argument as its value.
bool parseOption(TranslatorSettings& s, const std::vector<std::string>& arguments, size_t index, bool& skipNext) {
  const std::string& a = arguments[index];
  if (a.size() < 2) return false;
  switch (std::toupper(static_cast<unsigned char>(a[1]))) {
    case 'V':
      if (equalsNoCase(a, "-verbose")) s.verbose = true;
      return true;  // other V options are ignored
    case 'H':
      // Printing the usage does not end the parse or the run; the options and sources after it are
      // still handled.
      printTranslatorUsage();
      return true;
    case 'I':
      if (a.size() < 3) return false;
      s.includeFolders.push_back(a.substr(2));
      return true;
    case 'P':
      return parsePreprocessorOption(s, a);
    case 'D':
    case 'U':
      s.preprocessorOptions.push_back(a);
      return true;
    case '-':
      if (a.size() < 3 || a[2] != 'd') return false;
      parseDumpOption(s, a);
      return true;
    case 'O':
      if (equalsNoCase(a, "-OPT:SUUM")) {
        // The value 3 includes the bit that "-OPT:EIM" sets, so giving both in either order leaves
        // 3.
        s.optimisation |= 3;
      } else if (equalsNoCase(a, "-OPT:EIM")) {
        s.optimisation |= 1;
      } else if (prefixNoCase(a, "-OUT:")) {
        s.cFileName = a.substr(5);
        // The flag is what makes the translation use this name; the run clears it again unless
        // there is exactly one source, as several sources would write over the same C file.
        s.cFileNameSet = true;
      } else if (prefixNoCase(a, "-O:")) {
        s.outputFolder = withSeparator(a.substr(3));
      } else {
        return false;
      }
      return true;
    case 'S':
      if (equalsNoCase(a, "-SYM")) {
        s.symbolMap = true;
      } else if (equalsNoCase(a, "-SAVEPP")) {
        s.pipe = false;
      } else if (equalsNoCase(a, "-STRIP")) {
        s.stripLines = true;
      } else if (equalsNoCase(a, "-STAT")) {
        // As the last argument "-STAT" has no value to take; it is then accepted and changes
        // nothing.
        if (index + 1 < arguments.size()) {
          s.statValue = arguments[index + 1];
          skipNext = true;
        }
      } else {
        return false;
      }
      return true;
    case 'B':
      if (!equalsNoCase(a, "-BCLASS")) return false;
      s.browseFile = true;
      return true;
    case 'L':
      return parseLinkOption(s, a);
    case 'N':
      if (equalsNoCase(a, "-NOLIST"))
        s.listingMode = 0;
      else if (equalsNoCase(a, "-NOPREP"))
        s.preprocess = false;
      else if (equalsNoCase(a, "-NODBGINC"))
        s.lineInfoIncluded = false;
      else if (equalsNoCase(a, "-NODUMMYLOC"))
        s.noDummyLocations = true;
      else if (equalsNoCase(a, "-NHASHPRFX"))
        s.hashPrefix = false;
      else
        return false;
      return true;
    case 'A':
      return parseArgumentSource(a);
    case 'Z':
      if (!equalsNoCase(a, "-ZEROL")) return false;
      s.zeroLineGenerated = true;
      return true;
    case 'K':
      if (!equalsNoCase(a, "-KRTX")) return false;
      s.rtxMain = true;
      return true;
    case 'E':
      if (!prefixNoCase(a, "-ERR:")) return false;
      s.diagnosticsFile = a.substr(5);
      return true;
    default:
      return false;
  }
}

}  // namespace

// Arguments are handled from left to right, so for a setting that holds one value the later option
// wins. Parsing goes on after an illegal option, so one run reports all of them; the caller must
// look at `illegalOption` afterwards, as nothing is returned. An empty argument is taken as a
// source name, while a lone "-" is illegal.
void parseTranslatorOptions(const std::vector<std::string>& arguments, size_t first) {
  TranslatorSettings& s = translatorSettings();
  for (size_t i = first; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (a.empty() || a[0] != '-') {
      s.sourceList.push_back(a);
      continue;
    }
    bool skipNext = false;
    if (!parseOption(s, arguments, i, skipNext)) reportIllegalOption(a);
    if (skipNext) ++i;
  }
}

void reportIllegalOption(const std::string& text) {
  *translatorStreams().error << "Illegal option `" << text << "'\n" << std::flush;
  translatorSettings().illegalOption = true;
}

// A double quote ends the token before it as well as opening or closing a quoted one, so a"b c"d
// gives three arguments: a, b c and d. Blanks and line ends are kept inside quotes, and an empty
// pair of quotes gives no argument. Text after an unclosed quote is reported and not added; since
// the result is 0 even then, that shows only in the illegal option flag.
int readArgumentFile(std::istream& in, std::vector<std::string>& arguments) {
  std::string token;
  bool quoted = false;
  auto emit = [&] {
    if (!token.empty()) arguments.push_back(token);
    token.clear();
  };
  char c;
  while (in.get(c)) {
    if (c == '"') {
      emit();
      quoted = !quoted;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      emit();
    } else {
      token += c;
    }
  }
  if (quoted)
    reportIllegalOption("\"" + token);
  else
    emit();
  return 0;
}

void printTranslatorUsage() {
  static const char* const kUsage[] = {
      "Usage: Sorrel2c [options] files [[-L|-La] files]",
      "Options:",
      "  -v            Display version information.",
      "  -h            Display this information",
      "  -Dmacro       Define macro \"macro\"",
      "  -Umacro       Undefine macro \"macro\"",
      "  -d<options>   Debug options:",
      "      'p'       compiler debug level 1",
      "      's'       compiler debug level 2",
      "      'c'       compiler debug level 4",
      "      'P'       Dump syntax tree",
      "      'H'       Dump syntax tree in html format",
      "      'S'       Do not do semantic processing",
      "  -n            Do not use cpp preprocessor",
      "  -o            Do not run preprocessor to stdout",
      "  -P<folder>    Location of preprocessor executable",
      "  -p,<options>  Pass comma-separated <options> on to preprocessor",
      "  -p<option>    Pass <option> on to preprocessor",
      "  -ph           Print help on preprocessor options",
      "  -pf           Force running preprocessor if no input file was given.",
      "  -pe[b|g]      Preprocessor vendor. Default is 'g'",
      "                    'b' means for \"Borland C++ Preprocessor\"",
      "                    'g' means for \"Standard Preprocessor\"",
      "  -I<folder>    Include folder",
      "  -O<folder>    Output folder",
      "  -E<file>      File for errors report",
      "  -L:file       Link with specified C++ modules/library,",
      "  -Llib:<name>  Generate start-up C code for initializer and cleaner",
      "                for library 'name'",
      "  -M            Do not use C++ mangling scheme for C variables.",
      "  -S            Do not generate file with mangled internal symbols",
      "  -B            Generate classes browse info",
      "  -s            Strip #line directive from output.",
      "  -lds          File separator in #line directive is double backslash.",
      "  -Af<file>     Get arguments from file.",
      "  -Ae<env_var>  Get arguments from environment variable.",
      "  -verbose      Enable verbose output.",
      "  -o:EIM        Expand inline methods.",
      "  -o:SUUM       Supress unused methods, implies EIM optimization",
      "  -LIST[:file]  Enable listing output to specified file.",
      "  -NOLIST       Disable listing file output",
  };
  std::ostream& out = *translatorStreams().standardOutput;
  for (const char* line : kUsage) out << line << '\n';
  out << '\n' << std::flush;
}
