// The rules of the debugger's small dialogs.
#include "ide/debugger/DebugDialogs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "debug/chipdb/Ledgerly.h"
#include "debug/engine/DebugClass.h"
#include "platform/MovableMemory.h"

namespace ide {

namespace {

// Turns what is typed or picked in the dialogs into numbers, texts and chip lists, with no window
// code. Reading a number stops at the first character that does not belong, while
// CEnterValueDlg::OnOK checks the whole text. In the chip dialog OnInitDialog comes first, since
// it fetches the pointer to the device's chip type and the probe index. A vendor change then
// refills the chip names and their database indexes side by side, a chip change reads one record
// for the description, and OnOK writes the selected type code through that pointer.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return l >= 'a' && l <= 'f' ? l - 'a' + 10 : -1;
}

// A signed number at the text's start in base 10 or 16 (an optional "0x"
// in base 16); nothing without a digit. Large values saturate.
std::optional<long> ReadNumber(const std::string& text, int base) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // The prefix is skipped only when a hexadecimal digit follows it; a bare "0x" therefore reads as
  // the digit 0 and stops at the 'x'.
  if (base == 16 && i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
      i + 2 < text.size() && HexDigit(text[i + 2]) >= 0)
    i += 2;
  long value = 0;
  bool any = false;
  for (; i < text.size(); ++i) {
    const int d = base == 16 ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (d < 0) break;
    any = true;
    // The limit is tested before multiplying, so the signed value cannot overflow. In base 16,
    // 0x7FFFFFF followed by F still gives 0x7FFFFFFF, while 0x8000000 followed by 0 saturates and
    // stays there for the remaining digits.
    value = value > (0x7FFFFFFFL - d) / base ? 0x7FFFFFFFL : value * base + d;
  }
  if (!any) return std::nullopt;
  return negative ? -value : value;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

}  // namespace

std::optional<BreakAt> ReadBreakAt(const std::string& text, BreakAtKind kind) {
  const bool line = kind == BreakAtKind::Line;
  std::optional<long> n = ReadNumber(text, line ? 10 : 16);
  if (!n) return std::nullopt;
  return BreakAt{static_cast<unsigned long>(*n), line};
}

void CEnterValueDlg::SetValue(int value) {
  char text[16];
  // The cast shows a negative value in two's complement: with a 32-bit int, -1 becomes
  // "0xFFFFFFFF", which fits the buffer.
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
  text_ = text;
}

long CEnterValueDlg::GetValue() const { return ReadNumber(text_, 16).value_or(0); }

std::optional<std::string> CEnterValueDlg::GetText() const {
  if (text_.empty()) return std::nullopt;
  return text_;
}

std::optional<std::string> CEnterValueDlg::OnOK() const {
  if (text_.empty()) return std::string(kEnterValueEmptyText);
  // Unless SetCheck was called, every text that is not empty is accepted.
  if (highest_) {
    std::string t = text_;
    t.erase(0, t.find_first_not_of(" \t"));
    t.erase(t.find_last_not_of(" \t") + 1);
    // A bare "0x" is left whole and then fails the digit test on its 'x'.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t.erase(0, 2);
    // These conditions also protect std::stoul below, which throws on text without digits and on
    // numbers too large; eight digits fit an unsigned long. With a highest value of 0xFFFF, "0x1F"
    // passes as 31 and "10000" (65536) is refused. Unlike GetValue, this refuses a sign.
    const bool digits = !t.empty() && t.size() <= 8 &&
                        std::all_of(t.begin(), t.end(), [](char c) { return HexDigit(c) >= 0; });
    if (!digits || std::stoul(t, nullptr, 16) > *highest_) return std::string(kEnterValueBadText);
  }
  return std::nullopt;
}

const char* CCommunicationDlg::BaudText(int index) {
  static const char* const kTexts[] = {"9600", "19200", "28800", "38400", "57600", "115200"};
  return index >= 0 && index < 6 ? kTexts[index] : "";
}

int CDebugModeDlg::DeviceKind() const { return Lower(device) == "brenna" ? 1 : 10; }

int VendorCode(const std::string& vendor) {
  // The code is the position plus one ("siemens" at index 3 gives 4), so the order matters, and
  // the loop bound must match the number of names.
  static const char* const kNames[] = {"all", "intel", "philips", "siemens", "dallas", "atmel", "winbond"};
  const std::string l = Lower(vendor);
  for (int i = 0; i < 7; ++i)
    if (l == kNames[i]) return i + 1;
  return 0;
}

