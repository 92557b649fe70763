// A recursive-descent parser that evaluates as it parses. The grammar:
//
//   expression := unary (('+' | '-') unary)*
//   unary      := ('*' | '&' | '-' | '~') unary | '(' type ')' unary | postfix
//   postfix    := primary ('[' expression ']' | '.' NAME | '.' DIGIT | '->' NAME)*
//   primary    := NUMBER | FLOAT | CHAR | '(' expression ')' | '#' [MODULE '#'] N
//               | LETTER ':' NUMBER | NAME
//   type       := (KEYWORD+ | 'struct' TAG | 'union' TAG | TYPENAME) [SPACE] ['*']
//
// Names, registers, lines, places and type names are all asked of the
// loader's queries. Every level of nesting counts against kMaxNesting, so
// the recursion is bounded whatever the text; each character is looked at
// a bounded number of times, so time is linear in the text.
#include "libs/evaluate/Parser.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "debug/loader/Loader.h"
#include "libs/evaluate/TypeView.h"

namespace evaluate {

namespace {

// The cast to unsigned char is needed because isalpha and isdigit are undefined for negative char
// values, which bytes above 0x7F can be.
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$'; }
bool IsNameChar(char c) { return IsNameStart(c) || std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// A float an integer cast can take: finite and within 64 bits (C leaves
// the rest undefined; the cast is refused).
bool FloatFitsInteger(double f) { return std::isfinite(f) && f > -9.2e18 && f < 9.2e18; }

// A double as a float; beyond the float's range it becomes infinite.
double ToFloat(double d) {
  // The range test comes before the cast because converting a double beyond the float's range is
  // undefined in C++. NaN and infinities skip the test and pass through the cast.
  if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) return d > 0 ? HUGE_VAL : -HUGE_VAL;
  return static_cast<float>(d);
}

// The space of a cast's space word; LOC_NONE when the word is none.
LOCATE SpaceWord(const std::string& word) {
  // Searching from position 0 only tests the prefix, so "__xdata" and "xdata" give the same space.
  std::string w = word.rfind("__", 0) == 0 ? word.substr(2) : word;
  if (w == "data") return LOC_DATA;
  if (w == "idata") return LOC_IDATA;
  if (w == "pdata") return LOC_PDATA;
  if (w == "xdata") return LOC_XDATA;
  if (w == "code") return LOC_CODE;
  return LOC_NONE;
}

// One parse of one text. The methods share the cursor pos_, the nesting count and outcome_. Each
// parsing step returns false once a failure is in outcome_, and its caller must return at once
// without touching the value. Values travel through reference parameters: a primary fills one, and
// suffixes and operators replace it in place. An lvalue stays a place until an operator needs its
// number and calls Rvalue.
class Parser {
 public:
  Parser(const std::string& text, Options options) : text_(text), options_(options) {}

  Outcome Run() {
    // Callers that cut their input at kMaxText + 1 characters rely on this test: the one extra
    // character is what shows that the text was too long.
    if (text_.size() > kMaxText) return Fail(kMaxText);
    Skip();
    if (pos_ == text_.size()) return Fail(pos_);
    Value value;
    if (!Expression(value)) return outcome_;
    Skip();
    // Whatever the grammar could not use is an error, so "1 2" fails at position 2 instead of
    // giving 1.
    if (pos_ != text_.size()) return Fail(pos_);
    outcome_.value = value;
    return outcome_;
  }

 private:
  // ---- failures ----
  Outcome Fail(std::size_t at) {
    SyntaxError(at);
    return outcome_;
  }
  bool SyntaxError(std::size_t at) {
    // The first failure wins, because outer levels may report again on the way out. In "X:0x"
    // Number fails at 4 where the digits are missing, and Place's later report at 2 is ignored.
    if (outcome_.failure == Failure::None) {
      outcome_.failure = Failure::Syntax;
      outcome_.position = at;
      outcome_.code = EC_FAIL;
    }
    return false;
  }
  bool NoSymbol(const std::string& name) {
    outcome_.failure = Failure::NoSymbol;
    outcome_.name = name;
    outcome_.code = 20;
    return false;
  }
  bool ReadError(int code) {
    outcome_.failure = code == EC_NOACCESS ? Failure::Running : Failure::Read;
    // A failure must not carry code 0, since FormatValue hands the code on as the result and 0
    // means success there.
    outcome_.code = code != 0 ? code : EC_FAIL;
    return false;
  }
  // The rvalue of v; false after a failed read.
  bool Rvalue(const Value& v, Value& out) {
    // options_.read is handed on to Load, so one grammar serves both the check of a text and its
    // display.
    int e = Load(v, out, options_.read);
    return e == EC_OK || ReadError(e);
  }

