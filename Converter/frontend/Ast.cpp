// The node base: son rules, positions, the base bodies of the 64 virtual
// operations, copying, the son iterator and the tree walker; see Ast.h.
//
// Back-links are kept current: every operation that places a son in the son
// array (prepend, set, the shifts of remove, growth) points the son's
// back-link at its slot, and a son that leaves the array (removal, clearing,
// a parent that dies while the son survives) loses its back-link, so no
// back-link ever points into a freed or reused slot. A node no parent holds
// has none (null): every replacement through a back-link checks the cell
// first, so it has nothing to write into, where a private cell in each node
// took the write that nobody read and cost every node a word.
//
// Size: the base record keeps only what every node needs; the marks of the
// later passes live in a record of their own made on first use, the flags
// are bits, and a son array is made with the first son. Measured on a
// generated source of 1.09 M preprocessed tokens (Release, ecpp-parse): the
// base went from 224 to 88 bytes, a name node from 296 to 152, and the peak
// resident memory from 431 MB to 227 MB. Then positions became 32-bit
// slot numbers and the semantic word and the dump mark moved to the marks:
// the base is 72 bytes, and the bench's parse of 1.16 M tokens peaks at
// 225 MB instead of 245 MB. Then the marks record moved out of the node
// into a table by node address (the node keeps one bit): the base is 64
// bytes, a name node 128 (with its small fields packed), and that parse
// peaks at 193 MB instead of 210 MB (1.4 M nodes live at the peak). Then
// the kind name became a one-byte code in the flags' spare byte: the base
// is 56 bytes, and the translation of 30 000 lines of expressions peaks at
// 107 MB instead of 114 MB. Then the private cell went (a node that no
// parent holds has no back-link): the base is 48 bytes.
#include "Converter/frontend/Ast.h"

#include <algorithm>
#include <vector>

#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <vector>

#include "Converter/frontend/AddressMap.h"
#include "Converter/frontend/Library.h"
#include "Converter/frontend/Name.h"
#include "Converter/frontend/Specifiers.h"

static_assert(sizeof(CpppAst) == 48, "the node base as laid out in Ast.h");

CpppAst::CpppAst() {
  CpppFrontendState& state = cpppState();
  serial = state.nextSerial++;
  beginPos = endPos = state.tokenPosition;
  backLink = nullptr;
}

namespace {

// The marks records by node address. Made on first use and never
// destroyed, so nodes deleted during exit still find it.
CpppAddressMap& markTable() {
  static auto* table = new CpppAddressMap;
  return *table;
}

// The code strings by node address, each a text record of the name pools.
// Apart from the marks: the C writer gives one to every class, class type
// and member function it names, which made a marks record of 104 bytes and
// a heap string for each (2.3 MB at the peak of 10k lines of overload sets).
// Made on first use and never destroyed, like the marks table.
CpppAddressMap& codeTable() {
  static auto* table = new CpppAddressMap;
  return *table;
}

}  // namespace

CpppAst::Marks* CpppAst::storedMarks() const { return static_cast<Marks*>(markTable().find(this)); }

// The recorded places start empty, as the back-link does.
CpppAst::Marks& CpppAst::marks() {
  if (hasMarks_) return *storedMarks();
  auto* made = new Marks;
  markTable().insert(this, made);
  hasMarks_ = true;
  return *made;
}

void CpppAst::setSemanticWord(int32_t word) {
  if (word || hasMarks_) marks().semanticWord = word;
}

void CpppAst::setDumpMark(int32_t pass) {
  if (pass || hasMarks_) marks().dumpMark = pass;
}

CpppAst::~CpppAst() { baseDestructor(); }

