// Symbol and line texts of the debug-session object on the fixture program
// (two modules, large model): numbers of the session's language, space
// prefixes, bit selections, registers, "#" line texts, symbols at the PC,
// malformed texts; the symbol iteration; inline assembly.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "debug/engine/DebugState.h"
#include "debug/engine/tests/SimSession.h"
#include "libs/splicer/Splicer.h"

namespace {

// FindSymbol's result for a text taken as a name that no symbol has. "nosuch", "-5" and "#" give
// it, while texts such as "12abc" or "X:" give EC_FAIL.
constexpr ERRORCODE kNoSuchName = static_cast<ERRORCODE>(20);

class SymbolText : public ::testing::Test {
 protected:
  // gtest builds a new fixture object for each test, so a changed language, PC or symbol table
  // does not reach the next one. If the load fails, the ASSERT here keeps the test body from
  // running.
  void SetUp() override { ASSERT_EQ(session_.Load(FixtureFolder() + "main.omf"), EC_OK); }

  ERRORCODE Find(const std::string& text, Info_Union& out, char& bit) {
    // FindSymbol takes a writable char pointer, so it gets a copy and the table's literals stay
    // untouched.
    std::string copy = text;
    return debug().FindSymbol(copy.data(), out, bit);
  }
  TDebugClass& debug() { return session_.debug; }

