// IAR UBROF absolute files. The file is a stream of elements, each a tag
// byte and fixed or counted fields, numbers big-endian; there is no element
// length, so the reader must know every tag it meets (a table element, 0xBD,
// gives the lengths of tags the reader does not know). Code bytes are
// gathered in a 128-byte content block and handed to the sink in whole
// blocks; line numbers are announced by one element and placed at the
// address of the content element that follows it.
//
// User types (tag 0x4A) are numbered by the type table in the order they
// are added, and the file refers to them from 100 on. The table keeps
// counting across loads, so the file's index 100 is the id the table gave
// out first during this load, not the id 100 itself.
//
// Every read goes through TStreamInput, which fails instead of reading past
// the file; a file that ends before its end element (0xFF) is truncated and
// gives 4. A code overlap is remembered and the load goes on, so no content
// is dropped; the load then returns 19.
#include "debug/loader/UbrofReader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "debug/loader/ReaderUtils.h"
#include "debug/loader/TableHolder.h"
#include "debug/loader/TargetAccess.h"
#include "debug/loader/VendorCommon.h"
#include "libs/vaultcell/Vaultcell.h"

namespace {

constexpr uint16_t kFirstFileTypeIndex = 100;

// Space of a segment type byte. Low five bits of 8 and above name no space
// of this table: the symbol then takes the space of its type.
LOCATE SegmentSpace(uint8_t segmentType) {
  if ((segmentType & 0x7F) == 0) return LOC_CODE;
  static constexpr LOCATE kSpaces[] = {LOC_NUMBER, LOC_CODE, LOC_DATA, LOC_XDATA,
                                       LOC_IDATA,  LOC_BIT,  LOC_SFR,  LOC_CODE};
  unsigned low = segmentType & 0x1F;
  return low < 8 ? kSpaces[low] : LOC_NONE;
}

// Space of a three-bit memory attribute.
constexpr LOCATE kAttributeSpaces[] = {LOC_NONE, LOC_DEFDATA, LOC_IDATA, LOC_XDATA,
                                       LOC_BIT,  LOC_SFR,     LOC_CODE,  LOC_XDATA};

// Predefined types of the file's type indexes 0 to 15.
constexpr TYPE kIndexTypes[] = {T_UNTYPED, T_UCHAR, T_CHAR,   T_USHORT, T_SHORT,  T_UINT,   T_INT,    T_ULONG,
                                T_LONG,    T_FLOAT, T_DOUBLE, T_LDOUBLE, T_VOID,  T_EQU,    T_CODELABEL, T_BIT};

// Language of a module begin of tag 0x01 from the high nibble of its third
// byte; nibbles beyond the table are taken as assembler.
LANGUAGETYPE ModuleLanguage(uint8_t nibble) {
  switch (nibble) {
    case 1: return LT_C;
    case 2: return LT_PLM;
    case 3: return LT_NOTSET;
    default: return LT_ASM;
  }
}

}  // namespace

using vendor_reader::CopyName;
using vendor_reader::ScopeEntry;
using vendor_reader::SymbolEntry;

TUbrofFormat::TUbrofFormat(TLoader* loader, const char* path, int symbolsOnly)
    : TUbrofFormat(loader, path, symbolsOnly, false) {}

TUbrofFormat::TUbrofFormat(TLoader* loader, const char* path, int symbolsOnly, bool banked)
    : loader_(loader), path_(path != nullptr ? path : ""), symbolsOnly_(symbolsOnly), banked_(banked), in_(stream_) {
  stream_.Open(path);
}

TUbrofFormat::~TUbrofFormat() { Close(); }

void TUbrofFormat::Close() {
  names_.clear();
  tagLengths_.clear();
  stream_.Close();
}

uint32_t TUbrofFormat::CodeAddress(uint32_t address) const {
  return banked_ && address > 0xFFFF ? address + 0x10000 : address;
}

uint16_t TUbrofFormat::UserTypeId(uint16_t index) const {
  uint32_t id = uint32_t{firstUserId_} + (index - kFirstFileTypeIndex);
  return id <= 0xFFFF ? static_cast<uint16_t>(id) : 0;
}

