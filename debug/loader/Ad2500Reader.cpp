// 2500AD absolute files. Each record is a type byte, a 16-bit length L and L
// bytes whose last is a checksum (read, not checked), as in OMF-51; one
// payload buffer of 64 KB serves every record. Type definitions use
// one-byte indexes from 32; a reference to an index not yet defined keeps
// the raw index and is completed before the next record that is not a type
// record. Addresses are plain 16-bit values: there is no code banking.
//
// Every field read goes through TRecordCursor, which knows the end of the
// payload; a truncated record, a file that does not open with its one
// module header or ends before its module end is a format error (4), a
// missing file cannot be opened (6).
#include "debug/loader/Ad2500Reader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "debug/loader/RecordCursor.h"
#include "debug/loader/TableHolder.h"
#include "debug/loader/TargetAccess.h"
#include "debug/loader/VendorCommon.h"

#include "debug/loader/OmfCodes.h"

namespace {

using omf::kFirstTypeIndex;
using omf::kIndexTypes;
using omf::PointerSpace;
using omf::UsageSpace;
constexpr uint32_t kPayloadRoom = 0xFFFF;

}  // namespace

using vendor_reader::CopyName;
using vendor_reader::ScopeEntry;

TAd2500Format::TAd2500Format(TLoader* loader, const char* path, int symbolsOnly)
    : loader_(loader), path_(path != nullptr ? path : ""), symbolsOnly_(symbolsOnly) {
  stream_.Open(path);
}

TAd2500Format::~TAd2500Format() { Close(); }

void TAd2500Format::Close() {
  typeIndexes_.clear();
  pendingMembers_.clear();
  stream_.Close();
}

TTypeElement* TAd2500Format::Predefined(TYPE code) const { return vendor_reader::Predefined(loader_->holder, code); }

TTypeElement* TAd2500Format::PredefinedOfSpace(LOCATE space) const {
  switch (space) {
    case LOC_NUMBER: return Predefined(T_UNTYPED);
    case LOC_BIT:
    case LOC_SFRBIT: return Predefined(T_BIT);
    case LOC_CODE: return Predefined(T_CODELABEL);
    default: return Predefined(T_BYTE);
  }
}

// The newest entry of that index: a later type record of the same module
// numbers its entries from 32 again, and its definitions are the ones meant.
const TAd2500Format::TypeIndexEntry* TAd2500Format::FindEntry(uint16_t index) const {
  for (auto entry = typeIndexes_.rbegin(); entry != typeIndexes_.rend(); ++entry)
    if (entry->index == index) return &*entry;
  return nullptr;
}

TTypeElement* TAd2500Format::ResolveTypeIndex(uint8_t index) {
  if (index < 13) return Predefined(kIndexTypes[index]);
  if (index < kFirstTypeIndex) return Predefined(T_BYTE);
  const TypeIndexEntry* entry = FindEntry(index);
  if (entry == nullptr || entry->type == nullptr) {
    unresolved_ = true;
    return nullptr;
  }
  return entry->type;
}

TypeRef TAd2500Format::Reference(uint8_t index) {
  TTypeElement* type = ResolveTypeIndex(index);
  return TypeRef{type, type != nullptr ? type->typeId : uint16_t{index}};
}