  // ---- scanning ----
  void Skip() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  // Blanks are skipped even when the character does not match, so an error reported at pos_ after
  // a failed Accept points at the next token, not at the blank before it.
  bool Peek(char c) {
    Skip();
    return pos_ < text_.size() && text_[pos_] == c;
  }
  bool Accept(char c) {
    if (!Peek(c)) return false;
    ++pos_;
    return true;
  }
  // Skips no blanks and may return an empty string, leaving pos_ where it was. It also takes a
  // leading digit, so callers that need a proper name test the first character themselves.
  std::string Name() {
    std::size_t start = pos_;
    while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }
  // Callers lower depth_ again only when they succeed. After a failure the whole parse ends, so
  // the count left over does not matter.
  bool Enter() {
    if (++depth_ > kMaxNesting) return SyntaxError(pos_);
    return true;
  }

  // ---- expression := unary (('+' | '-') unary)* ----
  bool Expression(Value& result) {
    // The loop folds each operand into result, which makes the operators left-associative:
    // "10-3-2" becomes 7, then 5.
    if (!Unary(result)) return false;
    for (;;) {
      Skip();
      if (pos_ >= text_.size() || (text_[pos_] != '+' && text_[pos_] != '-')) break;
      if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '>') break;
      const char op = text_[pos_];
      // The operator's position is kept so that operands of unsuitable types are reported there
      // and not at the end of the right operand.
      const std::size_t at = pos_++;
      Value right;
      if (!Unary(right)) return false;
      if (!Additive(op, at, result, right)) return false;
    }
    return true;
  }

  bool Additive(char op, std::size_t at, Value& left, const Value& rightIn) {
    Value a, b;
    if (!Rvalue(left, a) || !Rvalue(rightIn, b)) return false;
    const bool aInt = a.type.cat == Cat::Integer || a.type.cat == Cat::Bit;
    const bool bInt = b.type.cat == Cat::Integer || b.type.cat == Cat::Bit;
    const bool aNum = aInt || a.type.cat == Cat::Float;
    const bool bNum = bInt || b.type.cat == Cat::Float;
    Value r;
    // Only a sum of two constants is a constant, and Calculate accepts nothing else as a typed
    // value.
    r.constant = a.constant && b.constant;
    if (aNum && bNum) {
      if (a.type.cat == Cat::Float || b.type.cat == Cat::Float) {
        double x = a.type.cat == Cat::Float ? a.f : static_cast<double>(a.i);
        double y = b.type.cat == Cat::Float ? b.f : static_cast<double>(b.i);
        r.type = FloatType();
        r.f = op == '+' ? x + y : x - y;
      } else {
        // The usual conversions: the wider operand decides, at least int.
        uint32_t sa = a.type.cat == Cat::Bit ? 1 : a.type.size, sb = b.type.cat == Cat::Bit ? 1 : b.type.size;
        // A one-byte operand is widened to 2 bytes. The result is unsigned only if an operand that
        // already has the final size is unsigned: unsigned char + int gives a signed 2-byte type,
        // unsigned int + int an unsigned one, and unsigned int + signed long a signed 4-byte one.
        uint32_t size = std::max<uint32_t>(2, std::max(sa, sb));
        bool unsignedResult = (sa == size && !a.type.isSigned && a.type.cat != Cat::Bit) ||
                              (sb == size && !b.type.isSigned && b.type.cat != Cat::Bit);
        r.type = IntegerType(size, !unsignedResult);
        r.i = FitInteger(op == '+' ? a.i + b.i : a.i - b.i, r.type);
      }
    } else if (a.type.cat == Cat::Pointer && bInt) {
      // Copying the pointer keeps its type and space, and only the address moves. Pointer minus
      // pointer and number minus pointer match no branch and end as syntax errors.
      r = a;
      r.constant = a.constant && b.constant;
      r.pointAddress = ScaledAddress(a, op == '+' ? b.i : -b.i);
    } else if (aInt && b.type.cat == Cat::Pointer && op == '+') {
      r = b;
      r.constant = a.constant && b.constant;
      r.pointAddress = ScaledAddress(b, a.i);
    } else {
      return SyntaxError(at);
    }
    left = r;
    return true;
  }

  static uint32_t ScaledAddress(const Value& pointer, int64_t n) {
    // Steps count in elements, as in C: address 0x10 with a 2-byte target plus 3 gives 0x16. A
    // target of unknown size steps by single bytes so that the offset is not lost.
    uint32_t size = Classify(pointer.type.target).size;
    if (size == 0) size = 1;
    return static_cast<uint32_t>(pointer.pointAddress + n * static_cast<int64_t>(size));
  }

