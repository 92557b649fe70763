// The conversion match record: how well one argument type converts to one
// parameter type (filled by the type ranking), and, for a whole argument
// list, the worst kind over its positions with the conversions to apply at
// each position (folded by argument matching). Records are small values;
// the conversions they carry live in a chain of counted chunks, one per
// parameter position, shared between copies.
#pragma once

#include <cstdint>

class CpppAst;
class CpppAst_Object_Function;
class CpppObjectInfo;
class CpppResolveRequest;
class CpppTypeInfo;

// One chunk of a match's conversion chain: the conversions of one
// parameter position, in the order they are applied.
class CpppMatchList {
 public:
  static constexpr int32_t kCapacity = 16;

  // A share of the chunk (its count + 1), or a new empty chunk for none.
  static CpppMatchList* share(CpppMatchList* chunk);
  // Count - 1; at 0 the rest of the chain is released and the chunk freed.
  // The chain is released by a loop, so its length sets no depth.
  static void release(CpppMatchList* chunk);

  // Appends the pair; a missing item is ignored.
  void push(CpppAst* item, CpppAst* datum);
  // Pushes each pair of the other chunk in order (never the chunk itself).
  void merge(CpppMatchList* other);
  // A share of the other (or a new empty chunk) becomes the next of the
  // chain's last chunk; the new last chunk. The walk to the last chunk
  // starts at `from` when given (a chunk of this chain).
  CpppMatchList* appendChain(CpppMatchList* other, CpppMatchList* from = nullptr);
  // Chunk number `position` of the chain, or null.
  CpppMatchList* at(int32_t position);

  int32_t refCount = 1;            // records and chunks holding this one
  int32_t count = 0;               // pairs in use
  CpppAst* items[kCapacity] = {};  // the "convert" built-in or a converting function
  CpppAst* data[kCapacity] = {};   // the target type of the item
  CpppMatchList* next = nullptr;   // the next parameter position's chunk
  bool overflowed = false;         // a pair beyond the capacity was dropped

 private:
  CpppMatchList() = default;
  ~CpppMatchList() = default;
};

// The ranking fields of a match, without its conversions: what two
// matches are compared by.
struct CpppRank {
  int32_t kind = 11;
  int32_t count = 0;
  int32_t value = 0;
  int32_t subRank = 0;

  // -1 this one is better, 1 the other is, 0 neither.
  int32_t compare(const CpppRank& other, bool useCount) const;
};

class CpppMatch {
 public:
  // Kinds: 0 exact, 1 counts as exact, 2..5 usable at rising cost, 6 through
  // a user conversion, 7 into an ellipsis, 8 unusable (an rvalue for a
  // reference not to const; the conversions are kept), 9 ambiguous, 10 no
  // conversion, 11 nothing matched yet.
  CpppMatch() = default;
  explicit CpppMatch(int32_t kind);
  CpppMatch(const CpppMatch& other);
  CpppMatch& operator=(const CpppMatch& other);
  // A move takes the other's list instead of sharing it: the rankings pass
  // their records from frame to frame, and a vector of records that grows
  // moves them.
  // Inline, as the destructor: the rankings move and drop records by the
  // hundred thousand, and most hold no list.
  CpppMatch(CpppMatch&& other) noexcept : list(other.list) {
    copyFields(other);
    other.list = nullptr;
    other.last = nullptr;
  }
  CpppMatch& operator=(CpppMatch&& other) noexcept {
    if (this == &other) return *this;
    copyFields(other);
    CpppMatchList* old = list;
    list = other.list;
    other.list = nullptr;
    other.last = nullptr;
    if (old) CpppMatchList::release(old);
    return *this;
  }
  ~CpppMatch() {
    if (list) CpppMatchList::release(list);
  }

  // Kind and value; a function (other than for kinds 0, 9..11) starts a
  // one-chunk list with (function, the return type of its type).
  void set(int32_t kind, int32_t value = 0, CpppObjectInfo* function = nullptr);
  // Kind and value; kinds 1..5, 7 and 8 start a one-chunk list with the
  // "convert" built-in and the parameter type.
  void setKind(int32_t kind, int32_t value, CpppTypeInfo* parameterType);
  // Folds an alternative result for the same argument into this one.
  void combine(const CpppMatch& other);
  // Adds the next parameter position's match to a whole list's record.
  void accumulate(const CpppMatch& other);
  // -1 this one is better, 1 the other is, 0 neither.
  int32_t compare(const CpppMatch& other, bool useCount) const { return rank().compare(other.rank(), useCount); }
  CpppRank rank() const { return {kind, count, value, subRank}; }

  // The argument rewritten by the conversions recorded for the position;
  // the argument itself when there are none.
  CpppAst* applyConversion(CpppAst* argument, int32_t position, CpppResolveRequest& request, bool flag);
  // The converted operand at an operand index (thin form for operator and
  // call resolution).
  CpppAst* convertOperand(CpppAst* operand, int32_t index, CpppResolveRequest& request, bool flag);
  // The first recorded position is not applied (the object argument of a
  // member call, which the call converts itself).
  void dropFirstConversion();

  // True for the kinds that end the matching of an argument list.
  bool unusable() const { return kind >= 8 && kind <= 11; }
  // Whether the first user conversion recorded goes through an explicit
  // constructor (which only a direct initialisation may use).
  bool throughExplicitConstructor() const;
  // Whether any user conversion recorded goes through an explicit
  // constructor (an argument list that an implicit conversion cannot take).
  bool anyExplicitConstructor() const;
  // Whether that first user conversion is a constructor (rather than a
  // conversion function).
  bool throughConstructor() const;

  int32_t kind = 11;
  int32_t count = 0;
  int32_t value = 0;
  int32_t subRank = 0;
  CpppMatchList* list = nullptr;
  int32_t skipped = 0;  // leading positions that applyConversion leaves alone
  // Set by the caller before a ranking: a direct initialisation (T(x), a
  // cast), whose converting constructors include the explicit ones.
  bool explicitConstructors = false;
  // Set by the caller before a ranking: the truth test of a condition, where
  // a class value also converts through a conversion function to a pointer,
  // which is then tested against null.
  bool booleanContext = false;
  // A chunk of the chain at or before its end, where accumulate starts its
  // walk: a list of n positions is built in O(n), not O(n^2).
  CpppMatchList* last = nullptr;

 private:
  // Every field but the list, from other.
  void copyFields(const CpppMatch& other) {
    kind = other.kind;
    count = other.count;
    value = other.value;
    subRank = other.subRank;
    skipped = other.skipped;
    explicitConstructors = other.explicitConstructors;
    booleanContext = other.booleanContext;
    last = other.last;
  }
  // The first converting function recorded, or null.
  CpppAst_Object_Function* firstUserConversion() const;
  // Releases the list, stores kind and value, and starts a one-pair list
  // unless the kind keeps none or there is no item.
  void startList(int32_t kind, int32_t value, CpppAst* item, CpppAst* datum);
};

// The built-in "convert" function object that names a built-in conversion
// in a conversion list. The unit's built-in declarations set it; the end of
// a translation unit clears it.
CpppObjectInfo*& convertBuiltin();
