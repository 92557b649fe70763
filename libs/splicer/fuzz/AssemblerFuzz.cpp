// libFuzzer target of the one-line assembler: the input after its first byte
// is one line of text, assembled through both entry points. The C entry
// point reads a NUL-terminated copy of exactly its size into a 3-byte
// buffer; the C++ entry point reads the same text, and then the whole input,
// NULs and all. Each answer must be 1 to 3 bytes or an error position that
// lies in the text (at most its length), and both entry points must agree.
// The first byte sets the instruction's address; names resolve to values
// and kinds spread over every operand kind.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "libs/splicer/Splicer.h"

namespace {

unsigned char KindAndValue(std::string_view name, uint32_t& value) {
  uint32_t hash = 2166136261u;
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  value = hash >> 12;
  return static_cast<unsigned char>(hash % 8);  // 0 (unknown) to 7 (taken as a plain value)
}

unsigned char CSymbols(char* name, uint32_t& value) { return KindAndValue(name, value); }

void CheckAnswer(const splicer::AsmResult& result, std::size_t textLength) {
  if (result.ok ? (result.length < 1 || result.length > 3) : result.errorPosition > textLength) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  uint32_t address = uint32_t{data[0]} * 0x0101u;
  std::string_view whole(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string_view line = whole.substr(0, whole.find('\0'));

  std::unique_ptr<char[]> text(new char[line.size() + 1]);
  std::memcpy(text.get(), line.data(), line.size());
  text[line.size()] = '\0';
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[3]);
  unsigned short length = 0, errorPosition = 0;
  uint32_t at = address;
  int ok = TranslateStringToAsm(text.get(), buffer.get(), &length, &errorPosition, CSymbols, &at);
  if (ok != 0 ? (length < 1 || length > 3) : errorPosition > line.size()) __builtin_trap();

  splicer::SymbolResolver resolver = [](const std::string& name, uint32_t& value) { return KindAndValue(name, value); };
  splicer::AsmResult result = splicer::AssembleLine(line, address, resolver);
  CheckAnswer(result, line.size());
  if (result.ok != (ok != 0)) __builtin_trap();
  if (result.ok && (result.length != length || std::memcmp(result.bytes, buffer.get(), length) != 0)) __builtin_trap();
  if (!result.ok && result.errorPosition != errorPosition) __builtin_trap();

  CheckAnswer(splicer::AssembleLine(whole, address, resolver), whole.size());
  CheckAnswer(splicer::AssembleLine(whole, address), whole.size());
  return 0;
}