  // ---- unary ----
  bool Unary(Value& result) {
    Skip();
    const std::size_t at = pos_;
    // strchr also matches the terminating zero, so a zero byte inside the text has to be excluded.
    // A '(' belongs here only when a type name follows it; otherwise Postfix and Primary take it
    // as a grouped expression.
    if (pos_ < text_.size() && std::strchr("*&-~(", text_[pos_]) != nullptr && text_[pos_] != '\0' &&
        (text_[pos_] != '(' || StartsType(pos_ + 1))) {
      if (!Enter()) return false;
    } else {
      return Postfix(result);
    }
    bool ok = false;
    if (Accept('*')) {
      // The operand is parsed with all its suffixes before the operator is applied, so "*p.x"
      // dereferences p.x and "-a[1]" negates the element.
      ok = Unary(result) && Dereference(result, at);
    } else if (Accept('&')) {
      ok = Unary(result) && AddressOf(result, at);
    } else if (Accept('-')) {
      ok = Unary(result) && Negate(result, at, false);
    } else if (Accept('~')) {
      ok = Unary(result) && Negate(result, at, true);
    } else if (Peek('(') && StartsType(pos_ + 1)) {
      ++pos_;
      ValType type;
      LOCATE space = LOC_NONE;
      bool pointer = false;
      // A cast takes just the next unary, so "(int)a+b" converts a and then adds b.
      ok = CastType(type, space, pointer) && Unary(result) && Cast(result, type, space, pointer, at);
    }
    if (ok) --depth_;
    return ok;
  }

  bool Dereference(Value& v, std::size_t at) {
    // With constantsOnly, everything that names or reaches target storage is refused, here and in
    // AddressOf, Index, Line, Place and Symbol. That leaves literals, arithmetic and casts for a
    // typed new value.
    if (options_.constantsOnly) return SyntaxError(at);
    Value r;
    // An array is itself a place, so its element 0 needs no load. A pointer must be loaded first
    // to learn where it points.
    if (v.type.cat == Cat::Array) {
      v = ElementAt(v, 0);
      return true;
    }
    if (v.type.cat != Cat::Pointer) return SyntaxError(at);
    if (!Rvalue(v, r)) return false;
    v = ElementAt(r, 0);
    if (v.type.cat == Cat::None) return SyntaxError(at);
    return true;
  }

  bool AddressOf(Value& v, std::size_t at) {
    // A single bit has no byte address to point to, so both forms of it are refused: a bit type
    // and a bit selected within a byte.
    if (options_.constantsOnly || !v.lvalue || v.bit >= 0 || v.type.cat == Cat::Bit) return SyntaxError(at);
    Value r;
    r.type.cat = Cat::Pointer;
    r.type.madePointer = true;
    // The reference keeps its level, so & of a partly indexed array points to the dimensions that
    // remain.
    r.type.target = v.type.ref;
    r.type.size = 2;
    r.pointAddress = v.address;
    r.pointSpace = v.space;
    v = r;
    return true;
  }

  bool Negate(Value& v, std::size_t at, bool complement) {
    Value r;
    if (!Rvalue(v, r)) return false;
    if (r.type.cat == Cat::Float && !complement) {
      r.f = -r.f;
    } else if (r.type.cat == Cat::Integer || r.type.cat == Cat::Bit) {
      uint32_t size = std::max<uint32_t>(2, r.type.cat == Cat::Bit ? 1 : r.type.size);
      // A one-byte integer or a bit is promoted to a signed 2-byte integer first, so minus an
      // unsigned char 5 is -5. An unsigned type of 2 bytes or more stays unsigned.
      bool isSigned = r.type.cat == Cat::Bit || r.type.size < size || r.type.isSigned;
      r.type = IntegerType(size, isSigned);
      r.i = FitInteger(complement ? ~r.i : -r.i, r.type);
    } else {
      return SyntaxError(at);
    }
    v = r;
    return true;
  }

  // ---- casts ----
  // Whether a type name starts at `at` (after the parenthesis).
  bool StartsType(std::size_t at) {
    // Looks ahead with its own index and leaves pos_ alone, because Unary may still hand the
    // parenthesis to Primary. A word known both as a type and as a variable is taken as the type.
    std::size_t p = at;
    while (p < text_.size() && (text_[p] == ' ' || text_[p] == '\t')) ++p;
    std::size_t start = p;
    while (p < text_.size() && IsNameChar(text_[p])) ++p;
    if (p == start || !IsNameStart(text_[start])) return false;
    std::string word = text_.substr(start, p - start);
    // No lookup of the tag is made here; CastType does it, so an unknown tag is reported at the
    // tag itself.
    if (word == "struct" || word == "union") return true;
    short flag = 0;
    if (ImpCheckTypeName(&flag, word.data(), 1) != 0) return true;
    unsigned short id = 0;
    return ImpCheckUserTypeName(word.data(), 1, &id) != 0;
  }