TTypeElement* TUbrofFormat::ResolveType(uint16_t index, LOCATE space, bool spaced) const {
  TTypeTable* types = loader_->holder.typeTable;
  if (types == nullptr) return nullptr;
  if (index >= kFirstFileTypeIndex) {
    uint16_t id = UserTypeId(index);
    return id != 0 ? types->FindTypeIndex(id) : nullptr;
  }
  if (index >= 16) return types->Pred_type_pointer(T_BYTE);
  TYPE code = kIndexTypes[index];
  if (code == T_UNTYPED && spaced && !banked_) {
    switch (space) {
      case LOC_DATA:
      case LOC_IDATA:
      case LOC_XDATA:
      case LOC_SFR: code = T_BYTE; break;
      case LOC_CODE: code = T_CODELABEL; break;
      default: break;
    }
  }
  return types->Pred_type_pointer(code);
}

// A reference from one type to another: user types may be defined later and
// keep their id until RedefineTypeTable completes them.
TypeRef TUbrofFormat::Reference(uint16_t index) const {
  if (index >= kFirstFileTypeIndex) {
    uint16_t id = UserTypeId(index);
    TTypeTable* types = loader_->holder.typeTable;
    return TypeRef{id != 0 && types != nullptr ? types->FindTypeIndex(id) : nullptr, id};
  }
  TTypeElement* type = ResolveType(index, LOC_NONE, false);
  return TypeRef{type, type != nullptr ? type->typeId : uint16_t{0}};
}

ERRORCODE TUbrofFormat::Load() {
  TTableHolder& holder = loader_->holder;
  block_.Init(128);
  if (ERRORCODE result = vendor_reader::BeginLoad(holder, stream_, path_, VF_IAR); result != EC_OK) return result;
  if (holder.typeTable != nullptr) firstUserId_ = holder.typeTable->NextUserId();
  if (banked_)
    if (ERRORCODE result = BankSetUp(); result != EC_OK) return result;

  ERRORCODE result = EC_OK;
  bool typesPending = false;
  while (result == EC_OK && !ended_) {
    if (in_.AtEnd()) {
      result = EC_BADFORMAT;  // the file ends before its end element
      break;
    }
    uint8_t tag = in_.Byte();
    if (!in_.Ok()) {
      result = EC_BADFORMAT;
      break;
    }
    if (linePending_ && tag != 0x39) linePending_ = false;
    if (tag == 0x4A || tag == 0x4F) {
      typesPending = true;
    } else if (typesPending) {
      if (holder.typeTable != nullptr) holder.typeTable->RedefineTypeTable();
      typesPending = false;
    }
    result = Element(tag);
    if (result == EC_OK && !in_.Ok()) result = EC_BADFORMAT;
  }
  if (result != EC_OK) return result;
  if (ERRORCODE sink = FlushContent(block_, LOC_CODE); sink != EC_OK) return sink;
  return overlapped_ ? EC_OVERLAP : EC_OK;
}

