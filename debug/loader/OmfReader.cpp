// OMF-51 absolute files. Each record is a type byte, a 16-bit length L and L
// bytes whose last is a checksum: all the record's bytes sum to 0 modulo 256
// (sdcc writes it so too). A record whose sum is not 0, or a file that does
// not start with a module header, is no OMF-51 file. Every field read goes
// through a cursor that knows the end of the payload, so a record whose
// names or entries run past its end is a format error, not a read beyond
// the buffer; a file that ends before its module-end record is one too.
//
// Code addresses carry the bank in the segment id: below 0x10 the offset is
// the address, from 0x10 on the address is offset + (segment - 15) * 64 KB.
#include "debug/loader/OmfReader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "debug/loader/TableHolder.h"
#include "debug/loader/TargetAccess.h"
#include "libs/vaultcell/Vaultcell.h"

#include "debug/loader/OmfCodes.h"
#include "debug/loader/RecordCursor.h"

namespace {

using omf::kFirstTypeIndex;
using omf::kIndexTypes;
using omf::PointerSpace;
using omf::UsageSpace;

// The entry of a new scope without a range.
ElementInfo ScopeElement(int32_t entryKind, uint16_t id, int32_t kind, const std::string& name) {
  ElementInfo info{};
  info.entryKind = entryKind;
  info.scope.scopeId = id;
  info.scope.scopeKind = kind;
  info.scope.start = info.scope.end = kNoAddress;
  std::memcpy(info.scope.name, name.data(), std::min(name.size(), sizeof info.scope.name - 1));
  return info;
}

}  // namespace

// The OMF reader's bounds-checked reads over the current record.
class TOmfFormat::Payload : public TRecordCursor {
 public:
  using TRecordCursor::TRecordCursor;
};

TOmfFormat::TOmfFormat(TLoader* loader, const char* path, int symbolsOnly)
    : loader_(loader), path_(path != nullptr ? path : ""), symbolsOnly_(symbolsOnly) {
  stream_.Open(path);
}

TOmfFormat::~TOmfFormat() { Close(); }

void TOmfFormat::Close() {
  ReleaseTypeLists();
  stream_.Close();
}

void TOmfFormat::ReleaseTypeLists() {
  typeIndexes_.clear();
  pendingMembers_.clear();
}

uint32_t TOmfFormat::BankAddress(uint8_t segment, uint16_t offset) const {
  return segment < 0x10 ? offset : offset + (uint32_t{segment} - 15) * 0x10000u;
}

TTypeElement* TOmfFormat::Predefined(TYPE code) const {
  return code >= 0 && code < T_FIRST_CONSTRUCTED ? predefined_[code] : nullptr;
}

TTypeElement* TOmfFormat::PredefinedOfSpace(LOCATE space) const {
  switch (space) {
    case LOC_NUMBER: return Predefined(T_UNTYPED);
    case LOC_BIT: return Predefined(T_BIT);
    case LOC_CODE: return Predefined(T_CODELABEL);
    default: return Predefined(T_BYTE);
  }
}

// The space and type of each usage byte of a plain debug item: a space of
// the low four bits with the high bits 0 or 4, a code symbol otherwise.
void TOmfFormat::BuildUsageTable() {
  for (unsigned info = 0; info < 256; ++info) {
    UsageEntry& entry = usageTable_[info];
    unsigned high = info >> 4;
    if (UsageSpace(info & 0x0F, entry.space) && (high == 0 || high == 4)) {
      entry.type = PredefinedOfSpace(entry.space);
    } else {
      entry.space = LOC_CODE;
      entry.type = Predefined(info == 0x20 ? T_CODELABEL : (info == 0x28 || info == 0x30) ? T_INTFUNC : T_UNTYPED);
    }
  }
  usageTableBuilt_ = true;
}

