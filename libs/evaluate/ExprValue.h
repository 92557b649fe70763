// The evaluator's values and types. A type is a type-table id with how far
// an expression went into it (array dimensions taken, pointer levels
// dereferenced), classified through the loader's queries; a value is a
// place in target memory (an lvalue) or a number, float or address.
#pragma once

#include <cstdint>
#include <string>

#include "common/DebugRecords.h"

namespace evaluate {

enum class Cat {
  None,     // no usable type
  Integer,  // integer or bit field (byte symbols of untyped programs too)
  Float,
  Bit,
  Pointer,
  Array,
  Struct,   // struct or union
  Code,     // function, code label or line
};

// A table type; `level` counts array dimensions taken or pointer levels
// dereferenced into it.
struct TypeRef {
  uint16_t id = 0;
  uint8_t level = 0;
};

struct ValType {
  Cat cat = Cat::None;
  TypeRef ref;             // the table type (a made pointer has none)
  uint32_t size = 0;       // bytes; 1 for a bit
  bool isSigned = false;
  bool isChar = false;     // char or unsigned char: shown with its character
  bool byteSymbol = false; // the untyped byte of a symbol without type: indexes as bytes
  bool madePointer = false;  // made by & or a cast, not read from the table
  TypeRef target;          // pointer: what it points to; array: the element
  uint32_t count = 0;      // array: elements of this dimension
};

struct Value {
  ValType type;
  // An lvalue's place; `bit` selects one bit of a byte that has no bit address.
  bool lvalue = false;
  LOCATE space = LOC_NONE;
  uint32_t address = 0;
  int bit = -1;
  // An rvalue: integer (i), float (f), or address (pointers, code).
  bool constant = false;   // a literal expression, no storage read
  int64_t i = 0;
  double f = 0;
  uint32_t pointAddress = 0;
  LOCATE pointSpace = LOC_NONE;
};

enum class Failure {
  None,
  Syntax,    // "<syntax error at N>"
  NoSymbol,  // "<no symbol NAME>"
  Read,      // "<cannot read>"
  Running,   // "<running>"
};

// What evaluating a text gave.
struct Outcome {
  Failure failure = Failure::None;
  std::size_t position = 0;  // of a syntax error
  std::string name;          // of a missing symbol
  int code = 0;              // ERRORCODE of the failure
  Value value;
};

}  // namespace evaluate
