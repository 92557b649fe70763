// Member types declared later in a class body. A member function defined in
// its class may use a type that the class declares below it, since its body
// sees the whole class; but the token buffer classifies each name as the
// parser reaches it. So when a class body starts, its tokens are scanned
// ahead and the typedef, class, struct, union and enumeration names it
// declares at its own level (and the names of its other members, which
// hide outer types of those names) are declared ahead in the class's context
// (CpppDeclContext::declareLater): the members' bodies see them at once,
// the member declarations above them do not.
//
// One scan covers the class and every class defined inside it (nested, or
// local to a member function): the names of each are kept, keyed by the
// place of its "{" in the scanner's input, until its own body starts. So
// every token is scanned once however deeply the classes nest. The scan
// keeps a stack of the brace groups it stands in, no recursion.
//
// The scan reads token codes only; it classifies nothing, so the buffer's
// classification and its reopen are as they were.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

class CpppTokenBuffer;
class CpppIdentEntry;

class CpppMemberTypeScan {
 public:
  explicit CpppMemberTypeScan(CpppTokenBuffer& buffer) : buffer_(buffer) {}

  void reset();  // a new parse: nothing scanned

  // The parser has just taken the "{" of a class body and entered its
  // context: the types the body declares become names of that context.
  void bodyStarts();

  // A name the body declares and the binding kind it gets (1 typedef,
  // 2 class, 3 enumeration, 4 another member, which hides an outer type).
  using Declared = std::pair<CpppIdentEntry*, int32_t>;

 private:
  struct Frame;
  // Scans the body whose "{" was the last token delivered; returns the
  // names of its own level and keeps those of the classes inside it.
  std::vector<Declared> scanBody(uint32_t openAt);
  // A class key or "enum" at offset in frame: the head's name and, for a
  // definition, the frame of its body pushed. Returns the last offset the
  // head took.
  int32_t classHead(int32_t offset, std::vector<Frame>& frames);

  CpppTokenBuffer& buffer_;
  // The names of the classes inside a scanned body, by the input offset of
  // their "{"; taken when their body starts.
  std::unordered_map<uint32_t, std::vector<Declared>> inner_;
  bool scanned_ = false;     // a scan ran in this parse
  uint32_t coveredTo_ = 0;   // the input offset of the last scanned body's "}"
};
