// The CPU window's lines against real programs: the sdas/sdld fixtures of
// the disassembler and programs rebuilt with sdcc, whose linked listings
// (.rst) give every instruction's address, bytes and mnemonic; s51's `dc`
// gives the boundaries and bytes of the whole program; pathwise-debug's
// `line` and `list` give the source lines of mixed mode. Then the line and
// container rules one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "ide/debugger/HexFormat.h"
#include "ide/debugger/tests/CpuTestSession.h"

namespace ide::test {
namespace {

struct Program {
  std::string name;
  std::string program;  // the file the session loads
  std::string listing;  // the linked listing of its modules
  // Null for the two fixture programs. The pointer makes a Program move-only, and whoever reads
  // the rebuilt files through program or listing has to keep the Program, since it owns their
  // folder.
  std::unique_ptr<TempFolder> folder;  // a rebuilt program's folder
};

// A program of the engine's fixtures or samples rebuilt with sdcc here.
Program Rebuilt(const std::string& name, const std::string& from, const std::string& source) {
  Program p;
  p.name = name;
  p.folder = std::make_unique<TempFolder>();
  p.folder->Write(source, ReadAll(from + source));
  // An empty result stands for a failed build. It is passed on as it is, and the tests assert on
  // it before they open a session.
  p.program = SdccBuild(*p.folder, {source}, {"--model-large"});
  // The listing takes its name from the source without its extension: pulse.c gives the stem
  // pulse, and the listing is pulse.rst in the folder the program was built in.
  const std::string stem = std::filesystem::path(source).stem().string();
  p.listing = p.folder->path + stem + ".rst";
  return p;
}

// Each call builds pulse and recur anew, so each test that asks for the list owns its own copies
// and their folders. The loops take the programs by reference because a Program cannot be copied.
std::vector<Program> Programs() {
  std::vector<Program> out;
  for (const char* name : {"blinker", "all_forms"}) {
    Program p;
    p.name = name;
    p.program = fixture::Path(std::string(name) + ".ihx");
    p.listing = fixture::Path(std::string(name) + ".rst");
    out.push_back(std::move(p));
  }
  out.push_back(Rebuilt("pulse", SourceDir() + "/samples/pulse/", "pulse.c"));
  out.push_back(Rebuilt("recur", SourceDir() + "/debug/engine/tests/fixtures/recur/", "recur.c"));
  return out;
}

// Instruction starts and lines of the whole program, formed forward in
// pages of 40 from address 0 past the listing's last instruction.
struct Forward {
  std::vector<ShownInstruction> instructions;
  std::map<uint32_t, std::size_t> index;  // address -> position
};

// Callers switch mixedSource off first, so that each line formed is an instruction. The container
// is local, so what the tests need is collected in the result before it goes. The index turns a
// listed address into a position, from which the neighbours k - 1 and k - n are reached.
Forward FormForward(TDebugClass& debug, uint32_t end) {
  TUnweaveCont cont;
  cont.SetPDebug(&debug);
  Forward f;
  PageForward(cont, 0, end, 40, &f.instructions);
  for (std::size_t i = 0; i < f.instructions.size(); ++i) f.index[f.instructions[i].address] = i;
  return f;
}

// The text up to the first blank, so "LJMP 0100H" gives "ljmp". An instruction without operands,
// such as RETI, has no blank: find returns npos and substr then takes the whole text.
std::string Mnemonic(const std::string& text) { return Lower(text.substr(0, text.find(' '))); }

TEST(CpuLinesAgainstListings, PagingForwardShowsEveryListedInstruction) {
  for (Program& p : Programs()) {
    SCOPED_TRACE(p.name);
    ASSERT_FALSE(p.program.empty()) << "sdcc failed";
    CpuSession session(p.program);
    ASSERT_EQ(session.loaded, EC_OK);
    session.debug().mixedSource = 0;
    const fixture::Listing listing = fixture::ReadListingFile(p.listing);
    ASSERT_TRUE(listing.ok);
    const uint32_t end = listing.instructions.back().address;
    const Forward f = FormForward(session.debug(), end);
    for (const fixture::ListedInstruction& in : listing.instructions) {
      SCOPED_TRACE(testing::Message() << std::hex << in.address << " " << in.mnemonic);
      auto at = f.index.find(in.address);
      ASSERT_NE(at, f.index.end()) << "no CPU line starts at the listed address";
      const ShownInstruction& shown = f.instructions[at->second];
      EXPECT_EQ(shown.bytes, in.bytes);
      // Data in the listing carries the directive .db, while the CPU line says DB. That is the one
      // spelling that needs mapping; the other mnemonics are compared as they stand.
      EXPECT_EQ(Mnemonic(shown.text), in.mnemonic == ".db" ? "db" : in.mnemonic);
    }
    // The lines follow each other without a gap or an overlap.
    for (std::size_t i = 1; i < f.instructions.size(); ++i)
      ASSERT_EQ(f.instructions[i].address, f.instructions[i - 1].address + f.instructions[i - 1].bytes.size());
  }
}

// The page formed forward is the reference. For each listed address A at position k, the test
// pages up from A, forms the same page forward in a second container and compares the two line by
// line, then goes one line up from A. The container called up is kept through the whole loop, so
// each step also starts from the lines the previous one left.
TEST(CpuLinesAgainstListings, PagesBackwardLandOnInstructionStartsAndEqualForwardPages) {
  constexpr unsigned short n = 12;
  for (Program& p : Programs()) {
    SCOPED_TRACE(p.name);
    ASSERT_FALSE(p.program.empty());
    CpuSession session(p.program);
    ASSERT_EQ(session.loaded, EC_OK);
    session.debug().mixedSource = 0;
    const fixture::Listing listing = fixture::ReadListingFile(p.listing);
    const Forward f = FormForward(session.debug(), listing.instructions.back().address);
    TUnweaveCont up, forward;
    up.SetPDebug(&session.debug());
    forward.SetPDebug(&session.debug());
    for (const fixture::ListedInstruction& in : listing.instructions) {
      SCOPED_TRACE(testing::Message() << std::hex << in.address);
      const std::size_t k = f.index.at(in.address);
      ERRORCODE error = EC_OK;
      // Page up: the first of the n instructions that end just before A
      // (from the program's start when fewer lie before it).
      unsigned long address = in.address;
      // PageUp works on address in place: it goes in as A and comes back as the start of the page,
      // while the return value is the address that follows the page.
      const unsigned long next = up.PageUp(address, n, error);
      ASSERT_EQ(error, EC_OK);
      // With n = 12 and k = 20 the page starts at instruction 8. With k = 5 fewer than 12
      // instructions lie before A, so it starts at address 0.
      const uint32_t expected = k >= n ? f.instructions[k - n].address : 0;
      // The reserved opcode 0xA5 (all_forms lists it as data) breaks the
      // instruction chains the disassembler follows back: near it the page
      // only has to start on an instruction.
      bool nearReserved = false;
      // Looks at the n instructions of the page and 8 more before them: for k = 30 and n = 12
      // these are positions 10 to 29, and for k below 20 the search starts at 0. An instruction
      // counts if its bytes are exactly A5; an A5 among the operands of a longer one does not.
      for (std::size_t j = k >= n + 8 ? k - n - 8 : 0; j < k; ++j)
        nearReserved = nearReserved || f.instructions[j].bytes == std::vector<uint8_t>{0xA5};
      if (nearReserved) {
        ASSERT_EQ(f.index.count(static_cast<uint32_t>(address)), 1u) << std::hex << address;
      } else {
        ASSERT_EQ(address, expected);
      }
      // A page that had to start at address 0 is still filled to n lines, so for k < n it runs on
      // past A and the return value is not A.
      if (k >= n && !nearReserved) {
        EXPECT_EQ(next, in.address) << "the page ends just before A";
      }
      // GotoAsmBuffer takes its address by reference, so it gets a copy.
      unsigned long again = address;
      forward.GotoAsmBuffer(again, n, error);
      ASSERT_EQ(up.LineCount(), forward.LineCount());
      for (unsigned short i = 0; i < up.LineCount(); ++i)
        ASSERT_STREQ(up.RetLinePtr(i)->GetUnweaveLine(), forward.RetLinePtr(i)->GetUnweaveLine());
      // One line up: the instruction that ends just before A, and a whole
      // page formed from it.
      if (k == 0) continue;
      // PageUp has moved address to the start of its page, so the line step has to begin from A
      // again.
      address = in.address;
      up.ScrollLineUp(address, n, error);
      ASSERT_EQ(error, EC_OK);
      if (nearReserved) {
        ASSERT_EQ(f.index.count(static_cast<uint32_t>(address)), 1u);
      } else {
        ASSERT_EQ(address, f.instructions[k - 1].address);
      }
      ASSERT_EQ(up.LineCount(), n);
      if (!nearReserved) {
        // The new line went in at the front, so the instruction at A, which is not part of the
        // page PageUp formed, is now the second line.
        EXPECT_EQ(up.RetLinePtr(1)->RetAddress(), in.address);
      }
    }
  }
}

// s51's disassembly of the whole program: "0x0003  ? 32       RETI".
std::vector<ShownInstruction> S51Disassembly(const std::string& ihx, uint32_t end, TempFolder& folder) {
  char range[64];
  std::snprintf(range, sizeof range, "dc 0 0x%x\nquit\n", end);
  const std::string commands = folder.Write("dc.cmd", "file \"" + ihx + "\"\n" + range);
  // The time limit and the empty standard input keep an s51 that waits for commands from hanging
  // the test. Its output goes to a file, which is parsed below.
  RunProgram({"sh", "-c", "timeout 60 s51 -t 8051 -C '" + commands + "' < /dev/null"}, folder.path + "dc.out",
             folder.path + "dc.err");
  std::vector<ShownInstruction> out;
  std::istringstream in(ReadAll(folder.path + "dc.out"));
  // Group 1 is the address and group 2 the run of byte pairs, each with its blank: the sample line
  // above gives 0003 and "32 ". The digits are matched in lower case alone, so an upper-case
  // mnemonic such as ADD ends the run instead of being read as a byte.
  std::regex line(R"(^0x([0-9a-f]{4}) +\?? *((?:[0-9a-f]{2} )+))");
  for (std::string text; std::getline(in, text);) {
    std::smatch m;
    // Lines of s51's output without an address and bytes are passed over.
    if (!std::regex_search(text, m, line)) continue;
    ShownInstruction s;
    s.address = static_cast<uint32_t>(std::stoul(m[1], nullptr, 16));
    std::istringstream bytes(m[2]);
    for (std::string b; bytes >> b;) s.bytes.push_back(static_cast<uint8_t>(std::stoul(b, nullptr, 16)));
    // Address and bytes are filled in and the text stays empty, as the comparison with s51 does
    // not look at it.
    out.push_back(s);
  }
  return out;
}

TEST(CpuLinesAgainstS51, BoundariesAndBytesEqualS51sDisassembly) {
  for (Program& p : Programs()) {
    SCOPED_TRACE(p.name);
    ASSERT_FALSE(p.program.empty());
    // s51 is given the Intel hex file. The last four characters of the program's name are
    // replaced, so blinker.ihx stays the same, and a rebuilt program needs its .ihx beside the
    // file the session loads.
    const std::string ihx = p.program.substr(0, p.program.size() - 4) + ".ihx";
    CpuSession session(p.program);
    ASSERT_EQ(session.loaded, EC_OK);
    session.debug().mixedSource = 0;
    const fixture::Listing listing = fixture::ReadListingFile(p.listing);
    const uint32_t end = listing.instructions.back().address;
    const Forward f = FormForward(session.debug(), end);
    TempFolder folder;
    const std::vector<ShownInstruction> peer = S51Disassembly(ihx, end, folder);
    // If s51 did not run or printed something unexpected, the test ends here and shows that
    // output, rather than failing later on a bare count.
    ASSERT_GT(peer.size(), 10u) << ReadAll(folder.path + "dc.out");
    std::size_t compared = 0;
    for (const ShownInstruction& s : peer) {
      if (s.address > end) break;
      SCOPED_TRACE(testing::Message() << std::hex << s.address);
      auto at = f.index.find(s.address);
      ASSERT_NE(at, f.index.end());
      EXPECT_EQ(f.instructions[at->second].bytes, s.bytes);
      ++compared;
    }
    // The loop has shown that each s51 address up to end is a CPU line. The count checks the other
    // direction, that the CPU window has no line s51 lacks.
    EXPECT_EQ(compared, f.instructions.size()) << "every CPU line has its s51 line";
  }
}

// pathwise-debug's answers for every line of a source: "line F:N 0xADDR"
// and "source F:N TEXT".
struct SourceLines {
  // A set, because several source lines can begin at one address; the mixed mode test accepts
  // whichever of them the window shows.
  std::map<uint32_t, std::set<int>> linesAt;  // address -> source lines
  std::map<int, std::string> text;
};

// Asks about all lines in a single run of the tool. For two lines of pulse.c the commands are
// "line pulse.c:1; list pulse.c:1; line pulse.c:2; list pulse.c:2; ". The answers are told apart
// by their prefixes, so other output in between does no harm.
SourceLines AskPathwise(const std::string& program, const std::string& file, int lines, TempFolder& folder) {
  std::string commands;
  for (int n = 1; n <= lines; ++n) commands += "line " + file + ":" + std::to_string(n) + "; list " + file + ":" +
                                               std::to_string(n) + "; ";
  RunProgram({PATHWISE_DEBUG, "--no-startup-skip", "--commands", commands, program}, folder.path + "pw.out",
             folder.path + "pw.err");
  SourceLines out;
  std::istringstream in(ReadAll(folder.path + "pw.out"));
  const std::string linePrefix = "line " + file + ":", sourcePrefix = "source " + file + ":";
  for (std::string text; std::getline(in, text);) {
    if (text.rfind(linePrefix, 0) == 0) {
      std::istringstream fields(text.substr(linePrefix.size()));
      int n = 0;
      std::string address;
      // An answer without a 0x address is left out, so that source line is not expected in the
      // window.
      if (fields >> n >> address && address.rfind("0x", 0) == 0)
        out.linesAt[static_cast<uint32_t>(std::stoul(address, nullptr, 16))].insert(n);
    } else if (text.rfind(sourcePrefix, 0) == 0) {
      const std::size_t blank = text.find(' ', sourcePrefix.size());
      // stoi stops at the first character that is not a digit. The text starts after a single
      // blank, so the line's own indentation is kept for the comparison, and an answer with no
      // blank gives an empty text.
      const int n = std::stoi(text.substr(sourcePrefix.size()));
      out.text[n] = blank == std::string::npos ? "" : text.substr(blank + 1);
    }
  }
  return out;
}

TEST(CpuLinesMixed, EachLineAddressIsPrecededByItsSourceLineAsPathwiseListsIt) {
  for (const char* name : {"pulse", "recur"}) {
    SCOPED_TRACE(name);
    Program p = std::string(name) == "pulse"
                    ? Rebuilt("pulse", SourceDir() + "/samples/pulse/", "pulse.c")
                    : Rebuilt("recur", SourceDir() + "/debug/engine/tests/fixtures/recur/", "recur.c");
    ASSERT_FALSE(p.program.empty());
    const std::string file = std::string(name) + ".c";
    // Counts the newlines to know how many lines to ask for. The stream iterator needs a named or
    // dereferenced stream, not a temporary; the unique_ptr lives to the end of the full
    // expression, so the stream is still there while count reads it.
    const int sourceLines = static_cast<int>(std::count(std::istreambuf_iterator<char>(*std::make_unique<std::ifstream>(p.folder->path + file)),
                                                        std::istreambuf_iterator<char>(), '\n'));
    TempFolder folder;
    const SourceLines peer = AskPathwise(p.program, file, sourceLines, folder);
    ASSERT_FALSE(peer.linesAt.empty()) << ReadAll(folder.path + "pw.out");

    CpuSession session(p.program);
    ASSERT_EQ(session.loaded, EC_OK);
    // Here the session's own setting is used; the listing and s51 tests above switch it off.
    ASSERT_NE(session.debug().mixedSource, 0);
    const fixture::Listing listing = fixture::ReadListingFile(p.listing);
    // Pages of 7 lines: many end in a source line, whose instruction then
    // begins the next page.
    TUnweaveCont cont;
    cont.SetPDebug(&session.debug());
    const std::vector<std::string> lines = PageForward(cont, 0, listing.instructions.back().address, 7);
    std::set<uint32_t> seen;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i][0] == '#') {
        // PageForward must not end on a source line, as the line after it is read next.
        ASSERT_LT(i + 1, lines.size());
        EXPECT_NE(lines[i + 1][0], '#') << "a source line is followed by its instruction";
        continue;
      }
      // In "C:0123   020100" the four digits start at position 2. Four are enough, because code
      // addresses here end at FFFF.
      const uint32_t address = static_cast<uint32_t>(std::stoul(lines[i].substr(2, 4), nullptr, 16));
      auto at = peer.linesAt.find(address);
      if (at == peer.linesAt.end()) {
        // An address at which pathwise-debug has no line to begin must not have a source line
        // before it.
        EXPECT_TRUE(i == 0 || lines[i - 1][0] != '#') << lines[i - 1] << " before " << lines[i];
        continue;
      }
      seen.insert(address);
      SCOPED_TRACE(lines[i]);
      ASSERT_GT(i, 0u);
      const std::string& source = lines[i - 1];
      ASSERT_EQ(source[0], '#');
      // "#MODULE#N:" then three blanks and the text of that line.
      std::smatch m;
      // Group 3 starts after the three blanks, so "#PULSE#22:     x = 1;" gives 22 and "  x = 1;"
      // with its indentation. The module name is compared without regard to case.
      ASSERT_TRUE(std::regex_match(source, m, std::regex(R"(#(\w+)#(\d+):   (.*))")));
      EXPECT_EQ(Lower(m[1]), name);
      const int n = std::stoi(m[2]);
      EXPECT_EQ(at->second.count(n), 1u) << "line " << n << " begins at this address";
      EXPECT_EQ(m[3].str(), peer.text.at(n));
    }
    // seen holds addresses taken from linesAt alone and each one once, so equal sizes mean equal
    // sets.
    EXPECT_EQ(seen.size(), peer.linesAt.size()) << "every line address was shown";
  }
}

