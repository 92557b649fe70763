// The PE version reader and getProductVersion: the committed fixtures made
// by the mingw-w64 binutils (compared with what windres reads from them
// when it is installed), files built here in PE32 and PE32+ form, and
// malformed variants of both, which must give nothing or a text and never a
// fault under the sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "Converter/driver/tests/PeBuilder.h"
#include "Converter/driver/tests/ToolTestUtil.h"
#include "Converter/driver/toolinfo/PeVersion.h"
#include "Converter/driver/toolinfo/ToolInfo.h"

namespace {

using namespace tooltest;
using pebuild::Bytes;
using pebuild::put16;
using pebuild::put32;

// Three results matter throughout these tests: nothing when no usable version resource is found,
// an empty text when there is one without a matching ProductVersion, and otherwise the text. The
// span only views the bytes, so they must outlive the call.
std::optional<std::string> versionOf(const Bytes& bytes) {
  return toolinfo::readProductVersion(std::span<const uint8_t>(bytes.data(), bytes.size()));
}

Bytes fileBytes(const std::string& path) {
  const std::string text = readFile(path);
  return Bytes(text.begin(), text.end());
}

// What windres reads as the fixture's ProductVersion; nothing when windres
// is missing or prints none.
std::optional<std::string> windresProductVersion(const std::string& path) {
  // The path stands in single quotes, so it must not contain one itself. Error output is dropped,
  // and a missing windres simply yields no lines.
  const std::string command = "x86_64-w64-mingw32-windres -i '" + path + "' -O rc 2>/dev/null";
  // The deleter closes the pipe on every way out, including the return from inside the loop.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  if (!pipe) return std::nullopt;
  char line[512];
  const std::string marker = "VALUE \"ProductVersion\", \"";
  while (std::fgets(line, sizeof line, pipe.get())) {
    const std::string text = line;
    const size_t at = text.find(marker);
    if (at == std::string::npos) continue;
    const size_t start = at + marker.size();
    // Takes what lies between the marker and the next quote: VALUE "ProductVersion", "6.23" gives
    // 6.23.
    return text.substr(start, text.find('"', start) - start);
  }
  return std::nullopt;
}

bool windresInstalled() { return std::system("command -v x86_64-w64-mingw32-windres >/dev/null") == 0; }

struct FixtureCase {
  const char* file;
  std::optional<std::string> version;  // nothing: no version resource
};

// The last two rows differ on purpose: an empty text is a version block without the string,
// nullopt is a file without the block.
const FixtureCase kFixtures[] = {
    {"c51-623-pe32.exe", "6.23"},
    {"c51-550-pe32plus.exe", "5.50"},
    {"c51-901-pe32.exe", "9.01"},
    {"c51-noproduct-pe32plus.exe", ""},
    {"c51-noversion-pe32plus.exe", std::nullopt},
};

TEST(PeVersionFixtures, ReadsWhatTheToolsWrote) {
  for (const FixtureCase& c : kFixtures) {
    SCOPED_TRACE(c.file);
    const std::string path = peFixture(c.file);
    // Without this check an unreadable fixture could pass as the case that expects nothing.
    ASSERT_FALSE(readFile(path).empty());
    EXPECT_EQ(toolinfo::readProductVersionOfFile(path.c_str()), c.version);
  }
}

TEST(PeVersionFixtures, AgreesWithWindres) {
  if (!windresInstalled()) GTEST_SKIP() << "x86_64-w64-mingw32-windres is not installed";
  for (const FixtureCase& c : kFixtures) {
    SCOPED_TRACE(c.file);
    const std::optional<std::string> peer = windresProductVersion(peFixture(c.file));
    const std::optional<std::string> ours = toolinfo::readProductVersionOfFile(peFixture(c.file).c_str());
    // windres prints no ProductVersion both for a block without the string
    // and for a file without a block; ours tells the two apart.
    EXPECT_EQ(peer.value_or(""), ours.value_or(""));
  }
}

TEST(PeVersionFixtures, EveryCutEndsWithNothingOrTheRightText) {
  for (const FixtureCase& c : kFixtures) {
    SCOPED_TRACE(c.file);
    const Bytes whole = fileBytes(peFixture(c.file));
    // Cuts at 0, 16, 32 and so on, always short of the full length. A cut file may give nothing,
    // but if it gives a text it must be the complete right one, so a shortened version number
    // fails.
    for (size_t length = 0; length < whole.size(); length += 16) {
      const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(length));
      const std::optional<std::string> version = versionOf(cut);
      if (version) {
        EXPECT_EQ(version, c.version) << "cut at " << length;
      }
    }
  }
}