ERRORCODE TUbrofFormat::Element(uint8_t tag) {
  TSymbolTable& symbols = *loader_->holder.symbolTable;
  switch (tag) {
    case 0x00:
    case 0x01: return ModuleBegin(tag);
    case 0x4D: return GlobalScope(3);
    case 0xA5: return GlobalScope(6);
    case 0x3D:
    case 0x3F: return ModuleEnd(tag);
    case 0x48:
    case 0xA8:
    case 0x50:
    case 0xA7: return BlockBegin(tag);
    case 0x49: return BlockEnd();
    case 0xFF:
      currentScopeId_ = symbols.End_of_level(loader_->holder.lineTable->Line_belong_block(moduleId_, currentScopeId_),
                                             BT_PROCEDURE);
      ended_ = true;
      return EC_OK;
    case 0x4C:
    case 0xA6: return Symbol(tag);
    case 0xCE: return NamedSymbol();
    case 0xD0: return NamedBlock();
    case 0x46: return SourceFile();
    case 0x47: {
      unsigned char g[9];
      if (!in_.Bytes(g, sizeof g)) return EC_BADFORMAT;
      pendingLine_ = LineInfo{};
      pendingLine_.line = uint32_t{g[4]} << 8 | g[5];
      linePending_ = true;
      return EC_OK;
    }
    case 0x39: return Content();
    case 0x51: {
      uint8_t segmentType = in_.Byte();
      uint32_t address = in_.Long();
      if (!in_.Ok()) return EC_BADFORMAT;
      if ((segmentType & 0x7F) == 0 || SegmentSpace(segmentType) == LOC_CODE) loadAddress_ = address;
      return EC_OK;
    }
    case 0x4A: return Types();
    case 0x4F: {
      uint8_t index = in_.Byte();
      uint8_t size = in_.Byte();
      if (!in_.Ok()) return EC_BADFORMAT;
      TTypeElement* type = ResolveType(index, LOC_NONE, false);
      if (type != nullptr && loader_->holder.typeTable != nullptr)
        loader_->holder.typeTable->ResizePredType(type->typeId, size);
      return EC_OK;
    }
    case 0x4E: {
      in_.Skip(in_.Byte());
      in_.Skip(in_.Word());
      return in_.Ok() ? EC_OK : EC_BADFORMAT;
    }
    case 0x52: return in_.Skip(1) ? EC_OK : EC_BADFORMAT;
    case 0x53: return in_.Skip(2) ? EC_OK : EC_BADFORMAT;
    case 0x54:
      in_.Skip(2);
      in_.Skip(in_.Byte());
      return in_.Ok() ? EC_OK : EC_BADFORMAT;
    case 0xB9: {
      in_.Skip(2);
      uint32_t length = in_.Word();
      return in_.Skip(length + 6) ? EC_OK : EC_BADFORMAT;
    }
    case 0xBD: return TagLengths();
    case 0xCD: return NameDeclaration();
    default: return SkipByTable(tag);
  }
}

ERRORCODE TUbrofFormat::ModuleBegin(uint8_t tag) {
  unsigned char h[7];
  if (!in_.Bytes(h, sizeof h)) return EC_BADFORMAT;
  std::string name = in_.Text(h[6]);
  if (!in_.Ok()) return EC_BADFORMAT;
  moduleSeen_ = true;
  moduleId_ = currentScopeId_ = nextScopeId_++;
  LANGUAGETYPE language = tag == 0x00 ? LT_ASM : ModuleLanguage(h[2] >> 4);
  return loader_->holder.symbolTable->Add_New_Element(ScopeEntry(EK_NEW_SCOPE, currentScopeId_, SK_MODULE, language, name));
}

ERRORCODE TUbrofFormat::GlobalScope(uint32_t skipped) {
  if (!in_.Skip(skipped)) return EC_BADFORMAT;
  TTableHolder& holder = loader_->holder;
  ERRORCODE result = holder.symbolTable->Add_New_Element(ScopeEntry(EK_GLOBAL_SCOPE, 0, SK_GLOBAL, LT_C, ""));
  if (result == EC_OK) holder.symbolTable->Current_module_file(holder.fileTable->FilePointer(0));
  return result;
}

ERRORCODE TUbrofFormat::ModuleEnd(uint8_t tag) {
  if (!in_.Skip(tag == 0x3D ? 8 : 2)) return EC_BADFORMAT;
  if (tag == 0x3F && !moduleSeen_) {
    if (loader_->holder.typeTable != nullptr) loader_->holder.typeTable->TypePass();
    return EC_OK;
  }
  // The module keeps its own line group (lines outside its procedures): a
  // module end that cleared it lost them.
  currentScopeId_ = loader_->holder.symbolTable->End_of_level(
      loader_->holder.lineTable->Line_belong_block(moduleId_, currentScopeId_), BT_MODULE);
  if (currentScopeId_ == 0) moduleId_ = 0;
  return EC_OK;
}

