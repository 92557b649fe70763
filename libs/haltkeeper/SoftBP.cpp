// Software breakpoints: the code patches of the emulator.
//
// `FastBPUpdate` compares the breakpoints that should break with the
// patches placed: a patch no longer wanted gets its kept bytes back, a new
// one is measured (`CalculateChangeCode`, whole instructions covering three
// bytes), checked against the reserved areas and the other patches, and its
// bytes are read and kept before the device writes anything (`SendBPMap`).
// After a halt every patch is restored from its kept bytes, once; a patch
// whose restore fails keeps its bytes for the next attempt.
//
// The manager's own writes go through the device like any other code write,
// and the device answers a code write with `ValidateBPCode`; while the
// manager writes, that call is ignored, or a patch would be kept as the
// program's code.
#include <algorithm>

#include "libs/haltkeeper/AddressIndex.h"
#include "libs/haltkeeper/Haltkeeper.h"

namespace {

// The longest patch accepted: three bytes and the rest of the instruction
// they end in.
constexpr uint32_t kMaxPatch = 16;

// Clears ownWrite when the write is done, whichever way it ends.
struct OwnWrite {
  explicit OwnWrite(bool& flag) : flag_(flag) { flag_ = true; }
  ~OwnWrite() { flag_ = false; }
  bool& flag_;
};

}  // namespace

bool THaltkeeper::Patched(uint32_t address) const {
  const auto at = std::lower_bound(patches_.begin(), patches_.end(), address,
                                   [](const Patch& p, uint32_t a) { return p.address < a; });
  return at != patches_.end() && at->address == address;
}

bool THaltkeeper::OverlapsPatch(uint32_t first, uint32_t end) const {
  for (uint32_t a = first; a < end; ++a)
    if (patchArea_->Test(a)) return true;
  return false;
}

bool THaltkeeper::OverlapsReserved(uint32_t first, uint32_t end) const {
  for (uint32_t a = first; a < end; ++a)
    if (IsAddrInReserved(a)) return true;
  return false;
}

bool THaltkeeper::Patchable(uint32_t address) {
  if (!IsSWBPEnable()) return true;
  const uint32_t minimum = static_cast<uint32_t>(std::max(GetSWBPLen(), 3));
  const uint32_t n = CalculateChangeCode(address, static_cast<int>(minimum));
  if (n < minimum || n > kMaxPatch || (address & 0xFFFFu) + n - 1 > BP_LastMemAddr(LOC_CODE) ||
      OverlapsReserved(address, address + n) || IsPatchSafe(address, n) == 0)
    return false;
  // Nor may it cross the patch of another breakpoint.
  for (uint32_t a = address > kMaxPatch ? address - kMaxPatch : 0; a < address + n; ++a) {
    if (a == address || IsAddrInBP(a) == 0) continue;
    const uint32_t other = CalculateChangeCode(a, static_cast<int>(minimum));
    if (a < address + n && address < a + other) return false;
  }
  return true;
}

ERRORCODE THaltkeeper::FastBPUpdate() {
  RefreshLines();
  if (!IsSWBPEnable()) return EC_OK;

  std::vector<uint32_t> wanted, user;
  wanted.reserve(static_cast<size_t>(liveCount_));
  for (const Record& r : records_)
    if (r.live && r.enabled) {
      wanted.push_back(r.address);
      if (r.kind != BK_INTERNAL && r.kind != BK_ASMSTEP) user.push_back(r.address);
    }
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  std::sort(user.begin(), user.end());

  // Patches of breakpoints that are gone: their code back first.
  for (size_t i = 0; i < patches_.size();) {
    const Patch& p = patches_[i];
    if (std::binary_search(wanted.begin(), wanted.end(), p.address)) {
      ++i;
      continue;
    }
    std::vector<uint8_t> bytes = p.kept;
    ERRORCODE result;
    {
      OwnWrite guard(ownWrite_);
      result = HereWriteBlock(kPhysicalCode, p.address, static_cast<int32_t>(bytes.size()), bytes.data());
    }
    if (result != EC_OK) return result;  // the patch stays, with its bytes
    for (uint32_t a = p.address; a < p.address + bytes.size(); ++a) patchArea_->Clear(a);
    patches_.erase(patches_.begin() + static_cast<std::ptrdiff_t>(i));
  }

  // New patches: measured, checked and read before anything is written.
  const uint32_t minimum = static_cast<uint32_t>(std::max(GetSWBPLen(), 3));
  const uint32_t last = BP_LastMemAddr(LOC_CODE);
  bool refused = false;
  std::vector<Patch> added;
  ERRORCODE failure = EC_OK;
  for (const uint32_t address : wanted) {
    if (Patched(address)) continue;
    uint32_t n = CalculateChangeCode(address, static_cast<int>(minimum));
    if (n == 0) {
      // The code could not be read to measure the patch (a lost link): a
      // failure of the link, not a breakpoint that cannot be placed.
      uint8_t probe = 0;
      failure = HereReadBlock(kPhysicalCode, address, 1, &probe);
      if (failure != EC_OK) break;
      n = CalculateChangeCode(address, static_cast<int>(minimum));
    }
    if (n < minimum || n > kMaxPatch || (address & 0xFFFFu) + n - 1 > last || OverlapsReserved(address, address + n)) {
      refused = true;
      continue;
    }
    // A step's breakpoint (a user's was checked when it was set) may not
    // cover code the program enters on its own after a RET or RETI.
    if (!OverlapsPatch(address, address + n) && IsStepPatchSafe(address, n) == 0) {
      refused = true;
      continue;
    }
    if (OverlapsPatch(address, address + n)) {
      // A step's breakpoint inside the patch placed before it, at an
      // instruction the program only reaches through the instructions
      // before it: the patch there stops the program first, and the step
      // goes on from it by simulated instructions. It needs no patch.
      if (patchArea_->Test(address) && !std::binary_search(user.begin(), user.end(), address) &&
          IsEntry(address) == 0)
        continue;
      refused = true;
      continue;
    }
    Patch p;
    p.address = address;
    p.kept.resize(n);
    failure = HereReadBlock(kPhysicalCode, address, static_cast<int32_t>(n), p.kept.data());
    if (failure != EC_OK) break;
    for (uint32_t a = address; a < address + n; ++a) patchArea_->Set(a);
    added.push_back(std::move(p));
  }
  if (failure != EC_OK || refused) {
    // Nothing of the new patches was written: forget them. A breakpoint
    // refused here (a step's, over another's patch) refuses the run: the
    // caller steps instead, and no patch of this run may be in the code.
    for (const Patch& p : added)
      for (uint32_t a = p.address; a < p.address + p.kept.size(); ++a) patchArea_->Clear(a);
    return failure != EC_OK ? failure : EC_FAIL;
  }
  for (Patch& p : added) patches_.push_back(std::move(p));
  std::sort(patches_.begin(), patches_.end(), [](const Patch& a, const Patch& b) { return a.address < b.address; });
  coveredArea_->ClearAll();
  for (const Patch& p : patches_)
    for (uint32_t a = p.address; a < p.address + p.kept.size(); ++a) coveredArea_->Set(a);

  // From here every patch counts as placed, written or not: a restore of an
  // unwritten one writes the bytes that are there already.
  ERRORCODE sent;
  {
    OwnWrite guard(ownWrite_);
    sent = SendBPMap();
  }
  return sent;
}

