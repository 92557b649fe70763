// Line scanning and expression evaluation of the one-line assembler.
//
// The line is cut at a ";" outside a character constant, split at commas,
// and each operand trimmed. Register forms are recognised with blanks
// removed ("@A + DPTR"). An expression operand that ends in "." and one digit
// 0-7 is a byte with a bit number. Expressions are evaluated at once in
// 64 bits, so that a range check afterwards sees the true value; names are
// looked up once each.
#include "libs/splicer/Operands.h"

#include <cctype>

#include "libs/unweave/RegisterNames.h"

namespace splicer {

namespace {

constexpr unsigned char kNumber = AOK_NUMBER;

// Positions have 16 bits. Column 70000 is reported as 65535, where a plain cast would wrap to 4464
// and point at unrelated text.
constexpr uint16_t Pos(std::size_t p) { return static_cast<uint16_t>(p > 0xFFFF ? 0xFFFF : p); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
// The "@" is allowed only as the first character and "$" only after it, which keeps a lone "$"
// free for the current address. The casts matter because the character functions are undefined for
// negative values.
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '?' || c == '@'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '?' || c == '$'; }

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Reads a number token such as 1FH, 0x1F, 1010B, 17Q, 12D or 12.
bool ReadNumber(std::string_view token, int64_t& value) {
  std::string t = Upper(token);
  int base = 10;
  std::string digits = t;
  // The order of these tests settles ambiguous tokens. The 0X prefix comes first, so 0x1B is not
  // taken as binary and 0x1D not as decimal. The H suffix comes before the 0B prefix, so 0B1H is
  // hexadecimal 0xB1, while 0B101 is binary 5.
  if (t.size() > 2 && t[0] == '0' && t[1] == 'X') {
    base = 16, digits = t.substr(2);
  } else if (t.back() == 'H') {
    base = 16, digits = t.substr(0, t.size() - 1);
  } else if (t.size() > 2 && t[0] == '0' && t[1] == 'B' && t.find_first_not_of("01", 2) == std::string::npos) {
    base = 2, digits = t.substr(2);
  } else if (t.back() == 'B') {
    base = 2, digits = t.substr(0, t.size() - 1);
  } else if (t.back() == 'O' || t.back() == 'Q') {
    base = 8, digits = t.substr(0, t.size() - 1);
  } else if (t.back() == 'D') {
    digits = t.substr(0, t.size() - 1);
  }
  if (digits.empty()) return false;
  value = 0;
  for (char c : digits) {
    // A character that is no digit of any base gets 99, which fails the comparison with the base
    // below.
    int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : 99;
    if (d >= base) return false;
    value = value * base + d;
    // Tested after each digit, so value is at most 32 bits wide before the next multiplication and
    // cannot overflow its 64 bits.
    if (value > 0xFFFFFFFFll) return false;
  }
  return true;
}

// expression := term (("+" | "-") term)*
// term       := ("+" | "-") term | primary
// primary    := number | 'c' | "$" | name | "(" expression ")"
class Evaluator {
 public:
  // Takes the whole line with a range inside it rather than a cut-out piece, so that each position
  // it reports is a column of the line. It keeps a reference to the resolver, which must outlive
  // it.
  Evaluator(std::string_view text, std::size_t begin, std::size_t end, uint32_t address, const SymbolResolver& symbols)
      : text_(text), at_(begin), end_(end), address_(address), symbols_(symbols) {}

  bool Run(Value& out, AsmError& error, uint16_t& position) {
    SkipBlanks();
    // Recorded before evaluation; later range and kind errors in Encode point here, at the start
    // of the expression.
    out.position = Pos(at_);
    if (at_ >= end_) return Fail(AsmError::BadOperand, at_, error, position);
    if (!Expression(out, error, position)) return false;
    SkipBlanks();
    // Anything left over is an error: "1 2" stops at the 2.
    if (at_ < end_) return Fail(AsmError::BadOperand, at_, error, position);
    return true;
  }