// ---- the line rules ----

TEST(UnweaveLine, InstructionTitleTextsAndComposedLine) {
  CpuSession session(fixture::Path("blinker.ihx"));
  TUnweaveCont cont;
  // Puts the debugger object into the slot shared by all lines. An instruction line takes its
  // title with the help of that slot, not from the container, so this has to come before the lines
  // are made.
  cont.SetPDebug(&session.debug());
  TUnweaveLine line(0x0123, "020100  LJMP 0100H", TUnweaveLine::kInstruction, nullptr);
  EXPECT_STREQ(line.RetTitleLPSTR(), "C:0123");
  EXPECT_EQ(line.RetTitleLen(), 6);
  EXPECT_EQ(line.LineContLen(), 18);
  EXPECT_STREQ(line.GetUnweaveLine(), "C:0123   020100  LJMP 0100H");
  EXPECT_EQ(line.IsSource(), 0);
  // Four digits is the least width, not the most: a larger address keeps its fifth digit.
  TUnweaveLine wide(0x12345, "", TUnweaveLine::kInstruction, nullptr);
  EXPECT_STREQ(wide.RetTitleLPSTR(), "C:12345");
  TUnweaveLine source(0x10, "  x = 1;", TUnweaveLine::kSource, "#MAIN#12:");
  EXPECT_EQ(source.IsSource(), 1);
  EXPECT_STREQ(source.GetUnweaveLine(), "#MAIN#12:     x = 1;");
  TUnweaveLine untitled(0x10, "x", TUnweaveLine::kSource, nullptr);
  EXPECT_STREQ(untitled.RetTitleLPSTR(), "");
  // Over-long texts are cut: 255 characters each, 510 composed.
  const std::string longText(600, 'a');
  TUnweaveLine cut(0, longText.c_str(), TUnweaveLine::kSource, longText.c_str());
  EXPECT_EQ(cut.RetTitleLen(), 255);
  EXPECT_EQ(cut.LineContLen(), 255);
  // Title, three blanks and content would come to 255 + 3 + 255 = 513 characters, so the composed
  // line loses three more.
  EXPECT_EQ(std::string(cut.GetUnweaveLine()).size(), 510u);
  ASSERT_EQ(UnweaveSlotDebug(), &session.debug());
  ResetUnweaveSlot();  // Stop Debug
  TUnweaveLine none(0x0123, "", TUnweaveLine::kInstruction, nullptr);
  EXPECT_STREQ(none.RetTitleLPSTR(), "") << "no title without a debugger object";
  cont.SetPDebug(&session.debug());
  {
    TUnweaveCont other;
    other.SetPDebug(&session.debug());
  }
  // The slot is emptied although cont is still there and holds the same debugger object.
  EXPECT_EQ(UnweaveSlotDebug(), nullptr) << "a container that goes takes its debugger object out of the slot";
}

