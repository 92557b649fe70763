// A set of code addresses with a constant-time test: one 64 KB bitmap (8 KB)
// per code bank, made when the bank gets its first address. The test is a
// shift, a load and a mask, the same with one address set or ten thousand.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace haltkeeper {

class AddressIndex {
 public:
  static constexpr uint32_t kBanks = 256;  // bank in bits 16-23 of a code address

  bool Test(uint32_t address) const {
    const uint32_t bank = address >> 16;
    if (bank >= kBanks || !banks_[bank]) return false;
    const uint32_t offset = address & 0xFFFFu;
    return ((*banks_[bank])[offset >> 6] >> (offset & 63u) & 1u) != 0;
  }
  // The bitmap of a bank (bit a of word a / 64 for offset a), null while
  // the bank holds no address.
  const uint64_t* BankBits(uint32_t bank) const {
    return bank < kBanks && banks_[bank] ? banks_[bank]->data() : nullptr;
  }
  void Set(uint32_t address) {
    const uint32_t bank = address >> 16;
    if (bank >= kBanks) return;
    if (!banks_[bank]) banks_[bank] = std::make_unique<Bitmap>();
    const uint32_t offset = address & 0xFFFFu;
    (*banks_[bank])[offset >> 6] |= uint64_t{1} << (offset & 63u);
  }
  void Clear(uint32_t address) {
    const uint32_t bank = address >> 16;
    if (bank >= kBanks || !banks_[bank]) return;
    const uint32_t offset = address & 0xFFFFu;
    (*banks_[bank])[offset >> 6] &= ~(uint64_t{1} << (offset & 63u));
  }
  void ClearAll() {
    for (auto& bank : banks_) bank.reset();
  }

 private:
  using Bitmap = std::array<uint64_t, 0x10000 / 64>;
  std::array<std::unique_ptr<Bitmap>, kBanks> banks_;
};

}  // namespace haltkeeper

namespace haltkeeper {

// The first record slot of each code address (kNoSlot when none), one
// 256 KB table per code bank made with the bank's first entry; the records
// chain the further slots of the same address. A hit costs a load here and
// one per record, where a hash of the addresses cost a probe and a cache
// miss into its nodes: with 30000 breakpoints bench/haltkeeper measured 30
// ns per IsBPCondition with the hash.
class SlotTable {
 public:
  static constexpr uint32_t kNoSlot = 0xFFFFFFFFu;

  uint32_t Head(uint32_t address) const {
    const uint32_t bank = address >> 16;
    if (bank >= AddressIndex::kBanks || !banks_[bank]) return kNoSlot;
    return (*banks_[bank])[address & 0xFFFFu];
  }
  // Address must have a bank below kBanks.
  uint32_t& HeadRef(uint32_t address) {
    auto& bank = banks_[address >> 16];
    if (!bank) {
      bank = std::make_unique<Table>();
      bank->fill(kNoSlot);
    }
    return (*bank)[address & 0xFFFFu];
  }
  void ClearAll() {
    for (auto& bank : banks_) bank.reset();
  }

 private:
  using Table = std::array<uint32_t, 0x10000>;
  std::array<std::unique_ptr<Table>, AddressIndex::kBanks> banks_;
};

}  // namespace haltkeeper