  // Expects pos_ just after '(' and on success leaves it just after ')'. The caller applies the
  // cast once the operand is parsed.
  bool CastType(ValType& type, LOCATE& space, bool& pointer) {
    Skip();
    std::size_t at = pos_;
    std::string word = Name();
    uint16_t id = 0;
    if (word == "struct" || word == "union") {
      Skip();
      std::size_t tagAt = pos_;
      std::string tag = Name();
      unsigned short found = 0;
      if (tag.empty() || RetComplexNameTypeID(tag.data(), &found) == 0) return SyntaxError(tagAt);
      id = found;
    } else {
      short flags = 0;
      if (ImpCheckTypeName(&flags, word.data(), 1) != 0) {
        // Gathers the keywords one at a time. For "unsigned int xdata *" it combines the first
        // two, finds that xdata is no type keyword and steps back to it, leaving it for the space
        // test below. A keyword that cannot join the earlier ones is reported at its own position.
        for (;;) {
          Skip();
          std::size_t save = pos_;
          std::string next = Name();
          short more = 0;
          if (next.empty() || ImpCheckTypeName(&more, next.data(), 1) == 0) {
            pos_ = save;
            break;
          }
          short combined = 0;
          if (ImpValidateTypeName(&combined, flags, more) == 0) return SyntaxError(save);
          flags = combined;
        }
        short found = 0;
        if (ImpReturnTypeID(&found, flags) == 0) return SyntaxError(at);
        id = static_cast<uint16_t>(found);
      } else {
        unsigned short found = 0;
        if (ImpCheckUserTypeName(word.data(), 1, &found) == 0) return SyntaxError(at);
        id = found;
      }
    }
    Skip();
    std::size_t save = pos_;
    std::string spaceWord = Name();
    space = SpaceWord(spaceWord);
    // The word was not a space, so it is given back and the ')' test reports it at its start.
    if (space == LOC_NONE) pos_ = save;
    pointer = Accept('*');
    // A space says where a pointer points, so "(int xdata)" without the '*' is refused.
    if (space != LOC_NONE && !pointer) return SyntaxError(pos_);
    if (!Accept(')')) return SyntaxError(pos_);
    if (pointer) {
      type = ValType{};
      type.cat = Cat::Pointer;
      type.madePointer = true;
      type.target = {id, 0};
      // The pointer size follows the space: 3 bytes with none given, as for a generic pointer, 2
      // for xdata and code, and 1 for the others.
      type.size = space == LOC_NONE ? 3 : space == LOC_XDATA || space == LOC_CODE ? 2 : 1;
    } else {
      type = Classify({id, 0});
      // A typedef naming a pointer type casts as "(TYPE *)" does: the value
      // keeps its operand's space (data for a number).
      if (type.cat == Cat::Pointer) pointer = true;
    }
    return true;
  }

  bool Cast(Value& v, const ValType& type, LOCATE space, bool pointer, std::size_t at) {
    Value r;
    if (!Rvalue(v, r)) return false;
    // A fresh Value is no lvalue, so CanChange refuses a cast result. Dereferencing a cast pointer
    // yields a place again.
    Value out;
    out.constant = r.constant;
    out.type = type;
    const bool fromInt = r.type.cat == Cat::Integer || r.type.cat == Cat::Bit;
    if (pointer) {
      if (r.type.cat == Cat::Pointer || r.type.cat == Cat::Code) {
        // Only the view of the address changes: the number is kept, and a space word in the cast
        // overrides the space it came with.
        out.pointAddress = r.pointAddress;
        out.pointSpace = space != LOC_NONE ? space : r.pointSpace;
      } else if (fromInt) {
        out.pointAddress = static_cast<uint32_t>(r.i);
        out.pointSpace = space != LOC_NONE ? space : LOC_DATA;
      } else {
        return SyntaxError(at);
      }
    } else if (type.cat == Cat::Integer) {
      // A float is cut toward zero, so -2.7 gives -2. One that FloatFitsInteger refuses matches no
      // later branch and ends as a syntax error.
      if (fromInt) out.i = FitInteger(r.i, type);
      else if (r.type.cat == Cat::Float && FloatFitsInteger(r.f)) out.i = FitInteger(static_cast<int64_t>(std::trunc(r.f)), type);
      else if (r.type.cat == Cat::Pointer || r.type.cat == Cat::Code) out.i = FitInteger(r.pointAddress, type);
      else return SyntaxError(at);
    } else if (type.cat == Cat::Bit) {
      // A bit tests for nonzero and does not take the low bit: 2 and 0.5 both give 1.
      if (fromInt) out.i = r.i != 0 ? 1 : 0;
      else if (r.type.cat == Cat::Float) out.i = r.f != 0 ? 1 : 0;
      else return SyntaxError(at);
    } else if (type.cat == Cat::Float) {
      if (fromInt) out.f = static_cast<double>(r.i);
      else if (r.type.cat == Cat::Float) out.f = type.size == 4 ? ToFloat(r.f) : r.f;
      else return SyntaxError(at);
    } else {
      return SyntaxError(at);
    }
    v = out;
    return true;
  }

