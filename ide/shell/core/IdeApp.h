// The application object: finds the installation and the Keil tool chain,
// starts the program, owns the options, the document templates and the
// recent lists, implements the application's commands (About, Open, Save
// All, Close All, recent files and projects), makes the temporary twins
// that let a build see unsaved text, and drives a running target from idle
// time. Windows are reached through IAppUi; messages through IPrompt.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ide/shell/core/DebugOptions.h"
#include "ide/shell/core/CommandRouter.h"
#include "ide/shell/core/Document.h"
#include "ide/shell/core/IDebugHost.h"
#include "ide/shell/core/IProfile.h"
#include "ide/shell/core/IProjectHost.h"
#include "ide/shell/core/IPrompt.h"
#include "ide/shell/core/Options.h"
#include "ide/shell/core/RecentList.h"

namespace ide {

// What the application asks of its windows.
class IAppUi {
 public:
  virtual ~IAppUi() = default;
  virtual bool CreateMainFrame() = 0;  // false: start-up fails
  virtual void ShowMainFrame() = 0;
  virtual void ShowSplash() = 0;
  virtual void ShowAbout() = 0;
  // The file-open dialog; nothing when cancelled.
  virtual std::optional<std::string> ChooseFileToOpen(const std::string& filter) = 0;
  // Opens the help file with the desktop's viewer; false when it cannot.
  virtual bool OpenHelpFile(const std::string& path) = 0;
  // Opens the help file at the topic of a help context id: the help for a
  // control, or (contextMenu) the one its context menu asks for.
  virtual bool OpenHelpTopic(const std::string& path, uint32_t contextId, bool contextMenu) = 0;
  // The printer's page set-up.
  virtual void PrintSetup() = 0;
};

struct AppServices {
  IProfile* profile = nullptr;
  IPrompt* prompt = nullptr;
  IProjectHost* project = nullptr;
  IDebugHost* debug = nullptr;
  std::string programPath;  // empty: the program's own path could not be read
  // Makes the source documents (template 4010): the editor's document.
  CDocTemplate::DocumentFactory sourceDocuments;
};

class CIdeApp : public CCommandTarget {
 public:
  explicit CIdeApp(AppServices services);

  // True when construction ended the program: the program path could not
  // be read, the message was shown, and the process ends with status 0.
  bool EndedAtConstruction() const { return endedAtConstruction_; }

  // Profile lists, options, templates, the frame, the splash (unless told
  // not to), the command line's file. False: the program ends.
  bool InitInstance(IAppUi& ui, const std::string& commandLineFile, bool splash);
  // Saves the options and the recent lists.
  void ExitInstance();
  // One idle pass; true when more idle time is wanted (a target runs).
  bool OnIdle();
  // Whether idle passes are wanted now, and how far apart (milliseconds).
  bool WantsIdle() const;
  int IdleInterval() const;

  COptions* GetOptions() { return &options_; }
  CDebugOptions* GetDebugOptions() { return &debugOptions_; }
  CDocManager& DocManager() { return docManager_; }
  IPrompt& Prompt() { return *services_.prompt; }
  IProfile& Profile() { return *services_.profile; }
  IProjectHost& Project() { return *services_.project; }
  IDebugHost& Debug() { return *services_.debug; }

  // Installation
  const std::string& KeilRoot() const { return m_strKeilRoot; }
  const std::string& C51Version() const { return m_strC51Version; }
  const std::string& ProgramPath() const { return services_.programPath; }
  std::string GetStdDirectory(bool include) const;
  std::string GetInstallFolder() const;
  std::string GetHelpFilePath() const;
  // The help command: the desktop viewer, or "Cannot open the help file %s.".
  void OpenHelp();
  // Context help: the help file at a control's topic, with the same message
  // when the file cannot be opened.
  void OpenHelpTopic(uint32_t contextId, bool contextMenu);

  // Documents and projects
  CDocument* OpenDocumentFile(const std::string& path);  // as a source document
  bool OpenProject(const std::string& path);             // adds it to the recent projects
  void AddToRecentFileList(const std::string& path);
  void AddToRecentProjectList(const std::string& path);
  CRecentFileList* RecentFiles() { return recentFiles_.get(); }
  CRecentFileList* RecentProjects() { return recentProjects_.get(); }
  void OnFileOpen();
  bool SaveModifiedDocuments();
  void OnFileSaveAll();
  void OnCloseAll();

  // Temporary twins of a build
  bool SaveDocumentsForBuild();
  bool RestoreTempCopies();
  // Stops the file watcher (through the seam below), then deletes the
  // twins; false when one could not be deleted.
  bool DeleteTempCopies();
  const std::vector<std::string>& TempCopies() const { return tempCopies_; }
  // How DeleteTempCopies stops the frame's file watcher (the frame owns
  // the watcher and sets this while it exists; none: nothing to stop).
  void SetFileWatcherStop(std::function<void()> stop) { stopFileWatcher_ = std::move(stop); }

  // The closing rule of the frame: a message when closing is refused now.
  std::optional<std::string> CloseRefusal() const;

 private:
  void ReadInstallation();
  void LoadProfileLists(int recentCount);
  void RegisterCommands();
  void Message(const std::string& text, PromptIcon icon);
  // "Cannot open PATH." with the document's reason when it gave one.
  void TellOpenFailure(const std::string& path);

  AppServices services_;
  IAppUi* ui_ = nullptr;
  bool endedAtConstruction_ = false;
  COptions options_;
  CDebugOptions debugOptions_;
  CDocManager docManager_;
  std::unique_ptr<CRecentFileList> recentFiles_;
  std::unique_ptr<CRecentFileList> recentProjects_;
  std::vector<std::string> tempCopies_;
  std::function<void()> stopFileWatcher_;
  std::string m_strKeilRoot;    // the Keil installation's root; empty when unknown
  std::string m_strC51Version;  // the C51 compiler's product version; empty when unknown
  std::string m_strHelpPath;
  // The help file opened by open, or the message that it cannot be.
  void ShowHelp(const std::function<bool(const std::string&)>& open);
};

// Finds `relative` ("C51/BIN/C51.EXE") under `root`, each component matched
// without regard to case; the path as written when nothing matches.
std::string FindPathNoCase(const std::string& root, const std::string& relative);

}  // namespace ide
