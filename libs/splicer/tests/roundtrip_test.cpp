// Disassembling and assembling again gives the same bytes: for every opcode
// with a spread of operand bytes and addresses, in plain and in symbolic
// form, and for every instruction of the sdas8051 fixture.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "libs/splicer/Splicer.h"
#include "libs/unweave/tests/ListingFixture.h"
#include "libs/unweave/tests/TestHost.h"

namespace {

// Carries one disassembler, its display mode and the matching resolver through a series of round
// trips. The defaults give plain numeric text; a caller that asks for symbolic text must also
// supply a resolver that knows the names.
struct Checker {
  explicit Checker(TAsmClass& d, int m = 0, splicer::SymbolResolver s = nullptr)
      : disassembler(d), mixed(m), symbols(std::move(s)) {}

  // Held by reference, so a TestHost passed in keeps its symbols and lines; it must outlive the
  // checker.
  TAsmClass& disassembler;
  int mixed;
  splicer::SymbolResolver symbols;
  int checked = 0;

  // `code` may be longer than the instruction: only the length returned by AsmCommand is compared.
  // The ASSERT leaves just this function, so the caller's loop goes on and `checked` misses the
  // case that did not assemble.
  void Check(const std::vector<unsigned char>& code, uint32_t address) {
    std::vector<unsigned char> bytes = code;
    char text[255];
    const int length =
        disassembler.AsmCommand(0, bytes.data(), text, mixed, address, static_cast<unsigned short>(bytes.size()));
    const splicer::AsmResult r = splicer::AssembleLine(text, address, symbols);
    ASSERT_TRUE(r.ok) << "\"" << text << "\" at " << std::hex << address << ": " << splicer::AsmErrorText(r.error)
                      << " at " << std::dec << r.errorPosition;
    EXPECT_EQ(r.length, length) << text;
    EXPECT_EQ(std::vector<unsigned char>(r.bytes, r.bytes + r.length),
              std::vector<unsigned char>(bytes.begin(), bytes.begin() + length))
        << "\"" << text << "\" at " << std::hex << address;
    ++checked;
  }
};

// Includes the edges of the bit-addressable RAM (20H, 2FH), of direct RAM against the SFRs (7FH,
// 80H) and of relative offsets (7FH = +127, 80H = -128).
const uint8_t kOperandBytes[] = {0x00, 0x01, 0x05, 0x20, 0x2F, 0x30, 0x7F, 0x80,
                                 0x81, 0x90, 0xAF, 0xC3, 0xD7, 0xE0, 0xFE, 0xFF};
// At 07FEH a two-byte instruction ends on a 2K page boundary, at FFF0H forward jumps wrap, and the
// last address needs more than 16 bits.
const uint32_t kAddresses[] = {0x0000, 0x0100, 0x07FE, 0x1234, 0xFFF0, 0x05'4000};

TEST(RoundTrip, EveryOpcodeWithASpreadOfOperandsAndAddresses) {
  TAsmClass disassembler;
  Checker checker(disassembler);
  for (int opcode = 0; opcode < 256; ++opcode) {
    const int length = i8051::kOpcodes[opcode].length;
    for (uint32_t address : kAddresses) {
      for (uint8_t first : kOperandBytes) {
        for (uint8_t second : kOperandBytes) {
          checker.Check({static_cast<unsigned char>(opcode), first, second}, address);
          // Without the breaks, shorter instructions would be repeated with bytes they do not
          // contain.
          if (length < 3) break;  // the second operand byte is not part of the instruction
        }
        if (length < 2) break;
      }
    }
  }
  EXPECT_GT(checker.checked, 10000);
}

TEST(RoundTrip, SymbolicFormResolvesBackToTheSameBytes) {
  TestHost host;
  std::map<std::string, std::pair<uint32_t, unsigned char>> byName;
  // Fills both directions together, address to name for disassembling and name to address for
  // assembling, so they cannot disagree.
  auto add = [&](LOCATE space, uint32_t address, const std::string& name, unsigned char kind) {
    host.symbols[{space, address}] = name;
    byName[name] = {address, kind};
  };
  add(LOC_CODE, 0x0123, "main", AOK_CODE);
  add(LOC_CODE, 0x0110, "loop", AOK_CODE);
  add(LOC_DATA, 0x30, "counter", AOK_DATA);
  add(LOC_DATA, 0x7F, "last", AOK_DATA);
  add(LOC_BIT, 0x05, "flag", AOK_BIT);
  // Same number as "last" but in bit space, so the operand's kind must pick the name.
  add(LOC_BIT, 0x7F, "done", AOK_BIT);
  host.lines[0x0105] = {"MAIN", 12};
  Checker checker(host, 1, [&](const std::string& name, uint32_t& value) -> unsigned char {
                    auto it = byName.find(name);
                    if (it == byName.end()) return AOK_NOTFOUND;
                    value = it->second.first;
                    return it->second.second;
                  });
  // At 0100H, 80 0E reaches 0102H + 0EH = 0110H, "loop"; 75 30 30 uses 30H both as address and as
  // immediate.
  const std::vector<std::vector<unsigned char>> codes = {
      {0x12, 0x01, 0x23}, {0x02, 0x01, 0x10}, {0x80, 0x0E}, {0x80, 0x03},      {0xE5, 0x30}, {0x85, 0x30, 0x7F},
      {0xD2, 0x05},       {0x20, 0x7F, 0x0D}, {0xB2, 0x05}, {0x75, 0x30, 0x30}, {0x31, 0x23}, {0xD5, 0x30, 0x0D},
  };
  for (const auto& code : codes) checker.Check(code, 0x0100);
  char text[255];
  std::vector<unsigned char> sjmp = {0x80, 0x03};
  host.AsmCommand(0, sjmp.data(), text, 1, 0x0100, 2);
  EXPECT_STREQ(text, "SJMP 0105H ; #MAIN#12") << "the line comment is read back as a comment";
}

TEST(RoundTrip, EveryInstructionOfTheSdasFixture) {
  const fixture::Listing listing = fixture::ReadListing("all_forms.rst");
  // Stops here on an unreadable fixture, since zero instructions would satisfy the count below.
  ASSERT_TRUE(listing.ok);
  TAsmClass disassembler;
  Checker checker(disassembler);
  for (const fixture::ListedInstruction& in : listing.instructions)
    checker.Check(std::vector<unsigned char>(in.bytes.begin(), in.bytes.end()), in.address);
  // Equal only if no Check returned early.
  EXPECT_EQ(checker.checked, static_cast<int>(listing.instructions.size()));
}

}  // namespace