ERRORCODE TUbrofFormat::BlockBegin(uint8_t tag) {
  bool procedure = tag == 0x50 || tag == 0xA7;
  bool extended = tag == 0xA7 || tag == 0xA8;
  TSymbolTable& symbols = *loader_->holder.symbolTable;
  std::string name;
  if (procedure) {
    name = in_.Text(in_.Byte());
    in_.Skip(8);
    if (!in_.Ok()) return EC_BADFORMAT;
  }
  if (ERRORCODE result = OpenScope(procedure, name); result != EC_OK) return result;

  uint16_t count = in_.Word();
  for (uint16_t i = 0; i < count && in_.Ok(); ++i) {
    unsigned char e[8];
    if (!in_.Bytes(e, sizeof e)) break;
    std::string name = in_.Text(e[7]);
    uint16_t typeIndex = in_.Word();
    if (extended) in_.Skip(13 * uint32_t{in_.Word()});
    if (!in_.Ok()) break;
    LOCATE space;
    switch (e[0]) {
      case 4: space = SegmentSpace(e[2]); break;
      case 7: space = static_cast<LOCATE>(15); break;
      case 9: space = LOC_NONE; break;
      default: continue;  // read and not added
    }
    TTypeElement* type = ResolveType(typeIndex, space, true);
    if (e[0] == 9) {
      if (type != nullptr && type->code == T_SPACED) {
        LOCATE qualified = type->payload.spaced.space;
        if (qualified == LOC_BIT) {
          space = LOC_BIT;
          type = ResolveType(15, LOC_BIT, true);
        } else if (qualified == LOC_SFR) {
          space = LOC_SFR;
        }
      }
      if (type == nullptr) continue;
    } else if (space == LOC_BIT) {
      type = ResolveType(15, LOC_BIT, true);
    }
    if (type == nullptr && loader_->holder.typeTable != nullptr)
      type = loader_->holder.typeTable->Pred_type_pointer(T_BYTE);
    uint32_t value = ReadBigEndian(e + 3, 4);
    uint32_t address = space == LOC_CODE ? CodeAddress(value) : value;
    if (ERRORCODE result = symbols.Add_New_Element(SymbolEntry(name, currentScopeId_, 1, space, address, type));
        result != EC_OK)
      return result;
  }
  return in_.Ok() ? EC_OK : EC_BADFORMAT;
}

ERRORCODE TUbrofFormat::BlockEnd() {
  TTableHolder& holder = loader_->holder;
  currentScopeId_ =
      holder.symbolTable->End_of_level(holder.lineTable->Line_belong_block(moduleId_, currentScopeId_), BT_PROCEDURE);
  if (currentScopeId_ == 0) moduleId_ = 0;
  if (currentScopeId_ == moduleId_) inProcedure_ = 0;
  return EC_OK;
}

ERRORCODE TUbrofFormat::NamedBlock() {
  uint32_t nameIndex = in_.Long();
  if (!in_.Ok()) return EC_BADFORMAT;
  bool named = nameIndex < names_.size();
  return OpenScope(named, named ? names_[nameIndex] : std::string());
}

// A procedure (with its name, in the language of the scope around it) or
// a block without a name, as the new current scope.
ERRORCODE TUbrofFormat::OpenScope(bool procedure, const std::string& name) {
  TSymbolTable& symbols = *loader_->holder.symbolTable;
  LANGUAGETYPE language = procedure ? symbols.GetLanguageType() : LT_NOTSET;
  if (procedure) inProcedure_ = 1;
  currentScopeId_ = nextScopeId_++;
  return symbols.Add_New_Element(
      ScopeEntry(EK_NEW_SCOPE, currentScopeId_, procedure ? SK_PROCEDURE : SK_BLOCK, language, name));
}