  // ---- postfix ----
  bool Postfix(Value& v) {
    // Suffixes apply from left to right, each replacing v: for "pts[1].y" the symbol is looked up,
    // then indexed, then its member is taken.
    if (!Primary(v)) return false;
    for (;;) {
      Skip();
      const std::size_t at = pos_;
      if (Accept('[')) {
        // An index holds a whole expression, so it counts as a nesting level. Without this,
        // "a[a[a[..." could recurse without limit.
        if (!Enter()) return false;
        Value index, i;
        if (!Expression(index) || !Rvalue(index, i)) return false;
        if (!Accept(']')) return SyntaxError(pos_);
        --depth_;
        if (i.type.cat != Cat::Integer && i.type.cat != Cat::Bit) return SyntaxError(at + 1);
        if (!Index(v, i.i, at)) return false;
      } else if (Accept('.')) {
        Skip();
        // A digit after the dot selects a bit, as in "ACC.3". The dot of a decimal literal such as
        // 1.5 does not get here because Number has already consumed it.
        if (pos_ < text_.size() && IsDigit(text_[pos_])) {
          if (!BitSelect(v, at)) return false;
        } else if (!Member(v, at)) {
          return false;
        }
      } else if (pos_ + 1 < text_.size() && text_[pos_] == '-' && text_[pos_ + 1] == '>') {
        pos_ += 2;
        // Dereference also takes arrays, so this test is what limits "->" to pointers.
        if (v.type.cat != Cat::Pointer) return SyntaxError(at);
        if (!Dereference(v, at) || !Member(v, at)) return false;
      } else {
        return true;
      }
    }
  }

  bool Index(Value& v, int64_t index, std::size_t at) {
    if (options_.constantsOnly) return SyntaxError(at);
    if (v.type.cat == Cat::Array || (v.type.cat == Cat::Integer && v.type.byteSymbol && v.lvalue && v.bit < 0)) {
      v = ElementAt(v, index);
    } else if (v.type.cat == Cat::Pointer) {
      Value r;
      if (!Rvalue(v, r)) return false;
      v = ElementAt(r, index);
    } else {
      return SyntaxError(at);
    }
    // Catches an element without a usable type for each of the ways above, before a later suffix
    // can work on it.
    if (v.type.cat == Cat::None) return SyntaxError(at);
    return true;
  }

  bool Member(Value& v, std::size_t at) {
    Skip();
    const std::size_t nameAt = pos_;
    std::string name = Name();
    if (name.empty()) return SyntaxError(nameAt);
    // A value that is no struct in storage is reported at the operator, an unknown member at its
    // name.
    if (v.type.cat != Cat::Struct || !v.lvalue) return SyntaxError(at);
    int n = ImpRetStructElemNum(v.type.ref.id, name.data());
    Value member;
    if (n <= 0 || !MemberAt(v, static_cast<unsigned>(n), member)) return SyntaxError(nameAt);
    v = member;
    return true;
  }

  // ".N" after a byte: the bit at its bit address when it has one (a
  // change then writes that bit alone), else bit N of the byte itself.
  bool BitSelect(Value& v, std::size_t at) {
    std::size_t digitAt = pos_;
    unsigned n = static_cast<unsigned>(text_[pos_++] - '0');
    // Exactly one digit from 0 to 7 is allowed. "ACC.10" fails at the 1 because another name
    // character follows it.
    if (n > 7 || (pos_ < text_.size() && IsNameChar(text_[pos_]))) return SyntaxError(digitAt);
    if (!v.lvalue || v.bit >= 0 || v.type.cat != Cat::Integer || v.type.size != 1) return SyntaxError(at);
    LOCATE bitSpace = LOC_NONE;
    uint32_t bitAddress = 0;
    Value bit;
    bit.lvalue = true;
    bit.type = Classify({Basics().bitId, 0});
    // The access object's answer is preferred, then the address worked out by BitPlace. When
    // neither gives one, the byte's place is kept with the bit number; CanChange and AddressOf
    // refuse that form because bit is no longer negative.
    if (ImpRetBitAddress(v.space, v.address, n, &bitSpace, &bitAddress) != 0) {
      bit.space = bitSpace;
      bit.address = bitAddress;
    } else if (BitPlace(v.space, v.address, n, bitSpace, bitAddress)) {
      bit.space = bitSpace;
      bit.address = bitAddress;
    } else {
      bit.space = v.space;
      bit.address = v.address;
      bit.bit = static_cast<int>(n);
    }
    v = bit;
    return true;
  }

