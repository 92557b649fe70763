// Folding rows in and out of the shown items, and the CPU registers from
// the device's register tables. A register's value is read in its length
// (at most 4 bytes; a longer one shows "?") and turned from target order
// when the device says the byte orders differ.
#include "ide/debugger/ExpandList.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "debug/engine/DebugClass.h"

namespace ide {

// Appends a row that starts collapsed. Only a row of depth 0 becomes an item at once; deeper rows
// stay hidden until ExpandRow inserts them. There is at least one cell, so the text has a place
// even with a column count of 0.
int CExpandListCtrl::AddRow(const std::string& text, int image, int depth, bool expandable) {
  CExpandListRow row;
  row.depth = depth;
  row.image = image;
  row.expandable = expandable;
  row.cells.assign(static_cast<std::size_t>(columns_ > 0 ? columns_ : 1), "");
  row.cells[0] = text;
  rows_.push_back(row);
  const int index = static_cast<int>(rows_.size()) - 1;
  // The row index serves as position, limited to the end of the list: row 6 with 4 items shown
  // goes in at position 4.
  if (depth == 0) items_.insert(items_.begin() + std::min<int>(index, ItemCount()), index);
  return index;
}

bool CExpandListCtrl::SetCellText(unsigned row, int column, const std::string& text) {
  if (row >= rows_.size() || column < 0 || column >= static_cast<int>(rows_[row].cells.size())) return false;
  rows_[row].cells[static_cast<std::size_t>(column)] = text;
  return true;
}

int CExpandListCtrl::InsertRowItem(int position, int row) {
  const int at = std::max(0, std::min(position, ItemCount()));
  items_.insert(items_.begin() + at, row);
  return at;
}

// Items are indexes into rows_, so both are emptied together, and the selection with them.
void CExpandListCtrl::DeleteAllRows() {
  rows_.clear();
  items_.clear();
  selected_ = -1;
}

// The root needs its own case because registers have depth 0 as well: by depth alone it would have
// no descendants.
bool CExpandListCtrl::Deeper(int row, int than) const {
  if (than == 0) return row != 0;
  return rows_[static_cast<std::size_t>(row)].depth > rows_[static_cast<std::size_t>(than)].depth;
}

// The position must be the row's own item. Erasing always at position + 1 pulls the next item up:
// with PSW at 3 and two flags at 4 and 5, position 4 is erased twice.
void CExpandListCtrl::CollapseRow(int row, int position) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  rows_[static_cast<std::size_t>(row)].collapsed = true;
  while (position + 1 < ItemCount() && Deeper(ItemRow(position + 1), row)) items_.erase(items_.begin() + position + 1);
  if (selected_ >= ItemCount()) selected_ = ItemCount() - 1;
}

// Inserts the descendants without looking whether they are already shown, so they must be hidden
// beforehand or they appear twice. With expandAll the folded rows below are opened too; otherwise
// they keep their state.
int CExpandListCtrl::ExpandRow(int row, bool expandAll, int& position) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return row + 1;
  rows_[static_cast<std::size_t>(row)].collapsed = false;
  int next = row + 1;
  while (next < static_cast<int>(rows_.size()) && Deeper(next, row)) {
    CExpandListRow& r = rows_[static_cast<std::size_t>(next)];
    if (expandAll) r.collapsed = false;
    // Advancing before the insert puts each row right below the previous one and leaves the
    // caller's position on the last item inserted.
    InsertRowItem(++position, next);
    const bool skip = !expandAll && r.collapsed;
    const int depth = r.depth;
    ++next;
    // The folded child itself is shown, but its deeper rows are stepped over: a collapsed PSW of
    // depth 0 hides the flags of depth 1 that follow it.
    if (skip)
      while (next < static_cast<int>(rows_.size()) && Deeper(next, row) &&
             rows_[static_cast<std::size_t>(next)].depth > depth)
        ++next;
  }
  return next;
}