 private:
  bool Fail(AsmError e, std::size_t at, AsmError& error, uint16_t& position) {
    error = e;
    position = Pos(at);
    return false;
  }

  void SkipBlanks() {
    while (at_ < end_ && IsBlank(text_[at_])) ++at_;
  }

  // Collects the result in out from left to right, so 10-3-2 gives 5.
  bool Expression(Value& out, AsmError& error, uint16_t& position) {
    if (!Term(out, error, position)) return false;
    for (;;) {
      SkipBlanks();
      if (at_ >= end_ || (text_[at_] != '+' && text_[at_] != '-')) return true;
      const char op = text_[at_++];
      Value right;
      if (!Term(right, error, position)) return false;
      // An address plus or minus a number keeps its kind; anything else is a number.
      if (op == '+') {
        // Adding works the same both ways: 5 plus a code symbol is still a code address, and the
        // sum of two data symbols is a plain number.
        out.kind = out.kind == kNumber ? right.kind : right.kind == kNumber ? out.kind : kNumber;
        out.value += right.value;
      } else {
        // Subtracting does not: a code symbol minus 5 is a code address, but 5 minus a code
        // symbol, or the distance between two code symbols, is a number.
        out.kind = right.kind == kNumber ? out.kind : kNumber;
        out.value -= right.value;
      }
    }
  }

  bool Term(Value& out, AsmError& error, uint16_t& position) {
    SkipBlanks();
    if (at_ >= end_) return Fail(AsmError::BadOperand, at_, error, position);
    const char c = text_[at_];
    if (c == '+' || c == '-') {
      ++at_;
      if (!Term(out, error, position)) return false;
      // A sign applies to one term only, so -2+5 is 3. A negated address no longer belongs to a
      // memory and becomes a number, while a leading "+" keeps the kind.
      if (c == '-') out.value = -out.value, out.kind = AOK_NUMBER;
      return true;
    }
    return Primary(out, error, position);
  }

  bool Primary(Value& out, AsmError& error, uint16_t& position) {
    const std::size_t start = at_;
    const char c = text_[at_];
    if (c == '(') {
      ++at_;
      if (!Expression(out, error, position)) return false;
      SkipBlanks();
      if (at_ >= end_ || text_[at_] != ')') return Fail(AsmError::BadOperand, at_, error, position);
      ++at_;
      return true;
    }
    if (c == '\'') {
      // Exactly one character must stand between the quotes. Both '' and 'ab' fail here, and '''
      // is the quote itself.
      if (at_ + 2 >= end_ || text_[at_ + 2] != '\'') return Fail(AsmError::BadNumber, start, error, position);
      out.value = static_cast<unsigned char>(text_[at_ + 1]);
      out.kind = AOK_NUMBER;
      at_ += 3;
      return true;
    }
    // The full 32-bit address is used, bank included, so a jump to $ passes the bank check in
    // Destination. A "$" followed by a name character is not accepted as the current address.
    if (c == '$' && (at_ + 1 >= end_ || !IsNameChar(text_[at_ + 1]))) {
      ++at_;
      out.value = address_;
      out.kind = AOK_CODE;
      return true;
    }
    // The whole run of letters and digits is taken as one token, so 12XYZ is one malformed number.
    // A hexadecimal number must start with a digit: 0FFH is a number, but FFH is read as a name.
    if (std::isdigit(static_cast<unsigned char>(c))) {
      while (at_ < end_ && std::isalnum(static_cast<unsigned char>(text_[at_]))) ++at_;
      if (!ReadNumber(text_.substr(start, at_ - start), out.value))
        return Fail(AsmError::BadNumber, start, error, position);
      out.kind = AOK_NUMBER;
      return true;
    }
    if (IsNameStart(c)) {
      ++at_;
      while (at_ < end_ && IsNameChar(text_[at_])) ++at_;
      return Name(std::string(text_.substr(start, at_ - start)), start, out, error, position);
    }
    return Fail(AsmError::BadOperand, start, error, position);
  }

