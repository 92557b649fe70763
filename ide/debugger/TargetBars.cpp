// The target windows' rows from the device's register categories.
#include "ide/debugger/TargetBars.h"

#include <cstdio>
#include <cstring>

#include "debug/engine/DebugClass.h"

namespace ide {

namespace {

std::string Hex2(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

}  // namespace

// The caller holds no position in the register table, only these calls move it, so one walk runs
// at a time and FindPurReg starts it over.
ERRORCODE CDeviceRegisters::FindPurReg(unsigned short mask) { return debug_.FindPurReg(mask); }
ERRORCODE CDeviceRegisters::NextPurReg(unsigned short mask) { return debug_.NextPurReg(mask); }
void CDeviceRegisters::CategRegNumber(unsigned short category) { debug_.CategRegNumber(category); }

void CDeviceRegisters::Current(std::string& name, LOCATE& space, uint32_t& address, unsigned& length) {
  Info_Union info{};
  debug_.Return_register(info);
  name = info.symbol.name;
  space = info.symbol.space;
  address = info.symbol.address;
  // A symbol with no type counts as one byte.
  length = info.symbol.type != nullptr ? info.symbol.type->TypeLen() : 1;
}

// The length is checked before the read because bytes has room for four, and value is 0 after a
// failure. Bytes 12 34 give 0x1234 when CPUEndian is not zero, the first being shifted by 8 * (2 -
// 1 - 0) = 8, and 0x3412 when it is zero.
ERRORCODE CDeviceRegisters::ReadValue(LOCATE space, uint32_t address, unsigned length, uint32_t& value) {
  unsigned char bytes[4] = {};
  value = 0;
  if (length > 4) return EC_FAIL;
  ERRORCODE e = debug_.ReadBlock(space, address, static_cast<int32_t>(length), bytes, -1);
  if (e != EC_OK) return e;
  // The 8051 stores high byte first; the device says when that differs from the host.
  for (unsigned i = 0; i < length; ++i)
    value |= debug_.CPUEndian() != 0 ? uint32_t{bytes[i]} << (8 * (length - 1 - i)) : uint32_t{bytes[i]} << (8 * i);
  return EC_OK;
}

// These letters become part of the row names that RowsNameTheRegisters compares. They are a
// different set from those of CMemoryBuffer::LocationToChar.
char MemorySpaceLetter(int space) {
  switch (space) {
    case 2: case 4: case 17: return 'D';
    case 3: case 9: case 11: return 'B';
    case 5: return 'I';
    case 6: case 7: case 19: return 'X';
    case 8: return 'R';
    case 10: case 18: return 'P';
    case 12: return 'Y';
    case 13: case 16: case 20: case 21: return 'C';
    case 14: case 15: return 'S';
    default: return 'U';
  }
}

void ReadPass::Report(ERRORCODE error) {
  if (reported || prompt == nullptr) return;
  // Set before Ask, so another failure reported on this pass while the box is open adds no second
  // box.
  reported = true;
  char text[64];
  std::snprintf(text, sizeof text, "%s %i", "Error number", static_cast<int>(error));
  prompt->Ask({"", text, PromptButtons::Ok, PromptIcon::None});
}

namespace {

// The first column of a register's row.
std::string RowName(const std::string& name, LOCATE space, uint32_t address) {
  char text[300];
  // A register P1 at 0x90 in space 2 becomes "P1(D:0x90)".
  std::snprintf(text, sizeof text, "%s(%c:0x%02X)", name.c_str(), MemorySpaceLetter(space), address);
  return text;
}

// Whether the list's rows name the device's registers of its category, in
// order: not so after a chip change (the bars outlive the session and the
// chip they were filled for) or after a failed read emptied the list.
bool RowsNameTheRegisters(const CCategoryList& list, IRegisterSource& registers) {
  const unsigned short mask = list.Mask();
  int row = 0;
  // Compares names only and reads no register value. The walk moves the current register, so a
  // caller has to start its own with FindPurReg afterwards.
  for (ERRORCODE e = registers.FindPurReg(mask); e == EC_OK; e = registers.NextPurReg(mask), ++row) {
    std::string name;
    LOCATE space = LOC_NONE;
    uint32_t address = 0;
    unsigned length = 0;
    registers.Current(name, space, address, length);
    // More registers than rows fails here; fewer registers than rows is caught by the count at the
    // end.
    if (row >= list.RowCount() || list.CellText(row, 0) != RowName(name, space, address)) return false;
  }
  return row == list.RowCount();
}

}  // namespace

// Any result but EC_OK from the walk counts as its end. Rows are added in walk order, which
// RefreshCategoryRows relies on.
bool FillCategoryRows(CCategoryList& list, IRegisterSource& registers, ReadPass& pass) {
  list.DeleteAllRows();
  const unsigned short mask = list.Mask();
  for (ERRORCODE e = registers.FindPurReg(mask); e == EC_OK; e = registers.NextPurReg(mask)) {
    std::string name;
    LOCATE space = LOC_NONE;
    uint32_t address = 0, value = 0;
    unsigned length = 0;
    registers.Current(name, space, address, length);
    std::string valueText = "?";  // a register over 4 bytes
    if (length <= 4) {
      if (ERRORCODE read = registers.ReadValue(space, address, length, value); read != EC_OK) {
        pass.Report(read);
        // Drops the rows made so far. With none left, the next refresh finds a mismatch and fills
        // the list anew.
        list.DeleteAllRows();
        return false;
      }
      valueText = Hex2(value);
    }
    const int row = list.RowCount();
    list.PutCellText(row, 0, RowName(name, space, address));
    list.PutCellText(row, 1, valueText);
  }
  return true;
}

bool RefreshCategoryRows(CCategoryList& list, IRegisterSource& registers, ReadPass& pass) {
  // Values are paired with rows by position: rows of other registers are
  // made again rather than given values that are not theirs.
  if (!RowsNameTheRegisters(list, registers)) return FillCategoryRows(list, registers, pass);
  const unsigned short mask = list.Mask();
  int row = 0;
  for (ERRORCODE e = registers.FindPurReg(mask); e == EC_OK; e = registers.NextPurReg(mask), ++row) {
    std::string name;
    LOCATE space = LOC_NONE;
    uint32_t address = 0, value = 0;
    unsigned length = 0;
    registers.Current(name, space, address, length);
    // The loop still runs ++row after continue, so the "?" row is passed over and later values
    // stay on their own rows.
    if (length > 4) continue;
    if (ERRORCODE read = registers.ReadValue(space, address, length, value); read != EC_OK) {
      pass.Report(read);
      list.DeleteAllRows();
      return false;
    }
    list.SetCellText(row, 1, Hex2(value));
  }
  return true;
}

// The result goes no further, so Create moves on to the next category after a failure; the shared
// pass still limits the boxes to one.
void CTargetBar::FillCategory(CCategoryList& list, IRegisterSource& registers, ReadPass& pass) {
  FillCategoryRows(list, registers, pass);
}

void CTargetBar::Create(IRegisterSource* registers, IPrompt* prompt) {
  if (registers == nullptr) return;
  ReadPass pass{prompt};
  for (std::size_t i = 0; i < categories.size(); ++i) {
    // Takes the list's place counted from 0, while the walk's mask comes from its categoryNumber,
    // where 1 gives 0x0001 and 3 gives 0x0004.
    registers->CategRegNumber(static_cast<unsigned short>(i));
    FillCategory(categories[i], *registers, pass);
  }
}

void CTargetBar::RefreshValues(IRegisterSource* registers, IPrompt* prompt) {
  if (registers == nullptr) return;
  ReadPass pass{prompt};
  // By reference, since a copied CCategoryList has no rows.
  for (CCategoryList& list : categories) {
    // No registers in this category (another chip's rows go).
    if (registers->FindPurReg(list.Mask()) != EC_OK) {
      list.DeleteAllRows();
      continue;
    }
    if (!RefreshCategoryRows(list, *registers, pass)) return;
  }
}

// "&Timers" gives the title "Timers", while list keeps the name as passed. The title is also the
// profile name of the bar's keys, so another rule here would no longer find saved ones.
CTargetCategoryBar::CTargetCategoryBar(int number, const std::string& categoryName) : list(number, categoryName) {
  for (char c : categoryName)
    if (c != '&') title_ += c;
}

void CTargetCategoryBar::FillRegisters(IRegisterSource* registers, IPrompt* prompt) {
  if (registers == nullptr) return;
  ReadPass pass{prompt};
  FillCategoryRows(list, *registers, pass);
}

// Needs no separate test for a category without registers: leftover rows fail the name check, and
// the refill leaves the list empty.
void CTargetCategoryBar::RefreshValues(IRegisterSource* registers, IPrompt* prompt) {
  if (registers == nullptr) return;
  ReadPass pass{prompt};
  RefreshCategoryRows(list, *registers, pass);
}

}  // namespace ide
