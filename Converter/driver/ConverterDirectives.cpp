// The converter directives: the pre-pass (link-object flags), the main pass
// over the directive table, keyed by the element's second character, and
// the post-pass that settles the object, output folder, listing, libraries
// and output names. Every rejection goes through `illegalOption`.
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "Converter/driver/Converter.h"
#include "Converter/driver/CppException.h"
#include "Converter/driver/DriverPaths.h"
#include "Converter/driver/LinkTools.h"
#include "Converter/driver/TranslatorSettings.h"
#include "Converter/driver/TranslatorTool.h"

namespace {

// How a directive matches an element.
enum class Match {
  whole,         // equal without regard to case
  prefix,        // begins with it and has at least one more character
  prefixOrEmpty  // begins with it
};

// Tells whether the element fits the directive. With prefix, "-D" alone fails and "-DX" passes, so
// the value behind a directive matched that way is never empty; with prefixOrEmpty it may be.
bool matches(const std::string& element, const char* directive, Match how) {
  const std::string text = directive;
  switch (how) {
    case Match::whole: return equalsNoCase(element, text);
    case Match::prefix: return element.size() > text.size() && startsWithNoCase(element, text);
    case Match::prefixOrEmpty: return startsWithNoCase(element, text);
  }
  return false;
}

// The value of "-MPSTART:" or "-MPLEN:" as decimal text; false when the
// rest is not a number to its end or exceeds 0xFFFF.
bool poolValue(const std::string& rest, std::string& text) {
  // The size test asks for a digit behind "0x". A bare "0x" is therefore read as decimal and fails
  // at its 'x'.
  const bool hex = rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X');
  const size_t first = hex ? 2 : 0;
  // Catches the empty text; a hex value has a character left by the test above.
  if (rest.size() <= first) return false;
  unsigned long value = 0;
  for (size_t i = first; i < rest.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(rest[i]);
    unsigned digit;
    if (std::isdigit(c)) digit = c - '0';
    else if (hex && std::isxdigit(c)) digit = static_cast<unsigned>(std::toupper(c) - 'A' + 10);
    else return false;
    value = value * (hex ? 16 : 10) + digit;
    // Tested after each digit, so the value is at most 65535 before the next step and the
    // multiplication cannot overflow. "0x10000" holds 4096 after four digits and is refused at the
    // fifth, with 65536.
    if (value > 0xFFFF) return false;
  }
  // Hex input leaves as decimal: "0x1F" gives 1 * 16 + 15, the text "31". The caller's text is
  // written only here, so a refused value leaves it as it was.
  text = std::to_string(value);
  return true;
}

const char* const kUsage[] = {
    "Usage: Quillon filename.cpp [back-end compiler parameters] [-EC<converter directives>]",
    "Option (case insensitive) is one of",
    "   H\t\t\tDisplay this information",
    "   FIRSTPATH:<path>\tFirst search path for back end utilities",
    "   BE<back_end>\tSpecify C back end to use:",
    "         KEILC51(default) - Keil C51 Compiler",
    "         RC51 - Raisonance RC51 Compiler",
    "         CXA - Panta Soft C-XA Compiler",
    "   MAJOR:<num>\tBack end version major number (default '6'  for C51)",
    "   MINOR:<num>\tBack end version minor number (default '02' for C51)",
    "",
    "---------------------- Preprocessor Options -------------------------",
    "",
    "   I<folder>\tInclude '<folder>' in headers search paths",
    "   D<macro>\tDefine name 'macro'",
    "   U<macro>\tUndefine name 'macro'",
    "   SAVEPP\tSave preprocessor output in file '<filename>_prep.cpp'",
    "",
    "---------------------- Translator Options -------------------------",
    "",
    "   O:<folder>\tOutput folder",
    "   OBJ:<obj>\tSpecify output object file name",
    "   SYM\t\tGenerate mangled internal symbols",
    "   BCLASS\tGenerate classes browse information",
    "   STRIP\tStrip #line directives from output",
    "   NOHASH\tdo not begin mangled names with hash code prefix ",
    "   LDS\t\t#line directives have double backslash in file name",
    "   ERR:<file>\tspecify the <file> for translation errors report",
    "",
    "---------------------- Listing Options-------------------------",
    "",
    "   LIST\t\tGenerate listing file",
    "   LISTMOD:INC\t\tInclude headers in listing file",
    "   LISTMOD:NOINC\tDo not include headers in listing file",
    "   LISTWIDTH:<num>\tSpecify page width in listing file",
    "   LISTHEIGHT:<num>\tSpecify page height in listing file",
    "   CODE\t\tAppend object assembly code in listing file",
    "",
    "   ---------------------- Translator Optimizations -------------------------",
    "",
    "   OPT:EIM\tExpand inline function calls",
    "   OPT:SUUM\tSupress unused inline function definitions",
    "",
    "---------------------- Prelink Options -------------------------",
    "",
    "   LLINK:<lnk_name>\tCreate modules link object in '<lnk_name>_lnk.obj'",
    "   LLIB: <lib_name>\tCreate library link object in '<lib_name>_lnk.obj'",
    "",
    "---------------------- Link Options -------------------------",
    "",
    "   LINK\t\tPerform linking stage for input files",
    "   EXE:<name>\t\tName of executable to create",
    "   CPPLIB:<libname>\tSpecify a EC++ library for linking",
    "   CLIB:<libname>\tSpecify a C library for linking",
    "   LK:<option>\t\tPass an option directly to linker",
    "   LX\t\t\tSpecify to use LX51 instead BL51",
    "",
    "---------------------- Library Management Support-------------------------",
    "",
    "   LIB:<libname>\tCreate library '<libname>' from input files",
    "   LB:<option>\t\tPass an option directly to library manager",
    "   LBX:<option>\tSpecify to use LIBX51 instead LIB51",
    "",
};

}  // namespace