  // Looks in a fixed order: reserved words, SFR names, bit names, then the caller's symbols. A
  // caller's symbol with the name of a known SFR is therefore not reached.
  bool Name(const std::string& name, std::size_t start, Value& out, AsmError& error, uint16_t& position) {
    static const char* const kReserved[] = {"A", "AB", "C", "DPTR", "PC", "R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7"};
    const std::string upper = Upper(name);
    // Whole register operands were taken earlier by RegisterForm. A register name that arrives
    // here is part of an expression such as "A+1" and must not be looked up as a symbol.
    for (const char* word : kReserved)
      if (upper == word) return Fail(AsmError::BadOperand, start, error, position);
    uint8_t address = 0;
    if (unweave::FindSfr(name, address)) {
      out.value = address, out.kind = AOK_DATA;
      return true;
    }
    if (unweave::FindBit(name, address)) {
      out.value = address, out.kind = AOK_BIT;
      return true;
    }
    uint32_t value = 0;
    // The resolver gets the name as typed, not in upper case.
    const unsigned char kind = symbols_ ? symbols_(name, value) : static_cast<unsigned char>(AOK_NOTFOUND);
    if (kind == AOK_NOTFOUND) return Fail(AsmError::UnknownSymbol, start, error, position);
    out.value = value;
    // Kinds beyond the listed memory kinds are treated as plain numbers, which the later kind
    // checks accept.
    out.kind = kind <= AOK_XDATA ? kind : kNumber;
    return true;
  }

