// The evaluator's view of the session: types classified through the
// loader's type queries, the predefined types it makes values of, and the
// reads of scalars, elements and members in target memory.
#pragma once

#include <cstdint>

#include "libs/evaluate/ExprValue.h"

namespace evaluate {

// Ids of the predefined types values are made of; ok is false without a
// registered type table.
struct BasicIds {
  bool ok = false;
  uint16_t intId = 0, uintId = 0, longId = 0, ulongId = 0;
  uint16_t charId = 0, ucharId = 0, floatId = 0, bitId = 0, byteId = 0;
};
BasicIds Basics();

ValType Classify(TypeRef ref);
// The type of an integer constant or result of `size` bytes.
ValType IntegerType(uint32_t size, bool isSigned);
ValType FloatType();

// The place of element `index` of an array lvalue, of the byte `index`
// after a byte symbol, or of the target `index` of a pointer rvalue.
Value ElementAt(const Value& base, int64_t index);
// Member n (from 1) of a struct lvalue; false when there is none.
bool MemberAt(const Value& base, unsigned n, Value& member);

// Reads an lvalue's scalar into an rvalue (integers sign-extended from
// their size, bits 0 or 1, pointers their address and space, arrays their
// first element's address); the read's ERRORCODE, 0 when it worked. With
// read false nothing is read and the value is 0.
int Load(const Value& value, Value& out, bool read);

// Truncates and extends i to the integer type's size and sign.
int64_t FitInteger(int64_t i, const ValType& type);

}  // namespace evaluate