namespace {

// Son arrays come from the node pools too: most hold two to eight sons.
// They come from the process's pools even while a unit runs: a node made
// at load may grow its sons during a unit, and the end of the unit frees its
// pools whole.
// An array larger than a pooled cell comes zeroed from the heap: a large
// one is freshly mapped, already zero, and writing the zeros would touch
// every page of it, also the unused half a doubling leaves (on a
// 65 536-entry table a tenth of the page faults).
CpppAst** newSonArray(int32_t capacity) {
  std::size_t bytes = sizeof(CpppAst*) * static_cast<uint32_t>(capacity);
  if (bytes > CpppNodeCells::kLargestCell) {
    void* p = std::calloc(1, bytes);
    if (!p) throw std::bad_alloc();
    return static_cast<CpppAst**>(p);
  }
  void* p = CpppNodeCells::takeOutsideUnit(bytes);
  if (!p) throw std::bad_alloc();
  return static_cast<CpppAst**>(std::memset(p, 0, bytes));
}

void freeSonArray(CpppAst** sons, int32_t capacity) {
  CpppNodeCells::give(sons, sizeof(CpppAst*) * static_cast<uint32_t>(capacity));
}

}  // namespace

namespace {

// The owned sons still to be deleted, last in first out. Most trees
// deleted at once are small: the first sons wait in the queue itself, and
// only a larger tree takes heap room (a vector per outermost destructor was
// 130 k allocations and frees on the 10k-line whole-language unit).
class DeletionQueue {
 public:
  bool empty() const { return held_ == 0 && more_.empty(); }
  std::size_t size() const { return held_ + more_.size(); }
  std::size_t capacity() const { return kHeld + more_.capacity(); }
  // Room for `total` nodes in all (may throw bad_alloc).
  void reserve(std::size_t total) {
    if (total > kHeld) more_.reserve(total - kHeld);
  }
  void push(CpppAst* node) {
    if (held_ < kHeld && more_.empty())
      first_[held_++] = node;
    else
      more_.push_back(node);  // may throw bad_alloc
  }
  CpppAst* pop() {
    if (!more_.empty()) {
      CpppAst* node = more_.back();
      more_.pop_back();
      return node;
    }
    return first_[--held_];
  }

 private:
  static constexpr std::size_t kHeld = 32;
  CpppAst* first_[kHeld];  // the first held_ are set
  std::size_t held_ = 0;
  std::vector<CpppAst*> more_;  // the ones queued after first_ filled
};

// The queue of the outermost destructor that is running (null when none
// runs). A node's destructor only queues its sons; the outermost one deletes
// the queue, whose nodes queue theirs in turn, so the stack depth stays the
// same whatever the depth of the tree.
DeletionQueue* deletionQueue = nullptr;

}  // namespace

void CpppAst::baseDestructor() {
  if (destroyed_) return;
  destroyed_ = true;
  DeletionQueue queue;
  bool outermost = deletionQueue == nullptr;
  if (outermost) deletionQueue = &queue;
  if (sons_) {
    // Room for all the sons at once: a list of 65 536 elements doubled the
    // queue through its sizes, copying it each time into fresh memory.
    std::size_t wanted = deletionQueue->size() + static_cast<std::size_t>(sonCount_);
    if (wanted > deletionQueue->capacity()) {
      try {
        deletionQueue->reserve(std::max(wanted, 2 * deletionQueue->capacity()));
      } catch (const std::bad_alloc&) {
        // Queued one by one below, or deleted at once where there is no room.
      }
    }
    for (int32_t i = 0; i < sonCount_; ++i) {
      CpppAst* s = sons_[i];
      if (!CpppRegistry::isLive(s)) continue;
      if (s->shared || s->permanent) {
        if (s->backLink == &sons_[i]) s->backLink = nullptr;
        continue;
      }
      try {
        deletionQueue->push(s);
      } catch (const std::bad_alloc&) {
        delete s;  // no room to queue it: delete it at once
      }
    }
    if (!inlineSons_) freeSonArray(sons_, arraySons());
    sons_ = nullptr;
    inlineSons_ = false;
    sonCount_ = sonCapacity_ = 0;
  }
  if (hasMarks_) {
    delete static_cast<Marks*>(markTable().erase(this));
    hasMarks_ = false;
  }
  if (hasCode_) {
    delete static_cast<CpppNameRec*>(codeTable().erase(this));
    hasCode_ = false;
  }
  if (!outermost) return;
  while (!queue.empty()) {
    CpppAst* s = queue.pop();
    // A queued son may have gone with another node in the meantime.
    if (CpppRegistry::isLive(s) && !s->shared && !s->permanent) delete s;
  }
  deletionQueue = nullptr;
}