  std::string_view text_;
  std::size_t at_, end_;
  uint32_t address_;
  const SymbolResolver& symbols_;
};

// The register forms, compared with blanks removed and in upper case.
bool RegisterForm(std::string_view text, ParsedOperand& out) {
  std::string squeezed;
  for (char c : text)
    if (!IsBlank(c)) squeezed += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static const struct {
    const char* text;
    OperandClass cls;
  } kForms[] = {{"A", OperandClass::A},          {"AB", OperandClass::AB},
                {"C", OperandClass::C},          {"DPTR", OperandClass::DPTR},
                {"@DPTR", OperandClass::AtDPTR}, {"@A+DPTR", OperandClass::AtA_DPTR},
                {"@A+PC", OperandClass::AtA_PC}};
  // The whole operand must equal a form, so "A+1" does not match "A" and goes on to the evaluator.
  for (const auto& form : kForms) {
    if (squeezed == form.text) {
      out.cls = form.cls;
      return true;
    }
  }
  if (squeezed.size() == 2 && squeezed[0] == 'R' && squeezed[1] >= '0' && squeezed[1] <= '7') {
    out.cls = OperandClass::Rn, out.reg = squeezed[1] - '0';
    return true;
  }
  // Only R0 and R1 can serve as pointers. "@R2" falls through and is refused by ParseOperand for
  // its "@".
  if (squeezed.size() == 3 && squeezed[0] == '@' && squeezed[1] == 'R' && (squeezed[2] == '0' || squeezed[2] == '1')) {
    out.cls = OperandClass::AtRi, out.reg = squeezed[2] - '0';
    return true;
  }
  return false;
}

// The range must be trimmed and not empty, because body[0] is read without a check; ParseLine sees
// to both.
bool ParseOperand(std::string_view text, std::size_t begin, std::size_t end, uint32_t address,
                  const SymbolResolver& symbols, ParsedOperand& out, AsmError& error, uint16_t& position) {
  out.position = Pos(begin);
  const std::string_view body = text.substr(begin, end - begin);
  if (RegisterForm(body, out)) return true;
  // Needed because the evaluator allows names that start with "@"; without it a misspelt "@DPTX"
  // would be looked up as a symbol.
  if (body[0] == '@') {
    error = AsmError::BadOperand, position = Pos(begin);
    return false;
  }
  std::size_t exprBegin = begin;
  out.cls = OperandClass::Expression;
  if (body[0] == '#') out.cls = OperandClass::Immediate, ++exprBegin;
  if (body[0] == '/') out.cls = OperandClass::NotBit, ++exprBegin;
  // byte.bit: a final "." with one digit 0-7 after it
  std::size_t exprEnd = end;
  bool hasBit = false;
  uint8_t bit = 0;
  // At least one character must precede the dot. "P1.3" is split into the expression P1 and bit 3.
  // After "#" the suffix is not split off, so "#P1.3" fails in the evaluator at the dot.
  if (out.cls != OperandClass::Immediate && end - exprBegin >= 3 && text[end - 2] == '.' && text[end - 1] >= '0' &&
      text[end - 1] <= '7') {
    hasBit = true, bit = static_cast<uint8_t>(text[end - 1] - '0'), exprEnd = end - 2;
  }
  Evaluator evaluator(text, exprBegin, exprEnd, address, symbols);
  if (!evaluator.Run(out.value, error, position)) return false;
  // Only records the suffix; Encode decides whether the operand kind allows a bit number.
  out.value.hasBit = hasBit;
  out.value.bit = bit;
  return true;
}

}  // namespace

// Stops at the first error. Operands are appended, so the caller must pass a fresh ParsedLine.
bool ParseLine(std::string_view text, uint32_t address, const SymbolResolver& symbols, ParsedLine& line,
               AsmError& error, uint16_t& position) {
  // The end of the instruction: a ";" outside a character constant.
  std::size_t end = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Together with the loop's own step this passes the closing quote, so the semicolon in "MOV
    // A,#';'" does not start a comment.
    if (text[i] == '\'' && i + 2 < text.size() && text[i + 2] == '\'') i += 2;
    else if (text[i] == ';' || text[i] == '\r' || text[i] == '\n') { end = i; break; }
  }
  // Kept for the error of a missing operand, which has no position of its own.
  line.end = Pos(end);
  std::size_t at = 0;
  while (at < end && IsBlank(text[at])) ++at;
  if (at >= end) {
    error = AsmError::Empty, position = Pos(at);
    return false;
  }
  const std::size_t mnemonicStart = at;
  while (at < end && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '.')) ++at;
  // A blank or the end must follow the mnemonic. "MOV,A" and a label such as "L1:" are therefore
  // refused as unknown mnemonics.
  if (at == mnemonicStart || (at < end && !IsBlank(text[at]))) {
    error = AsmError::UnknownMnemonic, position = Pos(mnemonicStart);
    return false;
  }
  line.mnemonic = Upper(text.substr(mnemonicStart, at - mnemonicStart));
  line.mnemonicPosition = Pos(mnemonicStart);
  while (at < end && IsBlank(text[at])) ++at;
  if (at >= end) return true;
  // Operands, split at commas outside character constants.
  for (;;) {
    // A character constant is stepped over as a whole, so "DB ',',1" has two operands and not
    // three.
    std::size_t stop = at;
    while (stop < end && text[stop] != ',') stop += (text[stop] == '\'' && stop + 2 < end && text[stop + 2] == '\'') ? 3 : 1;
    if (stop > end) stop = end;
    std::size_t b = at, e = stop;
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    // Catches an empty operand between two commas or after a last one.
    if (b == e) {
      error = AsmError::BadOperand, position = Pos(b);
      return false;
    }
    ParsedOperand operand;
    if (!ParseOperand(text, b, e, address, symbols, operand, error, position)) return false;
    line.operands.push_back(operand);
    if (stop >= end) return true;
    // After a trailing comma this equals the end, and the next round reports the missing operand.
    at = stop + 1;
  }
}

}  // namespace splicer
