// The project builder: turns the open project into its program. The
// Norvane EC++ tool set (toolSet 0) runs the Keil tools A51, C51, BL51,
// LIB51 and OH51 from the Binaries folder, each with its controls in
// "command.txt" in the project folder, and compiles EC++ sources through
// Convert of libconvert.so; the SDCC tool set (toolSet 1) runs the
// machine's sdcc, sdas8051 and sdar from exactly the project's SDCC
// settings. Four actions: compile one file, build the target, clean it,
// rebuild all. Every object lies in the one object folder
// (output.objectFolder against the project folder; empty: the project
// folder). The builder runs on the build worker: it shows everything
// through IBuildOutput, stops when its cancel token is cancelled, holds the
// global lock for each action's work and never changes the process's
// current folder.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Converter/ErrMsg.h"
#include "ide/project/BuildOutput.h"
#include "ide/project/EcppConvert.h"
#include "ide/project/PrjInfo.h"
#include "ide/project/ToolOutputFilter.h"
#include "ide/project/WorkspaceTreeCore.h"

namespace ide {

// The open documents, for "Save before running tools".
class IBuildDocuments {
 public:
  virtual ~IBuildDocuments() = default;
  // True when a document is open on the absolute path and modified.
  virtual bool IsModified(const std::string& path) = 0;
  virtual void Save(const std::string& path) = 0;
};

// What the builder takes from the shell.
struct BuildSetup {
  CPrjInfo* project = nullptr;         // the home project
  IBuildOutput* output = nullptr;      // the Build tab
  CBuildCancelToken* cancel = nullptr; // Stop
  IGlobalLock* lock = nullptr;         // shared with the debug session's load
  IBuildDocuments* documents = nullptr;
  EnvFolders folders;                  // the environment options' folders
  bool saveBeforeRunningTools = false;
  std::string c51VersionText;          // the Keil installation's C51 version ("6.23")
  std::string convertLibrary;          // empty: libconvert.so of the program's folder
  bool toolFoldersConsented = false;   // the project's named tool files were confirmed
};

class CProjectBuilder {
 public:
  explicit CProjectBuilder(BuildSetup setup);
  virtual ~CProjectBuilder() = default;

  // Called on the user-interface thread before the action starts: the
  // action works on a copy of the record (or file record) taken here, so
  // the settings sheet and Save All may change the record meanwhile. The
  // SDCC program's names, which the link gives, are set on the record here.
  void SetProject(CPrjInfo* project);
  void SetFile(CFileInfo* file);
  virtual void ClearFile() { file_ = nullptr; }

  // Stop: the token is cancelled and "Cancelled by user..." shown once.
  virtual void Cancel();
  virtual int CompileFile();
  virtual int BuildTarget();
  virtual int CleanTarget();
  virtual int RebuildAll();

  int GetErrorCount() const { return errorCount_; }
  int GetWarningCount() const { return warningCount_; }

  // The steps; 1 success, 0 failure.
  int CompileOne(CFileInfo* file);
  int MakeTarget();
  int BuildFile(const std::string& path);
  bool NeedsCompile(const std::string& path);
  bool NeedsLink();
  int Assemble(const std::string& path);
  int CompileC(const std::string& path);
  // Convert (vector) of the compiler library, loaded for the call: its
  // result, with the call's records; a library or entry point that cannot
  // be had is a posted warning naming libconvert.so, result 0, no records.
  int RunConvert(const std::vector<std::string>& vector, std::vector<ErrMsg>& records);
  int CompileEcpp(const std::string& path);
  int PrelinkEcpp(int count);
  int Link();
  int MakeLibrary();
  void DeleteProjectOutputs(CPrjInfo* project);
  void DeleteObjects();
  int EmitA51CommandFile(const std::string& source, const std::string& commandFile, bool& listingWanted);
  int EmitC51CommandFile(const std::string& source, const std::string& commandFile, bool& listingWanted);
  int EmitBL51CommandFile(const std::string& commandFile, bool linkObject, bool& listingKept);
  int EmitLIB51CommandFile(const std::string& commandFile, bool linkObject);
  // Runs one tool in the project folder; the filter's counts join the
  // build's. A Keil tool (keilExitCodes) fails on an error line, exit code
  // 2 or more or a signal; an sdcc tool on an error line or any other end
  // than exit 0.
  int RunTool(const std::string& program, const std::vector<std::string>& arguments, CToolLineCollector& filter,
              bool keilExitCodes);

