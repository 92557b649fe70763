// The built-in operator functions and the table that keeps one object per
// operator and operand types. Overload resolution treats a built-in
// operator like a function: getBuiltinOperator finds or makes the function
// object for an operator name node and its operand types, and the memo
// table (open addressing, keyed by the three identities) answers the next
// request for the same combination with the same object. The table is
// reset before every translation unit; declareBuiltins makes the unit's
// fixed built-ins (the memory functions of new and delete, and the
// "convert" and "error" placeholders).
//
// Keys are pointer-sized and each is mixed into the hash on its own
// (cpppWordHash), so aligned node addresses do not collide.
#pragma once

#include <cstdint>

#include "Converter/frontend/HashTable.h"

class CpppAst;
class CpppObjectInfo;
class CpppSemContext;
class CpppTypeInfo;

// One entry: the operator name node and the two operand types (the second
// the undefined type for a unary operator), and the function object.
struct CpppMemoSlot : CpppHashRecord {
  uint32_t hash() const override;
  bool used = false;
  bool hasValue = false;
  const void* key1 = nullptr;  // the operator name node
  const void* key2 = nullptr;  // the first operand type
  const void* key3 = nullptr;  // the second operand type
  CpppObjectInfo* value = nullptr;
};

class CpppMemoTable : public CpppSlotTable<CpppMemoSlot> {
 public:
  explicit CpppMemoTable(int32_t capacity) : CpppSlotTable<CpppMemoSlot>(capacity) {}

  // Frees the entries, clears the counters and starts again with room for
  // that many entries.
  void reset(int32_t capacity);
  // True when an entry with the three keys exists; value gets its object.
  bool find(const void* key1, const void* key2, const void* key3, CpppObjectInfo*& value);
  void insert(const void* key1, const void* key2, const void* key3, CpppObjectInfo* value);

  // Lookups and the slots they looked at (the benchmark's probe count).
  int64_t lookups = 0;
  mutable int64_t probes = 0;

  // The one table of the translator (64 entries at load).
  static CpppMemoTable& instance();

 protected:
  bool matches(int32_t index, const CpppHashRecord& key) const override;
};

namespace CpppBuiltins {

// The built-in function object for the operator, operand types and result
// type (second the undefined type for a unary operator); made and entered
// in the memo table on first request, declared in the root scope when
// declare is set.
CpppObjectInfo* getBuiltinOperator(CpppAst* operatorName, CpppTypeInfo* first, CpppTypeInfo* second,
                                   CpppTypeInfo* result, bool declare, CpppSemContext* context);
CpppObjectInfo* makeBuiltinOperator(CpppAst* operatorName, CpppTypeInfo* first, CpppTypeInfo* second,
                                    CpppTypeInfo* result, bool declare, CpppSemContext* context);

// The unit's fixed built-ins and shared nodes, made by the first context of
// a translation unit (later contexts of the same unit find them).
void declareBuiltins(CpppSemContext* context);

// The built-ins declareBuiltins made for the running unit (null before).
CpppObjectInfo* errorOperator();
CpppObjectInfo* convertOperator();
CpppObjectInfo* newOperator();
CpppObjectInfo* newArrayOperator();
CpppObjectInfo* deleteOperator();
CpppObjectInfo* deleteArrayOperator();
// The shared "SizeofType" node of sizeof(int), made once for the library.
CpppAst* sizeofInt();

// The end of a translation unit: forgets the unit's built-ins.
void forgetUnitBuiltins();
// The unload of the library: also the shared sizeof(int) node.
void forgetAll();

}  // namespace CpppBuiltins