// One symbol of tags 0x4C, 0xA6 and 0xCE by its kind byte.
ERRORCODE TUbrofFormat::AddSymbol(int kind, uint8_t segmentType, uint32_t value, const std::string& name,
                                  uint16_t typeIndex, bool local) {
  LOCATE space;
  bool hasAddress = true;
  switch (kind) {
    case 1:
      local = false;
      space = LOC_CODE;
      hasAddress = false;
      break;
    case 2:
      local = false;
      space = SegmentSpace(segmentType);
      break;
    case 3:
      local = true;
      space = LOC_CODE;
      break;
    case 4:
      local = true;
      space = SegmentSpace(segmentType);
      break;
    case 9:
    case 23:
      local = false;
      space = LOC_NUMBER;
      break;
    case 22: space = LOC_NUMBER; break;  // the caller decided local or public
    default: return EC_OK;               // not a symbol of the tables
  }
  TTypeElement* type = ResolveType(typeIndex, space, true);
  if (kind == 9) {
    if (type != nullptr && type->code == T_SPACED) {
      if (type->payload.spaced.space == LOC_BIT) {
        space = LOC_BIT;
        type = ResolveType(15, LOC_BIT, true);
      } else if (type->payload.spaced.space == LOC_SFR) {
        space = LOC_SFR;
      }
    }
    if (type == nullptr) return EC_OK;
  }
  if (type == nullptr && loader_->holder.typeTable != nullptr)
    type = loader_->holder.typeTable->Pred_type_pointer(T_BYTE);
  if (space == LOC_NONE && type != nullptr) space = type->TypeLocate();
  uint32_t address = !hasAddress ? 0 : space == LOC_CODE ? CodeAddress(value) : value;
  return loader_->holder.symbolTable->Add_New_Element(
      SymbolEntry(name, local ? currentScopeId_ : 0, local ? 1 : 0, space, address, type));
}

ERRORCODE TUbrofFormat::Symbol(uint8_t tag) {
  unsigned char e[8];
  if (!in_.Bytes(e, sizeof e)) return EC_BADFORMAT;
  std::string name = in_.Text(e[7]);
  uint16_t typeIndex = in_.Word();
  if (tag == 0xA6) in_.Skip(13 * uint32_t{in_.Word()});
  in_.Skip(in_.Byte());
  if (!in_.Ok()) return EC_BADFORMAT;
  return AddSymbol(e[0], e[2], ReadBigEndian(e + 3, 4), name, typeIndex, false);
}

ERRORCODE TUbrofFormat::NamedSymbol() {
  in_.Skip(4);
  uint8_t kind = in_.Byte();
  uint8_t b1 = in_.Byte();
  uint8_t segmentType = in_.Byte();
  uint32_t value = in_.Long();
  uint32_t nameIndex = in_.Long();
  uint16_t typeIndex = in_.Word();
  in_.Skip(13 * uint32_t{in_.Word()} + 1);
  if (!in_.Ok()) return EC_BADFORMAT;
  // A name index beyond the name table names nothing: such a symbol cannot
  // be looked up and is not added.
  if (nameIndex >= names_.size()) return EC_OK;
  bool local = !(b1 == 0 && segmentType == 2);
  return AddSymbol(kind, segmentType, value, names_[nameIndex], typeIndex, local);
}

ERRORCODE TUbrofFormat::SourceFile() {
  uint16_t count = in_.Word();
  std::string name = in_.Text(in_.Byte(), 254);
  for (uint16_t i = 0; i < count && in_.Ok(); ++i) in_.Skip(in_.Word());
  if (!in_.Ok()) return EC_BADFORMAT;
  TTableHolder& holder = loader_->holder;
  FileInfo info{};
  info.fileId = moduleId_;
  CopyName(info.name, sizeof info.name, name);
  ERRORCODE result = holder.fileTable->Add_New_Element(info);
  // Before any scope there is none to take the file; it stays in the table.
  if (result == EC_OK) holder.symbolTable->Current_module_file(holder.fileTable->FilePointer(moduleId_));
  return result;
}

ERRORCODE TUbrofFormat::AddFrame(uint32_t start, uint32_t end) {
  TTableHolder& holder = loader_->holder;
  if (banked_) {
    // The code frames tell which banks the program uses.
    uint32_t bank = (start >> 16) & 0xFF;
    if (bank >= 1 && bank <= 15) {
      BankEntry& entry = holder.bankInfo.banks[bank];
      if (entry.present == 0 || start < entry.switchAddress) entry.switchAddress = start;
      entry.present = 1;
      if ((start & 0xFFFF) < holder.bankInfo.areaStart) holder.bankInfo.areaStart = start & 0xFFFF;
    }
  }
  return holder.frameTable->Add_New_Element(FrameInfo{0, start, end});
}