int CExpandListCtrl::StateImage(int position) const {
  const CExpandListRow& r = rows_[static_cast<std::size_t>(ItemRow(position))];
  return !r.expandable ? 0 : r.collapsed ? 1 : 2;
}

std::string CExpandListCtrl::ItemText(int position, int column) const {
  const CExpandListRow& r = rows_[static_cast<std::size_t>(ItemRow(position))];
  return column >= 0 && column < static_cast<int>(r.cells.size()) ? r.cells[static_cast<std::size_t>(column)] : "";
}

void CExpandListCtrl::Toggle(int position) {
  const int row = ItemRow(position);
  if (rows_[static_cast<std::size_t>(row)].collapsed) {
    // ExpandRow advances the position it is given, so it gets a copy.
    int p = position;
    ExpandRow(row, false, p);
  } else {
    CollapseRow(row, position);
  }
}

// The hit zone lies strictly between the indent of 16 per depth level and the icon: at depth 1
// with the icon at 32, x from 17 to 31 toggles.
bool CExpandListCtrl::OnClick(int position, int x, int iconLeft) {
  if (position < 0 || position >= ItemCount()) return false;
  const int indent = rows_[static_cast<std::size_t>(ItemRow(position))].depth * 16;
  if (!(x < iconLeft && x > indent)) return false;
  Toggle(position);
  return true;
}

bool CExpandListCtrl::OnKeyDown(int key) {
  if (key != VK_LEFT && key != VK_RIGHT && key != VK_ADD && key != VK_SUBTRACT) return false;
  // Without a selection the four keys still count as handled, so default processing does not see
  // them.
  if (selected_ < 0) return true;
  const int position = selected_;
  const int row = ItemRow(position);
  const CExpandListRow& r = rows_[static_cast<std::size_t>(row)];
  int p = position;
  switch (key) {
    case VK_LEFT:
      if (!r.collapsed) {
        CollapseRow(row, position);
      } else {
        // A row already folded moves the selection to the nearest shorter-indented item above. A
        // flag row starts collapsed, so Left goes from it to PSW; a register of depth 0 finds none
        // and the selection stays.
        for (int above = position - 1; above >= 0; --above)
          if (rows_[static_cast<std::size_t>(ItemRow(above))].depth < r.depth) {
            selected_ = above;
            break;
          }
      }
      break;
    case VK_RIGHT:
      if (r.collapsed) ExpandRow(row, false, p);
      else if (position + 1 < ItemCount() && rows_[static_cast<std::size_t>(ItemRow(position + 1))].depth > r.depth)
        selected_ = position + 1;
      break;
    case VK_ADD:
      if (r.collapsed) ExpandRow(row, false, p);
      break;
    case VK_SUBTRACT:
      if (!r.collapsed) CollapseRow(row, position);
      break;
  }
  return true;
}

void CExpandListCtrl::OnChar(char c) {
  if (c != '*' || selected_ < 0) return;
  const int row = ItemRow(selected_);
  if (!rows_[static_cast<std::size_t>(row)].collapsed) return;
  // Everything below comes in: first fold the row in, then out whole.
  CollapseRow(row, selected_);
  // The fold before this removed descendants that were still shown, such as depth 0 rows that
  // AddRow listed under a collapsed root, so none is inserted twice.
  int p = selected_;
  ExpandRow(row, true, p);
}