// Ends the whole call, not just the element: Convert catches the exception, writes the text to
// standard error and returns 13. Callers rely on its not returning and have no code for going on
// after it.
void illegalOption(const std::string& text) { throw CppComp::CppInvalidArgumentException(text); }

void printConverterUsage() {
  for (const char* line : kUsage) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  }
}

// Builds a name without a folder; postPass puts the output folder in front where one is needed.
// Without an EC++ source the base is "default", except for kind 2, whose empty result tells
// postPass that no link object is to be made.
std::string Converter::defaultName(int kind) {
  std::string base = "default";
  if (hasEcppSource && !sources.empty()) base = fileBaseName(sources.front());
  else if (kind == 2) return {};
  if (kind == 0) return base + theCompiler->defaultOutputExtension();
  if (kind == 1) return base + ".lib";
  return base;
}

// Needs the tools that createTools has made, since many branches use theTranslator and theCompiler
// without a null test. In the switch, `continue` means the element is accepted and `break` leads
// to the rejection at the foot of the loop. Element 0 is not read here.
void Converter::parseDirectives(int argc, char** argv) {
  // Sets both flags before the first input element reaches addInputFile, even where the option
  // stands behind the files.
  for (int i = 1; i < argc; ++i) {
    const std::string element = argv[i];
    if (startsWithNoCase(element, "-LLINK:")) moduleLinkObject = true;
    else if (startsWithNoCase(element, "-LLIB:")) libraryLinkObject = true;
  }
  // Only collected in the loop, because the output folder they are combined with may be given by a
  // later element.
  std::string executableName, libraryName;
  std::vector<std::string> ecppLibraries, cLibraries;
  // The process-wide settings, which Convert has put back to their defaults before the driver is
  // built.
  TranslatorSettings& settings = translatorSettings();
  for (int i = 1; i < argc; ++i) {
    const std::string element = argv[i];
    // An empty element also counts as an input, whereas createTools passes over it.
    if (element.empty() || element[0] != '-') {
      addInputFile(element);
      continue;
    }
    // A lone "-" gets key 0 and ends in the rejection. The cast keeps a negative char away from
    // toupper, which is not defined for it.
    const char key = element.size() > 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(element[1]))) : 0;
    // Cuts by length alone, so it is right only after a successful match; "-clib:foo" gives "foo"
    // whatever the case of the directive.
    auto rest = [&element](const char* directive) { return element.substr(std::string(directive).size()); };
    auto toTranslator = [&element] { theTranslator->addArgument(element); };
    switch (key) {
      case '-':
        // Compared with regard to case, unlike the directives that go through `matches`.
        if (element == "--LEAVE_INTERMED_FILES--") {
          keepIntermediateFiles = true;
          continue;
        }
        break;
      // These three letters are passed on whole and unchecked. An option the translator then
      // refuses comes back from its run as -1, which translateSource turns into 13.
      case 'A':
      case 'P':
      case 'S':
        toTranslator();
        continue;
      case 'B':
        if (matches(element, "-BCLASS", Match::whole)) {
          toTranslator();
          continue;
        }
        // Already evaluated by chooseBackEnd, because the choice decides which tools are made;
        // here the elements only have to be accepted.
        if (matches(element, "-BE:VC60", Match::whole) || matches(element, "-BE:KEILC51", Match::whole) ||
            matches(element, "-BE:RC51", Match::whole) || matches(element, "-BE:CXA", Match::whole) ||
            matches(element, "-BE:NONE", Match::whole))
          continue;
        break;
      case 'C':
        if (matches(element, "-CODE", Match::whole)) {
          codeListing = true;
          continue;
        }
        if (matches(element, "-CPPLIB:", Match::prefix)) {
          ecppLibraries.push_back(rest("-CPPLIB:"));
          continue;
        }
        if (matches(element, "-CLIB:", Match::prefix)) {
          cLibraries.push_back(rest("-CLIB:"));
          continue;
        }
        if (matches(element, "-CC", Match::prefixOrEmpty)) {
          theCompiler->addArgument(rest("-CC"), true);
          continue;
        }
        break;
      case 'D':
        // Both tools must see the same macros: the translator gets the element as written, the
        // compiler only the text behind "-D".
        if (matches(element, "-D", Match::prefix)) {
          toTranslator();
          theCompiler->addDefine(rest("-D"));
          continue;
        }
        break;
      case 'E':
        if (matches(element, "-EXE:", Match::prefix)) {
          if (linking) executableName = rest("-EXE:");
          continue;
        }
        if (matches(element, "-ERR:", Match::prefix)) {
          toTranslator();
          continue;
        }
        break;
      case 'F':
        // Used by createTools, which hands the folder to the constructors of the tools.
        if (matches(element, "-FIRSTPATH:", Match::prefix)) continue;
        break;
      case 'H':
        // Any element starting with "-H" prints the text. Parsing then goes on, so sources given
        // along with it are still compiled.
        printConverterUsage();
        continue;
      case 'I':
        if (matches(element, "-I", Match::prefix)) {
          toTranslator();
          theCompiler->addIncludeDir(rest("-I"));
          includeFolders.push_back(rest("-I"));
          continue;
        }
        // A bare "-I" (an empty include option of the IDE) names no folder.
        if (element.size() == 2) continue;
        break;
      case 'K':
        if (matches(element, "-KRTX", Match::whole)) {
          theTranslator->addArgument("-krtx");
          continue;
        }
        break;
      case 'L':
        if (matches(element, "-LINK", Match::whole)) continue;
        if (matches(element, "-LIB:", Match::prefix)) {
          // False here when the back end is CXA, since createTools clears the flag; the name is
          // then dropped without the extension check.
          if (makingLibrary) {
            libraryName = rest("-LIB:");
            if (!equalsNoCase(fileExtension(libraryName), ".lib"))
              illegalOption("library name must have '.lib' extension ");
          }
          continue;
        }
        if (matches(element, "-LLIB:", Match::prefixOrEmpty)) {
          // Shared by "-LLIB:" and "-LLINK:", so "-LLIB:a" followed by "-LLINK:b" is refused. A
          // bare "-LLIB:" leaves the name empty and does not count as a first one.
          if (!linkObjectName.empty()) illegalOption("a link file already specified");
          // buildLinkObject appends to this name: "foo" becomes "foo_lnk.c".
          if (!fileExtension(rest("-LLIB:")).empty()) illegalOption("library link name must have no extension ");
          libraryLinkObject = true;
          linkObjectName = rest("-LLIB:");
          continue;
        }
        if (matches(element, "-LLINK:", Match::prefixOrEmpty)) {
          if (!linkObjectName.empty()) illegalOption("a link file already specified ; ignore this option");
          if (!fileExtension(rest("-LLINK:")).empty())
            illegalOption("link file for modules must have no extension ");
          moduleLinkObject = true;
          linkObjectName = rest("-LLINK:");
          continue;
        }
        if (matches(element, "-LDS", Match::whole)) {
          toTranslator();
          continue;
        }
        if (matches(element, "-LIST", Match::whole)) {
          // Remembered so that postPass does not add a second "-LIST" for "-CODE".
          listing = true;
          toTranslator();
          continue;
        }
        if (matches(element, "-LISTWIDTH:", Match::prefix)) {
          toTranslator();
          theCompiler->setPageWidth(rest("-LISTWIDTH:"));
          continue;
        }
        if (matches(element, "-LISTHEIGHT:", Match::prefix)) {
          toTranslator();
          theCompiler->setPageLength(rest("-LISTHEIGHT:"));
          continue;
        }
        if (matches(element, "-LISTMOD:INC", Match::whole) || matches(element, "-LISTMOD:NOINC", Match::whole)) {
          toTranslator();
          continue;
        }
        // The 8051 tools read their command line, where the option stands
        // in double quotes; cc gets its options as vector elements.
        if (matches(element, "-LK:", Match::prefixOrEmpty)) {
          // Without a linker the option is accepted and has no effect.
          if (theLinker) theLinker->addArgument(backEnd == BackEnd::host ? rest("-LK:") : "\"" + rest("-LK:") + "\"");
          continue;
        }
        if (matches(element, "-LB:", Match::prefixOrEmpty)) {
          if (theLibrarian)
            theLibrarian->addArgument(backEnd == BackEnd::host ? rest("-LB:") : "\"" + rest("-LB:") + "\"");
          continue;
        }
        if (matches(element, "-LX", Match::whole) || matches(element, "-LBX", Match::whole)) continue;
        break;
      case 'M':
        if (matches(element, "-MAJOR:", Match::prefix) || matches(element, "-MINOR:", Match::prefix)) continue;
        if (matches(element, "-MPSTART:", Match::prefix)) {
          // A refused value leaves the setting untouched; the message names the whole element.
          if (!poolValue(rest("-MPSTART:"), settings.memoryPoolStart)) illegalOption(element);
          continue;
        }
        if (matches(element, "-MPLEN:", Match::prefix)) {
          if (!poolValue(rest("-MPLEN:"), settings.memoryPoolLength)) illegalOption(element);
          continue;
        }
        break;
      case 'N':
        if (matches(element, "-NOHASH", Match::whole)) {
          theTranslator->addArgument("-nhashprfx");
          continue;
        }
        break;
      case 'O':
        if (matches(element, "-O:", Match::prefix)) {
          outputFolder = rest("-O:");
          // The match guarantees at least one character, so back() is defined. File names are
          // appended directly to the folder, hence the closing separator: "out" becomes "out/".
          if (outputFolder.back() != '/' && outputFolder.back() != '\\') outputFolder += '/';
          continue;
        }
        if (matches(element, "-OBJ:", Match::prefix)) {
          objectName = rest("-OBJ:");
          objectNameGiven = true;
          continue;
        }
        if (matches(element, "-OPT:", Match::prefixOrEmpty)) {
          toTranslator();
          continue;
        }
        break;
      case 'U':
        if (matches(element, "-U", Match::prefix)) {
          toTranslator();
          theCompiler->addUndefine(rest("-U"));
          continue;
        }
        break;
      default:
        break;
    }
    // Reached only through `break`, so an element that no branch accepted ends the call.
    illegalOption(element);
  }
  postPass(executableName, libraryName, ecppLibraries, cLibraries);
}