  // The bit address of bit n of a bit-addressable byte (internal RAM 0x20
  // to 0x2F, SFRs at addresses divisible by 8), for a session whose access
  // object gives none.
  static bool BitPlace(LOCATE space, uint32_t address, unsigned n, LOCATE& bitSpace, uint32_t& bitAddress) {
    const bool direct = space == LOC_DATA || space == LOC_DEFDATA || space == LOC_IDATA;
    // On the 8051, idata addresses from 0x80 up reach RAM and not the SFRs, so idata is left out
    // here. The SFR byte 0xE0 with bit 3 gives bit address 0xE3.
    if ((space == LOC_SFR || (direct && space != LOC_IDATA && address >= 0x80)) && address >= 0x80 &&
        address <= 0xFF && (address & 7) == 0) {
      bitSpace = LOC_SFRBIT;
      bitAddress = address + n;
      return true;
    }
    if (direct && address >= 0x20 && address <= 0x2F) {
      bitSpace = LOC_BIT;
      // The 16 bytes hold 128 bits numbered in sequence: byte 0x21, bit 2 is 1 * 8 + 2 = 10, and
      // byte 0x2F, bit 7 is 127.
      bitAddress = (address - 0x20) * 8 + n;
      return true;
    }
    return false;
  }

  // ---- primary ----
  bool Primary(Value& v) {
    Skip();
    if (pos_ >= text_.size()) return SyntaxError(pos_);
    const std::size_t at = pos_;
    const char c = text_[pos_];
    if (c == '(') {
      if (!Enter()) return false;
      ++pos_;
      // The inner value is passed on unchanged, so a parenthesised lvalue is still a place that
      // can be indexed or written.
      if (!Expression(v)) return false;
      if (!Accept(')')) return SyntaxError(pos_);
      --depth_;
      return true;
    }
    if (IsDigit(c) || (c == '.' && pos_ + 1 < text_.size() && IsDigit(text_[pos_ + 1]))) return Number(v);
    if (c == '\'') return CharLiteral(v);
    if (c == '#') return Line(v);
    if (IsNameStart(c)) {
      // The colon must directly follow the single letter. With a blank between them the letter is
      // looked up as a symbol instead.
      if (pos_ + 1 < text_.size() && text_[pos_ + 1] == ':' && !IsNameChar(text_[pos_ + 1])) return Place(v);
      std::string name = Name();
      return Symbol(name, at, v);
    }
    return SyntaxError(at);
  }

