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