TTypeElement* TOmfFormat::ResolveTypeIndex(uint16_t index) const {
  if (index < 13) return Predefined(kIndexTypes[index]);
  if (index < kFirstTypeIndex) return Predefined(T_BYTE);
  for (const TypeIndexEntry& entry : typeIndexes_)
    if (entry.index == index) return entry.type != nullptr ? entry.type : Predefined(T_BYTE);
  return Predefined(T_BYTE);
}

ERRORCODE TOmfFormat::Load(VENDORFORMAT vendor) {
  vendor_ = vendor;
  TTableHolder& holder = loader_->holder;
  if (holder.symbolTable == nullptr || holder.lineTable == nullptr || holder.fileTable == nullptr ||
      holder.frameTable == nullptr)
    return EC_NOMEMORY;
  if (!stream_.IsOpen()) return EC_NOFILE;  // a missing or unreadable file is no empty program
  if (holder.fileTable->Abs_file(path_.c_str()) != EC_OK) return EC_NOMEMORY;
  holder.symbolTable->SetVendor(vendor);
  if (holder.typeTable != nullptr) {
    holder.typeTable->SetLoadingOwner(&holder);
    for (int code = 0; code < T_FIRST_CONSTRUCTED; ++code)
      predefined_[code] = holder.typeTable->Pred_type_pointer(static_cast<TYPE>(code));
  }

  ERRORCODE result = EC_OK;
  bool overlapped = false;
  bool headerSeen = false;
  while (!stream_.Eof() && result == EC_OK && !moduleEnded_) {
    const unsigned char* header = stream_.View(3);
    if (header == nullptr) {
      result = EC_BADFORMAT;
      break;
    }
    uint8_t type = header[0];
    uint32_t length = header[1] | header[2] << 8;
    const unsigned headerSum = header[0] + header[1] + header[2];
    if (length < 3 || length > stream_.fileSize - std::min(stream_.fileSize, stream_.position) ||
        (!headerSeen && type != 0x02)) {
      // too short for any record, longer than the rest of the file, or a
      // first record that is no module header
      result = EC_BADFORMAT;
      break;
    }
    headerSeen = true;
    // The record stays in the stream's buffer while it is read.
    const unsigned char* record = stream_.View(length);
    if (record == nullptr) {
      result = EC_BADFORMAT;
      break;
    }
    unsigned sum = headerSum;
    for (uint32_t i = 0; i < length; ++i) sum += record[i];
    if ((sum & 0xFF) != 0) {
      result = EC_BADFORMAT;  // a damaged record
      break;
    }
    Payload in(record, length - 1);
    switch (type) {
      case 0x02: result = ModuleHeader(in); break;
      case 0x04: result = ModuleEnd(in); break;
      case 0x06:
        result = Content(in);
        if (result == EC_OVERLAP) {
          overlapped = true;
          result = EC_OK;
        }
        break;
      case 0x10: result = ScopeDefinition(in); break;
      case 0x12: result = DebugItems(in, vendor_ == VF_FRANKLIN); break;
      case 0x20: result = TypeDefinitions(in); break;
      case 0x22: result = DebugItems(in, true); break;
      case 0x24: result = SourceName(in); break;
      case 0x2E: result = BankTable(in); break;
      default: break;  // source lists (0x70) and records of other tools
    }
  }
  if (result == EC_OK && !moduleEnded_) result = EC_BADFORMAT;  // truncated before the module end
  if (result != EC_OK) return result;
  return overlapped ? EC_OVERLAP : EC_OK;
}

ERRORCODE TOmfFormat::ModuleHeader(Payload& in) {
  std::string name = in.Name();
  if (!in.Ok() || in.Left() < 2) return EC_BADFORMAT;
  uint8_t translator = *in.Here();
  if (translator == 0xAD) return EC_BADFORMAT;  // a 2500AD file
  TTableHolder& holder = loader_->holder;
  ERRORCODE result = holder.symbolTable->Add_New_Element(ScopeElement(EK_GLOBAL_SCOPE, moduleId_, SK_GLOBAL, name));
  if (result == EC_OK) holder.symbolTable->Current_module_file(holder.fileTable->FilePointer(0));
  if (vendor_ != VF_METALINK) return result;
  currentScopeId_ = nextScopeId_++;
  return holder.symbolTable->Add_New_Element(ScopeElement(EK_NEW_SCOPE, currentScopeId_, SK_MODULE, name));
}

