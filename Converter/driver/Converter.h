// The compile driver: one `Convert` call. Construction turns the argument
// vector into settings, creates the back end's tools and checks the C51
// installation; `run` translates the EC++ sources, compiles every C file,
// builds and compiles the link object and links or makes a library.
//
// The tool objects are process-wide so that the interrupt path can reach
// the running tool; every call makes its own and releases them when it ends.
#pragma once

#include <string>
#include <vector>

class TranslatorTool;
class CompilerTool;
class LinkerTool;
class LibrarianTool;
class BackEndTool;

// The back ends a compilation can use.
enum class BackEnd {
  keilC51,  // "-BE:KEILC51", the default
  rc51,     // "-BE:RC51"
  cxa,      // "-BE:CXA"
  host,     // "-BE:VC60": the machine's cc and ar
};

// The tools of the running call; null when absent.
extern TranslatorTool* theTranslator;
extern CompilerTool* theCompiler;
extern LinkerTool* theLinker;
extern LibrarianTool* theLibrarian;
// Deletes the tools (translator, compiler, linker, librarian) and nulls them.
void releaseTools();

// "--LEAVE_INTERMED_FILES--" was given in this call.
extern bool keepIntermediateFiles;

// Raises CppComp::CppInvalidArgumentException naming `text`.
[[noreturn]] void illegalOption(const std::string& text);
// The library's usage text on standard output.
void printConverterUsage();

// The back end the last "-BE:" element of argv chooses (none: Keil C51).
BackEnd chooseBackEnd(int argc, char** argv);

class Converter {
 public:
  Converter(int argc, char** argv, bool fixLines);
  ~Converter();
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // The result code of the call.
  int run();

  // Sorts one input element by its extension.
  void addInputFile(const std::string& name);
  // Hands the libraries to the linker or librarian, searching EC++
  // libraries in "ecpplib".
  void addLibraries(const std::vector<std::string>& ecppLibraries, const std::vector<std::string>& cLibraries);
  // Base name of an output: 0 executable, 1 library, 2 link object.
  std::string defaultName(int kind);

  const std::vector<std::string>& getSources() const { return sources; }
  const std::vector<std::string>& getLinkModules() const { return linkModules; }
  const std::string& getOutputFolder() const { return outputFolder; }
  const std::string& getObjectName() const { return objectName; }
  const std::string& getLinkObjectName() const { return linkObjectName; }
  bool getHasEcppSource() const { return hasEcppSource; }
  BackEnd getBackEnd() const { return backEnd; }

  // The interrupt handler of the call; `restoreInterruptHandler` puts the
  // earlier disposition back.
  static void installInterruptHandler();
  static void restoreInterruptHandler();
  static void onInterrupt(int signal);

 private:
  void createTools(int argc, char** argv, const std::string& moduleFolder);
  void applyEnvironment();
  void addHostHeaders();
  void parseDirectives(int argc, char** argv);
  void postPass(const std::string& executableName, const std::string& libraryName,
                const std::vector<std::string>& ecppLibraries, const std::vector<std::string>& cLibraries);
  void checkOutputs() const;
  void checkNames() const;
  void checkName(const std::string& name, bool includeFolder = false) const;

  int compileSources();
  int translateSource(const std::string& source, const std::string& cFile);
  static int combineResults(int translationFailures, int compileFailures);
  int buildLinkObject(const std::string& name);
  int link();
  int makeLibrary();
  std::string objectFor(const std::string& baseName) const;
  std::string cFileFor(const std::string& source) const;

  // --- environment variables read by the driver ---
  const std::string includeVariable = "ecppinc";
  const std::string backEndIncludeVariable = "ecppbeinc";
  const std::string libraryVariable = "ecpplib";
  const std::string backEndLibraryVariable = "ecppbelib";

  // --- inputs ---
  std::vector<std::string> sources;      // EC++ and C sources (and prelink libraries), in order
  std::vector<std::string> linkModules;  // names the link object lists
  std::vector<std::string> includeFolders;  // "-I" folders the compiler gets

  // --- flags ---
  bool hasEcppSource = false;
  bool objectNameGiven = false;     // -OBJ:
  bool codeListing = false;         // -CODE
  bool listing = false;             // -LIST
  bool linking = false;             // -LINK or -EXE:
  bool makingLibrary = false;       // -LIB:
  bool libraryLinkObject = false;   // -LLIB:
  bool moduleLinkObject = false;    // -LLINK:
  bool fixLines = false;            // hand each C file to FixLines

  // --- names ---
  std::string objectName;             // -OBJ:
  std::string outputFolder = "./";    // -O:, ends with a separator
  std::string linkObjectName;         // base name of the link object
  std::string firstPath;              // -FIRSTPATH:
  bool extendedLinker = false;        // -LX
  bool extendedLibrarian = false;     // -LBX
  BackEnd backEnd = BackEnd::keilC51;
};
