// Symbol and line texts of the debug-session object: FindSymbol turns the
// short texts of the watch, memory and breakpoint dialogs ("count",
// "X:0x100", "ACC.3", "#MAIN#25", "0x1234") into the symbol form of
// Info_Union; ValidateLineNumber reads the "#" line texts; the symbol
// iteration writes each symbol's display text; OnLineAsm assembles one line
// into code memory, the assembler asking RetSymbolParam for the names.
//
// A text that holds ":" or "." is first looked up whole, so a demangled
// name ("Foo::count") or a structure path can be watched; only when that
// finds nothing are the space prefix and the bit selection taken apart.
// Texts are copied before they are taken apart: nothing is read past the
// caller's text or written into it.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "debug/engine/DebugClass.h"
#include "debug/engine/DebugState.h"
#include "debug/engine/EngineText.h"
#include "debug/engine/NumberFormat.h"
#include "debug/loader/CodeStarts.h"
#include "libs/splicer/Splicer.h"

namespace {

// FindNamedSymbol answers with this when neither the symbols nor the registers know the name.
// FindSymbol passes it on, so a well-formed text with an unknown name can be told from a malformed
// one, which gives EC_FAIL.
constexpr ERRORCODE kNoSuchName = static_cast<ERRORCODE>(20);
constexpr std::size_t kDisplayLength = 255;  // display texts, without the terminator
// Bit selections run from 0 to 7: "ACC.7" is accepted as a form, "ACC.8" is not.
constexpr int kHighestBit = 7;

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Cuts a name that is too long for the record, so the copy always ends in a terminator.
void SetName(SymbolInfo& symbol, const std::string& name) {
  std::size_t n = std::min(name.size(), sizeof symbol.name - 1);
  std::memcpy(symbol.name, name.data(), n);
  symbol.name[n] = '\0';
}

// Copies text, cut to kDisplayLength characters, into out (256 bytes).
void CopyDisplay(const std::string& text, char* out) {
  std::size_t n = std::min(text.size(), kDisplayLength);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

// Null without a type table, so a symbol filled in by FindSymbol may carry no type.
TTypeElement* TDebugClass::PredefinedType(TYPE code) const {
  return typeTable_ != nullptr ? typeTable_->Pred_type_pointer(code) : nullptr;
}

// The program counter mapped by GetDebugInfoAddr; the symbol lookups below take it as the place
// from which names are resolved.
uint32_t TDebugClass::DebugPC() { return GetDebugInfoAddr(RetPCCounter()); }

// Symbols are asked before registers, so a program symbol hides a register of the same name. `out`
// is set from a symbol only when the lookup succeeds and also delivers a name.
ERRORCODE TDebugClass::FindNamedSymbol(const std::string& name, Info_Union& out) {
  if (sld_ != nullptr && sld_->IsSLDExist()) {
    Info_Union found{};
    if (sld_->FindNewWatch(DebugPC(), name.c_str(), found) == EC_OK && found.symbol.name[0] != '\0') {
      out = found;
      return EC_OK;
    }
  }
  // FindRegister wants writable text, hence the copy. Return_register takes no name: it relies on
  // the FindRegister call just before it, so the two must stay together.
  std::string copy = name;
  if (FindRegister(copy.data(), 0) != EC_OK) return kNoSuchName;
  return Return_register(out) == EC_OK ? EC_OK : kNoSuchName;
}

// Tries the forms in a fixed order: line text, whole name, then prefix and bit taken off and the
// rest read as a number or a name. "X:0x100" leaves "0x100" with the space of X; "ACC.3" sets bit
// to 3 and looks up "ACC". `out` and `bit` count only with EC_OK, since bit may already be set
// when the name lookup fails.
ERRORCODE TDebugClass::FindSymbol(char* text, Info_Union& out, char& bit) {
  bit = -1;
  out = Info_Union{};
  if (text == nullptr) return EC_FAIL;
  std::string copy = text;
  pathwise::LeftTrim(copy);

  // A "#" text that names no known line is not refused here; it goes on through the name lookups
  // below.
  if (!copy.empty() && copy[0] == '#') {
    unsigned long address = 0;
    unsigned short module = 0;
    if (ValidateLineNumber(copy.c_str(), &address, &module) == 1) {
      SetName(out.symbol, copy);
      out.symbol.scope = module;
      out.symbol.symbolClass = 1;
      out.symbol.space = LOC_CODE;
      out.symbol.address = static_cast<uint32_t>(address);
      out.symbol.type = PredefinedType(T_CODELABEL);
      return EC_OK;
    }
  }

  // The whole text first: a name may hold ":" or ".".
  if (copy.find_first_of(":.") != std::string::npos && sld_ != nullptr && sld_->IsSLDExist()) {
    Info_Union found{};
    if (sld_->FindNewWatch(DebugPC(), copy.c_str(), found) == EC_OK && found.symbol.name[0] != '\0') {
      out = found;
      return EC_OK;
    }
  }

  // The first character alone picks the space, and everything up to the first colon is dropped.
  LOCATE prefix = LOC_NONE;
  if (std::size_t colon = copy.find(':'); colon != std::string::npos) {
    prefix = RetMemorySpaceType(copy[0]);
    if (prefix == LOC_NONE) return EC_FAIL;
    copy.erase(0, colon + 1);
    pathwise::LeftTrim(copy);
  }
  bool bitSelected = false;
  // Done after the prefix is gone, so the part before the point is the bare name or number, and
  // `copy` is cut down to it.
  if (std::size_t point = copy.find('.'); point != std::string::npos) {
    std::string part = copy.substr(point + 1);
    pathwise::LeftTrim(part);
    // The bit is a number: the detection alone takes any text that does
    // not start with a digit for a decimal.
    if (part.empty() || !IsDecimalDigit(part[0])) return EC_FAIL;
    std::optional<uint32_t> value = pathwise::ParseNumber(langState, part, 16);
    if (!value || *value > kHighestBit) return EC_FAIL;
    bit = static_cast<char>(*value);
    bitSelected = true;
    copy.resize(point);
  }
  // A lone prefix or a lone bit selection, such as ".3", leaves nothing to look up.
  if (copy.empty()) return EC_FAIL;

  // A leading digit decides for a number; anything else is a name. The symbol keeps the caller's
  // full text as its name, prefix and bit included. Without a prefix the value is a plain
  // constant, with one it is the address of a byte.
  if (IsDecimalDigit(copy[0])) {
    std::optional<uint32_t> value = pathwise::ParseNumber(langState, copy, 32);
    if (!value) return EC_FAIL;
    SetName(out.symbol, text);
    out.symbol.space = prefix != LOC_NONE ? prefix : LOC_NUMBER;
    out.symbol.address = *value;
    out.symbol.type = PredefinedType(prefix != LOC_NONE ? T_BYTE : T_CONST);
  } else if (ERRORCODE e = FindNamedSymbol(copy, out); e != EC_OK) {
    return e;
  }
  // For a name, an explicit prefix overrides the space the symbol was found in.
  if (prefix != LOC_NONE) out.symbol.space = prefix;
  // Comes last so that the bit type replaces the type set by either branch above.
  if (prefix == LOC_BIT || bitSelected) out.symbol.type = PredefinedType(T_BIT);
  return EC_OK;
}

ERRORCODE TDebugClass::FindLocalSymbol(char* name, unsigned short scope, Info_Union& out) {
  if (sld_ == nullptr || name == nullptr) return EC_FAIL;
  if (ERRORCODE e = sld_->FindSymbolInScope(name, scope); e != EC_OK) return e;
  return sld_->ReturnFindSymbol(out);
}

int TDebugClass::ValidateLineNumber(const char* text, unsigned long* address, unsigned short* module) {
  if (text == nullptr || text[0] == '\0' || address == nullptr || module == nullptr) return 0;
  std::string line = text;
  if (line[0] != '#') {
    pathwise::NumberFormat format = pathwise::DetectNumberFormat(langState, line);
    std::optional<uint32_t> value = pathwise::ReadNumber(langState, format, line, 16);
    if (!value) return 0;
    *address = *value;
    *module = 0;
    return 1;
  }
  if (sld_ == nullptr || sld_->Symbols() == nullptr) return 0;
  unsigned short moduleId = 0;
  if (line.size() > 1 && IsDecimalDigit(line[1])) {
    moduleId = SLDCurrentModuleId();
    if (moduleId == 0xFFFF) return 0;
    line.erase(0, 1);
  } else {
    // For "#MAIN#25" the second "#" is at 5: characters 1 to 4 give "MAIN", and erasing 6
    // characters leaves "25".
    std::size_t end = line.find('#', 1);
    if (end == std::string::npos) return 0;
    std::string name = line.substr(1, end - 1);
    moduleId = sld_->FindModuleID(name.c_str());
    if (moduleId == 0xFFFF) return 0;
    line.erase(0, end + 1);
  }
  // The plain readers: the line text carries no language prefix.
  pathwise::NumberFormat format = pathwise::DetectNumberFormat(langState, line);
  // Stays empty for a format other than the two read here, which refuses the text.
  std::optional<uint32_t> number;
  if (format == pathwise::NF_HEX) number = pathwise::ReadHexDigits(line, 0, 4);
  else if (format == pathwise::NF_DEC) number = pathwise::ReadDecimalTail(line, 16);
  if (!number) return 0;

  TSymbolTable* symbols = sld_->Symbols();
  // The line search needs its module to be the current one. The former module is remembered and
  // set again before the result is checked, so a failed search restores it too.
  TModuleElement* previous = symbols->Current_module_ptr();
  TLineElement* record = nullptr;
  if (sld_->SetCurrentModule(moduleId) != nullptr)
    record = sld_->FindLineInModule(static_cast<unsigned short>(*number), 0);
  if (previous != nullptr) symbols->SetCurrentModule(previous->scopeId);
  if (record == nullptr) return 0;
  *address = record->address;
  *module = record->moduleId;
  return 1;
}

ERRORCODE TDebugClass::Value2Bytes(LOCATE space, unsigned long address, unsigned short type, unsigned char* buffer,
                                   int size) {
  if (typeTable_ == nullptr) return EC_FAIL;
  return typeTable_->Value2Bytes(space, static_cast<uint32_t>(address), type, buffer, size);
}

// Leaves an empty string, not old contents, when the symbol cannot be formatted.
ERRORCODE TDebugClass::DisplayText(char* text) {
  if (text == nullptr) return EC_FAIL;
  if (ERRORCODE e = FormatVarString(text); e != EC_OK) {
    text[0] = '\0';
    return e;
  }
  return EC_OK;
}

// Builds name, "#" and the type's description for the symbol under the cursor; a symbol without a
// type ends at the "#". `text` must hold 256 bytes.
ERRORCODE TDebugClass::FormatVarString(char* text) {
  if (text == nullptr || sld_ == nullptr || sld_->Symbols() == nullptr) return EC_FAIL;
  const TSymbolElement* symbol = sld_->Symbols()->SymbolCursor();
  if (symbol == nullptr) return EC_FAIL;
  std::string display(symbol->name.view());
  display += "#";
  if (symbol->type != nullptr)
    symbol->type->FormatSymbolType(display, symbol->address, DumpChar(symbol->space), symbol->space);
  CopyDisplay(display, text);
  return EC_OK;
}

// GlobalFirst or LocalFirst places the symbol cursor, SymbolNext moves it on, and each formats the
// symbol it lands on. EC_FAIL also marks the end of the list.
ERRORCODE TDebugClass::GlobalFirst(char* text) {
  if (sld_ == nullptr || sld_->SetFirstPublicSymbol() == 0) return EC_FAIL;
  return DisplayText(text);
}

ERRORCODE TDebugClass::LocalFirst(char* text) {
  if (sld_ == nullptr || sld_->SetCurrentScope(DebugPC()) != EC_OK || sld_->SetFirstLocalSymbol() == 0)
    return EC_FAIL;
  return DisplayText(text);
}

ERRORCODE TDebugClass::SymbolNext(char* text) {
  if (sld_ == nullptr || sld_->SetNextSymbol() == 0) return EC_FAIL;
  return DisplayText(text);
}

int TDebugClass::FindReplaceSymbolAddr(LOCATE space, uint32_t address, uint32_t, Info_Union& out) {
  if (sld_ == nullptr || sld_->FindSymbolAddr(DebugPC(), address, space) != EC_OK) return 0;
  return sld_->ReturnFindSymbol(out) == EC_OK ? 1 : 0;
}

// Space and address are compared again after the lookup, so only a code symbol exactly at
// `address` counts.
bool TDebugClass::CodeSymbolAt(uint32_t address) {
  Info_Union found{};
  return sld_ != nullptr && FindReplaceSymbolAddr(LOC_CODE, address, 1, found) != 0 &&
         found.symbol.space == LOC_CODE && found.symbol.address == address;
}

int TDebugClass::IsPatchSafe(uint32_t address, uint32_t length) {
  if (CTarvelDevice::IsPatchSafe(address, length) == 0) return 0;
  return NoFunctionInPatch(address, length) ? 1 : 0;
}

int TDebugClass::IsStepPatchSafe(uint32_t address, uint32_t length) {
  if (CTarvelDevice::IsStepPatchSafe(address, length) == 0) return 0;
  return NoFunctionInPatch(address, length) ? 1 : 0;
}

// A symbol inside the patch but past its first instruction would be a code address whose bytes the
// patch overwrites. With 3 bytes at 0x100 over a one-byte instruction, 0x101 and 0x102 are
// checked; over a three-byte one, none. A symbol at the patch's own start is allowed. Without
// symbols or readable code the device's answer stands.
bool TDebugClass::NoFunctionInPatch(uint32_t address, uint32_t length) {
  unsigned char first = 0;
  if (sld_ == nullptr || ReadCodeBlock(LOC_CODE, address, 1, &first, DIRECT_IMAGE) != EC_OK) return true;
  for (uint32_t at = address + static_cast<uint32_t>(AsmCommandSize(&first)); at < address + length; ++at)
    if (CodeSymbolAt(at)) return false;
  return true;
}

void TDebugClass::KnownInstructionStarts(std::vector<uint32_t>& functions, std::vector<uint32_t>& lines) {
  if (sld_ != nullptr) KnownCodeStarts(sld_->Symbols(), sld_->Lines(), functions, lines);
}

int TDebugClass::IsEntry(uint32_t address) {
  return CTarvelDevice::IsEntry(address) != 0 || CodeSymbolAt(address) ? 1 : 0;
}

// Accepts a symbol at or below the address and at most `length` away: for 0x120 and length 0x10,
// 0x110 passes and 0x10F does not. Testing for a higher address first keeps the unsigned
// subtraction from wrapping.
int TDebugClass::ReplaceFindNearestSymbolAddr(uint32_t address, uint32_t length, Info_Union& out, LOCATE space) {
  if (sld_ == nullptr || sld_->FindNearestSymbolAddr(DebugPC(), address, space) != EC_OK) return 0;
  Info_Union found{};
  if (sld_->ReturnFindSymbol(found) != EC_OK || found.symbol.address > address ||
      address - found.symbol.address > length)
    return 0;
  out = found;
  return 1;
}

// RetSymbolParam is a plain function without an object, so this session must be registered before
// the translation starts. errorPosition is written for a null text or a failed translation, not on
// success or when the write fails.
ERRORCODE TDebugClass::OnLineAsm(char* text, unsigned short* errorPosition, unsigned long address) {
  pathwise::SetInlineAsmObject(this);
  if (text == nullptr) {
    if (errorPosition != nullptr) *errorPosition = 0;
    return EC_FAIL;
  }
  std::vector<unsigned char> code(static_cast<std::size_t>(std::max(GetMaxAsmSize(), 3)));
  unsigned short length = 0, position = 0;
  uint32_t at = static_cast<uint32_t>(address);
  if (TranslateStringToAsm(text, code.data(), &length, &position, RetSymbolParam, &at) == 0) {
    if (errorPosition != nullptr) *errorPosition = position;
    return EC_FAIL;
  }
  return WriteBlock(LOC_CODE, static_cast<uint32_t>(address), length, code.data(), -1);
}

// The assembler's way back into FindSymbol, so operands accept the same texts as the dialogs.
// Returns 0 when the name is not resolved, leaving `value` alone; otherwise OperandType picks the
// operand kind from the space and the bit, which is -1 when none was selected.
unsigned char RetSymbolParam(char* name, uint32_t& value) {
  TDebugClass* debug = pathwise::InlineAsmObject();
  if (debug == nullptr || name == nullptr) return 0;
  Info_Union found{};
  char bit = -1;
  if (debug->FindSymbol(name, found, bit) != EC_OK) return 0;
  value = found.symbol.address;
  return debug->OperandType(&value, found.symbol.space, bit);
}