  // Paths the steps use.
  std::string ProjectFolder() const;  // ends in a separator
  std::string ObjectFolder() const;   // ends in a separator
  std::string ExecutableName() const;
  std::string CommandFilePath() const { return ProjectFolder() + "command.txt"; }
  // The project's files as absolute paths, in project order.
  std::vector<std::string> ProjectFiles() const;
  bool IsSdcc() const;

 private:
  void Show(BuildMessage message);
  void Line(const std::string& text);
  void Error(const std::string& text);  // a counted error line
  void Warn(const std::string& text);   // a posted warning box
  void MissingTool(const std::string& text);  // a box and a counted error line
  void Announce(const std::string& path);
  std::string Totals() const;
  void EndBlock(const std::string& line);
  bool Cancelled() const;
  bool PrepareObjectFolder();
  bool RefuseSharedBaseNames();
  std::string ObjectOf(const std::string& source) const;
  std::string KeilTool(const char* name) const;
  bool WriteCommandFile(const std::string& text, const std::string& commandFile);
  bool RefuseQuotedNames(const std::vector<std::string>& paths);
  using EmitSourceFile = int (CProjectBuilder::*)(const std::string&, const std::string&, bool&);
  EcppVectorInput EcppInput() const;
  std::optional<int> ConvertVector(const std::optional<std::vector<std::string>>& vector, std::vector<ErrMsg>& records);
  bool ShowRecords(const std::vector<ErrMsg>& records, bool count);
  int RunKeilCompiler(const std::string& path, const char* toolName, const char* missing, EmitSourceFile emit);
  int CountEcppInputs(std::vector<std::string>* inputs = nullptr) const;
  std::string LinkObject() const;
  std::vector<std::string> LinkInputFiles() const;
  void RemoveOutput(const std::string& path) const;
  std::string SdccName() const;
  std::string SdccProgram(const char* name);
  int SdccCompile(const std::string& path);
  int SdccAssemble(const std::string& path);
  int SdccLink();
  int SdccLibrary();

  void SetSdccOutputNames(CPrjInfo& project) const;

  CPrjInfo* project_ = nullptr;
  CFileInfo* file_ = nullptr;
  CPrjInfo* home_ = nullptr;
  // The copies the actions work on, taken on the user-interface thread.
  CPrjInfo projectCopy_, homeCopy_;
  CFileInfo fileCopy_;
  // The settings of a file compiled while no project is open: a record's
  // defaults, so that no step reads a missing project.
  CPrjInfo looseHome_;
  BuildSetup setup_;
  CLocalLock ownLock_;
  CBuildCancelToken ownToken_;
  int errorCount_ = 0;
  int warningCount_ = 0;
  std::set<std::string> saved_;  // documents saved by this builder
};

// The build thread's task factory.
std::unique_ptr<CProjectBuilder> CreateProjectBuilder(BuildSetup setup);

// Fills a project record from a µVision2 project file for a build: the
// settings (and NAME.sdcc), the names and paths, and the files in project
// order as absolute paths. 1 on success, 0 with the reason.
int LoadProjectForBuild(const std::string& projectFile, CPrjInfo& project, CWorkspaceTreeCore& tree,
                        std::string& message);

}  // namespace ide

// Takes a text, a number and five flags and answers 0 whatever it is given;
// the builder records its address and nothing calls it.
extern "C" __attribute__((visibility("default"))) int IsCancelled(char* text, long number, int a, int b, int c,
                                                                   int d, int e);