ERRORCODE TUbrofFormat::Content() {
  TTableHolder& holder = loader_->holder;
  uint8_t count = in_.Byte();
  unsigned char bytes[255];
  if (!in_.Bytes(bytes, count)) return EC_BADFORMAT;
  if (holder.symbolTable->Current_module() == 0) moduleId_ = 0;
  uint32_t address = CodeAddress(loadAddress_);
  if (count != 0) {  // an empty element occupies nothing
    ERRORCODE frame = AddFrame(address, CodeAddress(loadAddress_ + count - 1));
    if (frame == EC_OVERLAP) overlapped_ = true;  // the bytes are still written
    else if (frame != EC_OK) return frame;
    if (symbolsOnly_ == 0)
      if (ERRORCODE sink = GatherContent(block_, LOC_CODE, address, bytes, count); sink != EC_OK) return sink;
  }
  if (linePending_) {
    TSymbolTable& symbols = *holder.symbolTable;
    LineInfo line = pendingLine_;
    line.moduleId = moduleId_;
    line.address = address;
    TModuleElement* current = symbols.Current_module_ptr();
    if (current != nullptr && current->scopeKind == SK_BLOCK) symbols.SetBlockRange(current, line);
    line.blockId = symbols.FunctionScope();
    linePending_ = false;
    if (ERRORCODE result = holder.lineTable->Add_New_Element(line); result != EC_OK) return result;
  }
  loadAddress_ += count;
  return EC_OK;
}

ERRORCODE TUbrofFormat::TagLengths() {
  in_.Skip(3);
  uint8_t count = in_.Byte();
  std::map<uint8_t, uint8_t> table;
  for (uint8_t i = 0; i < count && in_.Ok(); ++i) {
    uint8_t tag = in_.Byte();
    table[tag] = in_.Byte();
  }
  if (!in_.Ok()) return EC_BADFORMAT;
  tagLengths_ = std::move(table);
  return EC_OK;
}

ERRORCODE TUbrofFormat::SkipByTable(uint8_t tag) {
  auto found = tagLengths_.find(tag);
  if (found == tagLengths_.end()) return EC_BADFORMAT;
  uint8_t code = found->second;
  uint32_t length;
  switch (code) {
    case 253: length = in_.Byte(); break;
    case 254: length = in_.Word(); break;
    case 255: length = in_.Long(); break;
    default:
      if (code > 127) return EC_BADFORMAT;
      length = code;
      break;
  }
  return in_.Skip(length) ? EC_OK : EC_BADFORMAT;
}

ERRORCODE TUbrofFormat::NameDeclaration() {
  in_.Skip(4);
  uint8_t kind = in_.Byte();
  if (!in_.Ok()) return EC_BADFORMAT;
  switch (kind) {
    case 1: {
      uint32_t length = in_.Long();
      std::string name = in_.Text(length);  // checked against the file size before anything is kept
      in_.Skip(4);
      if (!in_.Ok()) return EC_BADFORMAT;
      try {
        names_.push_back(std::move(name));
      } catch (const std::bad_alloc&) {
        return EC_NOMEMORY;
      }
      return EC_OK;
    }
    case 2: return in_.Skip(6) ? EC_OK : EC_BADFORMAT;
    case 3: return in_.Skip(8) ? EC_OK : EC_BADFORMAT;
    default: return EC_BADFORMAT;
  }
}

ERRORCODE TUbrofFormat::BankSetUp() {
  TTableHolder& holder = loader_->holder;
  BankInfoStruct& bank = holder.bankInfo;
  bank.registerAddress = 0;
  bank.registerSpace = LOC_DATA;
  if (bank.mode == 0) {
    bank.registerAddress = bank.switchAddress;
  } else {
    bank.switchSpace = LOC_XDATA;
    bank.switchAddress = bank.registerAddress;
  }
  bank.maskShift = vendor_reader::MaskShift(bank.selectMask);
  SetUserBankInfo(bank);
  for (BankEntry& entry : bank.banks) entry = BankEntry{0, 0};
  return holder.ValidateBankInfo();
}

