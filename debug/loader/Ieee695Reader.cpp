// IEEE-695 absolute files. Record codes are the bytes 0xE0 to 0xFB; numbers
// are a byte below 0x80, or 0x80 + n followed by n bytes high first; names
// are counted. The module header gives the offsets of the parts, and each
// part is read from its offset up to the next nonzero offset of a higher
// part: the AD extension part (case sensitivity), the section part (base
// addresses and spaces), the external part (publics), the debug information
// part (modules, functions, blocks, locals, lines and types, nested in BB
// and BE records) and the data part (code). The environment and trailer
// parts are not read. Between records the reader skips bytes up to the next
// record code, as the format's readers do.
//
// A file whose trailer part does not begin with the module end record (ME),
// or whose part offsets lie beyond its end, was cut short: 4.
//
// Values are 32-bit. A number longer than four bytes, a full section list, an expression the value stack cannot
// evaluate (too deep, an operator short of operands, a division by zero),
// debug blocks nested deeper than the block stack and a block end with no
// block open each end the load with a result code. Content overlaps are
// remembered and the data part goes on, so every byte is written.
#include "debug/loader/Ieee695Reader.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "debug/loader/ReaderUtils.h"
#include "debug/loader/TableHolder.h"
#include "debug/loader/TargetAccess.h"
#include "debug/loader/VendorCommon.h"

namespace {

// NextRecord hands over any code from 0xE1 to 0xFA, not just the ones named here. The record
// handlers return EC_OK for a code they have no use for, and the scan then moves on to the next
// record.
constexpr uint8_t kMB = 0xE0, kME = 0xE1, kAS = 0xE2, kSB = 0xE5, kST = 0xE6, kSA = 0xE7, kNI = 0xE8, kLD = 0xED;
constexpr uint8_t kNN = 0xF0, kAT = 0xF1, kTY = 0xF2, kBB = 0xF8, kBE = 0xF9;
constexpr uint8_t kLetterI = 0xC9, kLetterL = 0xCC, kLetterM = 0xCD, kLetterN = 0xCE, kLetterP = 0xD0,
                  kLetterS = 0xD3, kLetterW = 0xD7;
constexpr uint32_t kFirstUserIndex = 256;

// Takes an int because Peek gives -1 at the end of the input, which must not pass for a record
// code.
bool IsRecordCode(int byte) { return byte >= 0xE0 && byte <= 0xFB; }
// Wider than what Number accepts: a first byte of 0x85 to 0x8A counts as a number here, and Number
// then refuses it with EC_INCONSISTENT because it announces more than four bytes.
bool IsNumberByte(int byte) { return byte >= 0 && byte <= 0x8A; }

// Memory space by number; numbers beyond the table name no space.
LOCATE SpaceOfNumber(uint32_t number) {
  static constexpr LOCATE kSpaces[] = {LOC_DATA, LOC_CODE, LOC_XDATA, LOC_IDATA, LOC_DEFDATA, LOC_BIT};
  return number < 6 ? kSpaces[number] : LOC_NONE;
}

// The space numbers of a type qualifier, which differ from those of SpaceOfNumber: 0 is
// LOC_DEFDATA here but LOC_DATA there. Any number from 2 up gives LOC_XDATA.
LOCATE QualifierSpace(uint32_t number) {
  switch (number) {
    case 0: return LOC_DEFDATA;
    case 1: return LOC_CODE;
    default: return LOC_XDATA;
  }
}

// The position in the table is the type index in the file: index 2 is T_CHAR and index 16 is
// T_INT. The table ends at index 24; ResolveType gives T_BYTE for 25 to 255.
constexpr TYPE kIndexTypes[] = {T_UNTYPED, T_VOID,  T_CHAR,  T_UCHAR, T_SHORT, T_USHORT,    T_LONG,
                                T_ULONG,   T_BYTE,  T_BYTE,  T_FLOAT, T_FLOAT, T_FLOAT,     T_BYTE,
                                T_BYTE,    T_CODELABEL, T_INT, T_UINT, T_UINT, T_CHAR,      T_LONG,
                                T_SHORT,   T_USHORT, T_SHORT, T_SHORT};

}  // namespace

using vendor_reader::CopyName;
using vendor_reader::ScopeEntry;

// ---- The value stack and the section list ----

bool TExprStack::Push(uint32_t value) {
  if (count_ >= kCapacity) return false;
  values_[count_++] = value;
  return true;
}

// Replaces the two upper values by one result, with the lower value as the left operand: after
// pushing 8 and then 2, '/' leaves 4 and '-' leaves 6. Arithmetic wraps at 32 bits. On a false
// return the stack is as it was, since nothing is stored before the checks are done.
bool TExprStack::Apply(char op) {
  if (count_ < 2) return false;
  uint32_t top = values_[count_ - 1];
  uint32_t below = values_[count_ - 2];
  uint32_t result;
  switch (op) {
    case '*': result = below * top; break;
    case '-': result = below - top; break;
    case '/':
      if (top == 0) return false;
      result = below / top;
      break;
    default: result = below + top; break;
  }
  --count_;
  values_[count_ - 1] = result;
  return true;
}

// Negation modulo 2 to the 32nd: 5 becomes 0xFFFFFFFB, and adding that to 8 wraps round to 3, so a
// negated value works as a subtraction in a later addition.
bool TExprStack::Negate() {
  if (count_ == 0) return false;
  values_[count_ - 1] = 0u - values_[count_ - 1];
  return true;
}

