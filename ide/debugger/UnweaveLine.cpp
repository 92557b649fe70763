#include "ide/debugger/UnweaveLine.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "debug/engine/DebugClass.h"
#include "ide/debugger/HexFormat.h"
#include "libs/vaultcell/Vaultcell.h"

namespace ide {

namespace {

// The debugger object the address titles are formatted with; the last
// SetPDebug wins.
TDebugClass* g_unweaveDebug = nullptr;

// The largest block one AsmCommand or FindAddressBack call takes.
constexpr uint32_t kLargestBlock = 0xFFF0;
constexpr std::size_t kSourceText = 256;  // FormatAmbrelSourceLine's buffers

// Copies at most `length` characters of a text (none for null) into `to`,
// reusing its storage.
void AssignCut(std::string& to, const char* text, std::size_t length) {
  if (text == nullptr) {
    to.clear();
    return;
  }
  to.assign(text, strnlen(text, length));
}

// The address text into `title`: "C:%04X" and its banked and segmented
// forms, through `debug` (nothing without one).
void AddressTitle(TDebugClass* debug, uint32_t address, std::string& title) {
  title.clear();
  if (debug == nullptr) return;
  char hex[16];
  const DEVTYPE type = debug->GetDeviceID();
  if (type == DT_SEGMENTED) {
    TAddressExtend ext(debug->LastMemAddr(LOC_CODE), debug->LastMemAddr(LOC_CODE2), address);
    FormatHex2(static_cast<uint8_t>(ext.Segment() & 0xFF), hex);
    title = hex;
    title += ':';
    FormatHex4(ext.RetOffset(), hex);
    title += hex;
    return;
  }
  title = "C";
  const uint32_t bank = (address >> 16) & 0xFF;
  if (type == DT_BANKED && bank != 0) {
    FormatHex2(static_cast<uint8_t>(bank - 1), hex);
    title += hex;
  }
  title += ':';
  FormatHex4(address, hex);
  title += hex;
}

}  // namespace

TDebugClass* UnweaveSlotDebug() { return g_unweaveDebug; }
void ResetUnweaveSlot() { g_unweaveDebug = nullptr; }

std::string FormatAddressTitle(uint32_t address) {
  std::string title;
  AddressTitle(g_unweaveDebug, address, title);
  return title;
}

TUnweaveLine::TUnweaveLine(uint32_t address, const char* content, int kind, const char* title) {
  SetLineAttr(address, content, kind, title);
  flag_ = 0;
}

void TUnweaveLine::SetLineAttr(uint32_t address, const char* content, int kind, const char* title) {
  address_ = address;
  space_ = LOC_CODE;
  kind_ = kind;
  AssignCut(content_, content, kTextLength);
  if (title != nullptr)
    AssignCut(title_, title, kTextLength);
  else if (kind != kSource)
    AddressTitle(g_unweaveDebug, address, title_);
  else
    title_.clear();
}

const char* TUnweaveLine::GetUnweaveLine() {
  composed_ = title_;
  composed_ += "   ";
  composed_.append(content_, 0, kComposedLength - std::min(composed_.size(), kComposedLength));
  if (composed_.size() > kComposedLength) composed_.resize(kComposedLength);
  return composed_.c_str();
}

TUnweaveCont::~TUnweaveCont() {
  FreeList();
  if (debug_ != nullptr && g_unweaveDebug == debug_) g_unweaveDebug = nullptr;
}

void TUnweaveCont::SetPDebug(TDebugClass* debug) {
  debug_ = debug;
  g_unweaveDebug = debug;
}

TUnweaveLine* TUnweaveCont::RetLinePtr(unsigned short index) const {
  return index < lines_.size() ? lines_[index].get() : nullptr;
}

int TUnweaveCont::RetLineAddress(unsigned long& address, unsigned short index) const {
  const TUnweaveLine* line = RetLinePtr(index);
  if (line == nullptr) return 0;
  address = line->RetAddress();
  return 1;
}

void TUnweaveCont::MoveFirst2Last() {
  if (lines_.size() < 2) return;
  std::unique_ptr<TUnweaveLine> first = std::move(lines_.front());
  lines_.pop_front();
  lines_.push_back(std::move(first));
}

unsigned long TUnweaveCont::GotoAsmBuffer(unsigned long& address, unsigned short n, ERRORCODE& error) {
  return FormAsmBuffer(address, n, true, n, error, true, 0);
}

unsigned long TUnweaveCont::FillBuffer(unsigned long& address, uint32_t count, ERRORCODE& error) {
  return FormAsmBuffer(address, count, true, count, error, true, 0);
}

unsigned long TUnweaveCont::TopAsmBuffer(unsigned long address, unsigned short n, ERRORCODE& error) {
  return FormAsmBuffer(address, n, true, n, error, true, 0);
}

unsigned long TUnweaveCont::BottomAsmBuffer(unsigned long address, unsigned short n, ERRORCODE& error) {
  return TopAsmBuffer(address, n, error);
}

unsigned long TUnweaveCont::PageDown(unsigned long& address, unsigned short n, ERRORCODE& error) {
  return FormAsmBuffer(address, n, true, n, error, IsLastLineSLD() == 0, 0);
}

unsigned long TUnweaveCont::ScrollLineDown(unsigned long& address, unsigned short n, ERRORCODE& error) {
  const bool sourceAllowed = IsLastLineSLD() == 0;
  MoveFirst2Last();
  const std::size_t index = lines_.empty() ? 0 : lines_.size() - 1;
  const unsigned long next = FormAsmBuffer(address, 1, true, n, error, sourceAllowed, index);
  if (error != EC_OK && lines_.size() > 1) {
    // The page as it was: the recycled line goes back to the front.
    std::unique_ptr<TUnweaveLine> last = std::move(lines_.back());
    lines_.pop_back();
    lines_.push_front(std::move(last));
  }
  return next;
}

unsigned long TUnweaveCont::PageUp(unsigned long& address, unsigned short n, ERRORCODE& error) {
  return FormAsmBuffer(address, n, false, n, error, true, 0);
}

unsigned long TUnweaveCont::ScrollLineUp(unsigned long& address, unsigned short n, ERRORCODE& error) {
  return FormAsmBuffer(address, 1, false, n, error, true, 0);
}

ERRORCODE TUnweaveCont::Read(uint32_t address, uint32_t length, unsigned char* buffer) {
  ++reads_;
  readBytes_ += length;
  return debug_->ReadBlock(LOC_CODE, address, static_cast<int32_t>(length), buffer, -1);
}

void TUnweaveCont::StoreLine(std::size_t index, uint32_t address, const char* content, int kind,
                             const char* title) {
  // An instruction's title through this container's debugger object: the
  // slot may have been emptied by another container that went.
  std::string own;
  if (title == nullptr && kind != TUnweaveLine::kSource) {
    AddressTitle(debug_, address, own);
    title = own.c_str();
  }
  if (index < lines_.size())
    lines_[index]->SetLineAttr(address, content, kind, title);
  else
    lines_.push_back(std::make_unique<TUnweaveLine>(address, content, kind, title));
}

unsigned long TUnweaveCont::FormAsmBuffer(unsigned long& address, uint32_t count, bool forward, uint32_t keep,
                                          ERRORCODE& error, bool sourceAllowed, std::size_t index) {
  error = EC_OK;
  if (debug_ == nullptr || count == 0) return address;
  bool sourceShown = !sourceAllowed;
  const uint32_t last = debug_->LastMemAddr(LOC_CODE);
  TAddressExtend ext(last, debug_->GetChipLastCode(), static_cast<uint32_t>(address));
  if (debug_->GetGoMode() != 0 && debug_->IsSpaceOnTheFly(LOC_CODE, 0) == 0) {
    error = EC_NOACCESS;
    return address;
  }
  const uint32_t range = ext.RetSegmentRange();
  ext.SetAddress(static_cast<uint32_t>(address));
  const uint32_t longest = static_cast<uint32_t>(std::max(debug_->GetMaxAsmSize(), 1));
  const uint32_t extra = static_cast<uint32_t>(std::max(debug_->GetCommNum(), 0));
  const unsigned long given = address;

  // A forward block from `from`: cut at the end of the segment and of code
  // memory, and at the largest block the disassembler takes.
  auto forwardSize = [&](const TAddressExtend& at, uint32_t lines) {
    uint64_t size = static_cast<uint64_t>(longest) * (static_cast<uint64_t>(lines) + extra);
    size = std::min<uint64_t>(size, range - at.RetOffset());
    if (at.RetAddress() <= last) size = std::min<uint64_t>(size, static_cast<uint64_t>(last) - at.RetAddress() + 1);
    return static_cast<uint32_t>(std::min<uint64_t>(size, kLargestBlock));
  };

  std::vector<unsigned char> buffer;
  uint32_t size = 0, position = 0;
  if (forward) {
    size = forwardSize(ext, count);
    buffer.assign(size + 1, 0);
    if (ERRORCODE e = Read(ext.RetAddress(), size, buffer.data()); e != EC_OK) {
      error = e;
      return address;
    }
  } else {
    // The block that ends just before the address; it never reaches below
    // the segment's first address.
    uint64_t wanted = static_cast<uint64_t>(longest) * (static_cast<uint64_t>(count) + extra);
    wanted = std::min<uint64_t>(wanted, kLargestBlock);
    const uint32_t back = static_cast<uint32_t>(std::min<uint64_t>(wanted, ext.RetOffset()));
    bool fromStart = back == 0, refill = false;
    uint32_t newOffset = 0;
    if (back != 0) {
      buffer.assign(back + 1, 0);
      const uint32_t start = ext.RetSegment() + ext.RetOffset() - back;
      if (ERRORCODE e = Read(start, back, buffer.data()); e != EC_OK) {
        error = e;
        return address;
      }
      if (back == ext.RetOffset()) {
        // The block begins at the segment's start, an instruction start: the
        // boundaries are decoded forward from there, not guessed. Fewer than
        // count instructions: the page starts at the first address.
        std::vector<uint32_t> starts;
        for (uint32_t p = 0; p < back; p += static_cast<uint32_t>(debug_->AsmCommandSize(&buffer[p]))) starts.push_back(p);
        fromStart = starts.size() < count;
        position = fromStart ? 0 : starts[starts.size() - count];
      } else {
        position = debug_->FindAddressBack(static_cast<unsigned short>(back), static_cast<int>(count), buffer.data());
        // A chain of fewer than count instructions (the reserved opcode
        // breaks chains): the page is filled forward from its first one.
        uint32_t found = 0;
        for (uint32_t p = position; p < back; p += static_cast<uint32_t>(debug_->AsmCommandSize(&buffer[p]))) ++found;
        refill = found < count;
      }
      newOffset = ext.RetOffset() - back + position;
      size = back;
    }
    if (fromStart) newOffset = 0;
    ext.SetOffset(newOffset);
    address = ext.RetAddress();
    if (count == 1 || fromStart || refill) {
      // Formed forward from the new first line: the lines to keep, or the
      // whole page that starts at the segment's start.
      if (count == 1) count = keep;
      size = forwardSize(ext, count);
      buffer.assign(size + 1, 0);
      position = 0;
      if (ERRORCODE e = Read(ext.RetAddress(), size, buffer.data()); e != EC_OK) {
        error = e;
        address = given;
        return address;
      }
    }
  }

  const int mixed = debug_->IsMixedSource();
  const bool withSource = debug_->RetSLDPtr() != nullptr && mixed != 0;
  std::size_t stored = index;  // one past the last line written
  bool cutShort = false;
  char header[kSourceText], source[kSourceText], text[kSourceText];
  for (uint32_t i = 0; i < count;) {
    const uint32_t at = ext.RetAddress();
    if (withSource && !sourceShown) {
      header[0] = source[0] = '\0';
      if (debug_->FormatAmbrelSourceLine(header, source, at) == EC_OK) {
        sourceShown = true;
        StoreLine(index, at, source, TUnweaveLine::kSource, header);
        stored = ++index;
        ++i;
      }
    }
    uint32_t length = 0;
    if (i < count) {
      if (position >= size) {
        cutShort = true;
        break;
      }
      text[0] = '\0';
      length = static_cast<uint32_t>(
          debug_->AsmCommand(position, buffer.data(), text, mixed, at, static_cast<unsigned short>(size)));
      if (length == 0) {
        cutShort = true;
        break;
      }
      std::string& content = content_;
      content.clear();
      char hex[3];
      for (uint32_t b = 0; b < length; ++b) {
        FormatHex2(buffer[position + b], hex);
        content.append(hex, 2);
      }
      content.append(2 * (longest > length ? longest - length : 0) + 2, ' ');
      content += text;
      sourceShown = false;
      StoreLine(index, at, content.c_str(), TUnweaveLine::kInstruction, nullptr);
      stored = index + 1;
    }
    ++i;
    ++index;
    ext.SetOffset(ext.RetOffset() + length);
    position += length;
  }
  // Code memory ended before the page did: no stale line stays behind.
  if (cutShort) while (lines_.size() > stored) lines_.pop_back();
  while (lines_.size() > keep) lines_.pop_back();
  return ext.RetAddress();
}

}  // namespace ide