ERRORCODE TAd2500Format::Load(VENDORFORMAT vendor) {
  vendor_ = vendor;
  if (ERRORCODE result = vendor_reader::BeginLoad(loader_->holder, stream_, path_, vendor); result != EC_OK)
    return result;
  std::vector<unsigned char> payload;
  try {
    payload.resize(kPayloadRoom);
  } catch (const std::bad_alloc&) {
    return EC_NOMEMORY;
  }

  ERRORCODE result = EC_OK;
  bool overlapped = false;
  bool headerSeen = false;
  while (!stream_.Eof() && result == EC_OK && !moduleEnded_) {
    unsigned char header[3];
    if (!stream_.Read(header, 3)) {
      result = EC_BADFORMAT;
      break;
    }
    uint32_t length = header[1] | header[2] << 8;
    uint32_t rest = stream_.fileSize > stream_.position ? stream_.fileSize - stream_.position : 0;
    if (length == 0 || length > rest) {
      result = EC_BADFORMAT;  // no room for the checksum, or longer than the rest of the file
      break;
    }
    if (!stream_.Read(payload.data(), length)) {
      result = EC_BADFORMAT;
      break;
    }
    // A file of the 2500AD tools opens with its one module header: anything
    // else (a module end or another tool's records first, a second header)
    // is not this format.
    if ((header[0] == 0x02) == headerSeen) {
      result = EC_BADFORMAT;
      break;
    }
    headerSeen = true;
    if (typesPending_ && header[0] != 0x13) {
      ResolveForward();
      typesPending_ = false;
    }
    TRecordCursor in(payload.data(), length - 1);
    switch (header[0]) {
      case 0x02: result = ModuleHeader(in); break;
      case 0x24: result = ScopeDefinition(in); break;
      case 0x04: result = ModuleEnd(); break;
      case 0x06: result = DebugItems(in, false); break;
      case 0x08: result = DebugItems(in, true); break;
      case 0x10:
        result = Content(in);
        if (result == EC_OVERLAP) {
          overlapped = true;
          result = EC_OK;
        }
        break;
      case 0x12: result = SourceName(in); break;
      case 0x13:
        result = TypeDefinitions(in);
        typesPending_ = true;
        break;
      default: break;  // records of other tools
    }
  }
  if (result == EC_OK && !moduleEnded_) result = EC_BADFORMAT;  // truncated before the module end
  if (result != EC_OK) return result;
  return overlapped ? EC_OVERLAP : EC_OK;
}

ERRORCODE TAd2500Format::ModuleHeader(TRecordCursor& in) {
  std::string name = in.Name();
  if (!in.Ok() || in.Left() < 2) return EC_BADFORMAT;
  if (in.ByteAt(in.Size() - 2) != 0xAD) return EC_BADFORMAT;  // not a file of the 2500AD tools
  TTableHolder& holder = loader_->holder;
  ERRORCODE result =
      holder.symbolTable->Add_New_Element(ScopeEntry(EK_GLOBAL_SCOPE, moduleId_, SK_GLOBAL, LT_NOTSET, name));
  if (result == EC_OK) holder.symbolTable->Current_module_file(holder.fileTable->FilePointer(0));
  return result;
}

ERRORCODE TAd2500Format::ModuleEnd() {
  TTableHolder& holder = loader_->holder;
  currentScopeId_ =
      holder.symbolTable->End_of_level(holder.lineTable->Line_belong_block(moduleId_, currentScopeId_), BT_MODULE);
  moduleEnded_ = true;
  return EC_OK;
}

ERRORCODE TAd2500Format::ScopeDefinition(TRecordCursor& in) {
  uint8_t blockType = in.Byte();
  if (!in.Ok()) return EC_BADFORMAT;
  TTableHolder& holder = loader_->holder;
  int32_t kind;
  BLOCKTYPE ended;
  switch (blockType) {
    case 3: kind = SK_MODULE; break;
    case 4: kind = SK_BLOCK; break;
    case 2: kind = SK_PROCEDURE; break;
    case 0: ended = BT_MODULE; kind = -1; break;
    case 1: ended = BT_BLOCK; kind = -1; break;
    case 5: ended = BT_PROCEDURE; kind = -1; break;
    default: return EC_OK;
  }
  if (kind >= 0) {
    std::string name = in.Name();
    if (!in.Ok()) return EC_BADFORMAT;
    if (kind == SK_MODULE) moduleId_ = nextScopeId_;
    if (kind == SK_BLOCK) ++doNesting_;
    if (kind == SK_PROCEDURE) inProcedure_ = 1;
    if (inProcedure_ != 0 && doNesting_ == 1 && kind == SK_BLOCK) return EC_OK;  // merged into the procedure
    currentScopeId_ = nextScopeId_++;
    return holder.symbolTable->Add_New_Element(ScopeEntry(EK_NEW_SCOPE, currentScopeId_, kind, LT_NOTSET, name));
  }
  if (ended == BT_PROCEDURE) inProcedure_ = 0;
  if (ended == BT_BLOCK) {
    if (doNesting_ > 0) --doNesting_;
    if (inProcedure_ != 0 && doNesting_ == 0) return EC_OK;
  }
  TLineElement* lines = holder.lineTable->Line_belong_block(moduleId_, currentScopeId_);
  currentScopeId_ = holder.symbolTable->End_of_level(lines, ended);
  if (currentScopeId_ == 0) moduleId_ = 0;
  if (ended == BT_MODULE) {
    typeIndexes_.clear();
    pendingMembers_.clear();
  }
  return EC_OK;
}

