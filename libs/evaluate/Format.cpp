// Value texts: integers "0x%X" of the raw value (as the engine's tool
// prints them), a negative signed value with " (-N)", a printable char
// with its character; bits "0x0"/"0x1"; floats "%g"; pointers, code
// addresses and lines as the loader's PrintAddress writes them ("X:0x4");
// arrays "{a, b, ...}" of their first 16 elements, structs "{x=a, y=b}",
// two levels deep. The walk over nested arrays and structs is bounded by
// the level limit, so no type shape makes it deep.
#include "libs/evaluate/Format.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "debug/loader/Loader.h"
#include "libs/evaluate/TypeView.h"

namespace evaluate {

namespace {

constexpr std::size_t kTextLimit = 255;

std::string ScalarText(const Value& v) {
  char text[64];
  switch (v.type.cat) {
    case Cat::Bit:
      return v.i != 0 ? "0x1" : "0x0";
    case Cat::Float:
      std::snprintf(text, sizeof text, "%g", v.f);
      return text;
    case Cat::Pointer:
    case Cat::Code: {
      char address[256] = {};
      PrintAddress(v.pointAddress, v.pointSpace, address);
      return address;
    }
    case Cat::Integer: {
      const unsigned bits = v.type.size >= 8 ? 64 : v.type.size * 8;
      const uint64_t raw = bits >= 64 ? static_cast<uint64_t>(v.i) : static_cast<uint64_t>(v.i) & ((uint64_t{1} << bits) - 1);
      std::string out;
      std::snprintf(text, sizeof text, "0x%" PRIX64, raw);
      out = text;
      if (v.type.isSigned && v.i < 0) {
        std::snprintf(text, sizeof text, " (%" PRId64 ")", v.i);
        out += text;
      }
      if (v.type.isChar && raw >= 0x20 && raw < 0x7F) {
        out += " '";
        out += static_cast<char>(raw);
        out += "'";
      }
      return out;
    }
    default:
      return "?";
  }
}

// Appends the text of v; false after a failed read (code set). Stops
// adding once the text is past the limit.
bool Append(const Value& v, int level, std::string& out, int& code) {
  if (v.type.cat == Cat::Array || v.type.cat == Cat::Struct) {
    if (level >= kLevelsShown) {
      out += "{...}";
      return true;
    }
    out += "{";
    if (v.type.cat == Cat::Array) {
      const uint32_t shown = std::min<uint32_t>(v.type.count, kElementsShown);
      for (uint32_t n = 0; n < shown && out.size() <= kTextLimit; ++n) {
        if (n != 0) out += ", ";
        if (!Append(ElementAt(v, n), level + 1, out, code)) return false;
      }
      if (v.type.count > shown) out += ", ...";
    } else {
      for (uint32_t n = 1; n <= v.type.count && out.size() <= kTextLimit; ++n) {
        Value member;
        if (!MemberAt(v, n, member)) break;
        if (n != 1) out += ", ";
        char name[kTypeNameLength] = {};
        if (ImpRetStructElemName(v.type.ref.id, name, static_cast<int>(n)) == 1 && name[0] != '\0') {
          name[sizeof name - 1] = '\0';
          out += name;
          out += "=";
        }
        if (!Append(member, level + 1, out, code)) return false;
      }
    }
    out += "}";
    return true;
  }
  Value r;
  code = Load(v, r, true);
  if (code != EC_OK) return false;
  out += ScalarText(r);
  return true;
}

}  // namespace

std::string CutText(std::string text) {
  if (text.size() > kTextLimit) {
    text.resize(kTextLimit - 3);
    text += "...";
  }
  return text;
}

std::string FormatValueText(const Value& value, int& code) {
  std::string out;
  code = EC_OK;
  if (!Append(value, 0, out, code)) return code == EC_NOACCESS ? "<running>" : "<cannot read>";
  return CutText(out);
}

std::string FailureText(const Outcome& outcome) {
  switch (outcome.failure) {
    case Failure::Syntax: return "<syntax error at " + std::to_string(outcome.position) + ">";
    case Failure::NoSymbol: return CutText("<no symbol " + outcome.name + ">");
    case Failure::Running: return "<running>";
    case Failure::Read: return "<cannot read>";
    case Failure::None: break;
  }
  return "";
}

}  // namespace evaluate
