// The assembler map readers. All sizes are compared in 64 bits, so counts
// and offsets near 2^32 cannot wrap into the block.
#include "debug/engine/FixupMaps.h"

#include <cstddef>
#include <cstring>

#include "libs/rowmend/Rowmend.h"
#include "platform/MovableMemory.h"

namespace pathwise {
namespace {

// A map block locked while the object lives; Bytes() is null when it could
// not be locked or is too small for the header.
class LockedMap {
 public:
  explicit LockedMap(uint32_t mapId) : block_(mapId != 0 ? platform::GlobalFromId(mapId) : nullptr) {
    if (block_ == nullptr) return;
    size_ = platform::GlobalSize(block_);
    bytes_ = static_cast<const unsigned char*>(platform::GlobalLock(block_));
    if (bytes_ != nullptr && size_ >= sizeof header_) std::memcpy(&header_, bytes_, sizeof header_);
  }
  LockedMap(const LockedMap&) = delete;
  LockedMap& operator=(const LockedMap&) = delete;
  ~LockedMap() {
    if (bytes_ != nullptr) platform::GlobalUnlock(block_);
  }

  bool Usable() const { return bytes_ != nullptr && size_ >= sizeof header_; }
  const rowmend::AsmMapHeader& Header() const { return header_; }

  // Line record `index`, when the count holds it and it lies in the block.
  bool Line(uint32_t index, rowmend::AsmLineRecord& record) const {
    if (!Usable() || index >= header_.lineCount) return false;
    uint64_t at = sizeof header_ + uint64_t{index} * sizeof record;
    return Copy(at, &record, sizeof record);
  }
  // Segment record `index` (from 0), when the count holds it and it lies in
  // the block.
  bool Segment(uint32_t index, rowmend::AsmSegmentRecord& record) const {
    if (!Usable() || index >= header_.segmentCount) return false;
    uint64_t at = uint64_t{header_.segmentOffset} + uint64_t{index} * sizeof record;
    return Copy(at, &record, sizeof record);
  }

 private:
  bool Copy(uint64_t at, void* out, std::size_t length) const {
    if (at > size_ || size_ - at < length) return false;
    std::memcpy(out, bytes_ + at, length);
    return true;
  }

  platform::HGLOBAL block_;
  std::size_t size_ = 0;
  const unsigned char* bytes_ = nullptr;
  rowmend::AsmMapHeader header_{};
};

}  // namespace

int ReadFixupLine(uint32_t index, uint32_t mapId, uint32_t& address, uint16_t& line) {
  LockedMap map(mapId);
  rowmend::AsmLineRecord record{};
  rowmend::AsmSegmentRecord segment{};
  if (!map.Line(index, record) || record.segment == 0 || !map.Segment(record.segment - 1u, segment)) return 0;
  address = uint32_t{segment.base} + segment.start + record.offset;
  line = record.line;
  return 1;
}

int ReadFixupSegment(uint32_t index, uint32_t mapId, uint32_t& start, uint32_t& end) {
  LockedMap map(mapId);
  rowmend::AsmSegmentRecord segment{};
  if (!map.Segment(index, segment)) return 0;
  start = uint32_t{segment.base} + segment.start;
  end = uint32_t{segment.base} + segment.end;
  return 1;
}

}  // namespace pathwise