ERRORCODE TOmfFormat::ModuleEnd(Payload& in) {
  in.Name();
  TTableHolder& holder = loader_->holder;
  if (vendor_ == VF_METALINK && moduleId_ == 1 && currentScopeId_ == 1)
    currentScopeId_ = holder.symbolTable->End_of_level(holder.lineTable->Line_belong_block(1, 1), BT_MODULE);
  currentScopeId_ =
      holder.symbolTable->End_of_level(holder.lineTable->Line_belong_block(moduleId_, currentScopeId_), BT_MODULE);
  moduleEnded_ = true;
  return EC_OK;
}

ERRORCODE TOmfFormat::ScopeDefinition(Payload& in) {
  uint8_t blockType = in.Byte();
  if (!in.Ok()) return EC_BADFORMAT;
  if (blockType >= 0x10) blockType = 2;
  TTableHolder& holder = loader_->holder;
  if (blockType <= 2) {
    std::string name = in.Name();
    if (!in.Ok()) return EC_BADFORMAT;
    if (blockType == 0) {
      doNesting_ = 0;
      moduleId_ = nextScopeId_;
    }
    int32_t kind = blockType + 1;
    if (kind == SK_BLOCK) ++doNesting_;
    if (kind == SK_PROCEDURE) inProcedure_ = 1;
    if (inProcedure_ != 0 && doNesting_ == 1) return EC_OK;  // the outermost DO block merges into the procedure
    currentScopeId_ = nextScopeId_++;
    return holder.symbolTable->Add_New_Element(ScopeElement(EK_NEW_SCOPE, currentScopeId_, kind, name));
  }
  if (blockType > 5) return EC_OK;
  BLOCKTYPE ended = static_cast<BLOCKTYPE>(blockType - 2);
  if (blockType == 5) inProcedure_ = 0;
  if (blockType == 4) {
    if (doNesting_ > 0) --doNesting_;
    if (inProcedure_ != 0 && doNesting_ == 0) return EC_OK;
  }
  TLineElement* lines = holder.lineTable->Line_belong_block(moduleId_, currentScopeId_);
  currentScopeId_ = holder.symbolTable->End_of_level(lines, ended);
  if (ended == BT_PROCEDURE) doNesting_ = 0;
  if (currentScopeId_ == 0) moduleId_ = 0;
  return EC_OK;
}

ERRORCODE TOmfFormat::Content(Payload& in) {
  TTableHolder& holder = loader_->holder;
  if (holder.symbolTable->Current_module() == 0) moduleId_ = 0;
  uint8_t segment = in.Byte();
  uint16_t offset = in.Word();
  if (!in.Ok()) return EC_BADFORMAT;  // no room for the segment and offset
  uint32_t count = in.Left();
  if (count == 0) return EC_OK;       // a record without code bytes occupies nothing
  uint32_t address = BankAddress(segment, offset);
  ERRORCODE frame = holder.frameTable->Add_New_Element(FrameInfo{0, address, address + count - 1});
  if (symbolsOnly_ != 0) return frame;
  return DeliverContent(LOC_CODE, address, static_cast<int32_t>(count), const_cast<unsigned char*>(in.Here()));
}