  // C integer literal (decimal, 0x, leading-0 octal, u and l suffixes) or
  // float literal; the type is C's first that holds the value.
  bool Number(Value& v) {
    // Scans with p and moves pos_ only once the literal is accepted.
    const std::size_t at = pos_;
    std::size_t p = pos_;
    bool isFloat = false;
    // Hex is handled apart from the exponent test below, so "0x1e+1" is a sum and not a float.
    if (text_[p] == '0' && p + 1 < text_.size() && (text_[p + 1] == 'x' || text_[p + 1] == 'X')) {
      p += 2;
      std::size_t digits = p;
      while (p < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[p])) != 0) ++p;
      if (p == digits) return SyntaxError(p);
    } else {
      while (p < text_.size() && IsDigit(text_[p])) ++p;
      if (p < text_.size() && text_[p] == '.') {
        isFloat = true;
        ++p;
        while (p < text_.size() && IsDigit(text_[p])) ++p;
      }
      if (p < text_.size() && (text_[p] == 'e' || text_[p] == 'E')) {
        std::size_t e = p + 1;
        if (e < text_.size() && (text_[e] == '+' || text_[e] == '-')) ++e;
        // An 'e' counts as an exponent only with digits behind it. In "1e" it stays unread and the
        // name-character test rejects it.
        if (e < text_.size() && IsDigit(text_[e])) {
          isFloat = true;
          p = e;
          while (p < text_.size() && IsDigit(text_[p])) ++p;
        }
      }
    }
    std::string literal = text_.substr(at, p - at);
    if (isFloat) {
      if (p < text_.size() && (text_[p] == 'f' || text_[p] == 'F')) ++p;
      if (p < text_.size() && IsNameChar(text_[p])) return SyntaxError(p);
      pos_ = p;
      v = Value{};
      v.type = FloatType();
      v.f = std::strtod(literal.c_str(), nullptr);
      v.constant = true;
      return v.type.cat == Cat::Float || SyntaxError(at);
    }
    bool isUnsigned = false, isLong = false;
    while (p < text_.size()) {
      char s = static_cast<char>(std::tolower(static_cast<unsigned char>(text_[p])));
      // Each suffix may appear once, in either order and case: "10ul" and "10LU" pass, while the
      // second u of "10uu" ends the loop and is refused.
      if (s == 'u' && !isUnsigned) isUnsigned = true;
      else if (s == 'l' && !isLong) isLong = true;
      else break;
      ++p;
    }
    if (p < text_.size() && IsNameChar(text_[p])) return SyntaxError(p);
    // A lone "0" counts as decimal, which keeps it out of the octal test that looks at the second
    // character.
    const bool decimal = literal.size() == 1 || literal[0] != '0';
    if (!decimal && literal[1] != 'x' && literal[1] != 'X') {
      // strtoull would stop silently at an 8 or 9 and return what came before, so "018" would read
      // as 1.
      for (char d : literal)
        if (d > '7') return SyntaxError(at);
    }
    // strtoull sets errno on overflow but does not clear it, so an old error would otherwise
    // reject a good literal.
    errno = 0;
    char* end = nullptr;
    unsigned long long value = std::strtoull(literal.c_str(), &end, decimal ? 10 : 0);
    if (errno != 0 || value > 0xFFFFFFFFull) return SyntaxError(at);
    pos_ = p;
    // int, unsigned int (not for decimals), long, unsigned long.
    uint32_t size = 2;
    bool isSigned = true;
    // Examples: 40000 is a signed 4-byte value because a plain decimal skips unsigned int, 0x9C40
    // and 40000u are unsigned 2-byte values, and 0x80000000 is an unsigned 4-byte one.
    if (!isLong && !isUnsigned && value <= 0x7FFF) size = 2;
    else if (!isLong && value <= 0xFFFF && (isUnsigned || !decimal)) isSigned = false;
    else if (!isUnsigned && value <= 0x7FFFFFFF) size = 4;
    else size = 4, isSigned = false;
    v = Value{};
    v.type = IntegerType(size, isSigned);
    v.i = static_cast<int64_t>(value);
    v.constant = true;
    return v.type.cat == Cat::Integer || SyntaxError(at);
  }

  bool CharLiteral(Value& v) {
    const std::size_t at = pos_++;
    if (pos_ >= text_.size()) return SyntaxError(pos_);
    // Read as unsigned, so characters above 0x7F do not turn negative.
    int c = static_cast<unsigned char>(text_[pos_++]);
    if (c == '\\') {
      if (pos_ >= text_.size()) return SyntaxError(pos_);
      char e = text_[pos_++];
      switch (e) {
        case 'n': c = '\n'; break;
        case 't': c = '\t'; break;
        case 'r': c = '\r'; break;
        case '0': c = 0; break;
        case '\\': c = '\\'; break;
        case '\'': c = '\''; break;
        case 'x': {
          int digits = 0;
          c = 0;
          // Takes at most two hex digits: \x41 gives 4 * 16 + 1 = 65. A third digit is left over
          // and fails the closing-quote test.
          while (pos_ < text_.size() && digits < 2 && std::isxdigit(static_cast<unsigned char>(text_[pos_])) != 0) {
            char h = text_[pos_++];
            c = c * 16 + (IsDigit(h) ? h - '0' : std::tolower(static_cast<unsigned char>(h)) - 'a' + 10);
            ++digits;
          }
          if (digits == 0) return SyntaxError(pos_);
          break;
        }
        default: return SyntaxError(pos_ - 1);
      }
    } else if (c == '\'') {
      return SyntaxError(at);
    }
    if (pos_ >= text_.size() || text_[pos_] != '\'') return SyntaxError(pos_);
    ++pos_;
    v = Value{};
    v.type = IntegerType(2, true);
    v.i = c;
    v.constant = true;
    return v.type.cat == Cat::Integer || SyntaxError(at);
  }

  // "#MODULE#N" or "#N" (the current module): the line's code address.
  bool Line(Value& v) {
    const std::size_t at = pos_++;
    if (options_.constantsOnly) return SyntaxError(at);
    int module = 0;
    int useModule = 0;
    std::string moduleName;
    // "#27" has no module name, so useModule stays 0.
    if (pos_ < text_.size() && IsNameStart(text_[pos_])) {
      moduleName = Name();
      if (pos_ >= text_.size() || text_[pos_] != '#') return SyntaxError(pos_);
      ++pos_;
      if (ImpRetModuleId(moduleName.data(), &module) == 0 || module == 0xFFFF) return NoSymbol("#" + moduleName);
      useModule = 1;
    }
    std::size_t digits = pos_;
    while (pos_ < text_.size() && IsDigit(text_[pos_])) ++pos_;
    // Nine digits make at most 999999999, which fits 32 bits, so strtoul cannot overflow.
    if (pos_ == digits || pos_ - digits > 9) return SyntaxError(digits);
    unsigned long line = std::strtoul(text_.substr(digits, pos_ - digits).c_str(), nullptr, 10);
    AddressInfo where{0, LOC_CODE};
    short typeId = 0;
    if (ImpRetModuleLine(&where, static_cast<uint32_t>(line), &typeId, useModule, module) == 0)
      return NoSymbol(text_.substr(at, pos_ - at));
    v = Value{};
    v.type = Classify({static_cast<uint16_t>(typeId), 0});
    // The category is set whatever the line's type is, so the value is shown as a code address. It
    // is no lvalue either, so it cannot be changed.
    v.type.cat = Cat::Code;
    v.pointAddress = where.address;
    v.pointSpace = LOC_CODE;
    return true;
  }

  // "L:number": the byte (or bit) at that address of the letter's space.
  bool Place(Value& v) {
    const std::size_t at = pos_;
    if (options_.constantsOnly) return SyntaxError(at);
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text_[pos_])));
    int space = ImpRetSpaceID(letter);
    if (space == 0) return SyntaxError(at);
    // Passes the letter and the colon, both already checked by Primary.
    pos_ += 2;
    Skip();
    Value number;
    if (pos_ >= text_.size() || !IsDigit(text_[pos_])) return SyntaxError(pos_);
    std::size_t numberAt = pos_;
    // Number takes the longest literal, so "X:9.3" reads a float and is refused, while "X:0x9.3"
    // stops at the dot and leaves ".3" to BitSelect.
    if (!Number(number) || number.type.cat != Cat::Integer) return SyntaxError(numberAt);
    v = Value{};
    v.lvalue = true;
    v.space = static_cast<LOCATE>(space);
    v.address = static_cast<uint32_t>(number.i);
    v.type = Classify({static_cast<uint16_t>(ImpRetSpaceType(v.space)), 0});
    return v.type.cat != Cat::None || SyntaxError(at);
  }

  // A symbol or register at the PC (locals first, as the engine looks).
  bool Symbol(const std::string& name, std::size_t at, Value& v) {
    if (options_.constantsOnly) return SyntaxError(at);
    int place[2] = {0, 0};
    short typeId = 0;
    std::string copy = name;
    // The query fills place with the address first and the space second. It takes a writable
    // buffer, hence the copy of the name.
    if (ImpRetIdentInfo(copy.data(), place, &typeId, 0, 0) == 0) return NoSymbol(name);
    v = Value{};
    v.type = Classify({static_cast<uint16_t>(typeId), 0});
    const LOCATE space = static_cast<LOCATE>(place[1]);
    const uint32_t address = static_cast<uint32_t>(place[0]);
    if (v.type.cat == Cat::None) return SyntaxError(at);
    if (space == LOC_NUMBER || IsTypeConst(static_cast<uint16_t>(typeId)) != 0) {
      // An equate or constant: its address is its value.
      v.type = IntegerType(v.type.size > 2 ? 4 : 2, false);
      // The value stays an rvalue without a place, so CanChange and AddressOf refuse it.
      v.i = address;
      return true;
    }
    v.lvalue = true;
    v.space = space;
    v.address = address;
    return true;
  }

  // Only a reference: the caller's string must outlive the parser, as it does within Evaluate.
  const std::string& text_;
  Options options_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  Outcome outcome_;
};

}  // namespace

Outcome Evaluate(const std::string& text, Options options) {
  Outcome outcome;
  // Tested before any parsing, so without usable basic types even a malformed text gives "<cannot
  // read>" and not a syntax error.
  if (!Basics().ok) {
    outcome.failure = Failure::Read;
    outcome.code = EC_FAIL;
    return outcome;
  }
  // Each call has its own Parser, so nothing carries over from one evaluation to the next.
  return Parser(text, options).Run();
}

}  // namespace evaluate