// Runs once all elements are read, so their order does not matter here. The object name is settled
// first because it can move the output folder, which the tools and the default names below depend
// on.
void Converter::postPass(const std::string& executableName, const std::string& libraryName,
                         const std::vector<std::string>& ecppLibraries, const std::vector<std::string>& cLibraries) {
  // Equal to the member's initial value, so an explicit "-O:." or "-O:./" is treated as if no
  // folder had been given.
  const std::string initialFolder = "./";
  if (objectNameGiven) {
    // objectFor returns the same name for each source, so several would share one object file. A
    // call without sources is refused too.
    if (sources.size() != 1) {
      objectNameGiven = false;
      illegalOption("you can specify output object only when compiling one file");
    }
    // An explicit "-O:" wins over a folder in the object name: "-O:out" with "-OBJ:x/a.obj" gives
    // "out/a.obj". Without it the object's folder becomes the output folder, and a plain "a.obj"
    // becomes "./a.obj".
    if (outputFolder == initialFolder && hasFolder(objectName)) outputFolder = folderOf(objectName);
    else if (outputFolder == initialFolder) objectName = initialFolder + objectName;
    else objectName = outputFolder + fileNameOf(objectName);
  }
  theCompiler->listingWanted = codeListing;
  // The assembly code is appended to the listing, so "-CODE" alone has to switch the listing on.
  if (codeListing && !listing) {
    listing = true;
    theTranslator->addArgument("-LIST");
  }
  theTranslator->setOutputDir(outputFolder);
  theCompiler->setOutputDir(outputFolder);
  addLibraries(ecppLibraries, cLibraries);
  // createTools makes a linker for every back end when this flag is set, and refuses linking
  // together with making a library, so theLinker is not null here.
  if (linking) {
    std::string executable = executableName;
    if (executable.empty()) executable = outputFolder + defaultName(0);
    else if (!hasFolder(executable)) executable = outputFolder + executable;
    theLinker->setOutputName(executable);
    checkName(executable);
    if (!moduleLinkObject) {
      linkObjectName = defaultName(2);
      // With no EC++ source the name is empty, the flag stays false, and buildLinkObject returns 0
      // unless "-LLIB:" was given.
      moduleLinkObject = !linkObjectName.empty();
    }
  } else if (makingLibrary) {
    std::string library = libraryName;
    if (library.empty()) library = outputFolder + defaultName(1);
    else if (!hasFolder(library)) library = outputFolder + library;
    theLibrarian->setOutputName(library);
    checkName(library);
    // A library with EC++ code gets a link object even without "-LLIB:", named after the library:
    // "foo.lib" leads to "foo_lnk.c" in the output folder.
    if (!libraryLinkObject && hasEcppSource) {
      linkObjectName = fileBaseName(library);
      libraryLinkObject = true;
    }
  }
  // Last, because the names and the output folder are final only now.
  checkOutputs();
  checkNames();
}
