// The watch and variables bars' rows and profile keys.
#include "ide/debugger/WatchBars.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "debug/engine/DebugClass.h"

namespace ide {

namespace {

// Fills the rows of the watch and variables bars and carries the bar keys and watch expressions to
// and from the profile. Watch rows are entered expressions, variable rows come from a walk over a
// symbol source, and both get their values through EvaluateText. CDebuggerSymbols and
// CDebuggerWatchTarget pass symbol walks and value access on to the debugger object. A bar's state
// shares one profile section, so the order of deleting and writing there matters.
std::string Section(const std::string& name) { return "Bars\\" + name; }

}  // namespace

DebugBarKeys LoadDebugBarKeys(IProfile& profile, const std::string& name, DebugWindowKind kind) {
  const CBarDefaults defaults = DebugBarDefaults(kind);
  DebugBarKeys keys;
  const std::string section = Section(name);
  const std::string style = profile.GetProfileString(section, "style", "");
  // Hexadecimal, as SaveDebugBarKeys writes it: ff reads as 255. Without the key, keys.style keeps
  // its initial value.
  if (!style.empty()) keys.style = static_cast<uint32_t>(std::strtoul(style.c_str(), nullptr, 16));
  keys.dockBarId = profile.GetProfileInt(section, "DockBarID", defaults.dockBarId);
  keys.visibility = profile.GetProfileInt(section, "Visibility", defaults.visible ? 1 : 0);
  return keys;
}

void SaveDebugBarKeys(IProfile& profile, const std::string& name, const DebugBarKeys& keys) {
  const std::string section = Section(name);
  char style[16];
  std::snprintf(style, sizeof style, "%x", keys.style.value_or(0));
  profile.WriteProfileString(section, "style", style);
  profile.WriteProfileInt(section, "DockBarID", keys.dockBarId);
  profile.WriteProfileInt(section, "Visibility", keys.visibility);
}

CWatchBar::CWatchBar() {
  for (CWatchList& list : lists_) {
    list.CreateWithValueColumn("Variable", 0);
    list.acceptsDrops = true;
  }
  keys.dockBarId = 59422;
}

// Evaluates the active tab only; the other lists keep their old values until they are active at a
// refresh.
void CWatchBar::RefreshValues() {
  CWatchList& list = List(activeTab_);
  for (int row = 0; row < list.RowCount(); ++row) list.SetCellText(row, 1, EvaluateText(list.CellText(row, 0)));
}

void CWatchBar::UpdateFont() {
  for (CWatchList& list : lists_) list.RebuildColumns();
}

void CWatchBar::OnAddWatch(IValueEntry& entry) {
  std::string text;
  if (entry.EnterValue("", text) && !text.empty()) List(activeTab_).AddExpression(text);
}

void CWatchBar::OnEditWatch(IValueEntry& entry) {
  CWatchList& list = List(activeTab_);
  const int row = list.Selected();
  if (row < 0) return;
  std::string text;
  // A refused or empty entry leaves the row unchanged, so an expression can't be edited into an
  // empty one, which would end the list at the next load.
  if (!entry.EnterValue(list.CellText(row, 0), text) || text.empty()) return;
  list.SetCellText(row, 0, text);
  list.SetCellText(row, 1, EvaluateText(text));
}

void CWatchBar::OnDeleteWatch() {
  CWatchList& list = List(activeTab_);
  if (list.Selected() >= 0) list.DeleteRow(list.Selected());
}

void CWatchBar::OnDeleteAllWatches() { List(activeTab_).DeleteAllRows(); }

// No row count is stored: a tab's rows are read up to the first empty key, so a gap ends the list.
// The old rows are deleted first, so a load replaces them.
void CWatchBar::LoadState(IProfile& profile, const std::string& name) {
  keys = LoadDebugBarKeys(profile, name, DebugWindowKind::Watch);
  const std::string section = Section(name);
  for (int i = 0; i < kWatchListCount; ++i) {
    CWatchList& list = List(i);
    list.DeleteAllRows();
    for (int row = 0;; ++row) {
      char key[32];
      // Tab, then row, without a separator: tab 1, row 12 is Watch112. The keys stay distinct
      // while the tab takes one digit, and SaveState must build them the same way.
      std::snprintf(key, sizeof key, "Watch%i%i", i, row);
      const std::string text = profile.GetProfileString(section, key, "");
      if (text.empty()) break;
      list.AddExpression(text.substr(0, kValueTextLength));
    }
  }
}

void CWatchBar::SaveState(IProfile& profile, const std::string& name) {
  const std::string section = Section(name);
  // Has to come before the first write to the section, the bar keys included. Without it, saving
  // three rows over an earlier five would leave Watch03 and Watch04 for LoadState to find.
  profile.DeleteSection(section);
  SaveDebugBarKeys(profile, name, keys);
  for (int i = 0; i < kWatchListCount; ++i) {
    CWatchList& list = List(i);
    for (int row = 0; row < list.RowCount(); ++row) {
      char key[32];
      std::snprintf(key, sizeof key, "Watch%i%i", i, row);
      profile.WriteProfileString(section, key, list.CellText(row, 0));
    }
  }
}

// GlobalFirst and LocalFirst each start a walk that the one SymbolNext continues, so finish one
// walk before starting the other. On failure text keeps its old value.
bool CDebuggerSymbols::GlobalFirst(std::string& text) {
  char buffer[256] = {};
  if (debug_.GlobalFirst(buffer) != EC_OK) return false;
  text = buffer;
  return true;
}

bool CDebuggerSymbols::LocalFirst(std::string& text) {
  char buffer[256] = {};
  if (debug_.LocalFirst(buffer) != EC_OK) return false;
  text = buffer;
  return true;
}

bool CDebuggerSymbols::SymbolNext(std::string& text) {
  char buffer[256] = {};
  if (debug_.SymbolNext(buffer) != EC_OK) return false;
  text = buffer;
  return true;
}

ERRORCODE CDebuggerWatchTarget::Value2Bytes(LOCATE space, uint32_t address, unsigned short type, unsigned char* bytes,
                                            int size) {
  TTypeTable* types = debug_.GetTypeTablePtr();
  return types != nullptr ? types->Value2Bytes(space, address, type, bytes, size) : EC_FAIL;
}

ERRORCODE CDebuggerWatchTarget::WriteBlock(LOCATE space, uint32_t address, int32_t length, unsigned char* bytes) {
  // Through the type table, which reads the value from the same places.
  TTypeTable* types = debug_.GetTypeTablePtr();
  if (types != nullptr && length > 0) return types->WriteValueBytes({address, space}, static_cast<uint32_t>(length), bytes);
  // Reached without a type table, or for a length of 0 or less, which must not go through the
  // unsigned cast above.
  return debug_.WriteBlock(space, address, length, bytes, -1);
}

CVariablesBar::CVariablesBar() {
  global.CreateWithValueColumn("Variable", 0);
  local.CreateWithValueColumn("Variable", 0);
  keys.dockBarId = 59422;
  keys.visibility = 1;
}

// A field counts only when a # closes it, and text after the third # is dropped. So
// cnt#int#D:0x30# gives all three parts, while cnt#int gives the name alone.
SymbolText CVariablesBar::SplitSymbolText(const std::string& text) {
  SymbolText parts;
  std::string* fields[] = {&parts.name, &parts.type, &parts.location};
  std::size_t start = 0;
  for (std::string* field : fields) {
    const std::size_t mark = text.find('#', start);
    if (mark == std::string::npos) break;
    *field = text.substr(start, mark - start);
    start = mark + 1;
  }
  return parts;
}

bool CVariablesBar::IsSfrLocation(const std::string& location) {
  if (location.size() < 5 || location.size() > 8 || (location[0] != 'D' && location[0] != 'B') ||
      location.compare(1, 3, ":0x") != 0)
    return false;
  if (!std::all_of(location.begin() + 4, location.end(), [](unsigned char c) { return std::isxdigit(c) != 0; }))
    return false;
  // The checks above leave one to four hex digits, so stoul can't throw. D:0x90 is 144 and passes;
  // D:0x7F and D:0x100 fall outside the range.
  const unsigned long address = std::stoul(location.substr(4), nullptr, 16);
  return address >= 0x80 && address <= 0xFF;
}

void CVariablesBar::RefreshSymbols(ISymbolSource* symbols) {
  // A null source leaves the old rows in place.
  if (symbols == nullptr) return;
  global.DeleteAllRows();
  local.DeleteAllRows();
  std::vector<std::string> locations;
  std::string text;
  // The program's own globals first, the chip header's SFRs after them.
  std::vector<std::string> sfrs;
  for (bool more = symbols->GlobalFirst(text); more; more = symbols->SymbolNext(text)) {
    SymbolText parts = SplitSymbolText(text);
    if (IsSfrLocation(parts.location))
      sfrs.push_back(parts.name);
    else
      global.PutCellText(global.RowCount(), 0, parts.name);
  }
  for (const std::string& name : sfrs) global.PutCellText(global.RowCount(), 0, name);
  // Values are filled in after the walk has ended, so no evaluation runs between two SymbolNext
  // calls.
  for (int row = 0; row < global.RowCount(); ++row)
    global.SetCellText(row, 1, EvaluateText(global.CellText(row, 0), true));
  for (bool more = symbols->LocalFirst(text); more; more = symbols->SymbolNext(text)) {
    SymbolText parts = SplitSymbolText(text);
    local.PutCellText(local.RowCount(), 0, parts.name);
    locations.push_back(parts.location);
  }
  // locations runs parallel to the local rows: both start empty and gain one entry per symbol, so
  // the row number indexes it.
  for (int row = 0; row < local.RowCount(); ++row)
    local.SetCellText(row, 1, locations[static_cast<std::size_t>(row)] + " " + EvaluateText(local.CellText(row, 0), true));
}

void CVariablesBar::UpdateFont() {
  global.RebuildColumns();
  local.RebuildColumns();
}

void CVariablesBar::LoadState(IProfile& profile, const std::string& name) {
  const std::optional<std::vector<uint8_t>> place = profile.GetProfileBinary(Section(name), "Place");
  if (!place) return;
  // 11 little-endian int32: length 44, then the ten fields.
  auto at = [&](std::size_t i) {
    const uint8_t* b = place->data() + 4 * i;
    return static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24);
  };
  // The size is tested first, so at(0) never reads past a short value. A rejected value leaves
  // placement as it was, while the keys are still loaded.
  placementRead = place->size() == 44 && at(0) == 44;
  if (placementRead)
    for (std::size_t i = 0; i < placement.size(); ++i) placement[i] = at(i + 1);
  keys = LoadDebugBarKeys(profile, name, DebugWindowKind::Variables);
}

void CVariablesBar::SaveState(IProfile& profile, const std::string& name) {
  std::vector<uint8_t> bytes;
  // Lowest byte first, as LoadState reads it. The cast to unsigned makes shifting a negative
  // number well defined: -1 becomes four bytes of 255.
  auto put = [&](int32_t v) {
    for (int s = 0; s < 32; s += 8) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> s));
  };
  put(44);
  for (int32_t v : placement) put(v);
  profile.WriteProfileBinary(Section(name), "Place", bytes);
  SaveDebugBarKeys(profile, name, keys);
}

}  // namespace ide
