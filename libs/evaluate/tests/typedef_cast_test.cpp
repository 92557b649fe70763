// Casts to the program's typedef names on a real sdcc program, each value
// against the bytes s51 (run as a peer on the same HEX file) holds at the
// same stop. sdcc's debug output (OMF and .cdb) names no typedefs, so on
// its own the program's `WORD` is not a type; the table's aliases below
// are the typedef entries a loader adds for a format that records them
// (a T_ALIAS naming its base), added here the same way.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "debug/simulator/tests/S51Output.h"
#include "libs/evaluate/tests/PeerMemory.h"
#include "libs/evaluate/tests/WatchSession.h"

namespace {

constexpr const char* kProgram = R"(typedef unsigned char BYTE;
typedef unsigned int WORD;
typedef BYTE *PBYTE;
typedef WORD COUNT;
__xdata WORD w = 0x1234;
__xdata long l = -2;
BYTE b = 0x56;
signed char s = -3;
void main(void) {
  for (;;) {
    w++;
    b++;
  }
}
)";

std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

// A char type's value text: the hex and, when printable, the character.
std::string CharText(int value) {
  std::string text = Hex(static_cast<unsigned>(value));
  if (value >= 0x20 && value < 0x7F) text += std::string(" '") + static_cast<char>(value) + "'";
  return text;
}

// Adds `name` as a typedef of the type `base` (an element of the table).
TTypeElement* AddTypedef(TTypeTable& table, const char* name, TTypeElement* base) {
  TypeInfo info;
  info.code = T_ALIAS;
  info.payload.alias.base = {base, base->typeId};
  std::strncpy(info.payload.alias.name, name, sizeof info.payload.alias.name - 1);
  ERRORCODE result = EC_OK;
  TTypeElement* added = table.Add_New_Element_And_Get_Id(info, result);
  EXPECT_EQ(result, EC_OK) << name;
  return added;
}

TTypeElement* Predefined(TTypeTable& table, TYPE code) { return table.RetTypeElement(table.FindTypeID(code)); }

struct TypedefProgram {
  TempFolder folder;
  WatchSession session;
  std::string omf, ihx;
  TypedefProgram() {
    folder.Write("td.c", kProgram);
    omf = SdccBuild(folder, {"td.c"});
    ihx = folder.path + "td.ihx";
  }
  // The program's typedefs as table entries.
  void AddTypedefs() {
    TTypeTable& table = *session.debug.GetTypeTablePtr();
    TTypeElement* byte = AddTypedef(table, "BYTE", Predefined(table, T_UCHAR));
    TTypeElement* word = AddTypedef(table, "WORD", Predefined(table, T_UINT));
    ASSERT_NE(byte, nullptr);
    ASSERT_NE(word, nullptr);
    TypeInfo pointer;
    pointer.code = T_POINTER;
    pointer.payload.pointer = PointerForm{{byte, byte->typeId}, 3, LOC_NONE, PF_GENERIC, 1};
    ERRORCODE result = EC_OK;
    TTypeElement* pbyte = table.Add_New_Element_And_Get_Id(pointer, result);
    ASSERT_NE(pbyte, nullptr);
    AddTypedef(table, "PBYTE", pbyte);
    AddTypedef(table, "COUNT", word);  // a typedef of a typedef
  }
  // The address of a symbol.
  unsigned AddressOf(const std::string& name) {
    const WatchText at = Watch("&" + name);
    const std::size_t x = at.text.find("0x");
    return x == std::string::npos ? 0xFFFFFFFFu : static_cast<unsigned>(std::stoul(at.text.substr(x), nullptr, 16));
  }
};

TEST(TypedefCasts, WithoutTheProgramsTypedefsTheNamesAreNoTypes) {
  TypedefProgram p;
  ASSERT_FALSE(p.omf.empty()) << "sdcc failed";
  ASSERT_TRUE(p.session.Start(p.omf));
  for (const char* text : {"(WORD)w", "*(PBYTE)&b", "(BYTE xdata *)&w"}) {
    const WatchText v = Watch(text);
    EXPECT_EQ(v.text.front(), '<') << text << ": " << v.text;
    EXPECT_NE(v.result, 0) << text;
  }
  // b is an unsigned char (the program's debug file types it): the cast
  // drops its character.
  EXPECT_EQ(Watch("b").text, "0x56 'V'");
  EXPECT_EQ(Watch("(unsigned int)b").text, "0x56");
}