TEST(PeVersionBuilt, Pe32AndPe32PlusAlike) {
  // FileVersion comes first with another value, so a reader that took the first string would
  // return 1.0.
  const Bytes data = pebuild::versionInfo({{u"FileVersion", u"1.0"}, {u"ProductVersion", u"6.0"}});
  EXPECT_EQ(versionOf(pebuild::build(false, data).bytes), "6.0");
  EXPECT_EQ(versionOf(pebuild::build(true, data).bytes), "6.0");
}

TEST(PeVersionBuilt, StringLookup) {
  struct Case {
    const char* name;
    Bytes data;
    std::optional<std::string> version;
  };
  // A string under another language table is not used, but the block still counts as found, hence
  // "" and not nothing. U+1F600 is two UTF-16 units and becomes one four-byte UTF-8 character; a
  // lone 0xD800 becomes U+FFFD (EF BF BD), and the "!" after it is kept.
  const Case cases[] = {
      {"key case ignored", pebuild::versionInfo({{u"PRODUCTVERSION", u"7.1"}}, u"040904b0"), "7.1"},
      {"other table only", pebuild::versionInfo({{u"ProductVersion", u"7.1"}}, u"040704B0"), ""},
      {"no strings", pebuild::versionInfo({}), ""},
      {"a longer key is another key", pebuild::versionInfo({{u"ProductVersionX", u"7.1"}}), ""},
      {"non-ASCII text in UTF-8", pebuild::versionInfo({{u"ProductVersion", u"8.0 \u00b5"}}),
       "8.0 \xC2\xB5"},
      {"surrogate pair", pebuild::versionInfo({{u"ProductVersion", u"9 \U0001F600"}}),
       "9 \xF0\x9F\x98\x80"},
      {"unpaired surrogate", pebuild::versionInfo({{u"ProductVersion", u"9 \xD800!"}}),
       "9 \xEF\xBF\xBD!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(versionOf(pebuild::build(false, c.data).bytes), c.version);
  }
}

TEST(PeVersionBuilt, NoResourceSectionGivesNothing) {
  // Compare "no strings" above: there a version block exists and the result is "", here there is
  // none and the result is nothing.
  EXPECT_EQ(versionOf(pebuild::build(false, {}).bytes), std::nullopt);
}

// Each case breaks one field of a good file.
TEST(PeVersionMalformed, BrokenFieldsGiveNothing) {
  const Bytes data = pebuild::versionInfo({{u"ProductVersion", u"6.23"}});
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; each edits the image
    // in place.
    void (*breakIt)(pebuild::Image&);
  };
  // The resource entry is the third data directory: two entries of 8 bytes and the 4-byte count
  // lie before it, hence the minus 20. In the resource tree each directory is a 16-byte header and
  // one 8-byte entry, so the levels start at 0, 0x18 and 0x30 and the data entry at 0x48. 0x14
  // reaches the offset half of an entry, whose top bit marks a subdirectory; 0x80000000 therefore
  // leads back to the root.
  const Case cases[] = {
      {"wrong DOS magic", [](pebuild::Image& i) { put16(i.bytes, 0, 0x4D5A); }},
      {"wrong PE signature", [](pebuild::Image& i) { put32(i.bytes, i.peOffset, 0x00004551); }},
      {"unknown optional magic", [](pebuild::Image& i) { put16(i.bytes, i.optional, 0x107); }},
      {"PE offset past the end", [](pebuild::Image& i) { put32(i.bytes, 0x3C, 0xFFFFFFF0u); }},
      {"two data directories", [](pebuild::Image& i) { put32(i.bytes, i.resourceEntry - 20, 2); }},
      {"resource address in no section",
       [](pebuild::Image& i) { put32(i.bytes, i.resourceEntry, 0x9000); }},
      {"section data past the end",
       [](pebuild::Image& i) { put32(i.bytes, i.section + 20, 0x7FFFFF00); }},
      {"section count past the end",
       [](pebuild::Image& i) { put16(i.bytes, i.peOffset + 6, 0xFFFF); }},
      {"optional header size past the end",
       [](pebuild::Image& i) { put16(i.bytes, i.peOffset + 20, 0xFFFF); }},
      {"root points at itself",
       [](pebuild::Image& i) { put32(i.bytes, i.typeEntry + 4, 0x80000000u); }},
      {"name directory points at itself",
       [](pebuild::Image& i) { put32(i.bytes, i.resources + 0x18 + 0x14, 0x80000000u | 0x18); }},
      {"language level is a directory",
       [](pebuild::Image& i) { put32(i.bytes, i.resources + 0x30 + 0x14, 0x80000000u | 0x30); }},
      {"type 16 is data, not a directory",
       [](pebuild::Image& i) { put32(i.bytes, i.typeEntry + 4, 0x48); }},
      {"entry count past the section",
       [](pebuild::Image& i) { put16(i.bytes, i.resources + 0x0E, 0xFFFF); }},
      {"directory offset past the section",
       [](pebuild::Image& i) { put32(i.bytes, i.typeEntry + 4, 0x80FFFFF0u); }},
      {"no type 16", [](pebuild::Image& i) { put32(i.bytes, i.typeEntry, 3); }},
      {"data address past the end", [](pebuild::Image& i) { put32(i.bytes, i.dataEntry, 0x7FFFFFFF); }},
      {"data size past the section", [](pebuild::Image& i) { put32(i.bytes, i.dataEntry + 4, 0x100000); }},
      {"root block length zero", [](pebuild::Image& i) { put16(i.bytes, i.version, 0); }},
      {"root block longer than the data", [](pebuild::Image& i) { put16(i.bytes, i.version, 0xFFFF); }},
  };
  for (bool plus : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (plus ? " (PE32+)" : " (PE32)"));
      // Built afresh for each case, so one broken field never carries over into the next. The
      // offsets come from the image, which lets the same edits serve both forms.
      pebuild::Image image = pebuild::build(plus, data);
      // Proves the file reads well before the edit, so the nothing afterwards is due to that one
      // field.
      ASSERT_EQ(versionOf(image.bytes), "6.23");
      c.breakIt(image);
      EXPECT_EQ(versionOf(image.bytes), std::nullopt);
    }
  }
}