TEST(UnweaveLine, SetLineFlagTogglesOneValue) {
  TUnweaveLine line(0, "", TUnweaveLine::kSource, "");
  EXPECT_EQ(line.GetLineFlag(), 0u);
  line.SetLineFlag(0x20000);
  EXPECT_EQ(line.GetLineFlag(), 0x20000u);
  line.SetLineFlag(0x20000);
  EXPECT_EQ(line.GetLineFlag(), 0u);
  line.SetLineFlag(0x10000);
  line.SetLineFlag(0x20000);
  // The flag is one value, not a set of bits: 0x10000 followed by 0x20000 gives 0x20000, not
  // 0x30000.
  EXPECT_EQ(line.GetLineFlag(), 0x20000u) << "another flag replaces it";
}

TEST(UnweaveLine, HexHelpers) {
  char buffer[16];
  const struct {
    uint32_t value;
    const char* text;
  } hex4[] = {{0x12345, "12345"}, {0x0A, "000A"}, {0, "0000"}, {0xFFFF, "FFFF"}};
  for (const auto& c : hex4) {
    FormatHex4(c.value, buffer);
    EXPECT_STREQ(buffer, c.text);
  }
  FormatHex2(0x0A, buffer);
  EXPECT_STREQ(buffer, "0A");
  FormatHex2(0xF0, buffer);
  EXPECT_STREQ(buffer, "F0");
  // Goes through all byte values. Where char is signed, those from 128 on reach the helper as
  // negative numbers, and it must still answer no for them.
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(IsHexCharacter(static_cast<char>(c)), std::isxdigit(c) != 0) << c;
}

