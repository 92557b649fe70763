// The register tables of the selected chip: one node per register and bit
// of the register database, in load order, with per-category counts and
// the CPU register and flag counts. Every movable block handed out by the
// database is unlocked and freed here, also when loading stops half-way.
#include <bit>
#include <cstring>
#include <new>

#include "debug/emulator/Emulator.h"
#include "debug/loader/TypeTable.h"
#include "platform/MovableMemory.h"

namespace {

// Bit 5 of a category mask, value 0x20. A node carrying it counts as a CPU register, or as a CPU
// flag when typed T_BIT, unless kHidden is set.
constexpr unsigned short kCpuCategory = 1u << 5;

}  // namespace

TYPE RegisterTypeOf(uint8_t sizeCode) {
  switch (sizeCode) {
    case 2: return T_WORD;
    case 4: return T_DWORD;
    default: return T_BYTE;
  }
}

LOCATE RegisterSpaceOf(uint8_t spaceCode) {
  switch (spaceCode) {
    case 2: return static_cast<LOCATE>(8);
    case 3: return LOC_SFRBIT;
    case 4: return LOC_BIT;
    case 5: return LOC_DEFDATA;
    case 6: return static_cast<LOCATE>(29);
    case 7: return static_cast<LOCATE>(31);
    case 8: return static_cast<LOCATE>(30);
    default: return LOC_SFR;
  }
}

// Not interchangeable with RegisterSpaceOf: code 5 gives LOC_DEFDATA for a register but falls to
// LOC_SFRBIT here.
LOCATE BitSpaceOf(uint8_t spaceCode) {
  switch (spaceCode) {
    case 4: return LOC_BIT;
    case 7: return static_cast<LOCATE>(31);
    default: return LOC_SFRBIT;
  }
}

namespace {

// The unnamed mask parameter only makes the signature fit Test, so that Walk can take this
// predicate too.
bool IsCpuReg(const RegisterNode& n, unsigned short) {
  return (n.categories & kCpuCategory) && !(n.flags & sigilbook::kHidden) && n.typeCode != T_BIT;
}
bool IsCpuFlag(const RegisterNode& n, unsigned short) {
  return (n.categories & kCpuCategory) && !(n.flags & sigilbook::kHidden) && n.typeCode == T_BIT;
}
// One shared bit is enough, and a mask of 0 matches nothing. It leaves out the same nodes as
// categoryCounts_, so a walk with mask 1 << i visits CategRegNumber(i) registers.
bool IsPurReg(const RegisterNode& n, unsigned short mask) {
  return (n.categories & mask) && n.typeCode != T_BIT && !(n.flags & sigilbook::kNotCounted);
}

// Unlocks and frees a block when it goes out of scope.
struct BlockGuard {
  void* block = nullptr;
  // The lock taken here is undone only by the destructor, so the index pointer must not outlive
  // the guard.
  const uint16_t* Lock() { return static_cast<const uint16_t*>(platform::GlobalLock(block)); }
  ~BlockGuard() {
    if (block == nullptr) return;
    while (platform::GlobalLockCount(block) != 0) platform::GlobalUnlock(block);
    platform::GlobalFree(block);
  }
};

}  // namespace

// Links the node at the tail, because the searches and the First/Next walks rely on load order.
// Null means the allocation failed and the list is unchanged.
RegisterNode* TRegister::Append(TTypeTable* table, const char* name, uint32_t address, unsigned short categories,
                                unsigned short flags, unsigned short display, LOCATE space, uint32_t reset,
                                TYPE code) {
  RegisterNode* node = new (std::nothrow) RegisterNode{};
  if (node == nullptr) return nullptr;
  // The node starts zeroed and at most 11 characters are copied, so the name stays terminated; a
  // longer one is cut.
  std::strncpy(node->name, name, sizeof node->name - 1);
  node->address = address;
  node->type = table != nullptr ? table->Pred_type_pointer(code) : nullptr;
  node->categories = categories;
  node->display = display;
  node->space = space;
  node->reset = reset;
  node->flags = flags;
  node->typeCode = code;
  (tail_ != nullptr ? tail_->next : head_) = node;
  tail_ = node;
  try {
    // emplace keeps an existing entry, so a repeated name still leads to its first node, as a walk
    // from head_ would.
    byName_.emplace(node->name, node);
  } catch (const std::bad_alloc&) {
    byName_.clear();  // FindRegister walks the list instead
  }
  return node;
}