ERRORCODE TOmfFormat::LineNumbers(Payload& in) {
  TTableHolder& holder = loader_->holder;
  TSymbolTable& symbols = *holder.symbolTable;
  TLineTable& lines = *holder.lineTable;
  // Adding lines changes no scope: the block and the function scope are
  // found once per record, not once per line (a walk up the scope tree per
  // line was a tenth of a synthetic load's instructions, callgrind).
  LineInfo line{};
  line.moduleId = moduleId_;
  line.blockId = vendor_ == VF_BSO_OMF ? moduleId_ : currentScopeId_;
  TModuleElement* block = nullptr;
  if (vendor_ == VF_KEIL) {
    TModuleElement* current = symbols.Current_module_ptr();
    if (current != nullptr && current->scopeKind == SK_BLOCK) block = current;
    line.blockId = symbols.FunctionScope();
  }
  // Entries of 5 bytes (segment, offset, line number), decoded by the table
  // as it takes them.
  std::size_t count = in.Left() / 5;
  const unsigned char* entries = in.Take(static_cast<uint32_t>(count * 5));
  auto lineAt = [this, blockId = line.blockId, moduleId = line.moduleId, entries](std::size_t i) {
    const unsigned char* entry = entries + 5 * i;
    return LineInfo{blockId, moduleId, BankAddress(entry[0], static_cast<uint16_t>(entry[1] | entry[2] << 8)),
                    static_cast<uint16_t>(entry[3] | entry[4] << 8)};
  };
  std::size_t added = 0;
  ERRORCODE result = lines.AddLinesFrom(count, lineAt, added);
  if (block != nullptr)
    for (std::size_t i = 0; i < added; ++i) symbols.SetBlockRange(block, lineAt(i));
  if (result != EC_OK) return result;
  return in.AtEnd() ? EC_OK : EC_BADFORMAT;  // a part of an entry is left
}

ERRORCODE TOmfFormat::DebugItems(Payload& in, bool extended) {
  uint8_t definition = in.Byte();
  if (!in.Ok()) return EC_BADFORMAT;
  if (definition == 3) return LineNumbers(in);
  uint32_t scope = currentScopeId_;
  uint32_t symbolClass = 1;
  if (definition == 1) {
    scope = 0;
    symbolClass = 0;
  } else if (definition == 2) {
    if (vendor_ == VF_BSO_OMF && !extended) return EC_OK;
    scope = 0;
    symbolClass = 2;
  }
  TSymbolTable& symbols = *loader_->holder.symbolTable;
  // The entries go to the table in batches, their names left in the record.
  constexpr std::size_t kBatch = 128;
  SymbolToAdd batch[kBatch];
  std::size_t count = 0;
  auto flush = [&]() {
    std::size_t added;
    ERRORCODE result = symbols.AddSymbols(batch, count, scope, symbolClass, added);
    count = 0;
    return result;
  };
  // A broken entry ends the record; the entries before it are in the table.
  auto broken = [&]() {
    ERRORCODE result = flush();
    return result != EC_OK ? result : EC_BADFORMAT;
  };
  if (!extended && !usageTableBuilt_) BuildUsageTable();
  while (!in.AtEnd()) {
    SymbolToAdd& entry = batch[count];
    if (!extended) {
      // Segment, usage, offset, an unused type byte and the name: one bounds
      // check for the fixed part and one for the name, and the space and
      // type of the usage byte from a table (parsing a symbol field by field
      // took 90 instructions, callgrind).
      uint32_t left = in.Left();
      if (left < 6) return broken();
      const unsigned char* field = in.Here();
      uint8_t length = field[5];
      if (left - 6 < length) return broken();
      const UsageEntry& usage = usageTable_[field[1]];
      entry = SymbolToAdd{reinterpret_cast<const char*>(field + 6), length == 255 ? 254u : length, usage.space,
                          BankAddress(field[0], static_cast<uint16_t>(field[2] | field[3] << 8)), usage.type};
      in.Skip(6u + length);
    } else {
      uint8_t segment = in.Byte();
      uint8_t info = in.Byte();
      uint16_t offset = in.Word();
      uint16_t typeIndex = in.TypeIndex();
      std::string_view name = in.NameView();
      if (!in.Ok()) return broken();
      LOCATE space = LOC_CODE;
      if (!UsageSpace(info & 0x0F, space)) space = (info == 9 || info == 10 || info == 11) ? static_cast<LOCATE>(15) : LOC_DATA;
      TTypeElement* type = typeIndex == 0 ? PredefinedOfSpace(space) : ResolveTypeIndex(typeIndex);
      entry = SymbolToAdd{name.data(), static_cast<uint32_t>(name.size()), space, BankAddress(segment, offset), type};
    }
    if (++count == kBatch)
      if (ERRORCODE result = flush(); result != EC_OK) return result;
  }
  if (count != 0)
    if (ERRORCODE result = flush(); result != EC_OK) return result;
  if (extended) ReleaseTypeLists();
  return EC_OK;
}