// A session whose code memory holds given bytes at an address.
struct PatchedCode : CpuSession {
  PatchedCode(uint32_t at, std::vector<uint8_t> bytes) : CpuSession(fixture::Path("blinker.ihx")) {
    debug().mixedSource = 0;
    // Written after the program is loaded, so the given bytes replace blinker's code there and the
    // rest of code memory stays as loaded.
    debug().WriteBlock(LOC_CODE, at, static_cast<int32_t>(bytes.size()), bytes.data(), -1);
    cont.SetPDebug(&debug());
  }
  // A member of the derived struct, so it is destroyed before the base's session, whose debugger
  // object it points to.
  TUnweaveCont cont;
};

TEST(UnweaveCont, ThreeInstructionsOfOneThreeAndTwoBytes) {
  PatchedCode code(0x0400, {0x00, 0x02, 0x01, 0x00, 0x80, 0xFE});  // NOP; LJMP 0100H; SJMP $
  ERRORCODE error = EC_OK;
  unsigned long address = 0x0400;
  // The return value is the address after the page: 0x0400 + 1 + 3 + 2 = 0x0406.
  EXPECT_EQ(code.cont.GotoAsmBuffer(address, 3, error), 0x0406u);
  EXPECT_EQ(error, EC_OK);
  ASSERT_EQ(code.cont.LineCount(), 3u);
  EXPECT_STREQ(code.cont.RetLinePtr(0)->GetUnweaveLine(), "C:0400   00      NOP");
  EXPECT_STREQ(code.cont.RetLinePtr(1)->LineContLPSTR(), "020100  LJMP 0100H");
  // The target counts from the next instruction: 0x0404 + 2 - 2 = 0x0404. The bytes are padded to
  // eight characters, so the mnemonics line up for one, two and three bytes.
  EXPECT_STREQ(code.cont.RetLinePtr(2)->LineContLPSTR(), "80FE    SJMP 0404H");
  EXPECT_EQ(code.cont.RetLinePtr(3), nullptr) << "RetLinePtr at the count";
  EXPECT_EQ(code.cont.RetAsmLinePtr(0x0400), nullptr);
  unsigned long lineAddress = 0;
  EXPECT_EQ(code.cont.RetLineAddress(lineAddress, 2), 1);
  EXPECT_EQ(lineAddress, 0x0404u);
  EXPECT_EQ(code.cont.RetLineAddress(lineAddress, 3), 0);
  // Page up from the end and one line up from it.
  address = 0x0406;
  EXPECT_EQ(code.cont.PageUp(address, 3, error), 0x0406u);
  EXPECT_EQ(address, 0x0400u);
  address = 0x0406;
  code.cont.ScrollLineUp(address, 3, error);
  EXPECT_EQ(address, 0x0404u);
  EXPECT_EQ(code.cont.RetLinePtr(0)->RetAddress(), 0x0404u);
  // The page is filled up with whatever follows the patched bytes.
  EXPECT_EQ(code.cont.LineCount(), 3u);
}