void CChipDlg::OnInitDialog() {
  if (debug_ == nullptr) return;
  // This is a pointer into the device, not a copy; OnOK changes the device's chip through it.
  chipType_ = debug_->GetChip();
  probe_ = debug_->ProbeIndex();
  vendors_.clear();
  char name[256];
  for (unsigned short i = 0; i < 6; ++i) {
    // Cleared on each pass so that the previous vendor's name is not added again if the call
    // leaves the buffer untouched. Empty slots are skipped, so a position in vendors_ need not
    // equal the slot number.
    name[0] = 0;
    if (debug_->GroupName(name, i) != nullptr && name[0] != 0) vendors_.push_back(name);
  }
  core_ = "8051";
  OnVendorChange(0);
  // The entry that begins with the device's chip name.
  const std::string current = debug_->ChipName();
  // The first match by name overrides the selection FillChipList made by type code; without a
  // match that selection stays.
  for (std::size_t i = 0; !current.empty() && i < chips_.size(); ++i)
    if (chips_[i].rfind(current, 0) == 0) {
      selected_ = static_cast<int>(i);
      break;
    }
  chipName_ = selected_ < static_cast<int>(chips_.size()) ? chips_[selected_] : std::string();
  char text[64];
  if (debug_->RomedChip() != 0) {
    std::snprintf(text, sizeof text, "%d bytes", static_cast<int>(debug_->GetChipLastCode() + 1));
    romSize_ = text;
  } else {
    romSize_ = "ROMLESS";
  }
  std::snprintf(text, sizeof text, "%d bytes", static_cast<int>(debug_->GetChipLastByte() + 1));
  ramSize_ = text;
  description_ = "Please, select a chip and press OK or press CANCEL.";
}

void CChipDlg::OnVendorChange(int vendor) {
  chips_.clear();
  indexes_.clear();
  if (debug_ == nullptr) return;
  // An index outside the list gives an empty name, which VendorCode turns into group 0.
  const std::string name = vendor >= 0 && vendor < static_cast<int>(vendors_.size()) ? vendors_[vendor] : "";
  FillChipList(VendorCode(name));
}

void CChipDlg::FillChipList(int group) {
  // The previous block is freed before a new one is requested, so at most one is held; the new one
  // stays until the next fill or Close.
  if (block_ != nullptr) platform::GlobalFree(block_);
  block_ = nullptr;
  selected_ = 0;
  unsigned short size = 0;
  if (!QueryChipIndex(static_cast<unsigned short>(group), static_cast<unsigned char>(probe_), &block_, size) ||
      block_ == nullptr)
    return;
  const auto* list = static_cast<const uint16_t*>(platform::GlobalLock(block_));
  // The size is in bytes and each index takes two, so 10 bytes give 5 indexes. Taking the smaller
  // of the reported and the actual size keeps the loop inside the block.
  const std::size_t count = std::min<std::size_t>(size, platform::GlobalSize(block_)) / 2;
  for (std::size_t i = 0; list != nullptr && i < count; ++i) {
    QuickChipInfo info{};
    if (!FillQuickChipInfo(list[i], &info)) break;
    info.name[sizeof info.name - 1] = 0;
    // The list's size before the push is this chip's position. If several chips share the type
    // code, the last one is selected.
    if (chipType_ != nullptr && info.chipType == *chipType_) selected_ = static_cast<int>(chips_.size());
    chips_.push_back(info.name);
    indexes_.push_back(list[i]);
  }
  platform::GlobalUnlock(block_);
}

void CChipDlg::OnChipChange(int chip) {
  if (chips_.empty()) return;
  if (chip < 0 || chip >= static_cast<int>(chips_.size())) chip = 0;
  // Set before the record is read, so a failed read keeps the new selection together with the old
  // description.
  selected_ = chip;
  void* record = nullptr;
  unsigned short size = 0;
  if (!FillChipInfo(indexes_[chip], &record, size) || record == nullptr) {
    if (record != nullptr) platform::GlobalFree(record);
    return;
  }
  ChipInfo info{};
  const void* bytes = platform::GlobalLock(record);
  // The copy is bounded by the reported size, the real block, 100 bytes and the structure; fields
  // beyond it stay zero.
  const std::size_t n = std::min<std::size_t>({size, platform::GlobalSize(record), 100, sizeof info});
  if (bytes != nullptr) std::memcpy(&info, bytes, n);
  platform::GlobalUnlock(record);
  platform::GlobalFree(record);
  description_ = ShowChipDescription(info);
}

std::string CChipDlg::ShowChipDescription(const ChipInfo& info) {
  char name[17] = {};
  std::memcpy(name, info.name, sizeof info.name);
  char text[160];
  if (info.descriptor18 != 0)
    std::snprintf(text, sizeof text, "Chip: %s, ROMLESS, %d bytes on-chip RAM, %d timer(s)", name,
                  static_cast<int>(info.value3to5 + 1), static_cast<int>(info.timerCount));
  else
    std::snprintf(text, sizeof text, "Chip: %s, %d bytes ROM, %d bytes on-chip RAM, %d timer(s)", name,
                  static_cast<int>(info.codeTop + 1), static_cast<int>(info.value3to5 + 1),
                  static_cast<int>(info.timerCount));
  return text;
}

bool CChipDlg::OnOK() {
  // With an empty list, or when the chip's record cannot be read, the device keeps its type code,
  // and the dialog still closes.
  if (debug_ != nullptr && chipType_ != nullptr && selected_ < static_cast<int>(indexes_.size())) {
    QuickChipInfo info{};
    if (FillQuickChipInfo(indexes_[selected_], &info)) *chipType_ = info.chipType;
  }
  Close();
  return true;
}

void CChipDlg::Close() {
  if (block_ != nullptr) platform::GlobalFree(block_);
  // Clearing the pointer allows repeated calls: the destructor calls Close again after OnOK.
  block_ = nullptr;
}

}  // namespace ide