ERRORCODE TOmfFormat::TypeDefinitions(Payload& in) {
  ReleaseTypeLists();
  TTypeTable* types = loader_->holder.typeTable;
  if (types == nullptr) return EC_NOMEMORY;
  uint16_t index = kFirstTypeIndex;
  auto ref = [](TTypeElement* type) { return TypeRef{type, type != nullptr ? type->typeId : uint16_t{0}}; };
  while (!in.AtEnd()) {
    uint8_t tag = in.Byte();
    TypeInfo info;
    bool produces = true;
    bool unresolved = false;
    switch (tag) {
      case 0x20: {  // member list
        uint16_t count = in.Word();
        pendingMembers_.clear();
        for (uint16_t i = 0; i < count && in.Ok(); ++i) {
          uint16_t offset = in.Word();
          TTypeElement* type = ResolveTypeIndex(in.TypeIndex());
          std::string name = in.Name();
          pendingMembers_.push_back({offset, type, name, type != nullptr ? type->typeId : uint16_t{0}});
        }
        pendingKind_ = count >= 2 && pendingMembers_.size() >= 2 && pendingMembers_[0].offset == pendingMembers_[1].offset
                           ? T_UNION
                           : T_STRUCT;
        produces = false;
        break;
      }
      case 0x21:  // generic pointer
        info.code = T_POINTER;
        info.payload.pointer = PointerForm{ref(ResolveTypeIndex(in.TypeIndex())), 3, LOC_NONE, PF_GENERIC, 1};
        break;
      case 0x22: {  // array
        uint8_t dimensions = in.Byte();
        info.code = T_ARRAY;
        if (ERRORCODE result = omf::ReadDimensions(in, dimensions, info); result != EC_OK) return result;
        info.payload.array.element = ref(ResolveTypeIndex(in.TypeIndex()));
        break;
      }
      case 0x23: {  // function
        info.code = T_FUNCTION;
        info.payload.function.result = ref(ResolveTypeIndex(in.TypeIndex()));
        in.TypeIndex();
        if (ERRORCODE result = omf::ChainParameters(pendingMembers_, info); result != EC_OK) return result;
        break;
      }
      case 0x24:  // tag name
        ResolveTypeIndex(in.TypeIndex());
        pendingTag_ = in.Name();
        produces = false;
        break;
      case 0x25: {  // struct or union
        uint16_t size = in.Word();
        in.TypeIndex();
        in.TypeIndex();
        info.code = pendingKind_;
        StructForm& form = info.payload.structure;
        const std::string& tag = pendingTag_.empty() ? std::string("NULL") : pendingTag_;
        std::memcpy(form.tag, tag.data(), std::min(tag.size(), sizeof form.tag - 1));
        form.size = size;
        bool memberMissing = false;  // a missing member type is kept as its raw index
        if (ERRORCODE result = omf::ChainMembers(pendingMembers_, info, memberMissing); result != EC_OK) return result;
        unresolved = form.memberCount == 0;
        pendingTag_.clear();
        break;
      }
      case 0x26: {  // bit field
        uint8_t flag = in.Byte();
        uint8_t offset = in.Byte();
        uint8_t width = in.Byte();
        info.code = T_BITFIELD;
        info.payload.bitField = BitFieldForm{ref(Predefined(flag == 0 ? T_UCHAR : T_UINT)), offset, width};
        break;
      }
      case 0x27: {  // spaced pointer
        TTypeElement* target = ResolveTypeIndex(in.TypeIndex());
        uint8_t size = in.Byte();
        uint8_t space = in.Byte();
        info.code = T_POINTER;
        info.payload.pointer = PointerForm{ref(target), size, PointerSpace(space), 0, 0};
        break;
      }
      case 0x28: {  // pointer with its own layout
        uint8_t a = in.Byte();
        uint8_t size = in.Byte();
        uint8_t space = in.Byte();
        in.Skip(4);
        TTypeElement* target = ResolveTypeIndex(in.TypeIndex());
        info.code = T_POINTER;
        info.payload.pointer = PointerForm{ref(target), size, a == 1 ? LOC_NONE : PointerSpace(space), PF_GENERIC, 2};
        break;
      }
      default:
        return EC_BADFORMAT;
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
    typeIndexes_.push_back({produced, index, unresolved});
    ++index;
  }
  // Forward-declared structures take the complete one defined later.
  for (std::size_t i = 0; i < typeIndexes_.size(); ++i) {
    TTypeElement* forward = typeIndexes_[i].type;
    if (!typeIndexes_[i].unresolved || forward == nullptr || (forward->code != T_STRUCT && forward->code != T_UNION))
      continue;
    for (std::size_t j = i + 1; j < typeIndexes_.size(); ++j) {
      TTypeElement* complete = typeIndexes_[j].type;
      if (typeIndexes_[j].unresolved || complete == nullptr || (complete->code != T_STRUCT && complete->code != T_UNION))
        continue;
      if (std::strcmp(complete->payload.structure.tag, forward->payload.structure.tag) == 0)
        types->FixupTypeTable(forward, complete);
    }
  }
  return EC_OK;
}

ERRORCODE TOmfFormat::SourceName(Payload& in) {
  in.Skip(3);
  std::string name = in.Name();
  if (!in.Ok()) return EC_BADFORMAT;
  TTableHolder& holder = loader_->holder;
  FileInfo info{};
  info.fileId = moduleId_;
  std::memcpy(info.name, name.data(), std::min(name.size(), sizeof info.name - 1));
  ERRORCODE result = holder.fileTable->Add_New_Element(info);
  // Before any module header there is no scope to take the file; it is kept
  // in the file table all the same.
  if (result == EC_OK) holder.symbolTable->Current_module_file(holder.fileTable->FilePointer(moduleId_));
  return result;
}

ERRORCODE TOmfFormat::BankTable(Payload& in) {
  if (in.Left() < 24 + 3 * 16) return EC_BADFORMAT;
  BankInfoStruct& bank = loader_->holder.bankInfo;
  bank.mode = in.Byte();
  bank.userBankCount = in.Byte();
  bank.selectMask = in.Byte();
  uint8_t registerAddress = in.Byte();
  bank.registerAddress = registerAddress;
  bank.registerSpace = LOC_DATA;
  uint16_t switchAddress = in.Word();
  bank.switchAddress = bank.mode == 0 ? registerAddress : switchAddress;
  bank.switchSpace = bank.mode == 0 ? LOC_SFR : LOC_XDATA;
  bank.areaStart = in.Word();
  bank.areaStartSpace = LOC_CODE;
  bank.areaStop = in.Word();
  bank.areaStopSpace = LOC_CODE;
  // A mask of 0 has no lowest set bit: the shift is 0.
  bank.maskShift = 0;
  for (uint8_t shift = 0; shift < 8; ++shift)
    if ((bank.selectMask >> shift) & 1) {
      bank.maskShift = shift;
      break;
    }
  SetUserBankInfo(bank);
  bank.routineStart = in.Word();
  bank.routineEntrySize = in.Word();
  bank.routineEntryCount = in.Word();
  in.Skip(8);
  for (BankEntry& entry : bank.banks) {
    entry.present = in.Byte();
    entry.switchAddress = in.Word();
  }
  if (!in.Ok()) return EC_BADFORMAT;
  return loader_->holder.ValidateBankInfo();
}