TEST(UnweaveCont, TheTitleOfAnInstructionAtC0123) {
  PatchedCode code(0x0123, {0x02, 0x01, 0x00});
  ERRORCODE error = EC_OK;
  unsigned long address = 0x0123;
  code.cont.GotoAsmBuffer(address, 1, error);
  TUnweaveLine* line = code.cont.RetLinePtr(0);
  EXPECT_STREQ(line->RetTitleLPSTR(), "C:0123");
  EXPECT_EQ(std::string(line->LineContLPSTR()).substr(0, 8), "020100  ");
  EXPECT_EQ(std::string(line->GetUnweaveLine()), std::string("C:0123   ") + line->LineContLPSTR());
}

// Print to file forms its lines in a container of its own, which goes when
// the file is written: the window's container still titles its lines.
TEST(UnweaveCont, AContainerThatGoesLeavesTheOthersTitles) {
  PatchedCode code(0x0123, {0x02, 0x01, 0x00, 0x00});
  {
    TUnweaveCont printed;
    printed.SetPDebug(&code.debug());
    ERRORCODE error = EC_OK;
    unsigned long address = 0x0123;
    printed.GotoAsmBuffer(address, 2, error);
  }
  ERRORCODE error = EC_OK;
  unsigned long address = 0x0123;
  // The container called printed has emptied the slot by now. Forming a page must therefore put
  // this container's own debugger object back, or both titles would be empty.
  code.cont.GotoAsmBuffer(address, 2, error);
  ASSERT_EQ(code.cont.LineCount(), 2u);
  EXPECT_STREQ(code.cont.RetLinePtr(0)->RetTitleLPSTR(), "C:0123");
  EXPECT_STREQ(code.cont.RetLinePtr(1)->RetTitleLPSTR(), "C:0126");
}