  SimSession session_;
};

// Rows that expect a failure give only text and result; the defaults fill the rest, which is not
// compared for them.
struct FindCase {
  const char* text;
  ERRORCODE result;
  LOCATE space = LOC_NONE;  // when found
  uint32_t address = 0;
  TYPE type = T_UNTYPED;    // the found type's code
  int bit = -1;             // -1 none
};

// A bit selection keeps the address of its byte and returns the bit apart from it: "ACC.3" gives
// 0xE0 and 3, not 0xE3, and "count.2" gives 5 and 2. The type changes to T_BIT. A hexadecimal
// number needs two digits after "0x", so "0x1" fails while "0x20" after a prefix is accepted.
TEST_F(SymbolText, TextsOfTheCLanguage) {
  ASSERT_EQ(debug().langState, LS_C);
  const FindCase cases[] = {
      {"0x1234", EC_OK, LOC_NUMBER, 0x1234, T_CONST, -1},
      {"  12", EC_OK, LOC_NUMBER, 12, T_CONST, -1},
      {"0x1", EC_FAIL},
      {"12abc", EC_FAIL},
      {"X:0x100", EC_OK, LOC_XDATA, 0x100, T_BYTE, -1},
      {"D:0x100", EC_OK, LOC_DEFDATA, 0x100, T_BYTE, -1},
      {"X: 0x20", EC_OK, LOC_XDATA, 0x20, T_BYTE, -1},
      {"B:0x20", EC_OK, LOC_BIT, 0x20, T_BIT, -1},
      {"C:0x86", EC_OK, LOC_CODE, 0x86, T_BYTE, -1},
      {"Q:0x10", EC_FAIL},  // no such space letter
      {"ACC.3", EC_OK, LOC_SFR, 0xE0, T_BIT, 3},
      {"R7.0", EC_OK, static_cast<LOCATE>(8), 7, T_BIT, 0},
      {"ACC", EC_OK, LOC_SFR, 0xE0, T_BYTE, -1},
      {"count", EC_OK, LOC_XDATA, 5, T_UCHAR, -1},  // typed by the debug file
      {"X:count", EC_OK, LOC_XDATA, 5, T_UCHAR, -1},
      {"count.2", EC_OK, LOC_XDATA, 5, T_BIT, 2},
      {"count.0x2", EC_FAIL},  // too short for a hexadecimal number, and no decimal
      {"main", EC_OK, LOC_CODE, 0x86, T_CODELABEL, -1},
      {"#main#17", EC_OK, LOC_CODE, 0x86, T_CODELABEL, -1},
      {"#util#14", EC_OK, LOC_CODE, 0xF7, T_CODELABEL, -1},
      {"nosuch", kNoSuchName},
      {"#nomodule#17", kNoSuchName},  // no such module: the text is no line, and no name
      // malformed texts
      {"", EC_FAIL},
      {" \t ", EC_FAIL},
      {"X:", EC_FAIL},
      {"X:  ", EC_FAIL},
      {"a.", EC_FAIL},
      {".", EC_FAIL},
      {"..", EC_FAIL},
      {"count.9", EC_FAIL},    // a byte has bits 0 to 7
      {"count.x", EC_FAIL},
      {"#", kNoSuchName},
      {"#MOD#", kNoSuchName},
      {"#main#", kNoSuchName},
      {"#main#0x", kNoSuchName},
      {"-5", kNoSuchName},
      {"+", kNoSuchName},
      {"0x123456789", EC_FAIL},
      {"99999999999999999999999999999", EC_FAIL},
      {"12 34", EC_FAIL},
      {":0x10", EC_FAIL},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(std::string("text '") + c.text + "'");
    Info_Union out{};
    // Neither -1 nor a bit number, so a call that succeeds without setting the bit is noticed.
    char bit = 0x55;
    EXPECT_EQ(Find(c.text, out, bit), c.result);
    if (c.result != EC_OK) continue;
    EXPECT_EQ(out.symbol.space, c.space);
    EXPECT_EQ(out.symbol.address, c.address);
    // ASSERT, because the next check reads through the pointer.
    ASSERT_NE(out.symbol.type, nullptr);
    EXPECT_EQ(out.symbol.type->TypeCode(), c.type);
    EXPECT_EQ(static_cast<int>(bit), c.bit);
  }
}

// The language decides how digits are read: "0FFH" is 255 in PL/M and assembler, where the C form
// "0x12" fails. The bit after a point follows the same rule, so "ACC.3H" is accepted in assembler.
TEST_F(SymbolText, NumbersFollowTheSessionsLanguage) {
  struct Case {
    LANGSTATE language;
    const char* text;
    ERRORCODE result;
    uint32_t value;
  };
  const Case cases[] = {
      {LS_PLM, "0FFH", EC_OK, 0xFF}, {LS_PLM, "12", EC_OK, 12},     {LS_PLM, "0x12", EC_FAIL, 0},
      {LS_ASM, "0FFH", EC_OK, 0xFF}, {LS_ASM, "99D", EC_OK, 99},    {LS_ASM, "0x12", EC_FAIL, 0},
      {LS_ASM, "ACC.3H", EC_OK, 0xE0},
      {static_cast<LANGSTATE>(3), "0x12", EC_FAIL, 0},
      {static_cast<LANGSTATE>(3), "$1F", kNoSuchName, 0},  // a number must start with a digit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The field is set directly and counts from the next FindSymbol call on; the program need not
    // be loaded again.
    debug().langState = c.language;
    Info_Union out{};
    char bit = -1;
    EXPECT_EQ(Find(c.text, out, bit), c.result);
    if (c.result == EC_OK) {
      EXPECT_EQ(out.symbol.address, c.value);
    }
  }
}

// ValidateLineNumber returns 1 or 0 and not an ERRORCODE. A plain address is accepted up to four
// hexadecimal digits and reports module 0, as "0x1234" does; "0x12345" is refused.
TEST_F(SymbolText, LineTextsGiveTheFirstRecordOfTheLine) {
  struct Case {
    const char* text;
    int valid;
    unsigned long address;
    unsigned short module;
  };
  // Without a current module only named modules and addresses work.
  const Case before[] = {{"#main#18", 1, 0x88, 1}, {"#17", 0, 0, 0}, {"0x1234", 1, 0x1234, 0},
                         {"0x12345", 0, 0, 0},     {"", 0, 0, 0},    {"#util#99", 0, 0, 0}};
  for (const Case& c : before) {
    unsigned long address = 0;
    unsigned short module = 0;
    EXPECT_EQ(debug().ValidateLineNumber(c.text, &address, &module), c.valid) << c.text;
    // For a refused text only the return value is checked, not the two outputs.
    if (c.valid == 1) {
      EXPECT_EQ(address, c.address) << c.text;
      EXPECT_EQ(module, c.module) << c.text;
    }
  }
  ASSERT_EQ(debug().SLDLoadModuleFile(4), EC_OK);  // util becomes the current module
  unsigned long address = 0;
  unsigned short module = 0;
  // "#14" names no module and now resolves in util, to the same address as "#util#14" in the C
  // language test. Before the load such a text was refused.
  EXPECT_EQ(debug().ValidateLineNumber("#14", &address, &module), 1);
  EXPECT_EQ(address, 0xF7u);
  EXPECT_EQ(module, 4);
  // The search leaves the symbol table's current module as it was.
  ASSERT_NE(debug().SLDSetCurrentModule(4), nullptr);
  // The line lies in module 1 while module 4 is current, so the search has to look into another
  // module and must restore the current one afterwards.
  EXPECT_EQ(debug().ValidateLineNumber("#main#18", &address, &module), 1);
  EXPECT_EQ(debug().RetSLDPtr()->Symbols()->Current_module(), 4);
  // The line form of FindSymbol.
  Info_Union out{};
  char bit = -1;
  ASSERT_EQ(Find("#14", out, bit), EC_OK);
  EXPECT_STREQ(out.symbol.name, "#14");
  // For a line text the scope holds the module number, here 4 for util.
  EXPECT_EQ(out.symbol.scope, 4u);
  EXPECT_EQ(out.symbol.symbolClass, 1u);
  EXPECT_EQ(out.symbol.address, 0xF7u);
}

// The PC selects the function whose locals are searched: the same text "value" gives 0x6, 0x9 and
// 0xB for three PCs. Globals stay visible, so "count" is found with the PC in main.
TEST_F(SymbolText, LocalsAreThoseOfTheFunctionAtThePC) {
  struct Case {
    uint32_t pc;
    const char* name;
    uint32_t address;
  };
  // Each function has its own "value".
  const Case cases[] = {{0x62, "value", 0x6}, {0xAE, "value", 0x9}, {0xEC, "value", 0xB},
                        {0xEC, "limit", 0xA}, {0xF0, "result", 0xD}, {0x86, "count", 0x5}};
  for (const Case& c : cases) {
    // Must come before Find, which takes the function from the PC at the time of the call.
    ASSERT_EQ(debug().SetNewPCCounter(c.pc), EC_OK);
    Info_Union out{};
    char bit = -1;
    ASSERT_EQ(Find(c.name, out, bit), EC_OK) << c.name;
    EXPECT_EQ(out.symbol.space, LOC_XDATA) << c.name;
    EXPECT_EQ(out.symbol.address, c.address) << c.name << " at " << std::hex << c.pc;
  }
  // A local of another function is not seen from main.
  ASSERT_EQ(debug().SetNewPCCounter(0x86), EC_OK);
  Info_Union out{};
  char bit = -1;
  EXPECT_EQ(Find("limit", out, bit), kNoSuchName);
  // By scope: the locals of clamp's scope, not from the global one.
  TSymbolTable* symbols = debug().RetSLDPtr()->Symbols();
  // Leaves the search cursor on clamp, whose scope number is read in the next line.
  ASSERT_EQ(symbols->FindModuleProcRange(0xEC, nullptr), EC_OK);
  const unsigned short clamp = symbols->SearchCursor()->scopeId;
  char name[] = "limit";
  // The PC is still in main, so this search goes by the scope number passed and not by the PC. A
  // miss gives EC_FAIL here, not the code that FindSymbol returns.
  EXPECT_EQ(debug().FindLocalSymbol(name, clamp, out), EC_OK);
  EXPECT_EQ(out.symbol.address, 0xAu);
  EXPECT_EQ(debug().FindLocalSymbol(name, 0, out), EC_FAIL);
}

// A colon or point does not always split the text. The whole text must be matched as a name too,
// or "Foo::count" would be taken for a space prefix and "s.part" for a bit selection. A name
// without a match is also found with an underscore in front, so "hidden" gives "_hidden".
TEST_F(SymbolText, WholeNamesWithColonOrPointAndUnderscoredPublics) {
  TSymbolTable* symbols = debug().RetSLDPtr()->Symbols();
  ASSERT_NE(symbols, nullptr);
  TTypeElement* byte = debug().GetTypeTablePtr()->Pred_type_pointer(T_BYTE);
  // The address differs from that of the global "count" at 5, so finding only the part after the
  // colons would show.
  ASSERT_EQ(symbols->AddSymbol("Foo::count", 0, 0, LOC_XDATA, 0x40, byte), EC_OK);
  ASSERT_EQ(symbols->AddSymbol("s.part", 0, 0, LOC_XDATA, 0x44, byte), EC_OK);
  ASSERT_EQ(symbols->AddSymbol("_hidden", 0, 0, LOC_XDATA, 0x48, byte), EC_OK);
  struct Case {
    const char* text;
    uint32_t address;
  };
  const Case cases[] = {{"Foo::count", 0x40}, {"s.part", 0x44}, {"hidden", 0x48}, {"_hidden", 0x48}};
  for (const Case& c : cases) {
    Info_Union out{};
    char bit = -1;
    ASSERT_EQ(Find(c.text, out, bit), EC_OK) << c.text;
    EXPECT_EQ(out.symbol.address, c.address) << c.text;
    // The point in "s.part" belongs to the name, so no bit may be reported.
    EXPECT_EQ(bit, -1) << c.text;
  }
}

// Each text is name, type and location, closed by "#". GlobalFirst or LocalFirst chooses the set
// of symbols, and SymbolNext goes on in the set chosen last.
TEST_F(SymbolText, IterationWritesDisplayTexts) {
  char text[256] = {};
  ASSERT_EQ(debug().GlobalFirst(text), EC_OK);
  EXPECT_STREQ(text, "history#unsigned char [4]  #X:0x1#");
  // Starts at 1 for the symbol GlobalFirst has already given.
  int count = 1;
  while (debug().SymbolNext(text) == EC_OK) ++count;
  EXPECT_EQ(count, 8);  // history, count, total, scale and the four functions
  // The call that ended the loop failed and left the buffer alone, so it still holds the last
  // symbol.
  EXPECT_STREQ(text, "clamp#code label#C:0xEC#");

  // The locals are those of the function at the PC, so it is set to clamp before LocalFirst.
  ASSERT_EQ(debug().SetNewPCCounter(0xEC), EC_OK);
  ASSERT_EQ(debug().LocalFirst(text), EC_OK);
  EXPECT_STREQ(text, "limit#unsigned char#X:0xA#");
  ASSERT_EQ(debug().SymbolNext(text), EC_OK);
  EXPECT_STREQ(text, "value#unsigned int#X:0xB#");
  // FormatVarString does not advance the iteration: the text is still that of "value".
  ASSERT_EQ(debug().FormatVarString(text), EC_OK);
  EXPECT_STREQ(text, "value#unsigned int#X:0xB#");
}

// FindReplaceSymbolAddr matches only the exact address: 0xEC is clamp, 0xED one byte later is
// nothing. The nearest search also has a limit and finds no symbol for 0x300.
TEST_F(SymbolText, SymbolsByAddressForTheDisassembler) {
  Info_Union out{};
  EXPECT_EQ(debug().FindReplaceSymbolAddr(LOC_CODE, 0xEC, 3, out), 1);
  EXPECT_STREQ(out.symbol.name, "clamp");
  EXPECT_EQ(debug().FindReplaceSymbolAddr(LOC_CODE, 0xED, 3, out), 0);
  EXPECT_EQ(debug().ReplaceFindNearestSymbolAddr(0x5, 1, out, LOC_XDATA), 1);
  EXPECT_STREQ(out.symbol.name, "count");
  EXPECT_EQ(debug().ReplaceFindNearestSymbolAddr(0x300, 1, out, LOC_XDATA), 0);
}

// On failure the position is the offset of the offending operand or mnemonic in the text: in "MOV
// A,@R9" the "@" is character 6, in "MOV count,A" the name starts at 4. A failed line must leave
// the code memory as it was.
TEST_F(SymbolText, InlineAssemblyWritesCodeOrReportsThePosition) {
  struct Case {
    const char* text;
    ERRORCODE result;
    std::vector<unsigned char> code;  // at 0x300 afterwards (0xFF: erased)
    unsigned short position;          // on failure
  };
  const Case cases[] = {
      {"MOV A,#12", EC_OK, {0x74, 0x0C, 0xFF}, 0},
      {"LCALL clamp", EC_OK, {0x12, 0x00, 0xEC}, 0},  // a name through RetSymbolParam
      {"MOV A,@R9", EC_FAIL, {0xFF, 0xFF, 0xFF}, 6},
      {"MOV count,A", EC_FAIL, {0xFF, 0xFF, 0xFF}, 4},  // an external-data name is no direct byte
      {"FROB", EC_FAIL, {0xFF, 0xFF, 0xFF}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Erases the code to 0xFF, so bytes of the row before cannot pass for output of this one. The
    // symbols stay, since "clamp" is still found after it.
    ASSERT_EQ(debug().ClearCode(), EC_OK);
    std::string text = c.text;
    // Not a position any row expects, so a failure that does not report one is noticed.
    unsigned short position = 0xFFFF;
    EXPECT_EQ(debug().OnLineAsm(text.data(), &position, 0x300), c.result);
    unsigned char code[3] = {};
    // Three bytes are read for each row: an instruction of two bytes, such as 0x74 0x0C, must
    // leave the third erased.
    ASSERT_EQ(debug().ReadBlock(LOC_CODE, 0x300, 3, code, -1), EC_OK);
    EXPECT_EQ(std::vector<unsigned char>(code, code + 3), c.code);
    if (c.result != EC_OK) {
      EXPECT_EQ(position, c.position);
    }
  }
}

// RetSymbolParam is a free function without a session argument and depends on the inline assembly
// object that is current. That object appears with the first OnLineAsm call, not with the load,
// and is gone after the session. The test therefore uses no fixture and ends the session itself,
// with an inner block.
TEST(SymbolCallBack, AnswersNotFoundWithoutAnInlineAssemblyObject) {
  char name[] = "main";
  uint32_t value = 0x1234;
  {
    SimSession session;
    ASSERT_EQ(session.Load(FixtureFolder() + "main.omf"), EC_OK);
    EXPECT_EQ(RetSymbolParam(name, value), 0);  // no assembly call yet
    char text[] = "NOP";
    unsigned short position = 0;
    ASSERT_EQ(session.debug.OnLineAsm(text, &position, 0x300), EC_OK);
    // The return value tells the kind of symbol, here code, and the address comes back through the
    // reference.
    EXPECT_EQ(RetSymbolParam(name, value), AOK_CODE);
    EXPECT_EQ(value, 0x86u);
  }
  // Set again, because the successful call stored 0x86; only then does the last check show that a
  // miss leaves the value alone.
  value = 0x1234;
  EXPECT_EQ(pathwise::InlineAsmObject(), nullptr);
  EXPECT_EQ(RetSymbolParam(name, value), 0);
  EXPECT_EQ(value, 0x1234u);
}

// Registers and numbers need no symbol table, so they work before any load, while names and line
// texts are reported as not found. A null text gives EC_FAIL and is not read.
TEST(SymbolTextWithoutProgram, RegistersAndNumbersStillWork) {
  SimSession session;
  TDebugClass& debug = session.debug;
  Info_Union out{};
  char bit = -1;
  std::string texts[] = {"count", "PSW.7", "12", "#1", "#main#17"};
  EXPECT_EQ(debug.FindSymbol(texts[0].data(), out, bit), kNoSuchName);
  EXPECT_EQ(debug.FindSymbol(texts[1].data(), out, bit), EC_OK);
  // As with a loaded program, the address is that of the whole register and the bit is returned
  // apart from it.
  EXPECT_EQ(out.symbol.address, 0xD0u);
  EXPECT_EQ(bit, 7);
  // Language state 2 before a load: plain decimal.
  EXPECT_EQ(debug.FindSymbol(texts[2].data(), out, bit), EC_OK);
  EXPECT_EQ(out.symbol.address, 12u);
  EXPECT_EQ(debug.FindSymbol(texts[3].data(), out, bit), kNoSuchName);
  EXPECT_EQ(debug.FindSymbol(nullptr, out, bit), EC_FAIL);
}

}  // namespace