// False means the list is full or memory ran out; the callers turn both into EC_NOMEMORY. The hash
// keeps a position and not a pointer, because push_back may move the sections.
bool TSectionList::Append(const Section& section) {
  if (sections_.size() >= kCapacity) return false;
  try {
    sections_.push_back(section);
    byIndex_.emplace(section.index, sections_.size() - 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// A file may hold 16380 sections and every address expression looks one
// up, so the lookup goes through a hash of the indexes.
const TSectionList::Section* TSectionList::Find(uint16_t index) const {
  auto found = byIndex_.find(index);
  return found != byIndex_.end() ? &sections_[found->second] : nullptr;
}

// An unknown index gives 0, which cannot be told from a section based at 0. Space gives LOC_NONE
// for the same index, so that is the one to ask whether a section is known.
uint32_t TSectionList::Base(uint16_t index) const {
  const Section* section = Find(index);
  return section != nullptr ? section->base : 0;
}

LOCATE TSectionList::Space(uint16_t index) const {
  const Section* section = Find(index);
  return section != nullptr ? section->space : LOC_NONE;
}

// ---- The reader ----

TIeeeFormat::TIeeeFormat(TLoader* loader, const char* path, int symbolsOnly)
    : loader_(loader), path_(path != nullptr ? path : ""), symbolsOnly_(symbolsOnly), in_(stream_) {
  stream_.Open(path);
}

TIeeeFormat::~TIeeeFormat() { Close(); }

// The entries of userTypes_ point to type elements that symbols and other types also use; clearing
// the list drops the index lookup, not the types.
void TIeeeFormat::Close() {
  userTypes_.clear();
  sections_.Clear();
  stream_.Close();
}

// Looks at the next byte without consuming it, by reading it and putting it back. The result is -1
// at the end of the input or after a read error, and that value fails the range tests for record
// codes, numbers and letters.
int TIeeeFormat::Peek() {
  if (!in_.Ok() || in_.Remaining() == 0) return -1;
  uint8_t byte = in_.Byte();
  in_.Unget(byte);
  return in_.Ok() ? byte : -1;
}

bool TIeeeFormat::NumberFollows() { return IsNumberByte(Peek()); }

// Reads one number: 0x45 is 0x45 itself, while 0x82 0x12 0x34 is a two-byte number, 0x1234. The
// two failures differ on purpose: EC_BADFORMAT says the input ran out, EC_INCONSISTENT that the
// first byte starts no number of up to 32 bits. Header relies on that difference.
ERRORCODE TIeeeFormat::Number(uint32_t& value) {
  value = 0;
  uint8_t first = in_.Byte();
  if (!in_.Ok()) return EC_BADFORMAT;
  if (first < 0x80) {
    value = first;
    return EC_OK;
  }
  unsigned length = first - 0x80u;
  if (length > 4) return EC_INCONSISTENT;  // more than 32 bits, or no number at all
  value = in_.BigEndian(length);
  return in_.Ok() ? EC_OK : EC_BADFORMAT;
}

ERRORCODE TIeeeFormat::SkipNumbers(int count) {
  uint32_t ignored;
  for (int i = 0; i < count; ++i)
    if (ERRORCODE result = Number(ignored); result != EC_OK) return result;
  return EC_OK;
}

// The length is the first byte when that is below 0x80, else it follows 0xDE as one byte or 0xDF
// as a word. A length of 255 or more is refused, so a name has at most 254 characters; an empty
// name is valid.
ERRORCODE TIeeeFormat::Name(std::string& name) {
  uint8_t first = in_.Byte();
  uint32_t length = first;
  if (first == 0xDE) length = in_.Byte();
  else if (first == 0xDF) length = in_.Word();
  else if (first >= 0x80) return EC_BADFORMAT;
  if (!in_.Ok()) return EC_BADFORMAT;
  if (length >= 255) return EC_BADFORMAT;
  name = in_.Text(length);
  return in_.Ok() ? EC_OK : EC_BADFORMAT;
}

// Skips to the next byte from 0xE1 to 0xFA and consumes it. It cannot tell a record code from an
// operand byte of the same value, so a handler should read its operands to the end before the next
// call.
ERRORCODE TIeeeFormat::NextRecord(uint8_t& code) {
  for (;;) {
    uint8_t byte = in_.Byte();
    if (!in_.Ok()) return EC_BADFORMAT;
    if (byte >= 0xE1 && byte <= 0xFA) {
      code = byte;
      return EC_OK;
    }
  }
}

// Items up to the next record code: a section base (L and a section index),
// numbers, and operators on the value stack.
ERRORCODE TIeeeFormat::ExpressionItems(Expression& result) {
  TExprStack stack;
  result.space = LOC_NONE;
  for (;;) {
    int next = Peek();
    if (next < 0) return EC_BADFORMAT;
    if (IsRecordCode(next)) break;
    uint32_t value;
    if (next == kLetterL) {
      in_.Byte();
      if (ERRORCODE r = Number(value); r != EC_OK) return r;
      result.space = sections_.Space(static_cast<uint16_t>(value));
      if (!stack.Push(sections_.Base(static_cast<uint16_t>(value)))) return EC_BADFORMAT;
    } else if (IsNumberByte(next)) {
      if (ERRORCODE r = Number(value); r != EC_OK) return r;
      if (!stack.Push(value)) return EC_BADFORMAT;
    } else if (next >= 0xA0 && next <= 0xB9) {
      // Operator codes without a case of their own are all taken as an addition.
      in_.Byte();
      bool done;
      switch (next) {
        case 0xA3: done = stack.Negate(); break;
        case 0xA6: done = stack.Apply('-'); break;
        case 0xA7: done = stack.Apply('/'); break;
        case 0xA8: done = stack.Apply('*'); break;
        default: done = stack.Apply('+'); break;
      }
      if (!done) return EC_BADFORMAT;  // short of operands, or a division by zero
    } else {
      in_.Byte();  // an item this reader does not evaluate
    }
  }
  result.value = stack.Result();
  return EC_OK;
}

// An AS record with N or I, a number, and its expression.
ERRORCODE TIeeeFormat::AddressExpression(Expression& result) {
  uint8_t code;
  if (ERRORCODE r = NextRecord(code); r != EC_OK) return r;
  uint8_t letter = in_.Byte();
  if (!in_.Ok()) return EC_BADFORMAT;
  if (code != kAS || (letter != kLetterN && letter != kLetterI)) return EC_BADFORMAT;
  if (ERRORCODE r = SkipNumbers(1); r != EC_OK) return r;
  return ExpressionItems(result);
}

TTypeElement* TIeeeFormat::Predefined(TYPE code) const { return vendor_reader::Predefined(loader_->holder, code); }

// Searches from the front, so with two entries of one index the earlier one is found. The pointer
// is good only until the next push_back to userTypes_.
TIeeeFormat::UserType* TIeeeFormat::FindUserType(uint32_t index) {
  for (UserType& entry : userTypes_)
    if (entry.index == index) return &entry;
  return nullptr;
}

// Below 256 the predefined table; above, the user type of that index. A
// user type not (yet) defined marks the entry being read unresolved.
TTypeElement* TIeeeFormat::ResolveType(uint32_t index) {
  if (index < kFirstUserIndex) return Predefined(index < std::size(kIndexTypes) ? kIndexTypes[index] : T_BYTE);
  UserType* entry = FindUserType(index);
  if (entry == nullptr || entry->type == nullptr) {
    unresolved_ = true;
    return nullptr;
  }
  return entry->type;
}

// The type for a symbol, null when it is not defined. unresolved_ is cleared because that mark is
// meant for type entries, not symbols. A bit field makes sense only inside a structure, so a
// symbol of that type becomes a plain T_BIT.
TTypeElement* TIeeeFormat::SymbolType(uint32_t index) {
  TTypeElement* type = ResolveType(index);
  unresolved_ = false;
  if (type != nullptr && type->code == T_BITFIELD) return Predefined(T_BIT);
  return type;
}

// A local goes into the scope being read, so currentScopeId_ must be set by then; any other symbol
// goes into scope 0, whichever block is open.
ERRORCODE TIeeeFormat::AddSymbol(const std::string& name, bool local, LOCATE space, uint32_t address,
                                 TTypeElement* type) {
  return loader_->holder.symbolTable->Add_New_Element(
      vendor_reader::SymbolEntry(name, local ? currentScopeId_ : 0, local ? 1 : 0, space, address, type));
}

// Runs the whole load: the header fills parts_, then the parts are read in order. The section part
// has to come before the others, as their addresses are built from section bases and spaces. An
// overlap is reported only at the very end, when all content has been handled; any other failure
// returns at once.
ERRORCODE TIeeeFormat::Load(VENDORFORMAT vendor) {
  if (ERRORCODE result = vendor_reader::BeginLoad(loader_->holder, stream_, path_, vendor); result != EC_OK)
    return result;
  if (ERRORCODE result = Header(); result != EC_OK) return result;
  // An offset equal to the file size still passes; only one beyond it counts as cut.
  for (uint32_t offset : parts_)
    if (offset > stream_.fileSize) return EC_BADFORMAT;  // a part beyond the end: the file was cut

  static constexpr int kOrder[] = {0, 2, 3, 4, 5};
  for (int part : kOrder) {
    uint32_t end = 0;
    // The first nonzero offset of a higher part is the end, even if that part is not read itself.
    // With offsets 40, 60, 100, 200, 300, 800 and 1500 for parts 0 to 6, part 0 ends at 60 and
    // part 5 at 1500.
    for (int higher = part + 1; higher < 7 && end == 0; ++higher) end = parts_[higher];
    if (end == 0 && part != 0) continue;  // nothing above it says where it ends
    // With no end known, which only part 0 gets this far with, just one record is read.
    ERRORCODE result = ReadPart(part, parts_[part], end, end == 0);
    if (result != EC_OK) return result;
  }
  // The trailer part holds the module end; without it the file was cut.
  if (parts_[6] != 0) {
    if (!in_.Seek(parts_[6]) || Peek() != kME) return EC_BADFORMAT;
  }
  return overlapped_ ? EC_OVERLAP : EC_OK;
}

// Reads the MB record, the AD record and the table of part offsets, and opens the global scope
// under the module's name. Where the reading stops does not matter, because ReadPart seeks to the
// start of its part.
ERRORCODE TIeeeFormat::Header() {
  uint8_t first = in_.Byte();
  if (!in_.Ok() || first != kMB) return EC_BADFORMAT;
  std::string processor, module;
  if (ERRORCODE r = Name(processor); r != EC_OK) return r;
  if (ERRORCODE r = Name(module); r != EC_OK) return r;
  TTableHolder& holder = loader_->holder;
  ERRORCODE result = holder.symbolTable->Add_New_Element(ScopeEntry(EK_GLOBAL_SCOPE, 0, SK_GLOBAL, LT_C, module));
  if (result != EC_OK) return result;
  holder.symbolTable->Current_module_file(holder.fileTable->FilePointer(0));

  // AD: the record code, bits per unit and units per address, and the byte
  // order letter when there is one.
  in_.Byte();
  // Both numbers are read only to reach the byte after them. That byte is put back unless it is L
  // or M, because it may already be the AS code of the first part offset.
  if (ERRORCODE r = SkipNumbers(2); r != EC_OK) return r;
  uint8_t order = in_.Byte();
  if (!in_.Ok()) return EC_BADFORMAT;
  if (order != kLetterL && order != kLetterM) in_.Unget(order);

  // Up to seven part offsets; the first record of another form ends them.
  for (int i = 0; i < 7; ++i) {
    if (Peek() < 0) return EC_BADFORMAT;  // the file ends inside its header
    if (Peek() != kAS) break;
    in_.Byte();
    if (Peek() < 0) return EC_BADFORMAT;
    if (Peek() != kLetterW) break;
    in_.Byte();
    uint32_t part, offset;
    // A part number above 6 ends the table before its offset is read, which also keeps the index
    // inside parts_.
    ERRORCODE r = Number(part);
    if (r == EC_OK && part <= 6) r = Number(offset);
    if (r == EC_BADFORMAT) return r;  // cut inside the record
    if (r != EC_OK || part > 6) break;
    parts_[part] = offset;
  }
  return in_.Ok() ? EC_OK : EC_BADFORMAT;
}

// Reads the records that start in the range from start up to, but not including, end. A record
// that starts before end is read whole, since the limit is checked only between records.
ERRORCODE TIeeeFormat::ReadPart(int part, uint32_t start, uint32_t end, bool firstRecordOnly) {
  if (!in_.Seek(start)) return EC_BADFORMAT;
  bool sectionOpen = false;
  TSectionList::Section section{};
  if (part == 5) {
    // Content that comes before the first AS record with P goes to code space from address 0.
    dataSpace_ = LOC_CODE;
    dataAddress_ = 0;
  }
  for (bool first = true;; first = false) {
    if (firstRecordOnly ? !first : in_.Position() >= end) break;
    uint8_t code;
    if (ERRORCODE r = NextRecord(code); r != EC_OK) return r;
    // NextRecord may skip past the end while it looks for a code. Position is already behind that
    // code, hence the minus one: a code at 200 leaves the position at 201, and with an end of 200
    // the loop stops.
    if (!firstRecordOnly && in_.Position() - 1 >= end) break;  // the record belongs to the next part
    ERRORCODE result = EC_OK;
    switch (part) {
      case 0: result = ExtensionRecord(code); break;
      case 2:
        // The part must open with an ST record, because the records after it store into the
        // section that ST opened.
        if (!sectionOpen && code != kST) return EC_BADFORMAT;
        result = SectionRecord(code, sectionOpen, section);
        break;
      case 3: result = ExternalRecord(code); break;
      case 4: result = DebugRecord(code); break;
      default: result = DataRecord(code); break;
    }
    if (result != EC_OK) return result;
  }
  // SectionRecord appends a section when the next ST arrives. The last one has no successor, so it
  // is appended here.
  if (part == 2 && sectionOpen && !sections_.Append(section)) return EC_NOMEMORY;
  return EC_OK;
}

// Two attributes are used: 38, whose value must be 1 or 3 or the load ends, and 39, where 2 turns
// case sensitivity on and any other value turns it off.
ERRORCODE TIeeeFormat::ExtensionRecord(uint8_t code) {
  if (code == kNN) {
    std::string ignored;
    if (ERRORCODE r = SkipNumbers(1); r != EC_OK) return r;
    return Name(ignored);
  }
  if (code != kAT) return EC_OK;
  if (in_.Byte() != kLetterN || !in_.Ok()) return EC_BADFORMAT;
  uint32_t attribute, value;
  if (ERRORCODE r = SkipNumbers(2); r != EC_OK) return r;
  if (ERRORCODE r = Number(attribute); r != EC_OK) return r;
  if (attribute == 38) {
    if (ERRORCODE r = Number(value); r != EC_OK) return r;
    if (value != 1 && value != 3) return EC_BADFORMAT;
  } else if (attribute == 39) {
    if (ERRORCODE r = Number(value); r != EC_OK) return r;
    loader_->holder.symbolTable->SetCaseSens(value == 2 ? 1 : 0);
  }
  return EC_OK;
}

// Collects one section over several records. ST begins it, and the AS records after it fill in
// base, space and size. Their section number is skipped, so a value always goes to the section
// opened last.
ERRORCODE TIeeeFormat::SectionRecord(uint8_t code, bool& open, TSectionList::Section& section) {
  uint32_t value;
  switch (code) {
    case kST: {
      if (open && !sections_.Append(section)) return EC_NOMEMORY;
      section = TSectionList::Section{};
      open = true;
      if (ERRORCODE r = Number(value); r != EC_OK) return r;
      section.index = static_cast<uint16_t>(value);
      while (Peek() >= 0xC1 && Peek() <= 0xDA) in_.Byte();  // attribute letters
      std::string name;
      if (ERRORCODE r = Name(name); r != EC_OK) return r;
      if (NumberFollows()) {
        if (ERRORCODE r = Number(value); r != EC_OK) return r;
        // A nonzero number names another section whose space is taken over. That section must
        // already be in the list; otherwise the space is LOC_NONE until an AS record with M sets
        // it.
        if (value != 0) section.space = sections_.Space(static_cast<uint16_t>(value));
      }
      return EC_OK;
    }
    case kSA: return SkipNumbers(1);
    case kAS: {
      uint8_t letter = in_.Byte();
      if (!in_.Ok()) return EC_BADFORMAT;
      if (letter != kLetterL && letter != kLetterM && letter != kLetterS) return EC_OK;
      if (ERRORCODE r = SkipNumbers(1); r != EC_OK) return r;
      if (ERRORCODE r = Number(value); r != EC_OK) return r;
      if (letter == kLetterL) section.base = value;
      else if (letter == kLetterM) section.space = SpaceOfNumber(value);
      else section.size = value;
      return EC_OK;
    }
    default: return EC_OK;
  }
}

// An NI record sets nameIndex_ and name_, and the AT and AS records after it must carry the same
// index. The symbol is added only at the AT record, when type and address are known.
ERRORCODE TIeeeFormat::ExternalRecord(uint8_t code) {
  uint32_t value;
  if (code == kNI) {
    if (ERRORCODE r = Number(value); r != EC_OK) return r;
    nameIndex_ = value;
    return Name(name_);
  }
  if (code != kAT && code != kAS) return EC_OK;
  uint8_t letter = in_.Byte();
  if (!in_.Ok() || letter != kLetterI) return EC_BADFORMAT;
  if (ERRORCODE r = Number(value); r != EC_OK) return r;
  if (value != nameIndex_) return EC_INCONSISTENT;
  // The value is not used, but its items are read so that none of their bytes can pass for a
  // record. In the number 0x81 0xF8, for example, NextRecord would take the second byte for a
  // block begin.
  if (code == kAS) {  // a value of its own: skipped
    Expression ignored;
    return ExpressionItems(ignored);
  }
  uint32_t typeIndex, attribute;
  if (ERRORCODE r = Number(typeIndex); r != EC_OK) return r;
  if (ERRORCODE r = Number(attribute); r != EC_OK) return r;
  if (attribute == 8) {
    if (ERRORCODE r = SkipNumbers(1); r != EC_OK) return r;
  } else if (attribute == 19) {
    // Attribute 19 has its extra number only when the type index is not 0; attribute 8 always has
    // one.
    if (typeIndex != 0)
      if (ERRORCODE r = SkipNumbers(1); r != EC_OK) return r;
  } else {
    return EC_OK;
  }
  Expression address;
  if (ERRORCODE r = AddressExpression(address); r != EC_OK) return r;
  return AddSymbol(name_, false, address.space, address.value, SymbolType(typeIndex));
}

// NN sets the current name, and the AT, AS and TY records that follow must repeat its index, or
// the load ends. BB and BE move the scope that these names are placed in.
ERRORCODE TIeeeFormat::DebugRecord(uint8_t code) {
  switch (code) {
    case kBB: return BlockBegin();
    case kBE: return BlockEnd();
    case kNN: {
      uint32_t value;
      if (ERRORCODE r = Number(value); r != EC_OK) return r;
      nameIndex_ = value;
      return Name(name_);
    }
    case kAT: return Attribute();
    case kAS: {
      uint8_t letter = in_.Byte();
      uint32_t value;
      if (!in_.Ok() || letter != kLetterN) return EC_BADFORMAT;
      if (ERRORCODE r = Number(value); r != EC_OK) return r;
      if (value != nameIndex_) return EC_INCONSISTENT;
      Expression ignored;
      return ExpressionItems(ignored);
    }
    case kTY: return TypeRecord();
    default: return EC_OK;
  }
}

// Puts the block type on the stack, because the end record does not say which block it closes, and
// then reads the operands of that type. Types 3, 4, 6 and possibly 10 open a new scope.
ERRORCODE TIeeeFormat::BlockBegin() {
  uint8_t type = in_.Byte();
  if (!in_.Ok()) return EC_BADFORMAT;
  if (depth_ >= static_cast<int>(sizeof blockTypes_)) return EC_BADFORMAT;  // nested deeper than the block stack
  // The record code and the type byte are already read, so the block began two bytes back. The
  // length of a type 11 block counts from there.
  uint32_t start = in_.Position() - 2;
  blockTypes_[depth_++] = type;
  TTableHolder& holder = loader_->holder;
  TSymbolTable& symbols = *holder.symbolTable;
  std::string name;
  switch (type) {
    case 1:
    case 2:
      if (ERRORCODE r = SkipNumbers(1); r != EC_OK) return r;
      return Name(name);
    case 3: {
      if (ERRORCODE r = SkipNumbers(1); r != EC_OK) return r;
      if (ERRORCODE r = Name(name); r != EC_OK) return r;
      // The module becomes the current scope, so its module-level locals
      // are its own, not the global scope's.
      moduleId_ = currentScopeId_ = nextScopeId_++;
      return symbols.Add_New_Element(ScopeEntry(EK_NEW_SCOPE, moduleId_, SK_MODULE, LT_C, name));
    }
    case 4:
    case 6: {
      uint32_t typeIndex, address;
      if (ERRORCODE r = SkipNumbers(1); r != EC_OK) return r;
      if (ERRORCODE r = Name(name); r != EC_OK) return r;
      if (ERRORCODE r = SkipNumbers(1); r != EC_OK) return r;
      if (ERRORCODE r = Number(typeIndex); r != EC_OK) return r;
      if (ERRORCODE r = Number(address); r != EC_OK) return r;
      // The language is asked for before the new scope is added, so the block takes over the one
      // in force around it.
      LANGUAGETYPE language = symbols.GetLanguageType();
      currentScopeId_ = nextScopeId_++;
      // A named block is a procedure: it gets a symbol in scope 0 at its start address, as a code
      // label when its type is not known. A block without a name gets a scope of kind SK_BLOCK and
      // no symbol.
      if (!name.empty()) {
        TTypeElement* type = SymbolType(typeIndex);
        if (type == nullptr) type = Predefined(T_CODELABEL);
        if (ERRORCODE r = AddSymbol(name, false, LOC_CODE, address, type); r != EC_OK) return r;
      }
      int32_t kind = name.empty() ? SK_BLOCK : SK_PROCEDURE;
      return symbols.Add_New_Element(ScopeEntry(EK_NEW_SCOPE, currentScopeId_, kind, language, name, address));
    }
    case 5: {
      if (ERRORCODE r = SkipNumbers(1); r != EC_OK) return r;
      if (ERRORCODE r = Name(name); r != EC_OK) return r;
      FileInfo file{};
      // The file is entered under the id of the current module, the same id that the line records
      // use, and it becomes the current file at once.
      file.fileId = moduleId_;
      CopyName(file.name, sizeof file.name, name);
      if (ERRORCODE r = holder.fileTable->Add_New_Element(file); r != EC_OK) return r;
      symbols.Current_module_file(holder.fileTable->FilePointer(moduleId_));
      if (NumberFollows()) return SkipNumbers(6);
      return EC_OK;
    }
    case 10: {
      if (ERRORCODE r = SkipNumbers(1); r != EC_OK) return r;
      if (ERRORCODE r = Name(name); r != EC_OK) return r;
      const char* source = FileNameOf(name.c_str());
      TModuleElement* current = symbols.Current_module_ptr();
      const char* currentName = current != nullptr ? current->name.c_str() : "";
      // When the source name matches the current module, ignoring case, the block continues that
      // module and opens no scope. sourceModule_ remembers which case it was, so that BlockEnd
      // closes a scope only if one was opened here.
      if (::strcasecmp(source, currentName) != 0) {
        moduleId_ = currentScopeId_ = nextScopeId_++;  // as for a module block
        if (ERRORCODE r = symbols.Add_New_Element(ScopeEntry(EK_NEW_SCOPE, moduleId_, SK_MODULE, LT_ASM, source));
            r != EC_OK)
          return r;
        sourceModule_ = true;
      }
      std::string tool;
      if (ERRORCODE r = Name(tool); r != EC_OK) return r;
      if (ERRORCODE r = SkipNumbers(1); r != EC_OK) return r;
      if (NumberFollows()) return SkipNumbers(6);
      return EC_OK;
    }
    case 11: {
      uint32_t length;
      if (ERRORCODE r = Number(length); r != EC_OK) return r;
      if (length == 0) return EC_OK;  // its records are skipped one by one, up to its end
      // The whole block, its end included, lies in the skipped bytes.
      --depth_;
      // The sum is made in 64 bits. In 32 bits a start of 0x10 and a length of 0xFFFFFFF8 would
      // wrap to 8 and pass the check, and the reader would jump backwards.
      if (uint64_t{start} + length > stream_.fileSize) return EC_BADFORMAT;
      return in_.Seek(start + length) ? EC_OK : EC_BADFORMAT;
    }
    default: return EC_BADFORMAT;
  }
}

// Undoes what BlockBegin did for the same type. End_of_level closes the scope and returns the one
// that becomes current, so the locals read next go there.
ERRORCODE TIeeeFormat::BlockEnd() {
  if (depth_ == 0) return EC_BADFORMAT;  // no block is open
  uint8_t type = blockTypes_[--depth_];
  TTableHolder& holder = loader_->holder;
  TSymbolTable& symbols = *holder.symbolTable;
  switch (type) {
    case 1:
    case 2: ResolveForward(); return EC_OK;
    case 4:
    case 6: {
      uint32_t end;
      if (ERRORCODE r = Number(end); r != EC_OK) return r;
      // The end address is set while the block is still the current one, before End_of_level
      // leaves it.
      symbols.SetStopFrameAddr(end);
      currentScopeId_ = symbols.End_of_level(holder.lineTable->Line_belong_block(moduleId_, currentScopeId_),
                                             BT_PROCEDURE);
      return EC_OK;
    }
    case 10:
      if (sourceModule_) {
        currentScopeId_ =
            symbols.End_of_level(holder.lineTable->Line_belong_block(moduleId_, currentScopeId_), BT_MODULE);
        sourceModule_ = false;
      }
      // Type indexes hold up to this point: the entries outlive the type block, so that the
      // procedure blocks after it can use them, and are dropped here so that the next module can
      // use the same numbers again.
      userTypes_.clear();
      return EC_OK;
    default: return EC_OK;
  }
}

// Handles an AT record for the name of the last NN record. The attribute number decides which
// operands follow, whether the symbol is local, and whether its address is a plain number or an AS
// record of its own.
ERRORCODE TIeeeFormat::Attribute() {
  uint8_t letter = in_.Byte();
  uint32_t value;
  if (!in_.Ok() || letter != kLetterN) return EC_BADFORMAT;
  if (ERRORCODE r = Number(value); r != EC_OK) return r;
  if (value != nameIndex_) return EC_INCONSISTENT;
  uint32_t typeIndex, attribute;
  if (ERRORCODE r = Number(typeIndex); r != EC_OK) return r;
  if (ERRORCODE r = Number(attribute); r != EC_OK) return r;
  Expression address{};
  switch (attribute) {
    case 1:
      if (ERRORCODE r = Number(value); r != EC_OK) return r;
      // For attributes 1, 2 and 10 the number read is itself the address and no AS record follows,
      // so the space is fixed here instead of coming from a section.
      return AddSymbol(name_, true, static_cast<LOCATE>(14), value, SymbolType(typeIndex));
    case 2:
    case 10:
      if (ERRORCODE r = Number(value); r != EC_OK) return r;
      if (attribute == 10)
        if (ERRORCODE r = SkipNumbers(1); r != EC_OK) return r;
      return AddSymbol(name_, true, static_cast<LOCATE>(8), value == 10 ? 240 : value, SymbolType(typeIndex));
    case 3:
    case 8:
      if (ERRORCODE r = AddressExpression(address); r != EC_OK) return r;
      // Attributes 3 and 8 have the same layout: 3 adds a local of the current scope, 8 a symbol
      // in scope 0.
      return AddSymbol(name_, attribute == 3, address.space, address.value, SymbolType(typeIndex));
    case 7: {
      uint32_t line;
      if (ERRORCODE r = Number(line); r != EC_OK) return r;
      if (ERRORCODE r = SkipNumbers(1); r != EC_OK) return r;
      if (ERRORCODE r = AddressExpression(address); r != EC_OK) return r;
      // A line entry uses the address alone; the space of the expression and the current name play
      // no part.
      return loader_->holder.lineTable->Add_New_Element(LineInfo{moduleId_, moduleId_, address.value, line});
    }
    case 19: {
      bool local = true;
      if (ERRORCODE r = SkipNumbers(1); r != EC_OK) return r;
      if (NumberFollows()) {
        if (ERRORCODE r = Number(value); r != EC_OK) return r;
        // The number is optional. If it is there and is 1, the symbol goes into scope 0; without
        // it, or with another value, it is a local.
        if (value == 1) local = false;
      }
      if (ERRORCODE r = AddressExpression(address); r != EC_OK) return r;
      return AddSymbol(name_, local, address.space, address.value, SymbolType(typeIndex));
    }
    case 12:
      if (ERRORCODE r = SkipNumbers(3); r != EC_OK) return r;
      return AddressExpression(address);
    default: return EC_OK;
  }
}

// TY: one user type, named by the current NN record.
ERRORCODE TIeeeFormat::TypeRecord() {
  uint32_t index, value, letter;
  if (ERRORCODE r = Number(index); r != EC_OK) return r;
  uint8_t n = in_.Byte();
  if (!in_.Ok() || n != kLetterN) return EC_BADFORMAT;
  if (ERRORCODE r = Number(value); r != EC_OK) return r;
  if (value != nameIndex_) return EC_BADFORMAT;
  // The letter is stored as a number; ASCII letters lie below 0x80, so each one takes a single
  // byte.
  if (ERRORCODE r = Number(letter); r != EC_OK) return r;
  TTypeTable* types = loader_->holder.typeTable;
  if (types == nullptr) return EC_NOMEMORY;
  unresolved_ = false;
  UserType entry{nullptr, static_cast<uint16_t>(index), 0, false, LOC_NONE};
  // For a type not defined yet, the file's index stands in place of the type id. FixupType can
  // fill the reference later, and raw keeps the index in the entry too.
  auto ref = [this, &entry](uint32_t target) {
    TTypeElement* type = ResolveType(target);
    if (type == nullptr) entry.raw = static_cast<uint16_t>(target);
    return TypeRef{type, type != nullptr ? type->typeId : static_cast<uint16_t>(target)};
  };
  // Results and parameters cannot be bit fields, so T_BIT takes the place of one.
  auto plain = [this](TypeRef r) {
    if (r.type != nullptr && r.type->code == T_BITFIELD) {
      TTypeElement* bit = Predefined(T_BIT);
      return TypeRef{bit, bit != nullptr ? bit->typeId : uint16_t{0}};
    }
    return r;
  };
  TypeInfo info;
  bool produces = true;
  uint32_t a, b;
  switch (letter) {
    case 'N':
      entry.type = Predefined(T_INT);
      produces = false;
      break;
    case 'O':
    case 'P': {
      if (ERRORCODE r = Number(a); r != EC_OK) return r;
      UserType* target = a >= kFirstUserIndex ? FindUserType(a) : nullptr;
      // The space comes from the target's entry, where form 'n' put it. A pointer to a target in
      // LOC_DEFDATA gets 1, and one to any other space, or to a target not known yet, gets 2.
      LOCATE space = target != nullptr ? target->space : LOC_NONE;
      info.code = T_POINTER;
      info.payload.pointer = PointerForm{ref(a), static_cast<uint8_t>(space == LOC_DEFDATA ? 1 : 2), space, 0, 0};
      break;
    }
    case 'S':
    case 'U': {
      if (ERRORCODE r = Number(a); r != EC_OK) return r;
      info.code = letter == 'S' ? T_STRUCT : T_UNION;
      StructForm& form = info.payload.structure;
      CopyName(form.tag, sizeof form.tag, name_.empty() ? std::string("NULL") : name_);
      form.size = static_cast<uint16_t>(a);
      // tail points to the link where the next node belongs, so the members stay in file order
      // without a walk along the chain.
      MemberNode** tail = &form.members;
      ERRORCODE result = EC_OK;
      while (result == EC_OK) {
        int next = Peek();
        if (next < 0) {
          result = EC_BADFORMAT;
          break;
        }
        // The member list has no count and ends at the next record code. A name cannot be mistaken
        // for one, since it starts below 0x80 or with 0xDE or 0xDF.
        if (IsRecordCode(next)) break;
        std::string member;
        uint32_t typeIndex, offset;
        if ((result = Name(member)) != EC_OK || (result = Number(typeIndex)) != EC_OK ||
            (result = Number(offset)) != EC_OK)
          break;
        TTypeElement* type = ResolveType(typeIndex);
        if (type == nullptr) {
          result = EC_INCONSISTENT;  // a member of a type not defined
          break;
        }
        MemberNode* node = new (std::nothrow) MemberNode{};
        if (node == nullptr) {
          result = EC_NOMEMORY;
          break;
        }
        // For a bit field the number is a bit position. It is stored in the bit field type, and
        // the member's own offset becomes 0.
        if (type->code == T_BITFIELD) {
          type->payload.bitField.bitOffset = static_cast<uint8_t>(offset);
          offset = 0;
        }
        node->offset = static_cast<int32_t>(offset);
        node->type = TypeRef{type, type->typeId};
        CopyName(node->name, sizeof node->name, member);
        *tail = node;
        tail = &node->next;
        ++form.memberCount;
      }
      if (result != EC_OK) {
        // The type table has not received info yet, so the members linked so far have to be freed
        // here.
        FreeTypeChains(info.code, info.payload);
        return result;
      }
      break;
    }
    case 'T':
      if (ERRORCODE r = Number(a); r != EC_OK) return r;
      // A second name for a type shares its element, so no new type is made. If the target is
      // still missing, raw tells ResolveForward what to look for.
      entry.type = ResolveType(a);
      if (entry.type == nullptr) entry.raw = static_cast<uint16_t>(a);
      produces = false;
      break;
    case 'X':
    case 'x': {
      uint32_t count;
      if (ERRORCODE r = SkipNumbers(letter == 'x' ? 3 : 1); r != EC_OK) return r;
      if (ERRORCODE r = Number(a); r != EC_OK) return r;
      if (ERRORCODE r = Number(count); r != EC_OK) return r;
      info.code = T_FUNCTION;
      info.payload.function.result = plain(ref(a));
      ParameterNode** tail = &info.payload.function.parameters;
      // The count comes from the file, but each round reads a number first, so a count that is too
      // large ends with a read error when the input runs out.
      for (uint32_t i = 0; i < count; ++i) {
        ERRORCODE r = Number(b);
        ParameterNode* node = r == EC_OK ? new (std::nothrow) ParameterNode{0, plain(ref(b)), nullptr} : nullptr;
        if (node == nullptr) {
          FreeTypeChains(info.code, info.payload);
          return r != EC_OK ? r : EC_NOMEMORY;
        }
        *tail = node;
        tail = &node->next;
      }
      break;
    }
    case 'Z': {
      if (ERRORCODE r = Number(a); r != EC_OK) return r;
      if (ERRORCODE r = Number(b); r != EC_OK) return r;
      TTypeElement* element = ResolveType(a);
      if (element == nullptr) element = Predefined(T_BYTE);
      info.code = T_ARRAY;
      ArrayForm& array = info.payload.array;
      array.dimensionCount = 1;
      // The file gives the highest index, not the number of elements: 9 means 10 elements.
      array.dimensions = new (std::nothrow) DimensionNode{static_cast<uint16_t>(b + 1), nullptr};
      if (array.dimensions == nullptr) return EC_NOMEMORY;
      // An array of arrays is one array: the inner dimensions follow.
      if (element != nullptr && element->code == T_ARRAY) {
        DimensionNode** tail = &array.dimensions->next;
        // The inner dimensions are copied, so each array has a chain of its own. For three rows of
        // an array of 4 ints the result is one array with the dimensions 3 and 4 and the element
        // int.
        for (const DimensionNode* d = element->payload.array.dimensions; d != nullptr; d = d->next) {
          *tail = new (std::nothrow) DimensionNode{d->count, nullptr};
          if (*tail == nullptr) {
            FreeTypeChains(info.code, info.payload);
            return EC_NOMEMORY;
          }
          tail = &(*tail)->next;
          ++array.dimensionCount;
        }
        array.element = element->payload.array.element;
      } else {
        array.element = TypeRef{element, element != nullptr ? element->typeId : uint16_t{0}};
      }
      break;
    }
    case 'g': {
      uint32_t width;
      if (ERRORCODE r = SkipNumbers(1); r != EC_OK) return r;
      if (ERRORCODE r = Number(width); r != EC_OK) return r;
      if (ERRORCODE r = Number(a); r != EC_OK) return r;
      TTypeElement* base = ResolveType(a);
      if (base == nullptr) {
        base = Predefined(T_UINT);  // a base not defined: taken as unsigned int
        unresolved_ = false;
      }
      // The bit offset is not known yet: 0xFF stands there until a structure member of this type
      // stores its position.
      info.code = T_BITFIELD;
      info.payload.bitField = BitFieldForm{TypeRef{base, base != nullptr ? base->typeId : uint16_t{0}}, 0xFF,
                                           static_cast<uint8_t>(width)};
      break;
    }
    case 'n': {
      uint32_t three;
      if (ERRORCODE r = Number(three); r != EC_OK) return r;
      if (three != 3) return EC_INCONSISTENT;
      if (ERRORCODE r = Number(a); r != EC_OK) return r;
      if (ERRORCODE r = Number(b); r != EC_OK) return r;
      entry.type = ResolveType(a);
      if (entry.type == nullptr) entry.raw = static_cast<uint16_t>(a);
      // The entry shares the type it qualifies and adds only a space, which is read when a pointer
      // to this index is defined.
      entry.space = QualifierSpace(b);
      produces = false;
      break;
    }
    default: produces = false; break;  // a type this reader does not use
  }
  if (produces) {
    ERRORCODE result = EC_OK;
    entry.type = types->Add_New_Element_And_Get_Id(info, result);
    if (result != EC_OK) return result;
  }
  // The mark moves from the reader into the entry and is then cleared, so that it cannot spill
  // over to the next type.
  entry.unresolved = unresolved_;
  unresolved_ = false;
  try {
    userTypes_.push_back(entry);
  } catch (const std::bad_alloc&) {
    return EC_NOMEMORY;
  }
  return EC_OK;
}

// At the end of a type block each entry still waiting for a type takes it
// from the entry of the missing index, when that one has a type now.
void TIeeeFormat::ResolveForward() {
  for (UserType& entry : userTypes_) {
    if (!entry.unresolved) continue;
    if (entry.type == nullptr) {
      UserType* found = entry.raw != 0 ? FindUserType(entry.raw) : nullptr;
      if (found == nullptr || found->type == nullptr) continue;
      entry.type = found->type;
    } else {
      // Each fix-up fills one missing reference, so this ends.
      while (uint16_t missing = entry.type->ReturnUndefIndex()) {
        UserType* found = FindUserType(missing);
        if (found == nullptr || found->type == nullptr) break;
        entry.type->FixupType(found->type);
      }
      if (entry.type->ReturnUndefIndex() != 0) continue;
    }
    entry.unresolved = false;
  }
}

// An AS record with P sets space and address, and each LD record writes there and moves the
// address on, so consecutive LD records need no new address.
ERRORCODE TIeeeFormat::DataRecord(uint8_t code) {
  uint32_t value;
  switch (code) {
    case kAS: {
      uint8_t letter = in_.Byte();
      if (!in_.Ok()) return EC_BADFORMAT;
      if (letter != kLetterP) return EC_OK;
      if (ERRORCODE r = Number(value); r != EC_OK) return r;
      dataSpace_ = sections_.Space(static_cast<uint16_t>(value));
      return Number(dataAddress_);
    }
    case kSB: return SkipNumbers(1);
    case kLD: {
      uint8_t count = in_.Byte();
      if (!in_.Ok()) return EC_BADFORMAT;
      // Keeps the count within the local buffer.
      if (count > 132) return EC_INCONSISTENT;
      unsigned char bytes[132];
      if (!in_.Bytes(bytes, count)) return EC_BADFORMAT;
      // Without any bytes there is no last address: the frame below would end one before its
      // start.
      if (count == 0) return EC_OK;
      // With symbolsOnly_ set the bytes are read but not delivered. The frames are still recorded,
      // so overlaps are noticed in that mode too.
      if (symbolsOnly_ == 0)
        if (ERRORCODE r = DeliverContent(dataSpace_, dataAddress_, count, bytes); r != EC_OK) return r;
      // A frame holds its first and last address, both included: 16 bytes at 0x100 give 0x100 to
      // 0x10F. An overlap only sets a flag, which Load turns into its result once everything is
      // read.
      if (dataSpace_ == LOC_CODE) {
        ERRORCODE frame =
            loader_->holder.frameTable->Add_New_Element(FrameInfo{0, dataAddress_, dataAddress_ + count - 1u});
        if (frame == EC_OVERLAP) overlapped_ = true;
        else if (frame != EC_OK) return frame;
      }
      dataAddress_ += count;
      return EC_OK;
    }
    default: return EC_OK;
  }
}