TEST(UnweaveCont, ScrollLineDownRecyclesTheFirstLine) {
  PatchedCode code(0x0400, {0x00, 0x02, 0x01, 0x00, 0x80, 0xFE, 0x00});
  ERRORCODE error = EC_OK;
  unsigned long address = 0x0400;
  unsigned long next = code.cont.GotoAsmBuffer(address, 3, error);
  TUnweaveLine* first = code.cont.RetLinePtr(0);
  // The step starts from the address after the page, 0x0406, forms the NOP there and returns
  // 0x0407. The lines are then 0x0401, 0x0404 and 0x0406.
  next = code.cont.ScrollLineDown(next, 3, error);
  EXPECT_EQ(next, 0x0407u);
  ASSERT_EQ(code.cont.LineCount(), 3u);
  EXPECT_EQ(code.cont.RetLinePtr(2), first) << "the first line object is reused as the last";
  EXPECT_EQ(code.cont.RetLinePtr(0)->RetAddress(), 0x0401u);
  EXPECT_EQ(code.cont.RetLinePtr(2)->RetAddress(), 0x0406u);
}

TEST(UnweaveCont, BackwardFormingStopsAtAddressZero) {
  CpuSession session(fixture::Path("blinker.ihx"));
  session.debug().mixedSource = 0;
  TUnweaveCont cont;
  cont.SetPDebug(&session.debug());
  ERRORCODE error = EC_OK;
  unsigned long address = 0;
  cont.PageUp(address, 10, error);
  EXPECT_EQ(error, EC_OK);
  EXPECT_EQ(address, 0u) << "no wrap to the end of code memory";
  EXPECT_EQ(cont.LineCount(), 10u);
  EXPECT_EQ(cont.RetLinePtr(0)->RetAddress(), 0u);
  // One instruction lies before address 3, so the page starts at 0 and its other nine lines run on
  // past the address it was asked from.
  address = 3;  // after the LJMP at 0
  cont.PageUp(address, 10, error);
  EXPECT_EQ(address, 0u);
  EXPECT_EQ(cont.LineCount(), 10u) << "a whole page from address 0";
}