// Skipping the sons saves a registry question and a read of memory far
// away per son. Measured (callgrind, Release, a 200-deep class chain whose
// 398 000 inherited-member objects have seven sons each): the run went from
// 1 518 M to 1 347 M instructions.
void CpppAst::releaseUnownedSons() {
  if (!sons_ || sonsLinked_) return;
  if (!inlineSons_) freeSonArray(sons_, arraySons());
  sons_ = nullptr;
  inlineSons_ = false;
  sonCount_ = sonCapacity_ = 0;
}

void CpppAst::useInlineSons(CpppAst** cells, int32_t capacity) {
  if (sons_) return;  // sons already placed keep their array
  sons_ = cells;
  sonCapacity_ = capacity;
  inlineSons_ = true;
}

void CpppAst::verboseReport(const char* text) {
  if (std::ostream* out = cpppVerbose()) *out << text << kindName << '\n';
}

// ---------------------------------------------------------------- sons

CpppAst* CpppAst::missingSon(int32_t index) {
  if (std::ostream* out = cpppVerbose())
    *out << "SEMERR: attempt to access son " << index << " of " << kindName << '\n';
  return EMPTY;
}

CpppTypeInfo* CpppAst::firstSonType() { return son(0)->asTypeInfo(); }

CpppAst_ClassDef* CpppAst::firstSonClassDef() { return son(0)->asClassDef(); }

CpppScope* CpppAst::thirdSonScope() { return sonCount_ > 2 ? sons_[2]->asScope() : nullptr; }

void CpppAst::iterateSons(CpppAstSonIter& iterator) { iterator.start(this); }

static bool isEmptyNode(const CpppAst* node) { return node == nullptr || node == EMPTY; }

CpppAst* CpppAst::addSon(CpppAst* node) {
  if (error) {
    deleteNode(node);
    return this;
  }
  if (isEmptyNode(node)) {
    verboseReport("SEMERR: Adding Empty tree node to ");
    return this;
  }
  if (node->error && !node->permanent) {
    markError();
    deleteNode(node);
    return this;
  }
  bool startSmall = sonCapacity_ == 0;
  if (sonCount_ >= sonCapacity_) growSons(sonCount_ + 1);
  if (!sons_ || sonCount_ >= arraySons()) widenSons(startSmall);
  sons_[sonCount_++] = node;
  if (!node->permanent) extendPositionFrom(node);
  return this;
}

CpppAst* CpppAst::addSon2(CpppAst* a, CpppAst* b) { return addSons({a, b}); }

CpppAst* CpppAst::addSon3(CpppAst* a, CpppAst* b, CpppAst* c) { return addSons({a, b, c}); }

CpppAst* CpppAst::addSon4(CpppAst* a, CpppAst* b, CpppAst* c, CpppAst* d) { return addSons({a, b, c, d}); }

CpppAst* CpppAst::addSon5(CpppAst* a, CpppAst* b, CpppAst* c, CpppAst* d, CpppAst* e) {
  return addSons({a, b, c, d, e});
}

// When the reserved room holds every node and none is empty or an erroneous
// temporary, the array is checked once and the sons placed directly; any
// other case takes addSon per node, with its reports and deletions. Every
// object is made with its four or seven sons this way (callgrind, a 200-deep
// class chain of 418 000 inherited members: addSon was 7 % of the run).
CpppAst* CpppAst::addSons(std::initializer_list<CpppAst*> nodes) {
  int32_t wanted = sonCount_ + static_cast<int32_t>(nodes.size());
  bool direct = !error && wanted <= sonCapacity_;
  for (CpppAst* node : nodes)
    if (isEmptyNode(node) || (node->error && !node->permanent)) direct = false;
  if (!direct) {
    for (CpppAst* node : nodes) addSon(node);
    return this;
  }
  while (arraySons() < wanted) widenSons(false);
  for (CpppAst* node : nodes) {
    sons_[sonCount_++] = node;
    if (!node->permanent) extendPositionFrom(node);
  }
  return this;
}

