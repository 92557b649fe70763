// libevaluate.so: the expression evaluator of the debugger's watch and
// variables windows. An element takes one watch text ("pts[1].y",
// "ACC.3", "*(unsigned int xdata *)&level", "#pulse#27", "X:0x9"), writes
// its value text and tells whether it can be written; the change parser
// turns a typed new value into the bytes of the element's type.
//
// Everything the evaluator knows of symbols, types and memory it asks
// through the loader's exported queries, on the access object and type
// table registered with SetAccessPtr; without them every text is an error.
// Outsiders include only this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "debug/loader/TypeTable.h"

// A converted value: the type index and length of what is to be written,
// then its bytes in host order (the type table puts them in target order).
struct EvalValueStruct {
  uint16_t typeIndex;      // type table id of the value
  uint16_t length;         // bytes to write
  unsigned char bytes[8];  // host order, low byte first
};
static_assert(sizeof(EvalValueStruct) == 12 && offsetof(EvalValueStruct, bytes) == 4, "EvalValueStruct layout");

namespace evaluate {
struct Outcome;
}

class EvalWatchInspectElement {
 public:
  EvalWatchInspectElement();
  EvalWatchInspectElement(const EvalWatchInspectElement&) = delete;
  EvalWatchInspectElement& operator=(const EvalWatchInspectElement&) = delete;
  virtual ~EvalWatchInspectElement();

  // 1 when the text parses and its names resolve; the text is kept for
  // FormatValue and Calculate.
  virtual int SetWatchString(char* expression);
  // The value text (at most 255 characters and a zero) into text, which
  // holds 256 bytes; result 0, or the ERRORCODE of the failure, whose text
  // ("<no symbol NAME>", "<syntax error at N>", "<cannot read>",
  // "<running>") is written instead. The flags are not used.
  virtual void FormatValue(char* text, int* result, int flags);
  // 1 for a scalar lvalue: an integer, bit, bit field, float or pointer in
  // target memory.
  virtual int CanChange();

  const std::string& Text() const { return text_; }
  // What the last check of the text found (null before SetWatchString).
  const evaluate::Outcome* Checked() const { return checked_.get(); }

 private:
  std::string text_;
  std::unique_ptr<evaluate::Outcome> checked_;
};

class TChangeParserClass {
 public:
  // True when text is a constant expression that fits the type of the
  // element (which must be able to change): value gets the type index, the
  // length and the bytes, where the element's place. Nothing is filled
  // otherwise.
  int Calculate(char* text, EvalValueStruct* value, EvalWatchInspectElement* element, AddressInfo& where);
};
