// The project settings sheet's pages without their widgets. Each page model
// keeps its own copy of what its page shows (`page`); opening copies the
// record in, a change handler writes one field into the record at once and
// rebuilds the control strings that depend on it (on whichever tool page
// holds them, shown or not), and OK writes every value. Cancel therefore
// keeps the handlers' writes. The Qt pages copy their controls into
// `page`, call a handler and show `page` again.
//
// `CProjectSheetModel` owns the pages of both tool sets and the order the
// sheet shows them in: with the EC++ (Keil) tool set Target, Output,
// Listing, C51, A51, BL51 Locate, BL51 Misc and Make; with the SDCC tool
// set Make, Compiler, Linker, Assembler, Optimization and Miscellaneous.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "ide/project/CommonPrjSettings.h"
#include "ide/project/PrjInfo.h"
#include "ide/project/SdccPages.h"
#include "ide/project/WorkspaceTreeCore.h"
#include "ide/shell/core/IFolderChooser.h"
#include "ide/shell/core/IPrompt.h"

namespace ide {

class CProjectSheetModel;

// The file dialogs of the BL51 Misc page.
class ILinkerFileDialogs {
 public:
  virtual ~ILinkerFileDialogs() = default;
  // A save dialog that asks before it overwrites; nothing when cancelled.
  virtual std::optional<std::string> ChooseSaveFile(const std::string& title,
                                                    const std::string& filter) = 0;
  // An open dialog for existing files; nothing when cancelled.
  virtual std::optional<std::string> ChooseOpenFile(const std::string& title,
                                                    const std::string& filter) = 0;
};

// The seam to the source documents: "&Edit..." opens the linker input file
// in the IDE's editor; false when the file cannot be opened.
class ISourceDocumentOpener {
 public:
  virtual ~ISourceDocumentOpener() = default;
  virtual bool OpenSourceDocument(const std::string& path) = 0;
};

// The strings a change rebuilds.
enum RebuildFlags { kRebuildC51 = 1, kRebuildA51 = 2, kRebuildBL51 = 4, kRebuildAll = 7 };

class CTargetPageModel {
 public:
  explicit CTargetPageModel(CProjectSheetModel& sheet) : sheet_(sheet) {}
  void OnInit();
  // The Xtal text must be a whole number from 0 to 2147 (MHz).
  bool Check(IPrompt& prompt) const;
  void OnOK();
  // Handlers of the lists, the two check boxes with handlers and the
  // fourteen area and bank edits; other fields reach the record on OK.
  void Changed(int TargetOptions::*field);
  void Changed(std::string TargetOptions::*field);

  TargetOptions page;
  std::string xtalText;

 private:
  CProjectSheetModel& sheet_;
};

class COutputPageModel {
 public:
  explicit COutputPageModel(CProjectSheetModel& sheet) : sheet_(sheet) {}
  void OnInit();
  // Writes the seven fields; a blank executable name gives "Missing name
  // of executable!" and the page's name is emptied (the record keeps it).
  void OnOK(IPrompt& prompt);
  void Changed(int OutputOptions::*field);  // debugInfo, browseInfo
  void NameChanged();                       // executableName
  // "Create HE&X File" and "&HEX Format:" follow "Create Executable:".
  bool HexEnabled() const { return page.createLibrary == 0; }
  // What the read-only edits beside the radio buttons show.
  std::string ExecutablePath() const;
  std::string LibraryPath() const;
  void ChooseObjectFolder(IFolderChooser& chooser);

  OutputOptions page;
  std::string startFolder;  // the folder dialog's start

 private:
  CProjectSheetModel& sheet_;
};

class CListingPageModel {
 public:
  static constexpr int kLengthMin = 18, kLengthMax = 32760, kWidthMin = 72, kWidthMax = 132;
  static constexpr int kTabMin = 1, kTabMax = 16;

  explicit CListingPageModel(CProjectSheetModel& sheet) : sheet_(sheet) {}
  void OnInit();
  void OnOK();
  // A group switch, a dependent box, the macros list; page length and
  // width (clamped to their spin ranges) once the page has opened.
  void Changed(int ListingOptions::*field);
  bool CEnabled() const { return page.cListing == 1; }
  bool AsmEnabled() const { return page.asmListing == 1; }
  bool LinkerEnabled() const { return page.linkerListing == 1; }
  void ChooseListingFolder(IFolderChooser& chooser);

  ListingOptions page;
  std::string startFolder;

 private:
  CProjectSheetModel& sheet_;
  bool opened_ = false;
};

class CC51PageModel {
 public:
  explicit CC51PageModel(CProjectSheetModel& sheet) : sheet_(sheet) {}
  void OnInit();
  void OnOK();
  void Changed(int C51Options::*field);
  void Changed(std::string C51Options::*field);
  // A text change of the interrupt-vector edit writes `noAbsoluteRegisters`,
  // as the page always has; the text itself reaches the record on OK.
  void VectorTextChanged();
  bool VectorEditEnabled() const { return page.interruptVectors == 1; }
  void BuildControlString();