// An error half-way leaves the nodes and counts gathered so far in place; the next load or the
// destructor frees them. A failed query for the register index is no error: the bits are still
// loaded.
ERRORCODE TRegister::LoadRegisters(TTypeTable* table, unsigned short chip) {
  if (head_ != nullptr) FreeRegTable();
  unsigned short mask = 0;
  if (!QueryCategories(chip, &mask, 8)) return EC_FAIL;
  categoryMask_ = mask;
  // One count per set bit: mask 0x0021 gives 2 categories.
  categoryCount_ = static_cast<unsigned short>(std::popcount(mask));

  BlockGuard regs;
  unsigned short bytes = 0;
  if (QueryRegsIndex(chip, &regs.block, &bytes)) {
    const uint16_t* index = regs.Lock();
    // The size is in bytes and the entries are 16 bits wide: 6 bytes hold indexes 0 to 2.
    for (unsigned i = 0; i < bytes / 2u; ++i) {
      if (!FillRegs(index[i], &registerRecord_)) return EC_INCONSISTENT;
      const sigilbook::RegisterRecord& r = registerRecord_;
      char name[13] = {};
      std::memcpy(name, r.name, sizeof r.name);
      if (Append(table, name, r.address, r.categories, r.flags, r.display, RegisterSpaceOf(r.spaceCode), r.reset,
                 RegisterTypeOf(r.sizeCode)) == nullptr)
        return EC_NOMEMORY;
      // The two counts obey different flags: kHidden keeps a register out of this one, kNotCounted
      // out of the category counts. Categories 0x0021 raise both categoryCounts_[0] and
      // categoryCounts_[5].
      if ((r.categories & kCpuCategory) && !(r.flags & sigilbook::kHidden)) ++cpuRegCount_;
      if (!(r.flags & sigilbook::kNotCounted))
        for (unsigned c = 0; c < 16; ++c)
          if (r.categories >> c & 1) ++categoryCounts_[c];
    }
  }

  BlockGuard bits;
  // Without a bit index the load still succeeds, with the registers alone.
  if (!QueryBitsIndex(chip, &bits.block, &bytes)) return EC_OK;
  const uint16_t* index = bits.Lock();
  for (unsigned i = 0; i < bytes / 2u; ++i) {
    if (!FillBits(index[i], &bitRecord_)) return EC_INCONSISTENT;
    const sigilbook::BitRecord& b = bitRecord_;
    char name[13] = {};
    std::memcpy(name, b.name, sizeof b.name);
    if (Append(table, name, b.address, b.categories, b.flags, b.display, BitSpaceOf(b.spaceCode), 0, T_BIT) ==
        nullptr)
      return EC_NOMEMORY;
    // Bits never enter categoryCounts_, which agrees with IsPurReg passing over T_BIT nodes.
    if ((b.categories & kCpuCategory) && !(b.flags & sigilbook::kHidden)) ++cpuFlagCount_;
  }
  return EC_OK;
}

// Pointers obtained from Head() or Cursor() dangle afterwards. The counts must be zeroed here
// because LoadRegisters only adds to them.
void TRegister::FreeRegTable() {
  for (RegisterNode* n = head_; n != nullptr;) {
    RegisterNode* next = n->next;
    delete n;
    n = next;
  }
  head_ = cursor_ = tail_ = nullptr;
  byName_.clear();
  std::memset(categoryCounts_, 0, sizeof categoryCounts_);
  categoryMask_ = categoryCount_ = cpuRegCount_ = cpuFlagCount_ = 0;
}

// Looks each type up again from the stored typeCode, so no pointer into a former table remains.
// Nodes whose type is null are left so.
void TRegister::FixupRegisterType(TTypeTable* table) {
  for (RegisterNode* n = head_; n != nullptr; n = n->next)
    if (n->type != nullptr) n->type = table != nullptr ? table->Pred_type_pointer(n->typeCode) : nullptr;
}