CpppAst* CpppAst::prependSon(CpppAst* node) {
  if (isEmptyNode(node)) return this;
  if (error) {
    deleteNode(node);
    return this;
  }
  if (node->error) {
    markError();
    deleteNode(node);
    return this;
  }
  bool startSmall = sonCapacity_ == 0;
  if (sonCount_ >= sonCapacity_) growSons(sonCount_ + 1);
  if (!sons_ || sonCount_ >= arraySons()) widenSons(startSmall);
  for (int32_t i = sonCount_; i > 0; --i) {
    sons_[i] = sons_[i - 1];
    relink(i);
  }
  sons_[0] = node;
  node->backLink = &sons_[0];
  sonsLinked_ = true;
  ++sonCount_;
  if (!node->permanent) extendPositionFrom(node);
  return this;
}

void CpppAst::setSon(int32_t index, CpppAst* node) {
  if (isEmptyNode(node)) {
    if (std::ostream* out = cpppVerbose())
      *out << "SEMERR: Replacing tree " << son(index)->kindName << " with EMPTY for " << kindName << '\n';
    return;
  }
  if (index < 0 || index >= sonCount_) {  // never write past the sons in use
    son(index);  // the verbose out-of-range report
    return;
  }
  CpppAst* old = sons_[index];
  if (old != node && CpppRegistry::isLive(old) && old->backLink == &sons_[index])
    old->backLink = nullptr;
  sons_[index] = node;
  node->backLink = &sons_[index];
  sonsLinked_ = true;
}

void CpppAst::removeSon(CpppAst* node) {
  for (int32_t i = 0; i < sonCount_; ++i) {
    if (sons_[i] == node) {
      removeSonAt(i);
      return;
    }
  }
}

void CpppAst::removeSonAt(int32_t index) {
  if (index < 0 || index >= sonCount_) return;
  CpppAst* removed = sons_[index];
  if (CpppRegistry::isLive(removed) && removed->backLink == &sons_[index])
    removed->backLink = nullptr;
  for (int32_t i = index; i + 1 < sonCount_; ++i) {
    sons_[i] = sons_[i + 1];
    relink(i);
  }
  sons_[--sonCount_] = nullptr;
}

void CpppAst::clearSons() {
  for (int32_t i = 0; i < sonCount_; ++i) {
    CpppAst* s = sons_[i];
    if (CpppRegistry::isLive(s) && s->backLink == &sons_[i]) s->backLink = nullptr;
    sons_[i] = nullptr;
  }
  sonCount_ = 0;
}

// The array of a reservation is made with the first son: a third of the
// nodes of a parse (names, literals) never get one.
void CpppAst::reserveSons(int32_t count, bool growableFlag) {
  if (!sons_) {
    if (count > sonCapacity_) sonCapacity_ = count;
    growable = growableFlag;
    return;
  }
  if (sonCapacity_ < count) resizeSons(count);  // exactly to count, without a report
  growable = growableFlag;
}

void CpppAst::growSons(int32_t wanted) {
  if (!growable) {
    if (std::ostream* out = cpppVerbose()) {
      *out << "ASTERR: attempt to add " << sonCount_ + 1 << " sons to " << kindName << " at ";
      beginPos.print(*out);
      *out << '\n';
    }
  }
  int64_t capacity = sonCapacity_ == 0 ? 4 : 2 * static_cast<int64_t>(sonCapacity_);
  while (capacity < wanted) capacity *= 2;
  resizeSons(static_cast<int32_t>(capacity > INT32_MAX ? INT32_MAX : capacity));
}

// Without an array yet, only the capacity changes: the first son makes it.
void CpppAst::resizeSons(int32_t capacity) {
  if (sons_) moveSons(capacity);
  sonCapacity_ = capacity;
}

// A node that reserved no sons (a list) gets an array with room for one son
// at first, doubled up to its capacity as sons come: most lists hold one
// son (a declaration's specifiers and declarators, a block's statements),
// and arrays of the full first capacity of four cost 5.5 MB of the
// 1.16 M-token parse. Other nodes get their reserved capacity at once. The
// steps stay within the pooled sizes; past them the array takes the whole
// capacity, so an array larger than a pooled cell always has the node's
// capacity.
// The first array is made without moveSons's walk over the sons: nine in
// ten arrays are a node's first (callgrind, 10k lines of overloads: 268 000
// of 303 000).
void CpppAst::widenSons(bool startSmall) {
  int32_t sons = sonCapacity_;
  int32_t held = sons_ ? arraySons() : 0;
  int32_t next = held == 0 ? (startSmall ? 1 : sons) : 2 * held;
  if (static_cast<std::size_t>(next) * sizeof(CpppAst*) <= CpppNodeCells::kLargestCell && next < sons) sons = next;
  if (!sons_) {
    sons_ = newSonArray(sons);
    inlineSons_ = false;
    return;
  }
  moveSons(sons);
}