// Child blocks that run past their parent, lengths of zero and texts that
// run to the block's end stop the block walk; the root block itself is
// intact, so the result is a text, never a fault.
TEST(PeVersionMalformed, BrokenBlocksGiveATextOrNothing) {
  // A String block of odd length whose text has no terminator.
  Bytes odd(6, 0);
  // The six zero bytes before the key are three 16-bit fields, filled in below: block length,
  // value length and type.
  pebuild::appendUtf16(odd, u"ProductVersion");
  pebuild::pad4(odd);
  pebuild::appendUtf16(odd, u"6.2", false);
  // Key and header take 36 bytes and "6.2" six more; this single byte makes 43, half a UTF-16 unit
  // that must not become a character.
  odd.push_back('3');
  put16(odd, 0, static_cast<uint32_t>(odd.size()));
  // Claims four characters where only three whole ones fit, so the reader has to stop at the
  // block's end.
  put16(odd, 2, 4);
  put16(odd, 4, 1);
  // The blocks are nested from the inside out, since each parent holds its finished children:
  // string, table, StringFileInfo, root.
  Bytes table = pebuild::block(u"040904B0", {}, 0, 1, {odd});
  Bytes info = pebuild::block(u"StringFileInfo", {}, 0, 1, {table});
  Bytes root = pebuild::block(u"VS_VERSION_INFO", Bytes(52, 0), 52, 0, {info});
  EXPECT_EQ(versionOf(pebuild::build(false, root).bytes), "6.2");

  const Bytes good = pebuild::versionInfo({{u"ProductVersion", u"6.23"}});
  Bytes text;
  pebuild::appendUtf16(text, u"6.23", false);
  // Finds where the text lies in the version data, so that edits to the text itself can be told
  // from edits to the structure.
  const size_t textAt =
      static_cast<size_t>(std::search(good.begin(), good.end(), text.begin(), text.end()) - good.begin());
  // Every 16-bit field of the version data set to 0, 1, odd and huge values:
  // a broken length, key or padding gives nothing or a prefix of the text
  // (a field inside the text or its terminator may give any text).
  for (size_t at = 0; at + 2 <= good.size(); at += 2) {
    for (uint16_t value : {0, 1, 3, 0x7FFF, 0xFFFF}) {
      Bytes broken = good;
      put16(broken, at, value);
      const std::optional<std::string> version = versionOf(pebuild::build(true, broken).bytes);
      // The range left out is ten bytes, four characters and the terminator. Those edits are still
      // read above, so they must not crash either; only the comparison is skipped.
      if (version && (at < textAt || at >= textAt + text.size() + 2)) {
        // rfind with position 0 tests for a prefix: "", "6." and "6.23" pass, "6.3" does not.
        EXPECT_EQ(std::string("6.23").rfind(*version, 0), 0u)
            << "field " << at << " = " << value << " gave " << *version;
      }
    }
  }
}

