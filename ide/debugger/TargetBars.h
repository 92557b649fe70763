// The plain contents of the target register windows: one list per
// register category of the device's tables, in one tabbed bar
// (CTargetBar) or one bar per category (CTargetCategoryBar). A row is
// "NAME(L:0xAA)" and "0xVV".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ide/debugger/WatchBars.h"
#include "ide/shell/core/IPrompt.h"

class TDebugClass;

namespace ide {

constexpr int kCategoryBarListId = 12004;

// The device's register tables and the reads of the registers.
class IRegisterSource {
 public:
  virtual ~IRegisterSource() = default;
  virtual ERRORCODE FindPurReg(unsigned short mask) = 0;  // 0 while a register is current, 1 at the end
  virtual ERRORCODE NextPurReg(unsigned short mask) = 0;
  virtual void CategRegNumber(unsigned short category) = 0;
  // The current register: name, space, address and length in bytes.
  virtual void Current(std::string& name, LOCATE& space, uint32_t& address, unsigned& length) = 0;
  // The value of `length` bytes (at most 4) in host order, the device's
  // byte order undone.
  virtual ERRORCODE ReadValue(LOCATE space, uint32_t address, unsigned length, uint32_t& value) = 0;
};

// The tables of a session's device.
class CDeviceRegisters : public IRegisterSource {
 public:
  explicit CDeviceRegisters(TDebugClass& debug) : debug_(debug) {}
  ERRORCODE FindPurReg(unsigned short mask) override;
  ERRORCODE NextPurReg(unsigned short mask) override;
  void CategRegNumber(unsigned short category) override;
  void Current(std::string& name, LOCATE& space, uint32_t& address, unsigned& length) override;
  ERRORCODE ReadValue(LOCATE space, uint32_t address, unsigned length, uint32_t& value) override;

 private:
  TDebugClass& debug_;
};

// The letter of a memory space in a register's row.
char MemorySpaceLetter(int space);

class CCategoryList : public CWatchList {
 public:
  CCategoryList(int number = 1, std::string name = "") : categoryNumber(number), categoryName(std::move(name)) {
    CreateWithValueColumn("Register", 0);
  }
  // A copy takes the number and the name, never the rows.
  CCategoryList(const CCategoryList& other) : CCategoryList(other.categoryNumber, other.categoryName) {}
  CCategoryList& operator=(const CCategoryList& other) {
    categoryNumber = other.categoryNumber;
    categoryName = other.categoryName;
    return *this;
  }
  unsigned short Mask() const { return static_cast<unsigned short>(1u << ((categoryNumber - 1) & 15)); }

  int categoryNumber;
  std::string categoryName;
};

// One pass of reading: the "Error number %i" box at most once.
struct ReadPass {
  IPrompt* prompt = nullptr;
  bool reported = false;
  void Report(ERRORCODE error);
};

// Fills list with the category's registers; false after a failed read
// (the list is then empty and the box was shown).
bool FillCategoryRows(CCategoryList& list, IRegisterSource& registers, ReadPass& pass);
// Sets the values of the rows again; rows that do not name the device's
// registers of the category in order (another chip, a list a failed read
// emptied) are filled again instead. False after a failed read.
bool RefreshCategoryRows(CCategoryList& list, IRegisterSource& registers, ReadPass& pass);

class CTargetBar {
 public:
  std::vector<CCategoryList> categories;  // appended by the main frame before the bar is made
  DebugBarKeys keys;

  // Fills every category (the bar's creation).
  void Create(IRegisterSource* registers, IPrompt* prompt);
  void FillCategory(CCategoryList& list, IRegisterSource& registers, ReadPass& pass);
  // Ends at the first failed read: that list is emptied, the later ones keep their values.
  void RefreshValues(IRegisterSource* registers, IPrompt* prompt);
  void LoadState(IProfile& profile, const std::string& name = "Target") {
    keys = LoadDebugBarKeys(profile, name, DebugWindowKind::Target);
  }
  void SaveState(IProfile& profile, const std::string& name = "Target") { SaveDebugBarKeys(profile, name, keys); }
};

class CTargetCategoryBar {
 public:
  CTargetCategoryBar(int number, const std::string& categoryName);
  // The window title and tab: the name without '&'.
  const std::string& Title() const { return title_; }
  void FillRegisters(IRegisterSource* registers, IPrompt* prompt);
  void RefreshValues(IRegisterSource* registers, IPrompt* prompt);
  void LoadState(IProfile& profile) { keys = LoadDebugBarKeys(profile, title_, DebugWindowKind::TargetCategory); }
  void SaveState(IProfile& profile) { SaveDebugBarKeys(profile, title_, keys); }

  CCategoryList list;
  DebugBarKeys keys;

 private:
  std::string title_;
};

}  // namespace ide