int THaltkeeper::FirstBPBlock(BPMapInfo& block) {
  blockCursor_ = 0;
  return NextBPBlock(block);
}

int THaltkeeper::NextBPBlock(BPMapInfo& block) {
  if (blockCursor_ >= patches_.size()) return 0;
  block.address = patches_[blockCursor_++].address;
  block.cycleMask = static_cast<unsigned char>(~CycleMask(CM_EXECUTE));
  return 1;
}

ERRORCODE THaltkeeper::RestorePatches() {
  // The device may log in afresh inside a write (a link error), and the
  // log-in's InitBP drops the list: each write takes a copy of its patch,
  // and a dropped list ends the walk, the log-in having reset the target.
  const uint32_t epoch = patchEpoch_;
  size_t done = 0;
  ERRORCODE result = EC_OK;
  {
    OwnWrite guard(ownWrite_);
    for (; done < patches_.size(); ++done) {
      const uint32_t address = patches_[done].address;
      std::vector<uint8_t> kept = patches_[done].kept;
      result = HereWriteBlock(kPhysicalCode, address, static_cast<int32_t>(kept.size()), kept.data());
      if (patchEpoch_ != epoch) return result != EC_OK ? result : EC_COMMFAIL;
      if (result != EC_OK) break;
    }
  }
  for (size_t i = 0; i < done; ++i)
    for (uint32_t a = patches_[i].address; a < patches_[i].address + patches_[i].kept.size(); ++a)
      patchArea_->Clear(a);
  patches_.erase(patches_.begin(), patches_.begin() + static_cast<std::ptrdiff_t>(done));
  return result;
}

ERRORCODE THaltkeeper::EndHalt() {
  const ERRORCODE result = RestorePatches();
  DeleteNonVisibleBP();
  asmStep_ = false;
  return result;
}

ERRORCODE THaltkeeper::BPHaltOperation() { return EndHalt(); }
ERRORCODE THaltkeeper::BPFastHaltOperation() { return EndHalt(); }

ERRORCODE THaltkeeper::ValidateBPCode(uint32_t address, uint32_t length) {
  if (ownWrite_ || length == 0 || patches_.empty()) return EC_OK;
  const uint32_t end = address + length < address ? UINT32_MAX : address + length;
  const uint32_t from = address > kMaxPatch ? address - kMaxPatch : 0;
  // By index, and the list checked after every slot call: a log-in inside
  // one drops it (InitBP).
  const uint32_t epoch = patchEpoch_;
  size_t i = static_cast<size_t>(std::lower_bound(patches_.begin(), patches_.end(), from,
                                                  [](const Patch& patch, uint32_t a) { return patch.address < a; }) -
                                 patches_.begin());
  for (; i < patches_.size() && patches_[i].address < end; ++i) {
    const uint32_t patchAddress = patches_[i].address;
    const uint32_t patchEnd = patchAddress + static_cast<uint32_t>(patches_[i].kept.size());
    const uint32_t first = std::max(address, patchAddress);
    const uint32_t stop = std::min(end, patchEnd);
    if (first >= stop) continue;
    // The new code under the patch becomes the code to restore.
    std::vector<uint8_t> fresh(stop - first);
    ERRORCODE result = HereReadBlock(kPhysicalCode, first, static_cast<int32_t>(fresh.size()), fresh.data());
    if (patchEpoch_ != epoch) return result != EC_OK ? result : EC_COMMFAIL;
    if (result != EC_OK) return result;
    std::copy(fresh.begin(), fresh.end(), patches_[i].kept.begin() + (first - patchAddress));
    // And the patch goes back over it, so the breakpoint still breaks.
    std::vector<uint8_t> patch(patchEnd - patchAddress, 0);
    patch[0] = 0x12;  // LCALL 0000
    OwnWrite guard(ownWrite_);
    result = HereWriteBlock(kPhysicalCode, first, static_cast<int32_t>(stop - first), patch.data() + (first - patchAddress));
    if (patchEpoch_ != epoch) return result != EC_OK ? result : EC_COMMFAIL;
    if (result != EC_OK) return result;
  }
  return EC_OK;
}