ERRORCODE TAd2500Format::Content(TRecordCursor& in) {
  TTableHolder& holder = loader_->holder;
  if (holder.symbolTable->Current_module() == 0) moduleId_ = 0;
  in.Byte();  // the segment byte: no banks in this format
  uint16_t address = in.Word();
  if (!in.Ok()) return EC_BADFORMAT;
  uint32_t count = in.Left() & 0xFFFF;
  if (count == 0) return EC_OK;  // a record without code bytes occupies nothing
  ERRORCODE frame = holder.frameTable->Add_New_Element(FrameInfo{0, address, address + count - 1});
  if (symbolsOnly_ != 0) return frame;
  return DeliverContent(LOC_CODE, address, static_cast<int32_t>(count), const_cast<unsigned char*>(in.Here()));
}

ERRORCODE TAd2500Format::DebugItems(TRecordCursor& in, bool extended) {
  uint8_t definition = in.Byte();
  if (!in.Ok()) return EC_BADFORMAT;
  TTableHolder& holder = loader_->holder;
  if (definition == 0) {
    while (!in.AtEnd()) {
      in.Byte();
      uint16_t address = in.Word();
      uint16_t number = in.Word();
      if (!in.Ok()) return EC_BADFORMAT;
      LineInfo line{currentScopeId_, moduleId_, address, number};
      if (ERRORCODE result = holder.lineTable->Add_New_Element(line); result != EC_OK) return result;
    }
    return EC_OK;
  }
  uint32_t scope = currentScopeId_;
  uint32_t symbolClass = 1;
  if (definition == 3) {
    scope = 0;
    symbolClass = 0;
  } else if (definition == 2) {
    scope = 0;
    symbolClass = 2;
  }
  while (!in.AtEnd()) {
    in.Byte();
    uint8_t info = in.Byte();
    uint16_t address = in.Word();
    uint8_t typeIndex = in.Byte();
    std::string name = in.Name();
    if (!in.Ok()) return EC_BADFORMAT;
    unsigned usage = (info >> 4) == 4 ? info & 0x0F : info;
    LOCATE space = LOC_CODE;
    TTypeElement* type;
    if (!extended) {
      if (UsageSpace(usage, space)) type = PredefinedOfSpace(space);
      else type = Predefined(info == 0x20 ? T_CODELABEL : (info == 0x28 || info == 0x30) ? T_INTFUNC : T_UNTYPED);
    } else {
      if (!UsageSpace(usage, space)) {
        switch (info) {
          case 0x09: space = static_cast<LOCATE>(14); break;
          case 0x0A:
          case 0x0B: space = static_cast<LOCATE>(15); break;
          case 0x20:
          case 0x28:
          case 0x30: space = LOC_CODE; break;
          default: space = LOC_XDATA; break;
        }
      }
      type = typeIndex != 0 ? ResolveTypeIndex(typeIndex) : PredefinedOfSpace(space);
      unresolved_ = false;  // a symbol is no type entry
    }
    ElementInfo entry = vendor_reader::SymbolEntry(name, scope, symbolClass, space, address, type);
    if (ERRORCODE result = holder.symbolTable->Add_New_Element(entry); result != EC_OK) return result;
  }
  return EC_OK;
}