TEST(TypedefCasts, ValuesAgreeWithS51sBytesAtMain) {
  if (!S51Available()) GTEST_SKIP() << "s51 is not installed";
  TypedefProgram p;
  ASSERT_FALSE(p.omf.empty()) << "sdcc failed";
  ASSERT_TRUE(p.session.Start(p.omf));
  p.AddTypedefs();
  const unsigned pc = p.session.debug.RetPCCounter();
  std::vector<PeerMemory> peer = RunS51To(p.ihx, {pc}, p.folder);
  ASSERT_EQ(peer.size(), 1u);
  const PeerMemory& m = peer[0];
  const unsigned w = p.AddressOf("w"), l = p.AddressOf("l"), b = p.AddressOf("b"), s = p.AddressOf("s");
  ASSERT_LT(w, 0x1FEu);
  ASSERT_LT(l, 0x1FCu);
  ASSERT_LT(b, 0x80u);
  ASSERT_LT(s, 0x80u);
  ASSERT_EQ(m.Byte(LOC_XDATA, w), 0x34);  // sdcc stores the low byte first
  // The session's table reads a WORD through a pointer low byte first too.
  const unsigned word = m.Byte(LOC_XDATA, w) + 256u * m.Byte(LOC_XDATA, w + 1);
  struct Case {
    std::string text;
    std::string value;
  } cases[] = {
      {"(WORD)b", Hex(m.Byte(LOC_DATA, b))},
      {"(COUNT)b", Hex(m.Byte(LOC_DATA, b))},
      {"(BYTE)w", CharText(m.Byte(LOC_XDATA, w))},
      {"*(WORD xdata *)&w", Hex(word)},
      {"*(COUNT xdata *)&w", Hex(word)},
      {"*(BYTE xdata *)&w", CharText(m.Byte(LOC_XDATA, w))},
      {"*((BYTE xdata *)&w + 1)", CharText(m.Byte(LOC_XDATA, w + 1))},
      {"((BYTE xdata *)&w)[1]", CharText(m.Byte(LOC_XDATA, w + 1))},
      {"*(PBYTE)&b", CharText(m.Byte(LOC_DATA, b))},
      {"((PBYTE)&w)[1]", CharText(m.Byte(LOC_XDATA, w + 1))},  // keeps w's space
      {"*((PBYTE)&b + 0)", CharText(m.Byte(LOC_DATA, b))},
      // s is a signed char (the debug file types it): -3, which a WORD
      // holds as 0xFFFD; as an unsigned char first it is 0xFD.
      {"(WORD)s", "0xFFFD"},
      {"(WORD)(unsigned char)s", Hex(m.Byte(LOC_DATA, s))},
      {"(WORD)(signed char)s", "0xFFFD"},
      {"(BYTE)l", CharText(m.Byte(LOC_XDATA, l))},
      {"(WORD)-1", "0xFFFF"},
      {"(BYTE)0x1FF", "0xFF"},
      {"(BYTE)'A'", "0x41 'A'"},
  };
  for (const Case& c : cases) {
    const WatchText v = Watch(c.text);
    EXPECT_EQ(v.result, 0) << c.text << ": " << v.text;
    EXPECT_EQ(v.text, c.value) << c.text;
  }
  // A pointer typedef keeps the operand's space; its value is the address.
  EXPECT_EQ(Watch("(PBYTE)&b").text, Watch("&b").text);
  // Bad texts with typedefs: the error texts, no value.
  for (const char* text : {"(WORD", "(WORD)", "(WORD xdata)w", "(NOSUCH)w", "(WORD WORD)w", "(struct WORD)w"}) {
    const WatchText v = Watch(text);
    EXPECT_EQ(v.text.front(), '<') << text << ": " << v.text;
    EXPECT_NE(v.result, 0) << text;
  }
  // A change through a typedef cast writes exactly the type's two bytes.
  ASSERT_TRUE(Change(p.session.debug, "*(WORD xdata *)&w", "0x1FF"));
  unsigned char bytes[3] = {};
  ASSERT_EQ(p.session.debug.ReadBlock(LOC_XDATA, w, 3, bytes, -1), EC_OK);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0x01);
  EXPECT_EQ(bytes[2], m.Byte(LOC_XDATA, w + 2));
  EXPECT_FALSE(Change(p.session.debug, "*(BYTE xdata *)&w", "256"));
}

}  // namespace
