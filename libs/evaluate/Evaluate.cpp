// The element of one watch text and the change parser. SetWatchString
// checks the text without reading memory (names, types, syntax); each
// FormatValue evaluates it again with the reads, so a kept element shows
// the target as it is now. Calculate evaluates a typed new value as a
// constant expression and turns it into the bytes of the element's type:
// an integer must fit the signed or the unsigned reading of its size, a
// bit is 0 or 1, a float is written as the element's float.
#include "libs/evaluate/Evaluate.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "debug/loader/Loader.h"
#include "libs/evaluate/Format.h"
#include "libs/evaluate/Parser.h"
#include "libs/evaluate/TypeView.h"

using evaluate::Cat;
using evaluate::Failure;
using evaluate::Outcome;

namespace {

void Copy(const std::string& text, char* out) {
  std::size_t n = std::min<std::size_t>(text.size(), 255);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// A pointer that a change can write: one or two bytes (a three-byte
// generic pointer's byte order is not known to the type queries).
bool WritablePointer(const evaluate::ValType& type) { return !type.madePointer && (type.size == 1 || type.size == 2); }

}  // namespace

EvalWatchInspectElement::EvalWatchInspectElement() = default;
EvalWatchInspectElement::~EvalWatchInspectElement() = default;

int EvalWatchInspectElement::SetWatchString(char* expression) {
  text_ = expression != nullptr ? std::string(expression, strnlen(expression, evaluate::kMaxText + 1)) : "";
  checked_ = std::make_unique<Outcome>(evaluate::Evaluate(text_, {false, false}));
  return checked_->failure == Failure::None ? 1 : 0;
}

void EvalWatchInspectElement::FormatValue(char* text, int* result, int) {
  std::string out;
  int code = EC_FAIL;
  if (checked_ == nullptr) {
    out = "<syntax error at 0>";
  } else if (checked_->failure != Failure::None) {
    out = evaluate::FailureText(*checked_);
    code = checked_->code;
  } else {
    Outcome now = evaluate::Evaluate(text_, {true, false});
    if (now.failure != Failure::None) {
      out = evaluate::FailureText(now);
      code = now.code;
    } else {
      out = evaluate::FormatValueText(now.value, code);
    }
  }
  if (text != nullptr) Copy(out, text);
  if (result != nullptr) *result = code;
}

int EvalWatchInspectElement::CanChange() {
  if (checked_ == nullptr || checked_->failure != Failure::None) return 0;
  const evaluate::Value& v = checked_->value;
  if (!v.lvalue || v.constant || v.bit >= 0) return 0;
  switch (v.type.cat) {
    case Cat::Integer:
    case Cat::Bit:
    case Cat::Float:
      return 1;
    case Cat::Pointer:
      return WritablePointer(v.type) ? 1 : 0;
    default:
      return 0;
  }
}

int TChangeParserClass::Calculate(char* text, EvalValueStruct* value, EvalWatchInspectElement* element,
                                  AddressInfo& where) {
  if (text == nullptr || value == nullptr || element == nullptr || element->CanChange() == 0) return 0;
  // The place as the target's memory gives it now (through pointers).
  const Outcome place = evaluate::Evaluate(element->Text(), {true, false});
  if (place.failure != Failure::None) return 0;
  const evaluate::Value& target = place.value;
  Outcome typed = evaluate::Evaluate(std::string(text, strnlen(text, evaluate::kMaxText + 1)), {false, true});
  if (typed.failure != Failure::None || !typed.value.constant) return 0;
  const evaluate::Value& v = typed.value;
  const bool isInteger = v.type.cat == Cat::Integer || v.type.cat == Cat::Bit;
  EvalValueStruct out{};
  const evaluate::ValType& type = target.type;
  if (type.cat == Cat::Float) {
    if (!isInteger && v.type.cat != Cat::Float) return 0;
    double d = isInteger ? static_cast<double>(v.i) : v.f;
    out.typeIndex = type.ref.id;
    out.length = static_cast<uint16_t>(type.size);
    if (type.size == 4) {
      if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return 0;
      float f = static_cast<float>(d);
      std::memcpy(out.bytes, &f, 4);
    } else if (type.size == 8) {
      std::memcpy(out.bytes, &d, 8);
    } else {
      return 0;
    }
  } else {
    if (!isInteger) return 0;
    if (type.cat == Cat::Bit) {
      if (v.i != 0 && v.i != 1) return 0;
      out.typeIndex = type.ref.id;
      out.length = 1;
      out.bytes[0] = static_cast<unsigned char>(v.i);
    } else {
      const uint32_t size = type.size;
      if (size == 0 || size > 4) return 0;
      const int64_t low = -(int64_t{1} << (size * 8 - 1));
      const int64_t high = (int64_t{1} << (size * 8)) - 1;
      if (v.i < low || v.i > high) return 0;
      if (type.cat == Cat::Pointer) {
        // A pointer is written as the unsigned integer of its size.
        out.typeIndex = evaluate::IntegerType(size, false).ref.id;
      } else {
        out.typeIndex = type.ref.id;
      }
      out.length = static_cast<uint16_t>(size);
      const uint64_t raw = static_cast<uint64_t>(v.i);
      for (uint32_t n = 0; n < size; ++n) out.bytes[n] = static_cast<unsigned char>(raw >> (8 * n));
    }
  }
  *value = out;
  where.address = target.address;
  where.space = target.space;
  return 1;
}