TEST(UnweaveCont, TheEndOfCodeMemoryEndsThePage) {
  // The four bytes fill 0xFFFC to 0xFFFF: two NOPs and an LJMP whose third byte would lie at
  // 0x10000. It is still shown, with the two bytes there are.
  PatchedCode code(0xFFFC, {0x00, 0x00, 0x02, 0x12});  // an LJMP cut by the end
  ERRORCODE error = EC_OK;
  unsigned long address = 0xFFFC;
  code.cont.GotoAsmBuffer(address, 10, error);
  EXPECT_EQ(error, EC_OK);
  ASSERT_EQ(code.cont.LineCount(), 3u) << "no line past 0xFFFF";
  EXPECT_EQ(code.cont.RetLinePtr(2)->RetAddress(), 0xFFFEu);
  EXPECT_EQ(std::string(code.cont.RetLinePtr(2)->LineContLPSTR()).substr(0, 6), "0212  ");
}

// An emulator whose code memory cannot be read while the target runs (the
// emulator hardware cannot run here: the simulator's session with that one
// answer changed).
class CodeNotOnTheFly : public TDebugClass {
 public:
  using TDebugClass::TDebugClass;
  int IsSpaceOnTheFly(LOCATE space, int) override { return space == LOC_CODE ? 0 : 1; }
};