  // The lists: the items shown and the item of the page's value (-1: none).
  std::vector<std::string> LevelItems() const;
  int LevelSelection() const;
  void SelectLevel(int item);
  static int EmphasisSelection(int value) { return value >= 0 && value <= 2 ? value : -1; }
  static int WarningSelection(int value) { return value >= 0 && value <= 3 ? value : -1; }
  // "4" to "7" stand for 4 to 7 bits, "default" for 3 (8 shows "default").
  static int FloatSelection(int value);
  static int FloatValue(int item);

  C51Options page;
  std::string vectorText;

 private:
  void Rebuild(int flags);
  CProjectSheetModel& sheet_;
};

class CA51PageModel {
 public:
  explicit CA51PageModel(CProjectSheetModel& sheet) : sheet_(sheet) {}
  void OnInit();
  void OnOK();
  void Changed(int A51Options::*field);
  void Changed(std::string A51Options::*field);
  void BuildControlString();

  A51Options page;

 private:
  CProjectSheetModel& sheet_;
};

class CBL51LocPageModel {
 public:
  explicit CBL51LocPageModel(CProjectSheetModel& sheet) : sheet_(sheet) {}
  void OnInit();
  void OnOK();
  void Changed(std::string BL51LocOptions::*field);
  void OnUseTargetLayout();
  // Every control of the page, and the two range edits.
  bool LocateEnabled() const;
  bool RangesEnabled() const { return LocateEnabled() && page.useTargetLayout == 1; }
  // Into this page's text and the Misc page's.
  void BuildControlString();

  BL51LocOptions page;

 private:
  CProjectSheetModel& sheet_;
};

class CBL51MiscPageModel {
 public:
  explicit CBL51MiscPageModel(CProjectSheetModel& sheet) : sheet_(sheet) {}
  void OnInit();
  void OnOK();
  void Changed(std::string BL51MiscOptions::*field);  // warnings, overlay, misc controls
  void OnUseControlFile();
  // "&Create...": writes the control string without its TO item to the
  // chosen file (CR LF); "Cannot create PATH: REASON" when it cannot.
  void OnCreate(ILinkerFileDialogs& dialogs, IPrompt& prompt);
  void OnBrowse(ILinkerFileDialogs& dialogs);
  // "&Edit...": the file in the source editor; "Cannot open PATH." when it cannot be opened.
  void OnEdit(ISourceDocumentOpener& opener, IPrompt& prompt);
  bool FileButtonsEnabled() const { return page.useControlFile != 0; }
  bool EditEnabled() const { return page.useControlFile != 0 && !page.controlFile.empty(); }
  bool TextsEnabled() const { return page.useControlFile == 0; }

  BL51MiscOptions page;

 private:
  void Chosen(const std::string& path);
  CProjectSheetModel& sheet_;
};

class CProjectSheetModel {
 public:
  enum Page {
    kTarget, kOutput, kListing, kC51, kA51, kBL51Locate, kBL51Misc,
    kMake, kCompiler, kLinker, kAssembler, kOptimization, kMiscellaneous, kPageCount
  };

  // `consent`: the tool-folder consent of the open project (a linker input
  // file chosen here is accepted), or null.
  explicit CProjectSheetModel(CPrjInfo& project, CProjectToolConsent* consent = nullptr);
  CCommonPrjSettings& Settings() { return project_.settings; }
  CPrjInfo& Project() { return project_; }
  CProjectToolConsent* Consent() { return consent_; }

  // The pages in sheet order for the tool set chosen on the Make page.
  std::vector<Page> Pages() const;
  static const char* Caption(Page page);
  // A page shows: its opening runs the first time.
  void Activate(Page page);
  bool Opened(Page page) const { return opened_[page]; }
  // OK of the sheet: every opened page's OK. When a page's value cannot be
  // stored the message is shown, `failed` names the page and nothing is
  // written (the handlers' writes stay, as after Cancel).
  bool OnOK(IPrompt& prompt, Page* failed = nullptr);
  void Rebuild(int flags);

  CTargetPageModel target{*this};
  COutputPageModel output{*this};
  CListingPageModel listing{*this};
  CC51PageModel c51{*this};
  CA51PageModel a51{*this};
  CBL51LocPageModel locate{*this};
  CBL51MiscPageModel misc{*this};
  CMakeRules make;
  CCompilerSettings compiler;
  CLinkerSettings linker;
  CAssemblySettings assembler;
  COptimaSettings optima;
  CMiscSettings miscSdcc;

 private:
  CPrjInfo& project_;
  CProjectToolConsent* consent_;
  std::array<bool, kPageCount> opened_{};
};

}  // namespace ide