int32_t CpppAst::arraySons() const {
  if (!sons_) return 0;
  if (inlineSons_) return sonCapacity_;
  if (static_cast<std::size_t>(sonCapacity_) * sizeof(CpppAst*) > CpppNodeCells::kLargestCell) return sonCapacity_;
  return static_cast<int32_t>(CpppSizedPool::ownerOf(sons_)->cellSize() / sizeof(CpppAst*));
}

void CpppAst::moveSons(int32_t arraySize) {
  CpppAst** grown = newSonArray(arraySize);
  for (int32_t i = 0; i < sonCount_; ++i) {
    CpppAst* s = sons_[i];
    grown[i] = s;
    if (CpppRegistry::isLive(s) && s->backLink == &sons_[i]) s->backLink = &grown[i];
  }
  if (sons_ && !inlineSons_) freeSonArray(sons_, arraySons());
  sons_ = grown;
  inlineSons_ = false;
}

void CpppAst::copyShape(CpppAst* fresh) {
  if (!isEmptyNode(fresh)) fresh->reserveSons(sonCapacity_, growable);
}

void CpppAst::sonArraySlotFix(int32_t index) {
  if (index >= 0 && index < sonCount_) relink(index);
}

void CpppAst::relink(int32_t index) {
  CpppAst* s = sons_[index];
  if (CpppRegistry::isLive(s)) s->backLink = &sons_[index];
  sonsLinked_ = true;
}

void CpppAst::markError() {
  for (int32_t i = 0; i < sonCount_; ++i) {
    CpppAst* s = sons_[i];
    if (isEmptyNode(s) || !CpppRegistry::isLive(s) || s->shared || s->permanent) continue;
    deleteNode(s);
  }
  clearSons();
  error = true;
}

void CpppAst::deleteNode(CpppAst* node) {
  if (!node || !CpppRegistry::isLive(node)) return;
  if (node->shared || node->permanent) return;
  delete node;
}

// ---------------------------------------------------------------- positions

void CpppAst::setPosition(const CpppPosition& position) {
  if (!position.empty()) beginPos = endPos = position;
}

void CpppAst::setPositionFrom(CpppAst* node) {
  if (isEmptyNode(node) || (node->beginPos.empty() && node->endPos.empty())) return;
  beginPos = endPos = CpppPosition();
  extendPositionFrom(node);
}

// A son mostly stands on its parent's line: `isBefore` answers one handle
// on both sides inline.
void CpppAst::extendPosition(const CpppPosition& position) {
  if (beginPos.empty() || position.isBefore(beginPos)) beginPos = position;
  if (endPos.isBefore(position)) endPos = position;
}

void CpppAst::extendPositionFrom(CpppAst* node) {
  if (isEmptyNode(node)) return;
  // A son standing on its parent's first and last lines changes neither.
  if (node->beginPos.sameHandle(beginPos) && node->endPos.sameHandle(endPos)) return;
  if (beginPos.empty()) {
    beginPos = node->beginPos;
    endPos = node->endPos;
    return;
  }
  if (!node->beginPos.empty() && node->beginPos.isBefore(beginPos)) beginPos = node->beginPos;
  if (endPos.isBefore(node->endPos)) endPos = node->endPos;
}

CpppAst* CpppAst::derivationToAccess(CpppAst* derivation) {
  if (derivation == CpppSpec::accessPublic) return CpppSpec::protectPublic;
  if (derivation == CpppSpec::accessProtected) return CpppSpec::protectProtected;
  if (derivation == CpppSpec::accessPrivate) return CpppSpec::protectPrivate;
  return CpppSpec::accessPublic;
}

// ---------------------------------------------------------------- base operations

CpppAst* CpppAst::newNode() { return EMPTY; }