// The hit is left in cursor_ for Return_register to read; a miss leaves the cursor where it was.
// An empty table answers EC_NOMEMORY rather than EC_FAIL.
ERRORCODE TRegister::FindRegister(char* name, int) {
  if (head_ == nullptr) return EC_NOMEMORY;
  if (name == nullptr) return EC_FAIL;
  if (!byName_.empty()) {
    auto found = byName_.find(name);
    if (found == byName_.end()) return EC_FAIL;
    cursor_ = found->second;
    return EC_OK;
  }
  for (RegisterNode* n = head_; n != nullptr; n = n->next)
    if (std::strcmp(n->name, name) == 0) {
      cursor_ = n;
      return EC_OK;
    }
  return EC_FAIL;
}

// Bits are passed over because bit and byte addresses overlap: on the 8051, 0x88 is both TCON and
// its bit IT0. The space is not compared, so the first match in load order wins.
ERRORCODE TRegister::FindRegisterAddr(uint32_t address) {
  for (RegisterNode* n = head_; n != nullptr; n = n->next)
    if (n->address == address && n->typeCode != T_BIT) {
      cursor_ = n;
      return EC_OK;
    }
  return EC_FAIL;
}

ERRORCODE TRegister::FindRegisterAddrWithType(uint32_t address, TYPE code) {
  for (RegisterNode* n = head_; n != nullptr; n = n->next)
    if (n->address == address && n->typeCode == code) {
      cursor_ = n;
      return EC_OK;
    }
  return EC_FAIL;
}

ERRORCODE TRegister::FindBitRegisterAddr(uint32_t address) { return FindRegisterAddrWithType(address, T_BIT); }

ERRORCODE TRegister::Return_register(Info_Union& out) {
  if (cursor_ == nullptr) return EC_FAIL;
  SymbolInfo& s = out.symbol;
  // Clearing first also terminates the name, since the copy below never writes the last byte.
  std::memset(&s, 0, sizeof s);
  std::strncpy(s.name, cursor_->name[0] != '\0' ? cursor_->name : "UNKNOWN", sizeof s.name - 1);
  s.space = cursor_->space;
  s.address = cursor_->address;
  s.type = cursor_->type;
  return EC_OK;
}

// Moves the shared cursor, so a NextCpuReg or NextPurReg after it goes on from the register found
// here. On failure value is untouched.
ERRORCODE TRegister::GetResetValue(uint32_t address, uint32_t& value) {
  if (ERRORCODE e = FindRegisterAddr(address); e != EC_OK) return e;
  value = cursor_->reset;
  return EC_OK;
}

// Tests `from` itself, hence the Next methods pass cursor_->next. At the end of the list the
// cursor stays on the last match.
ERRORCODE TRegister::Walk(RegisterNode* from, Test test, unsigned short mask) {
  for (RegisterNode* n = from; n != nullptr; n = n->next)
    if (test(*n, mask)) {
      cursor_ = n;
      return EC_OK;
    }
  return EC_FAIL;
}

ERRORCODE TRegister::FindCpuReg() { return Walk(head_, IsCpuReg, 0); }
ERRORCODE TRegister::NextCpuReg() { return cursor_ ? Walk(cursor_->next, IsCpuReg, 0) : EC_FAIL; }
ERRORCODE TRegister::FindCpuFlagReg() { return Walk(head_, IsCpuFlag, 0); }
ERRORCODE TRegister::NextCpuFlagReg() { return cursor_ ? Walk(cursor_->next, IsCpuFlag, 0) : EC_FAIL; }
ERRORCODE TRegister::FindPurReg(unsigned short mask) { return Walk(head_, IsPurReg, mask); }
ERRORCODE TRegister::NextPurReg(unsigned short mask) { return cursor_ ? Walk(cursor_->next, IsPurReg, mask) : EC_FAIL; }

char* TRegister::CategoryName(char* buffer, unsigned short i) {
  // Categories count from 0 here but from 1 in FillCatts: i = 5 asks for number 6.
  return FillCatts(static_cast<unsigned short>(i + 1), buffer) ? buffer : nullptr;
}
