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
#include <string>
#include <vector>

// Exit-code judgements shared by the tools of one group; codes are signed
// 32-bit integers and a program killed by a signal reports 128 + the signal.
inline bool failsAboveZero(int code) { return code > 0; }
inline bool failsAboveOne(int code) { return code > 1; }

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
  int spawnAndWait() const;

  std::string programName;             // file name of the program, e.g. "cc"
  std::string programPath;             // where it was found; the bare name when not found
  std::string outputDir;               // output folder given by the driver
  std::vector<std::string> arguments;  // the program's argument vector
  size_t fixedArgumentsMark = kNoMark;  // index of the last fixed argument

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