void CpppAst::cOutputNode(CpppOutput&) {
  if (outputComplained) return;
  outputComplained = true;
  if (std::ostream* out = cpppVerbose()) *out << "OUTERR: Call CpppAstInfo::cOutputNode" << '\n';
}

// The browse pass keeps its own work stack: collectBrowse called while a
// walk runs puts the node on it, so the default, which hands every son to
// collectBrowse, never nests as deep as the tree.
namespace {
std::vector<CpppAst*>* browseWalk = nullptr;
}

void CpppAst::collectBrowse(CpppBrowseCollector& collector) {
  if (browseWalk) {
    browseWalk->push_back(this);
    return;
  }
  std::vector<CpppAst*> stack{this};
  browseWalk = &stack;
  while (!stack.empty()) {
    CpppAst* node = stack.back();
    stack.pop_back();
    if (node->error) continue;
    size_t mark = stack.size();
    node->collectBrowseInfo(collector);
    std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(mark), stack.end());  // sons in order
  }
  browseWalk = nullptr;
}

void CpppAst::collectBrowseInfo(CpppBrowseCollector& collector) {
  for (int32_t i = 0; i < sonCount_; ++i) sons_[i]->collectBrowse(collector);
}

std::string_view CpppAst::codeString() const {
  if (!hasCode_) return {};
  const auto* record = static_cast<const CpppNameRec*>(codeTable().find(this));
  return record->text ? record->text : "";
}

// An empty text leaves no record: it reads as the default.
void CpppAst::setCodeString(const std::string& text) {
  if (hasCode_) {
    delete static_cast<CpppNameRec*>(codeTable().erase(this));
    hasCode_ = false;
  }
  if (text.empty()) return;
  auto* record = new CpppNameRec(text.c_str());
  if (!record->text) {
    delete record;
    throw std::bad_alloc();
  }
  try {
    codeTable().insert(this, record);
  } catch (...) {
    delete record;
    throw;
  }
  hasCode_ = true;
}

bool CpppAst::qualProtection(CpppAst*) {
  if (std::ostream* out = cpppVerbose()) *out << "ERROR: call to qualProtection of CpppAst";
  return false;
}

CpppAst* CpppAst::getRefObject() { return nullptr; }

void CpppAst::setRefObject(CpppAst*) { verboseReport("INTERR: setRefObject called for "); }

CpppTypeInfo* CpppAst::getFunctionType() {
  verboseReport("SEMERR: getFunctionType called for ");
  return cpppState().hooks.undefinedType;
}

void CpppAst::semWrapTemporaries(CpppSemContext& context) {
  if (auto wrap = cpppState().hooks.wrapTemporaries) wrap(this, context);
}

bool CpppAst::isCall() { return false; }
bool CpppAst::isQualified() { return false; }
CpppAst* CpppAst::stripCasts() { return this; }
void CpppAst::printKind(std::ostream& out) { out << kindName; }
void CpppAst::printName(std::ostream&) {}
CpppAst* CpppAst::getSimpleName() { return nullptr; }
CpppAst_Specifier* CpppAst::asSpecifier() { return nullptr; }
CpppTypeInfo* CpppAst::asTypeInfo() { return nullptr; }
CpppScope* CpppAst::asScope() { return nullptr; }
CpppObjectInfo* CpppAst::asObjectInfo() { return nullptr; }
CpppTypeList* CpppAst::asTypeList() { return nullptr; }
CpppAst_FctDeclHead* CpppAst::asFctDeclHead() { return nullptr; }
CpppAst_FctDecl* CpppAst::asFctDecl() { return nullptr; }
CpppAst_ClassDef* CpppAst::asClassDef() { return nullptr; }
CpppIdent CpppAst::getIdentifier() { return CpppIdent(); }
void CpppAst::semPreAction(CpppSemContext&) {}
void CpppAst::semPostAction(CpppSemContext&) {}

void CpppAst::semCollectDeclSpec(CpppDeclInfo& record) {
  if (auto collect = cpppState().hooks.collectDeclSpec) collect(this, record);
}

void CpppAst::semFixDeclSpec(CpppDeclInfo&) { verboseReport("SEMERR: semFixDeclSpec called for "); }

int32_t CpppAst::isFctDecl() {
  verboseReport("SEMERR: isFctDecl called for ");
  return 0;
}

