// The environment options: flags, tool folders, tab and indent size, and a
// font for each of the twelve window categories. The options pages and the
// colour lists of the categories come with the options sheet.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ide/shell/core/IProfile.h"

namespace ide {

// The fields of a LOGFONT that the IDE uses.
struct LOGFONT {
  int32_t lfHeight = 0;
  int32_t lfWeight = 0;
  uint8_t lfItalic = 0;
  std::string lfFaceName;
};

enum WindowCategory : int {
  kAllWindows, kCpuWindow, kMemoryWindow, kOutputWindow, kRegisterWindow, kSourceWindow,
  kStackWindow, kTargetWindow, kTraceWindow, kVariablesWindow, kWatchWindow, kWorkspaceWindow,
  kWindowCategories
};

class CWindowFormat {
 public:
  CWindowFormat(std::string name, int id) : name_(std::move(name)), id_(id) { SetDefaultFont(); }
  virtual ~CWindowFormat() = default;
  virtual LOGFONT GetFont() const { return font_; }
  virtual void SetFont(LOGFONT font) { font_ = std::move(font); }
  // All zeros, height 16, weight 400, "Courier New".
  void SetDefaultFont();
  const std::string& GetName() const { return name_; }
  int GetId() const { return id_; }

 private:
  std::string name_;
  int id_;
  LOGFONT font_;
};

class COptions {
 public:
  COptions();
  virtual ~COptions() = default;

  // Reads what the shell uses of the profile ("Options", "Tab size"; a
  // stored 0 reads as the default 4).
  void LoadOptions(IProfile& profile);
  void SaveOptions(IProfile& profile) const;
  void GetWindowFont(LOGFONT& font, int category) const;
  CWindowFormat& Format(int category) { return formats_[category]; }
  static const char* CategoryName(int category);

  int m_bSaveBeforeTools = 1;   // "&Save before running tools"
  int m_bPromptBeforeSave = 0;  // "&Prompt before saving files"
  int m_bAutoReload = 0;        // reload externally modified files without asking
  int m_bVertScrollBar = 1;
  int m_bHorzScrollBar = 1;
  int m_bSelMargin = 1;         // selection margin of source views
  std::string m_strInclude;     // include folders, ';'-separated
  std::string m_strLibs;        // library folders
  std::string m_strBinaries;    // tool folders
  std::string m_strRegFiles;    // register-file folders
  int m_nTabSize = 4;
  int m_nIndentSize = 4;

 private:
  std::array<CWindowFormat, kWindowCategories> formats_;
};

}  // namespace ide
