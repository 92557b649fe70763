// The lines of the CPU window: TUnweaveLine, one shown line (an instruction
// with its address and bytes, or in mixed mode the source line in front of
// it), and TUnweaveCont, which forms a page of them from code memory through
// the session's debugger object, forward from an address or backward so that
// the page ends just before it, recycling its line objects.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "common/DebugRecords.h"

class TDebugClass;

namespace ide {

class TUnweaveLine {
 public:
  static constexpr int kSource = 0;
  static constexpr int kInstruction = 1;
  static constexpr std::size_t kTextLength = 255;      // title and content
  static constexpr std::size_t kComposedLength = 510;  // the shown line

  TUnweaveLine(uint32_t address, const char* content, int kind, const char* title);

  // Address, kind and texts (cut at 255 characters). Without a title an
  // instruction line gets its address text ("C:0123").
  void SetLineAttr(uint32_t address, const char* content, int kind, const char* title);
  // Title, three blanks, content; at most 510 characters. Valid until the
  // next call on this line.
  const char* GetUnweaveLine();
  const char* RetTitleLPSTR() const { return title_.c_str(); }
  unsigned short RetTitleLen() const { return static_cast<unsigned short>(title_.size()); }
  const char* LineContLPSTR() const { return content_.c_str(); }
  unsigned short LineContLen() const { return static_cast<unsigned short>(content_.size()); }
  uint32_t RetAddress() const { return address_; }
  LOCATE RetSpace() const { return space_; }
  int IsSource() const { return kind_ == kSource ? 1 : 0; }
  // A toggle of one value: the same flag again clears it.
  void SetLineFlag(uint32_t flag) { flag_ = flag_ == flag ? 0 : flag; }
  uint32_t GetLineFlag() const { return flag_; }

 private:
  int kind_ = kInstruction;
  uint32_t address_ = 0;
  LOCATE space_ = LOC_CODE;
  std::string title_;
  std::string content_;
  std::string composed_;
  uint32_t flag_ = 0;
};

// The address text of an instruction line through the debugger object of
// the process-wide slot: "C:%04X" (a bank byte in front on banked devices,
// segment and offset on segmented ones); empty without a debugger object.
std::string FormatAddressTitle(uint32_t address);

class TUnweaveCont {
 public:
  TUnweaveCont() = default;
  TUnweaveCont(const TUnweaveCont&) = delete;
  TUnweaveCont& operator=(const TUnweaveCont&) = delete;
  // Frees the lines; the process-wide slot is cleared when it still holds
  // this container's debugger object, so that no title reads a gone session.
  ~TUnweaveCont();

  // Binds the container and the process-wide slot to a debugger object
  // (null unbinds both; the end of a session does so).
  void SetPDebug(TDebugClass* debug);
  TDebugClass* RetPDebug() const { return debug_; }

  TUnweaveLine* RetLinePtr(unsigned short index) const;
  int RetLineAddress(unsigned long& address, unsigned short index) const;
  TUnweaveLine* RetAsmLinePtr(unsigned long) const { return nullptr; }
  int IsFirstLineSLD() const { return !lines_.empty() && lines_.front()->IsSource() ? 1 : 0; }
  int IsLastLineSLD() const { return !lines_.empty() && lines_.back()->IsSource() ? 1 : 0; }
  std::size_t LineCount() const { return lines_.size(); }
  void MoveFirst2Last();
  void FreeList() { lines_.clear(); }

  // Each returns the address after the last instruction stored; after a
  // failure the address argument's value, with error set and the lines kept.
  unsigned long GotoAsmBuffer(unsigned long& address, unsigned short n, ERRORCODE& error);
  unsigned long FillBuffer(unsigned long& address, uint32_t count, ERRORCODE& error);
  unsigned long TopAsmBuffer(unsigned long address, unsigned short n, ERRORCODE& error);
  unsigned long BottomAsmBuffer(unsigned long address, unsigned short n, ERRORCODE& error);
  // No source line first when the current last line is one: its
  // instruction begins the next page.
  unsigned long PageDown(unsigned long& address, unsigned short n, ERRORCODE& error);
  unsigned long ScrollLineDown(unsigned long& address, unsigned short n, ERRORCODE& error);
  // The n lines that end just before the address; the address moves back
  // to the first of them.
  unsigned long PageUp(unsigned long& address, unsigned short n, ERRORCODE& error);
  // One instruction back, then n lines forward from there.
  unsigned long ScrollLineUp(unsigned long& address, unsigned short n, ERRORCODE& error);

  // The reads of code memory made so far and their bytes (for the
  // benchmark of the link traffic).
  uint64_t ReadCount() const { return reads_; }
  uint64_t ReadBytes() const { return readBytes_; }

 private:
  unsigned long FormAsmBuffer(unsigned long& address, uint32_t count, bool forward, uint32_t keep,
                              ERRORCODE& error, bool sourceAllowed, std::size_t index);
  void StoreLine(std::size_t index, uint32_t address, const char* content, int kind, const char* title);
  ERRORCODE Read(uint32_t address, uint32_t length, unsigned char* buffer);

  std::deque<std::unique_ptr<TUnweaveLine>> lines_;
  TDebugClass* debug_ = nullptr;
  std::string content_;  // an instruction line's content while it is formed
  uint64_t reads_ = 0;
  uint64_t readBytes_ = 0;
};

// The debugger object of the process-wide slot (null when none is bound).
TDebugClass* UnweaveSlotDebug();
// Empties the slot: Stop Debug calls it before the debugger object goes.
void ResetUnweaveSlot();

}  // namespace ide