CpppObjectInfo* CpppAst::semDefine(CpppDeclInfo&) {
  verboseReport("SEMERR: semDefine called for ");
  return nullptr;
}

CpppTypeInfo* CpppAst::semTypeId(CpppScope*, bool) {
  verboseReport("SEMERR: semTypeId called for ");
  return cpppState().hooks.undefinedType;
}

void CpppAst::semLookupName(CpppScope*, CpppSemContext&, bool, bool) {}
CpppScope* CpppAst::semNameScope(CpppScope* contextScope) { return contextScope; }

CpppScope* CpppAst::semArgScope(CpppSemContext&) {
  verboseReport("SEMERR: semArgScope called for ");
  return nullptr;
}

bool CpppAst::isClassOrFriendSpec() { return false; }
void CpppAst::markClassDefinition() {}
CpppAst* CpppAst::makePrototypeDecl() { return EMPTY; }
CpppObjectInfo* CpppAst::getFctObject() { return nullptr; }

CpppAst* CpppAst::copyTree() {
  if (permanent) return this;
  CpppAst* copy = newNode();
  if (isEmptyNode(copy)) return this;
  return copyTreeInto(copy);
}

namespace {

// One node of a running copy: its sons are copied from index next on.
struct CopyStep {
  CpppAst* original;
  CpppAst* copy;
  int32_t next;
};

// The work stack of the copy that is running (null when none runs).
std::vector<CopyStep>* copyWork = nullptr;

}  // namespace

CpppAst::SeparateCopy::SeparateCopy() : saved_(copyWork) { copyWork = nullptr; }

CpppAst::SeparateCopy::~SeparateCopy() { copyWork = static_cast<std::vector<CopyStep>*>(saved_); }

// The copy walks the original in pre-order with a stack of (original, copy,
// next son): each son's copy is made by its own copyTree (which, inside the
// walk, only queues the son's sons), added to its parent's copy at once, and
// its sons are copied before the parent's next son.
CpppAst* CpppAst::copyTreeInto(CpppAst* copy) {
  copy->extendPositionFrom(this);
  if (int32_t word = semanticWord()) copy->setSemanticWord(word);
  if (sonCount_ == 0) return copy;
  if (copyWork) {
    copyWork->push_back({this, copy, 0});
    return copy;
  }
  std::vector<CopyStep> work;
  work.push_back({this, copy, 0});
  copyWork = &work;
  struct EndWalk {
    ~EndWalk() { copyWork = nullptr; }
  } endWalk;
  while (!work.empty()) {
    CopyStep& step = work.back();
    if (step.next >= step.original->sonCount_) {
      work.pop_back();
      continue;
    }
    CpppAst* s = step.original->sons_[step.next++];
    CpppAst* parent = step.copy;  // the step may move when the son's copy is queued
    CpppAst* c = s->copyTree();
    // A son that cannot be copied is now held by two parents: neither may
    // delete it, or the other would keep a dangling son.
    if (c == s && !s->permanent) s->setShared();
    parent->addSon(c);
  }
  return copy;
}

CpppTypeInfo* CpppAst::semExprType() {
  verboseReport("SEMERR: semExprType called for ");
  return cpppState().hooks.undefinedType;
}

CpppAst* CpppAst::semExprResolve(CpppResolveRequest&) {
  verboseReport("SEMERR: semExprResolve called for ");
  return this;
}

void CpppAst::semSetType(CpppTypeInfo*) { verboseReport("SEMERR: semSetType called for "); }
void CpppAst::semClearType() { verboseReport("SEMERR: semClearType called for "); }

CpppAst* CpppAst::semClassObject() {
  verboseReport("SEMERR: semClassObject called for ");
  return EMPTY;
}

CpppScope* CpppAst::semQualScope() { return nullptr; }

CpppTypeInfo* CpppAst::semNewType(CpppDeclInfo&, CpppAst*& dimension) {
  dimension = EMPTY;
  if (std::ostream* out = cpppVerbose()) {
    *out << "SEMERR: semNewType called for " << kindName << " at ";
    beginPos.print(*out);
    *out << '\n';
  }
  return cpppState().hooks.undefinedType;
}

CpppAst* CpppAst::semResultObject() { return EMPTY; }

