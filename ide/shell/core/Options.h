// The environment options: flags, tool folders, tab and indent size, and for
// each of the twelve window categories a font and a list of named colours.
// The record lives in the profile under "Options" and "Directories".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ide/shell/core/IProfile.h"

namespace ide {

// A colour as 0x00BBGGRR.
using COLORREF = uint32_t;
constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

// The system's window (background) and window-text colours, which some
// default colours follow. The Qt program takes them from the palette.
struct SystemColors {
  COLORREF window = RGB(255, 255, 255);
  COLORREF windowText = RGB(0, 0, 0);
};

// A font description with the fields of the Windows record.
constexpr int LF_FACESIZE = 32;
struct LOGFONT {
  int32_t lfHeight = 0;
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = 0;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 0;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  char lfFaceName[LF_FACESIZE] = {};
};
// Copies `face` into the record, cut to 31 bytes on a UTF-8 character boundary.
void SetFaceName(LOGFONT& font, const std::string& face);

// Orders two texts with ASCII letters compared without case; other bytes
// compare as they are.
int CompareNoCase(const std::string& a, const std::string& b);

class CColorPair {
 public:
  virtual ~CColorPair() = default;
  virtual COLORREF GetBackColor() const { return back_; }
  virtual COLORREF GetTextColor() const { return text_; }
  virtual void SetBackColor(COLORREF c) { back_ = c; }
  virtual void SetTextColor(COLORREF c) { text_ = c; }
  // White background, black text.
  virtual void Reset(const SystemColors& = {});

 private:
  COLORREF back_ = RGB(255, 255, 255);
  COLORREF text_ = RGB(0, 0, 0);
};

class CColorItem : public CColorPair {
 public:
  virtual int GetIndex() const { return index_; }
  virtual void SetIndex(int index) { index_ = index; }
  // White on black first, then the default of the item's index.
  virtual void SetDefaultColors(const SystemColors& system = {});
  // The index of a colour item's name (without case); 1 for an unknown name.
  static int IndexFromName(const std::string& name);
  virtual const std::string& GetName() const { return name_; }
  virtual void SetName(const std::string& name) { name_ = name.substr(0, 251); }
  void Reset(const SystemColors& system = {}) override;
  void CopyFrom(const CColorItem& other);

 private:
  std::string name_;
  int index_ = 0;
};

class CWindowFormat {
 public:
  CWindowFormat() { SetDefaultFont(); }
  CWindowFormat(std::string name, int id);
  virtual ~CWindowFormat() = default;
  virtual LOGFONT GetFont() const { return font_; }
  virtual void SetFont(LOGFONT font) { font_ = font; }
  // All zeros, height 16, weight 400, "Courier New".
  void SetDefaultFont();
  const std::string& GetName() const { return name_; }
  int GetId() const { return id_; }
  std::vector<CColorItem>& Items() { return items_; }
  const std::vector<CColorItem>& Items() const { return items_; }

 private:
  std::string name_;
  int id_ = 0;
  LOGFONT font_;
  std::vector<CColorItem> items_;
};

enum WindowCategory : int {
  kAllWindows, kCpuWindow, kMemoryWindow, kOutputWindow, kRegisterWindow, kSourceWindow,
  kStackWindow, kTargetWindow, kTraceWindow, kVariablesWindow, kWatchWindow, kWorkspaceWindow,
  kWindowCategories
};

class CWindowFormatTable {
 public:
  void Create(int count, const SystemColors& system = {});
  // The long list for categories 1 and 5, the short one for the others.
  void FillColorItems(CWindowFormat& format, const SystemColors& system) const;
  void SaveFormats(IProfile& profile) const;
  void LoadFormats(IProfile& profile);
  int Count() const { return static_cast<int>(formats_.size()); }
  CWindowFormat& operator[](int i) { return formats_[static_cast<size_t>(i)]; }
  const CWindowFormat& operator[](int i) const { return formats_[static_cast<size_t>(i)]; }

 private:
  std::vector<CWindowFormat> formats_;
};

class COptions {
 public:
  explicit COptions(const SystemColors& system = {});
  virtual ~COptions() = default;

  // Fills the record from the profile; a missing or unusable value takes its
  // default. `stdInclude` and `stdLib` are the IDE's own folders, used when
  // the stored lists are empty.
  void Load(IProfile& profile, const std::string& stdInclude = {},
            const std::string& stdLib = {});
  void Save(IProfile& profile) const;
  void GetWindowFont(LOGFONT& font, int category) const;
  // The colours of the category's first item with the colour index; the out
  // values stay as they are when none has it.
  void GetWindowColors(int category, int index, COLORREF& back, COLORREF& text) const;
  // New system colours: the colour defaults of every category again.
  void SetSystemColors(const SystemColors& system);
  CWindowFormat& Format(int category) { return m_formats[category]; }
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
  CWindowFormatTable m_formats;
};

}  // namespace ide