namespace {

struct RegisterValue {
  std::string name;
  LOCATE space = LOC_NONE;
  uint32_t address = 0;
  unsigned length = 0;
  uint32_t value = 0;
  bool fits = true;  // at most 4 bytes
  ERRORCODE read = EC_OK;
};

// Reads the register on which the device's find/next walk stands, so a FindCpuReg or NextCpuReg
// must have succeeded just before. A register without a type counts as one byte.
RegisterValue ReadRegister(TDebugClass& debug) {
  RegisterValue r;
  Info_Union info{};
  debug.Return_register(info);
  r.name = info.symbol.name;
  r.space = info.symbol.space;
  r.address = info.symbol.address;
  r.length = info.symbol.type != nullptr ? info.symbol.type->TypeLen() : 1;
  r.fits = r.length <= 4;
  unsigned char buffer[4] = {};
  if (!r.fits) return r;
  r.read = debug.ReadBlock(r.space, r.address, static_cast<int32_t>(r.length), buffer, -1);
  if (debug.CPUEndian() != 0 && info.symbol.type != nullptr) {
    r.value = info.symbol.type->Reverse(buffer);
  } else {
    // The buffer starts zeroed, so a short register has zero upper bytes: on a little-endian host
    // 34 12 gives 0x1234.
    std::memcpy(&r.value, buffer, sizeof r.value);
  }
  return r;
}

std::string Hex2(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

std::string ValueText(const RegisterValue& r) { return r.fits ? Hex2(r.value) : "?"; }

bool IsPsw(const std::string& name) { return strcasecmp(name.c_str(), "PSW") == 0; }

}  // namespace

namespace {

// The CPU registers in the device's order (PSW apart) and the flags, read once.
struct RegisterSnapshot {
  std::vector<RegisterValue> registers;
  bool pswSeen = false;
  RegisterValue psw;
  std::vector<RegisterValue> flags;  // value 1 when the flag's byte is not 0
};

// PSW is set apart wherever the device lists it, so that its flags can follow it as the last rows.
// Without a PSW the flags are not read, since they would have no parent row.
RegisterSnapshot ReadRegisters(TDebugClass& debug) {
  RegisterSnapshot snapshot;
  for (ERRORCODE e = debug.FindCpuReg(); e == EC_OK; e = debug.NextCpuReg()) {
    RegisterValue r = ReadRegister(debug);
    if (IsPsw(r.name)) {
      snapshot.psw = r;
      snapshot.pswSeen = true;
    } else {
      snapshot.registers.push_back(r);
    }
  }
  if (!snapshot.pswSeen) return snapshot;
  for (ERRORCODE e = debug.FindCpuFlagReg(); e == EC_OK; e = debug.NextCpuFlagReg()) {
    Info_Union info{};
    debug.Return_register(info);
    unsigned char byte = 0;
    debug.ReadBlock(info.symbol.space, info.symbol.address, 1, &byte, -1);
    RegisterValue flag;
    flag.name = info.symbol.name;
    flag.address = info.symbol.address;
    // The byte is reduced to 0 or 1, so a flag byte of 0x80 is shown as 0x01.
    flag.value = byte != 0 ? 1 : 0;
    snapshot.flags.push_back(flag);
  }
  return snapshot;
}

}  // namespace

// Lays the rows out as root, registers, PSW, flags. RefreshValues finds its rows by this order
// alone, so both must change together.
void CRegisterList::FillRegisters(TDebugClass* debug) {
  if (debug == nullptr) return;
  DeleteAllRows();
  AddRow("Registers", 0, 0, true);
  const RegisterSnapshot snapshot = ReadRegisters(*debug);
  pswSeen = snapshot.pswSeen;
  auto add = [&](const RegisterValue& r, int image, int depth, bool expandable) {
    const unsigned row = static_cast<unsigned>(AddRow(r.name, image, depth, expandable));
    SetCellText(row, 1, Hex2(r.address));
    SetCellText(row, 2, ValueText(r));
  };
  for (const RegisterValue& r : snapshot.registers) add(r, 1, 0, false);
  if (pswSeen) {
    add(snapshot.psw, 1, 0, true);
    for (const RegisterValue& flag : snapshot.flags) add(flag, 2, 1, false);
  }
  // AddRow has already listed the depth 0 rows. Folding the root takes them out and expanding it
  // puts them back once, with the root open and the flags hidden under the collapsed PSW.
  CollapseRow(0, 0);
  int position = 0;
  ExpandRow(0, false, position);
}

// Rewrites the value column only, so folds and selection survive a refresh. Rows are counted from
// 1, after the root; a value beyond the last row is refused by SetCellText.
void CRegisterList::RefreshValues(TDebugClass* debug) {
  if (debug == nullptr || Rows().empty()) return;
  const RegisterSnapshot snapshot = ReadRegisters(*debug);
  unsigned row = 1;
  for (const RegisterValue& r : snapshot.registers) SetCellText(row++, 2, ValueText(r));
  if (!snapshot.pswSeen) return;
  SetCellText(row++, 2, ValueText(snapshot.psw));
  for (const RegisterValue& flag : snapshot.flags) SetCellText(row++, 2, ValueText(flag));
}

// Position 0 is the root and -1 no selection; neither can be modified. The register is looked up
// by the shown name among the CPU registers, so a name found only among the flags changes nothing.
void CRegisterList::ModifyRegister(int command, TDebugClass* debug, IValueEntry& entry) {
  if (debug == nullptr || Selected() <= 0) return;
  const std::string name = ItemText(Selected(), 0);
  bool found = false;
  Info_Union info{};
  for (ERRORCODE e = debug->FindCpuReg(); e == EC_OK; e = debug->NextCpuReg()) {
    debug->Return_register(info);
    if (strcasecmp(info.symbol.name, name.c_str()) == 0) {
      // Leaving the loop here keeps the walk on the matching register, which ReadRegister then
      // reads.
      found = true;
      break;
    }
  }
  if (!found) return;
  RegisterValue r = ReadRegister(*debug);
  // A new value is worked out only from a value that was really read and fits in 4 bytes.
  if (!r.fits || r.read != EC_OK) return;
  const uint32_t mask = r.length == 2 ? 0xFFFFu : r.length == 4 ? 0xFFFFFFFFu : 0xFFu;
  uint32_t value = r.value;
  switch (command) {
    case ID_REG_ZERO: value = 0; break;
    // The mask makes the value wrap within the register: in one byte 0xFF becomes 0x00, and a
    // decrement of 0x00 gives 0xFF.
    case ID_REG_INCREMENT: value = (value + 1) & mask; break;
    case ID_REG_DECREMENT: value = (value - 1) & mask; break;
    case ID_REG_CHANGE: {
      char preset[16];
      std::snprintf(preset, sizeof preset, "0x%X", value);
      std::string text;
      if (!entry.EnterValue(preset, text)) return;  // Cancel writes nothing
      // Hexadecimal, with or without 0x, within the register's width.
      std::size_t start = text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0 ? 2 : 0;
      // Refuses an empty text, a bare prefix and more than 8 digits, so the sum below cannot
      // overflow 64 bits.
      if (start == text.size() || text.size() - start > 8) return;
      uint64_t typed = 0;
      for (std::size_t i = start; i < text.size(); ++i) {
        if (std::isxdigit(static_cast<unsigned char>(text[i])) == 0) return;
        typed = typed * 16 + static_cast<uint64_t>(std::isdigit(static_cast<unsigned char>(text[i])) != 0
                                                       ? text[i] - '0'
                                                       : std::tolower(static_cast<unsigned char>(text[i])) - 'a' + 10);
      }
      // A value too wide is refused, not cut: 0x1FF leaves a one-byte register as it was.
      if (typed > mask) return;
      value = static_cast<uint32_t>(typed);
      break;
    }
    default:
      return;
  }
  unsigned char bytes[4] = {};
  if (debug->CPUEndian() != 0) {
    // Puts the highest byte first: 0x1234 in two bytes is shifted by 8 and then by 0, giving 12
    // 34.
    for (unsigned i = 0; i < r.length; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * (r.length - 1 - i)));
  } else {
    std::memcpy(bytes, &value, sizeof value);
  }
  debug->WriteBlock(r.space, r.address, static_cast<int32_t>(r.length), bytes, -1);
  // Reads the registers again, so the list shows what the target now returns, including flags that
  // changed along with PSW.
  RefreshValues(debug);
}

}  // namespace ide