bool CpppAst::getIntConstant(int32_t& value) {
  value = 0;
  return false;
}

bool CpppAst::getFloatConstant(double& value) {
  value = 0.0;
  return false;
}

int CpppAst::accessFromNamingClass(CpppScope*, CpppScope*, CpppTypeInfo*) {
  verboseReport("SEMERR: accessFromNamingClass called for ");
  return 2;
}

int CpppAst::accessibleThroughABaseClass(CpppScope*, CpppScope*, CpppTypeInfo*) {
  verboseReport("SEMERR: accessibleThroughABaseClass called for ");
  return 2;
}

void CpppAst::markNotAccessible() { verboseReport("SEMERR: markNotAccessible called for "); }
bool CpppAst::semCheckCast(CpppSemContext*) { return true; }

bool CpppAst::isConstant() {
  int32_t i;
  double d;
  bool known = false;
  if (this == EMPTY) return false;
  return getIntConstant(i) || getFloatConstant(d) || semConstValue(i, known);
}

bool CpppAst::semConstValue(int32_t& value, bool& known) {
  value = -1;
  known = false;
  return false;
}

bool CpppAst::isSizeof() { return false; }
void CpppAst::semMainFunction(CpppSemContext&) {}
bool CpppAst::isLvalue() { return false; }
bool CpppAst::isTestExpr() { return false; }
bool CpppAst::isStatement() { return false; }
CpppAst* CpppAst::castOperand() { return this; }
CpppScope* CpppAst::semScopeOf(CpppScope* scope) { return scope; }

// ---------------------------------------------------------------- tree walker

CpppRefListItem* CpppWalkerItem::clone(CpppRefListItem*& tailOut, int32_t& countOut) const {
  return cloneChainInto(new CpppWalkerItem(iterator), tailOut, countOut);
}

CpppTreeWalker::~CpppTreeWalker() {
  while (topIndex >= 0) pop();
}

void CpppTreeWalker::start(CpppAst* root) {
  while (topIndex >= 0) pop();
  auto* it = new CpppAstSonIter;
  it->node = root;  // not started: the first advance steps onto son 0
  push(it);
  next();
}

void CpppTreeWalker::next() {
  do advance();
  while (kindFilter && topIndex >= 0 && std::strcmp(currentNode()->kindName, kindFilter) != 0);
}

void CpppTreeWalker::push(CpppAstSonIter* iterator) {
  stack.insertAfter(stack.tail, new CpppWalkerItem(iterator));
  ++topIndex;
}

CpppAstSonIter* CpppTreeWalker::top() const {
  if (topIndex < 0) return nullptr;
  auto* item = static_cast<CpppWalkerItem*>(stack.at(topIndex));
  return item ? item->iterator : nullptr;
}

CpppAstSonIter* CpppTreeWalker::pop() {
  if (topIndex < 0) return nullptr;
  delete top();
  stack.removeAt(topIndex);
  --topIndex;
  return top();
}

bool CpppTreeWalker::isOnStack(CpppAst* node) const {
  // Every level is compared, so no node that is being walked is entered again.
  for (CpppRefListItem* e = stack.head; e; e = e->next)
    if (static_cast<CpppWalkerItem*>(e)->iterator->node == node) return true;
  return false;
}

void CpppTreeWalker::advance() {
  while (topIndex >= 0) {
    CpppAstSonIter* it = top();
    if (it->index < 0) {
      it->next();
      return;
    }
    if (!it->more()) {
      while (topIndex >= 0) {
        CpppAstSonIter* t = top();
        t->next();
        if (t->more()) return;
        pop();
      }
      return;
    }
    CpppAst* current = it->current();
    if (filter && filter(current) && current->sonCount() >= 1 && !isOnStack(current)) {
      auto* inner = new CpppAstSonIter;
      inner->start(current);
      push(inner);
      return;
    }
    it->next();
    if (it->more()) return;
  }
}

CpppAst* CpppTreeWalker::currentNode() const {
  CpppAstSonIter* it = top();
  return it && it->more() ? it->current() : EMPTY;
}

CpppAst* CpppTreeWalker::currentParent() const {
  CpppAstSonIter* it = top();
  return it && it->node ? it->node : EMPTY;
}