// The 31 bytes and a terminator fill a 32-byte area. The limit counts UTF-8 bytes, not characters,
// and a character that would cross it is dropped whole.
TEST(GetProductVersion, CopiesAtMost31BytesOfWholeCharacters) {
  ScratchFolder scratch;
  struct Case {
    const char* name;
    std::u16string text;
    std::string expected;
  };
  const Case cases[] = {
      {"short", u"6.23", "6.23"},
      {"exactly 31", u"1234567890123456789012345678901", "1234567890123456789012345678901"},
      {"longer", u"12345678901234567890123456789012345", "1234567890123456789012345678901"},
      // 30 ASCII bytes and a two-byte character: the character does not fit.
      {"no cut character", u"123456789012345678901234567890\u00b5", "123456789012345678901234567890"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = pebuild::build(false, pebuild::versionInfo({{u"ProductVersion", c.text}})).bytes;
    writeFile(scratch / "c51.exe", std::string(bytes.begin(), bytes.end()));
    char out[40];
    // The buffer is larger than the area and filled with x, so a write beyond it shows and a
    // missing terminator would not go unseen.
    std::memset(out, 'x', sizeof out);
    // Not const, so that data() gives a pointer to writable characters.
    std::string path = scratch / "c51.exe";
    ASSERT_EQ(getProductVersion(path.data(), out), 1);
    EXPECT_EQ(std::string(out), c.expected);
    EXPECT_EQ(out[32], 'x');  // nothing written past the 32-byte area
  }
}

TEST(GetProductVersion, FailuresLeaveTheBufferUntouched) {
  ScratchFolder scratch;
  writeFile(scratch / "empty.exe", "");
  // Starts with the right two letters but is only 20 bytes long, so it ends before offset 0x3C,
  // where the PE offset is stored.
  writeFile(scratch / "text.exe", "MZ but not a program");
  struct Case {
    const char* name;
    std::string path;
  };
  const Case cases[] = {
      {"missing file", scratch / "missing.exe"},
      {"empty file", scratch / "empty.exe"},
      {"not a PE file", scratch / "text.exe"},
      {"a folder", scratch.path()},
      {"no version resource", peFixture("c51-noversion-pe32plus.exe")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char out[32] = "unchanged";
    std::string path = c.path;
    // The return value is 0 for failure and 1 for success, and a failure must not even clear the
    // first byte.
    EXPECT_EQ(getProductVersion(path.data(), out), 0);
    EXPECT_STREQ(out, "unchanged");
  }
  char out[32] = "unchanged";
  EXPECT_EQ(getProductVersion(nullptr, out), 0);
  std::string path = peFixture("c51-623-pe32.exe");
  // The same path succeeds on the next call, so the 0 here comes from the null buffer alone.
  EXPECT_EQ(getProductVersion(path.data(), nullptr), 0);
  EXPECT_EQ(getProductVersion(path.data(), out), 1);
  EXPECT_STREQ(out, "6.23");
  std::string noProduct = peFixture("c51-noproduct-pe32plus.exe");
  // A version block without the string is a success: the call returns 1 and replaces the earlier
  // "6.23" with an empty text. A file without the block returns 0, as in the table above.
  EXPECT_EQ(getProductVersion(noProduct.data(), out), 1);
  EXPECT_STREQ(out, "");
}

}  // namespace