ERRORCODE TAd2500Format::TypeDefinitions(TRecordCursor& in) {
  TTypeTable* types = loader_->holder.typeTable;
  if (types == nullptr) return EC_NOMEMORY;
  uint16_t index = kFirstTypeIndex;
  while (!in.AtEnd()) {
    uint8_t tag = in.Byte();
    TypeInfo info;
    bool produces = true;
    unresolved_ = false;
    switch (tag) {
      case 0x20: {  // member list
        uint16_t count = in.Word();
        pendingMembers_.clear();
        for (uint16_t i = 0; i < count && in.Ok(); ++i) {
          uint16_t offset = in.Word();
          TypeRef type = Reference(in.Byte());
          std::string name = in.Name();
          if (!in.Ok()) break;
          try {
            pendingMembers_.push_back({offset, type.type, name, type.id});
          } catch (const std::bad_alloc&) {
            return EC_NOMEMORY;
          }
        }
        pendingKind_ = pendingMembers_.size() >= 2 && pendingMembers_[0].offset == pendingMembers_[1].offset
                           ? T_UNION
                           : T_STRUCT;
        produces = false;
        break;
      }
      case 0x21:  // pointer of the 2500AD layout, read as a plain pointer
        info.code = T_POINTER;
        info.payload.pointer = PointerForm{Reference(in.Byte()), 3, LOC_NONE, 33, 4};
        break;
      case 0x22: {  // array
        uint8_t dimensions = in.Byte();
        info.code = T_ARRAY;
        if (ERRORCODE result = omf::ReadDimensions(in, dimensions, info); result != EC_OK) return result;
        info.payload.array.element = Reference(in.Byte());
        break;
      }
      case 0x23: {  // function with the pending members as parameters
        info.code = T_FUNCTION;
        info.payload.function.result = Reference(in.Byte());
        in.Byte();
        if (ERRORCODE result = omf::ChainParameters(pendingMembers_, info); result != EC_OK) return result;
        break;
      }
      case 0x24:  // tag name
        ResolveTypeIndex(in.Byte());
        pendingTag_ = in.Name();
        produces = false;
        break;
      case 0x25: {  // struct or union; the tag name stays for the next one
        uint16_t size = in.Word();
        in.Skip(2);
        info.code = pendingKind_;
        StructForm& form = info.payload.structure;
        CopyName(form.tag, sizeof form.tag, pendingTag_.empty() ? std::string("NULL") : pendingTag_);
        form.size = size;
        bool memberMissing = false;
        if (ERRORCODE result = omf::ChainMembers(pendingMembers_, info, memberMissing); result != EC_OK) return result;
        if (memberMissing) unresolved_ = true;
        break;
      }
      case 0x27: {  // pointer with its size and space
        TypeRef target = Reference(in.Byte());
        uint8_t size = in.Byte();
        uint8_t space = in.Byte();
        info.code = T_POINTER;
        info.payload.pointer = PointerForm{target, size, PointerSpace(space), 0, 0};
        break;
      }
      default: return EC_BADFORMAT;
    }
    if (!in.Ok()) {
      if (produces) FreeTypeChains(info.code, info.payload);
      return EC_BADFORMAT;
    }
    TTypeElement* produced = nullptr;
    if (produces) {
      ERRORCODE result = EC_OK;
      produced = types->Add_New_Element_And_Get_Id(info, result);
      if (result != EC_OK) return result;
    }
    try {
      typeIndexes_.push_back({produced, index, unresolved_});
    } catch (const std::bad_alloc&) {
      return EC_NOMEMORY;
    }
    unresolved_ = false;
    ++index;
  }
  return EC_OK;
}

// Every entry waiting for a type takes it from the entry of its missing
// index, when that one has a type now.
void TAd2500Format::ResolveForward() {
  for (TypeIndexEntry& entry : typeIndexes_) {
    if (!entry.unresolved || entry.type == nullptr) continue;
    // Each fix-up fills one missing reference, so this ends.
    while (uint16_t missing = entry.type->ReturnUndefIndex()) {
      const TypeIndexEntry* target = FindEntry(missing);
      if (target == nullptr || target->type == nullptr) break;
      entry.type->FixupType(target->type);
    }
    entry.unresolved = entry.type->ReturnUndefIndex() != 0;
  }
}

ERRORCODE TAd2500Format::SourceName(TRecordCursor& in) {
  in.Skip(3);
  std::string name = in.Name();
  if (!in.Ok()) return EC_BADFORMAT;
  TTableHolder& holder = loader_->holder;
  FileInfo info{};
  info.fileId = moduleId_;
  CopyName(info.name, sizeof info.name, name);
  ERRORCODE result = holder.fileTable->Add_New_Element(info);
  // Before any module header there is no scope to take the file; it stays in the table.
  if (result == EC_OK) holder.symbolTable->Current_module_file(holder.fileTable->FilePointer(moduleId_));
  return result;
}