TEST(UnweaveCont, CodeUnreadableWhileRunningChangesNothing) {
  TempFolder trace;
  CodeNotOnTheFly debug(DT_EMULATOR, trace.path);
  debug.SetEMUMode(EM_SIMULATOR);
  debug.SetRefParam();
  debug.Init();
  debug.InitSimulator();
  // The first page has to be formed with the target stopped, so that there are lines for the
  // refused calls to leave alone.
  debug.SetGoMode(0);
  TUnweaveCont cont;
  cont.SetPDebug(&debug);
  ERRORCODE error = EC_OK;
  unsigned long address = 0x0400;
  cont.GotoAsmBuffer(address, 3, error);
  ASSERT_EQ(error, EC_OK);
  // Copied into a string: a kept pointer could point at the line's own text and would then be
  // compared with itself.
  const std::string before = cont.RetLinePtr(0)->GetUnweaveLine();
  debug.SetGoMode(1);
  unsigned long other = 0x0000;
  EXPECT_EQ(cont.GotoAsmBuffer(other, 3, error), 0u);
  EXPECT_EQ(error, EC_NOACCESS);
  EXPECT_EQ(cont.RetLinePtr(0)->GetUnweaveLine(), before);
  other = 0x0400;
  cont.PageUp(other, 3, error);
  EXPECT_EQ(error, EC_NOACCESS);
  // A refused PageUp must also leave the caller's address as it was.
  EXPECT_EQ(other, 0x0400u);
  debug.SetGoMode(0);
  cont.SetPDebug(nullptr);
}

TEST(UnweaveCont, MixedModeSourceLinesAndPageBoundaries) {
  Program p = Rebuilt("pulse", SourceDir() + "/samples/pulse/", "pulse.c");
  ASSERT_FALSE(p.program.empty());
  CpuSession session(p.program);
  ASSERT_EQ(session.loaded, EC_OK);
  TUnweaveCont cont;
  cont.SetPDebug(&session.debug());
  // main's first line (pulse.c:22) begins at the label: "mov dptr,#..." (3
  // bytes), "clr a", "movx @dptr,a".
  const fixture::Listing listing = fixture::ReadListingFile(p.listing);
  ASSERT_EQ(listing.labels.count("_main"), 1u);
  const unsigned long main = listing.labels.at("_main");
  ERRORCODE error = EC_OK;
  unsigned long address = main;
  unsigned long next = cont.GotoAsmBuffer(address, 2, error);
  ASSERT_EQ(cont.LineCount(), 2u);
  EXPECT_EQ(cont.IsFirstLineSLD(), 1) << "the source line first";
  EXPECT_EQ(cont.RetLinePtr(1)->IsSource(), 0);
  EXPECT_EQ(cont.RetLinePtr(1)->RetAddress(), main);
  // The source line takes one of the two lines but no code, so the page holds a single instruction
  // of 3 bytes.
  EXPECT_EQ(next, main + 3);
  // A page whose last line is a source line: the next page begins with its
  // instruction, and one line down forms that instruction.
  address = main;
  next = cont.GotoAsmBuffer(address, 1, error);
  EXPECT_EQ(cont.IsLastLineSLD(), 1);
  EXPECT_EQ(next, main) << "the source line's instruction begins the next page";
  unsigned long down = next;
  // Starting at main with GotoAsmBuffer shows the source line first, yet PageDown from the same
  // address does not repeat it. The difference is that the container's last line is a source line,
  // so PageDown depends on the page formed just before it.
  cont.PageDown(down, 1, error);
  EXPECT_EQ(cont.IsFirstLineSLD(), 0);
  EXPECT_EQ(cont.RetLinePtr(0)->RetAddress(), main);
  address = main;
  next = cont.GotoAsmBuffer(address, 3, error);  // source, instruction, instruction
  next = cont.ScrollLineDown(next, 3, error);
  EXPECT_EQ(cont.LineCount(), 3u);
  address = main + 3;
  next = cont.GotoAsmBuffer(address, 2, error);  // clr a, movx
  EXPECT_EQ(cont.IsLastLineSLD(), 0);
  address = main;
  next = cont.GotoAsmBuffer(address, 1, error);
  ASSERT_EQ(cont.IsLastLineSLD(), 1);
  // The same rule for a single line, again with a page formed first that ends in the source line;
  // without that, the step would have no source line to follow on from.
  cont.ScrollLineDown(next, 1, error);
  EXPECT_EQ(cont.IsFirstLineSLD(), 0) << "ScrollLineDown after a trailing source line forms its instruction";
  EXPECT_EQ(cont.RetLinePtr(0)->RetAddress(), main);
}

}  // namespace
}  // namespace ide::test