// One user type (tag 0x4A). Each is a new element of the type table, so the
// table's ids follow the file's order; references to types not yet defined
// keep their id and are completed by RedefineTypeTable after the types.
ERRORCODE TUbrofFormat::Types() {
  TTypeTable* types = loader_->holder.typeTable;
  if (types == nullptr) return EC_NOMEMORY;
  in_.Word();  // the file's own id; the table numbers the types
  uint8_t code = in_.Byte();
  if (!in_.Ok()) return EC_BADFORMAT;
  TypeInfo info;
  bool produces = true;
  bool complete = true;  // every list node could be allocated
  auto pointer = [&](uint8_t size, LOCATE space, uint8_t format) {
    info.code = T_POINTER;
    info.payload.pointer = PointerForm{Reference(in_.Word()), size, space, format, 3};
  };
  switch (code) {
    case 15:
    case 53: pointer(3, LOC_NONE, PF_GENERIC); break;
    case 50:
      pointer(3, LOC_NONE, PF_GENERIC);
      in_.Skip(4);
      break;
    case 23: pointer(1, LOC_IDATA, 0); break;  // one byte of idata
    case 24: pointer(2, LOC_XDATA, PF_GENERIC); break;
    case 25:
    case 31: pointer(2, LOC_CODE, PF_GENERIC); break;
    case 27: pointer(1, LOC_PDATA, PF_GENERIC); break;
    case 26:
    case 28:
    case 29:
    case 30:
    case 32:
    case 33:
    case 34: pointer(3, LOC_NONE, PF_GENERIC); break;
    case 16:
    case 41: {
      unsigned char f[10];
      unsigned length = code == 16 ? 8 : 10;
      if (!in_.Bytes(f, length)) return EC_BADFORMAT;
      uint16_t elementIndex = static_cast<uint16_t>(f[0] << 8 | f[1]);
      uint16_t dimension = static_cast<uint16_t>(f[length - 2] << 8 | f[length - 1]);
      info.code = T_ARRAY;
      ArrayForm& array = info.payload.array;
      array.dimensionCount = 1;
      array.dimensions = new (std::nothrow) DimensionNode{dimension, nullptr};
      if (array.dimensions == nullptr) return EC_NOMEMORY;
      TypeRef element = Reference(elementIndex);
      // An array of arrays is one array: its dimensions follow this one.
      if (element.type != nullptr && element.type->code == T_ARRAY) {
        const ArrayForm& inner = element.type->payload.array;
        DimensionNode** tail = &array.dimensions->next;
        for (const DimensionNode* node = inner.dimensions; node != nullptr; node = node->next) {
          *tail = new (std::nothrow) DimensionNode{node->count, nullptr};
          if (*tail == nullptr) {
            complete = false;
            break;
          }
          tail = &(*tail)->next;
          ++array.dimensionCount;
        }
        element = inner.element;
      }
      array.element = element;
      break;
    }
    case 17:
    case 18:
    case 52: {
      StructForm& form = info.payload.structure;
      info.code = T_STRUCT;
      std::string tag;
      uint32_t size;
      uint16_t count;
      if (code == 52) {
        uint32_t nameIndex = in_.Long();
        unsigned char kind[4];
        in_.Bytes(kind, 4);
        if ((kind[3] & 7) == 2) info.code = T_UNION;
        size = in_.Long();
        in_.Skip(2);
        count = in_.Word();
        if (nameIndex < names_.size()) tag = names_[nameIndex];
      } else {
        if (code == 18) info.code = T_UNION;
        tag = in_.Text(in_.Byte());
        size = in_.Long();
        count = in_.Word();
      }
      CopyName(form.tag, sizeof form.tag, tag.empty() ? std::string("NULL") : tag);
      form.size = static_cast<uint16_t>(size);
      MemberNode** tail = &form.members;
      for (uint16_t i = 0; i < count && in_.Ok(); ++i) {
        int32_t offset = 0;
        std::string name;
        if (code == 52) {
          offset = static_cast<int32_t>(in_.Long());
          uint32_t nameIndex = in_.Long();
          if (nameIndex < names_.size()) name = names_[nameIndex];
        } else {
          if (code == 17) offset = static_cast<int32_t>(in_.Long());
          name = in_.Text(in_.Byte());
        }
        uint16_t typeIndex = in_.Word();
        if (code == 52) in_.Skip(4);
        if (!in_.Ok()) break;
        MemberNode* node = new (std::nothrow) MemberNode{};
        if (node == nullptr) {
          complete = false;
          break;
        }
        node->offset = offset;
        node->type = Reference(typeIndex);
        CopyName(node->name, sizeof node->name, name);
        *tail = node;
        tail = &node->next;
        ++form.memberCount;
      }
      break;
    }
    case 19: {
      uint8_t width = in_.Byte();
      uint8_t offset = in_.Byte();
      info.code = T_BITFIELD;
      info.payload.bitField = BitFieldForm{Reference(in_.Word()), offset, width};
      break;
    }
    case 20:
    case 35: {
      unsigned char f[7];
      if (!in_.Bytes(f, code == 20 ? 3 : 7)) return EC_BADFORMAT;
      info.code = T_FUNCTION;
      info.payload.function.result = Reference(static_cast<uint16_t>(f[0] << 8 | f[1]));
      uint8_t count = in_.Byte();
      ParameterNode** tail = &info.payload.function.parameters;
      for (uint8_t i = 0; i < count && in_.Ok(); ++i) {
        TypeRef parameter = Reference(in_.Word());
        if (!in_.Ok()) break;
        ParameterNode* node = new (std::nothrow) ParameterNode{0, parameter, nullptr};
        if (node == nullptr) {
          complete = false;
          break;
        }
        *tail = node;
        tail = &node->next;
      }
      break;
    }
    case 21:
    case 36:
    case 42:
    case 43: {
      unsigned char f[8];
      unsigned length = code == 21 ? 3 : code == 36 ? 6 : 8;
      if (!in_.Bytes(f, length)) return EC_BADFORMAT;
      LOCATE space = LOC_NONE;
      uint16_t base;
      if (code == 21 || code == 36) {
        space = kAttributeSpaces[(f[0] >> 4) & 7];
        base = code == 21 ? static_cast<uint16_t>(f[1] << 8 | f[2]) : static_cast<uint16_t>(f[4] << 8 | f[5]);
      } else {
        // Attribute bytes outside 17 to 23 name no space of the table.
        if (f[0] >= 17 && f[0] <= 23) space = kAttributeSpaces[f[0] - 16];
        base = static_cast<uint16_t>(f[1] << 8 | f[2]);
        in_.Skip(f[7]);
      }
      if (space == LOC_BIT) base = 15;
      info.code = T_SPACED;
      info.payload.spaced = SpacedForm{space, Reference(base)};
      break;
    }
    case 44: {
      in_.Skip(2);
      in_.Skip(in_.Byte());
      uint32_t count = in_.Long();
      for (uint32_t i = 0; i < count && in_.Ok(); ++i) {
        in_.Skip(in_.Byte());
        in_.Skip(4);
      }
      produces = false;
      break;
    }
    case 49:
      in_.Skip(6);
      produces = false;
      break;
    case 51: {
      in_.Skip(6);
      uint32_t count = in_.Long();
      // Eight bytes each, all of them in the file.
      if (in_.Ok() && count > in_.Remaining() / 8) in_.Fail();
      else in_.Skip(count * 8);
      produces = false;
      break;
    }
    default: return EC_FAIL;  // a type code this reader does not know
  }
  if (!produces) return in_.Ok() ? EC_OK : EC_BADFORMAT;
  if (!in_.Ok() || !complete) {
    FreeTypeChains(info.code, info.payload);
    return in_.Ok() ? EC_NOMEMORY : EC_BADFORMAT;
  }
  ERRORCODE result = types->Add_New_Element(info);
  if (result != EC_OK) FreeTypeChains(info.code, info.payload);
  return result;
}
