// The base of every back-end tool: the argument vector of one program with
// its fixed part and the part that belongs to the current source file, and
// the abstract compiler. A tool is built once per compilation; the driver
// adds the fixed arguments, then per source file marks them, adds the file's
// own, runs the tool, judges the exit code and clears the file's arguments.
//
// Element 0 of `arguments` is the program path in double quotes (the
// translator tool puts its module folder there). When a program is started
// that element is replaced by the bare path: the vector reaches the program
// as it is, element by element, with no shell or command line in between.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Exit-code judgements shared by the tools of one group; codes are signed
// 32-bit integers and a program killed by a signal reports 128 + the signal.
inline bool failsAboveZero(int code) { return code > 0; }
inline bool failsAboveOne(int code) { return code > 1; }

// What a name given to a tool is used as: most are files, include folders
// are joined into one list by some tools.
enum class NameUse {
  file,           // a source, object, library, program or output folder
  includeFolder,  // a folder of the compiler's include list
};

// Which characters a tool's control syntax cannot carry in a name. The
// host tools and the translator take every name as one vector element and
// refuse nothing.
struct NameSyntax {
  bool quoted = false;            // names stand in double quotes: '"' and control characters refused
  bool parenthesised = false;     // controls take their names in parentheses: '(' and ')' refused
  bool commaJoined = false;       // inputs are joined with ',': ',' refused
  bool semicolonFolders = false;  // include folders are joined with ';': ';' refused in them
};

class BackEndTool {
 public:
  virtual ~BackEndTool() = default;
  BackEndTool(const BackEndTool&) = delete;
  BackEndTool& operator=(const BackEndTool&) = delete;

  // Builds the final arguments, runs the program and returns its exit code.
  virtual int run() = 0;
  // Whether an exit code of `run` means failure; the base never fails.
  virtual bool isFailure(int code);
  // Per-file input and output; the base ignores them.
  virtual void setInputFile(const std::string& file);
  virtual void setOutputFile(const std::string& file);
  // Removes every argument after the fixed-argument mark.
  virtual void clearArguments();
  // True for an argument the tool rejects when it is added with the filter
  // flag; the base rejects nothing.
  virtual bool filterArgument(const std::string& argument);

  // Appends the argument; with `filter` set an argument that
  // `filterArgument` rejects is dropped and false returned.
  bool addArgument(const std::string& argument, bool filter = false);
  // The count and a pointer to every argument's text, in order (no null
  // after the last); the pointers stay valid until the arguments change.
  void getArgv(int& count, std::vector<const char*>& vector) const;
  // Puts the mark on the last argument present.
  void markFixedArguments();
  void setOutputDir(const std::string& folder);
  // Whether `text` can stand in this tool's control syntax as a name of the
  // given use. One pair of double quotes around the whole text (the form in
  // which the options-file mode passes include folders) is allowed; the
  // text inside is checked.
  bool acceptsName(const std::string& text, NameUse use = NameUse::file) const;

  const std::string& getProgramName() const { return programName; }
  const std::string& getProgramPath() const { return programPath; }
  const std::string& getOutputDir() const { return outputDir; }
  const std::vector<std::string>& getArguments() const { return arguments; }

 protected:
  BackEndTool() = default;
  // For a program started as a child: locates `name` (first in
  // `searchFolder` when it is not empty, then on PATH) and adds the quoted
  // path as argument 0.
  void locateProgram(const std::string& name, const std::string& searchFolder);
  // Starts the program with the arguments as they stand and waits for it;
  // throws CppComp::CppSpawnException when it cannot be started.
  // With `environment` the program gets that environment instead of ours.
  int spawnAndWait(const std::optional<std::vector<std::string>>& environment = std::nullopt) const;
  // The arguments after element 0, as they reach the program.
  std::vector<std::string> programArguments() const;

  std::string programName;             // file name of the program, e.g. "cc"
  std::string programPath;             // where it was found; the bare name when not found
  std::string outputDir;               // output folder given by the driver
  std::vector<std::string> arguments;  // the program's argument vector
  size_t fixedArgumentsMark = kNoMark;  // index of the last fixed argument
  NameSyntax nameSyntax;               // what names this tool's syntax refuses

  static constexpr size_t kNoMark = static_cast<size_t>(-1);  // no mark set yet
};

// The abstract compiler: a listing, include folders, definitions and page
// settings, each ignored until a concrete compiler uses it.
class CompilerTool : public BackEndTool {
 public:
  // Clears the file's arguments and takes the next file as translated.
  void clearArguments() override;

  virtual void postProcessListing();
  virtual void setListing(const std::string& baseName, const std::string& cFile);
  virtual void addIncludeDir(const std::string& folder);
  virtual void addDefine(const std::string& definition);
  virtual void addUndefine(const std::string& name);
  virtual void setPageWidth(const std::string& number);
  virtual void setPageLength(const std::string& number);
  virtual std::string defaultOutputExtension();

  std::string listingFile;          // where the merged listing of a source goes
  std::string compilerListingFile;  // the listing the compiler writes itself; deleted after use
  bool translatedSource = true;     // the C file was written by the translator
  bool listingWanted = false;       // a listing was asked for

 protected:
  CompilerTool() = default;
};
