// The rules of the debugger's small dialogs, without their windows: what
// "Add Breakpoint" reads, what "Enter new value" shows and accepts, the
// "Communication" and "Debugger Mode" choices and the "Chip" dialog's
// lists over the chip database.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/ChipRecords.h"

class TDebugClass;

namespace ide {

// ---- "Add Breakpoint" (4192) ----
enum class BreakAtKind { None, Line, Address };  // no radio button, "Line", " Address"

struct BreakAt {
  unsigned long value = 0;
  bool line = false;  // a line of the current module; else a code address
};

// "Line": a signed decimal number; " Address" or none: hexadecimal with an
// optional "0x". Reading stops at the first character that does not
// belong to the number; nothing when no digit was read (the dialog then
// says kBreakAtEmptyText and toggles nothing).
std::optional<BreakAt> ReadBreakAt(const std::string& text, BreakAtKind kind);
inline constexpr const char* kBreakAtEmptyText = "Enter a line number or a code address";

// ---- "Enter new value" (3046) ----
class CEnterValueDlg {
 public:
  void SetValue(int value);                 // "0x%X"
  void SetText(const std::string& text) { text_ = text; }
  // The text as a signed hexadecimal number (leading blanks and "0x"
  // accepted, reading stops at the first non-digit); 0 when empty.
  long GetValue() const;
  std::optional<std::string> GetText() const;
  const std::string& Text() const { return text_; }
  // The caller's check of a value: hexadecimal digits only, at most `highest`.
  void SetCheck(unsigned long highest) { highest_ = highest; }
  // OK: an empty text gives kEnterValueEmptyText and the dialog stays; a
  // text that fails the caller's check gives kEnterValueBadText.
  std::optional<std::string> OnOK() const;

 private:
  std::string text_;
  std::optional<unsigned long> highest_;
};
inline constexpr const char* kEnterValueEmptyText = "Please, enter the address you want to go to";
inline constexpr const char* kEnterValueBadText = "Please, enter a hexadecimal value in range";

// ---- "Communication" (3044) ----
struct CCommunicationDlg {
  bool autodetect = true;
  int baudRate = 0;  // 0 9600 .. 5 115200
  int comPort = 0;   // 0 COM1 .. 3 COM4
  void OnAutodetection() { autodetect = !autodetect; }
  bool PortButtonsEnabled() const { return !autodetect; }
  // Only 9600 and 57600 can be chosen.
  static bool BaudButtonEnabled(int index) { return index == 0 || index == 4; }
  static const char* BaudText(int index);
};

// ---- "Debugger Mode" (3045) ----
struct CDebugModeDlg {
  int mode = 0;  // 0 "Simulation", 1 "Emulation"
  std::string device;  // the device list's text
  bool DeviceListEnabled() const { return mode == 1; }
  // The emulator models offered.
  static std::vector<std::string> Devices() { return {"Tarvel"}; }
  // 1 for the second model "Brenna" (any case), else 10.
  int DeviceKind() const;
};

// ---- "Chip" (3043) ----
// Vendor name to group code, without regard to case: "all" 1, "intel" 2,
// "philips" 3, "siemens" 4, "dallas" 5, "atmel" 6, "winbond" 7, else 0.
int VendorCode(const std::string& vendor);

class CChipDlg {
 public:
  // Nothing without a debugger object.
  explicit CChipDlg(TDebugClass* debugger) : debug_(debugger) {}
  ~CChipDlg() { Close(); }
  CChipDlg(const CChipDlg&) = delete;
  CChipDlg& operator=(const CChipDlg&) = delete;

  // Opening: vendors, the first one's chips, the device's chip selected.
  void OnInitDialog();
  void OnVendorChange(int vendor);
  void OnChipChange(int chip);
  // OK: the selected chip's type code into the device; the dialog closes.
  bool OnOK();
  // Any close frees the index block.
  void Close();

  const std::vector<std::string>& Vendors() const { return vendors_; }
  const std::vector<std::string>& Chips() const { return chips_; }
  int Selected() const { return selected_; }
  const std::string& Core() const { return core_; }
  const std::string& ChipName() const { return chipName_; }
  const std::string& RomSize() const { return romSize_; }
  const std::string& RamSize() const { return ramSize_; }
  const std::string& Description() const { return description_; }
  bool HoldsIndexBlock() const { return block_ != nullptr; }

  // "Chip: %s, ROMLESS, ..." or "Chip: %s, %d bytes ROM, ..." of a record.
  static std::string ShowChipDescription(const ChipInfo& info);

 private:
  void FillChipList(int group);

  TDebugClass* debug_;
  unsigned short* chipType_ = nullptr;  // where the device keeps its chip type code
  unsigned short probe_ = 255;
  std::vector<std::string> vendors_;
  std::vector<std::string> chips_;
  std::vector<unsigned short> indexes_;  // of the listed chips
  void* block_ = nullptr;                // the chip indexes' block, owned
  int selected_ = 0;
  std::string core_, chipName_, romSize_, ramSize_, description_;
};

}  // namespace ide
