// The project's tool settings and their archive image. Storing packs the
// SDCC flags into one word, the choices and memory values into 20 numbers
// and the texts into 10 strings of at most 1023 characters; loading turns
// them back into the working fields. The folder lists are stored without
// the IDE's own folder, which loading puts back in front.
#include "ide/project/CommonPrjSettings.h"

#include <cstdio>

namespace ide {
namespace {

// Keeps two views of the same settings: the working fields that are edited, and an image of flags,
// numbers and texts that goes through the archive. SyncImage is the one bridge between them and
// runs before writing and after reading. Loading works on a copy that replaces the object only
// once every value has been read and checked. The number helpers at the top read the memory texts
// in decimal or hexadecimal, and loading always writes them back as hexadecimal.
constexpr std::size_t kMaxText = CCommonPrjSettings::kTextSize - 1;

// Reads digits from pos and stops at the first character that is not a digit of the base, so
// "12ab" in base 10 gives 12, and no digits at all give 0. The 64-bit accumulator makes room to
// notice a value above 32 bits before it wraps.
std::uint32_t Convert(const std::string& text, std::size_t pos, unsigned base) {
  std::uint64_t value = 0;
  for (; pos < text.size(); ++pos) {
    char c = text[pos];
    unsigned digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else break;
    if (digit >= base) break;
    value = value * base + digit;
    if (value > 0xFFFFFFFFu) return 0xFFFFFFFFu;  // saturates as strtoul does
  }
  return static_cast<std::uint32_t>(value);
}

bool HasHexPrefix(const std::string& t) { return t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'); }

// Limits a text to what the image can hold; used on storing and loading alike, so both sides agree
// on the length.
std::string Cut(const std::string& s) { return s.size() > kMaxText ? s.substr(0, kMaxText) : s; }

// The width is a minimum, not a limit: 10 at width 2 gives "0x0A", while 4096 at width 2 gives
// "0x1000". The longest result, the prefix and eight digits, fits the buffer.
std::string HexText(std::uint32_t v, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%0*X", width, v);
  return buf;
}

std::string TrimTrailing(std::string s, char c) {
  while (!s.empty() && s.back() == c) s.pop_back();
  return s;
}

// The flags in image order, most significant used bit (24) first.
template <class Self>
auto FlagTable(Self& s) {
  // The position in this array is the bit number in the stored word, so reordering the entries or
  // inserting one changes the meaning of existing archives. Storing and loading both walk this
  // table and so cannot disagree.
  return std::array<decltype(&s.sdccAsmDebug), 25>{
      &s.sdccOptInitializedXdata, &s.sdccOptLabels, &s.sdccOptLoopReversal,
      &s.sdccOptBoundaryCheck, &s.sdccOptLoopInductions, &s.sdccOptLoopInvariants,
      &s.sdccOptGlobalCse, &s.sdccUseRules, &s.sdccHidePedantic, &s.sdccNoOverlay,
      &s.sdccIntReentrant, &s.sdccFloatReentrant, &s.sdccUseCommandFile, &s.sdccDebug,
      &s.sdccSpareFlag, &s.sdccAutoStack, &s.sdccIgnoreDefaultLibrary,
      &s.sdccIgnoreDefaultInclude, &s.sdccAsmNoPagination, &s.sdccAsmUserGlobal,
      &s.sdccAsmUndefinedGlobal, &s.sdccAsmSymbols, &s.sdccAsmObject, &s.sdccAsmListing,
      &s.sdccAsmDebug};  // index = bit
}

// Memory strings with their image entries and padding widths.
struct MemoryField {
  // A pointer to member, so one table serves any settings object.
  std::string CCommonPrjSettings::*field;
  int entry;
  int width;
};
constexpr MemoryField kMemory[] = {
    {&CCommonPrjSettings::sdccCodeLoc, 10, 4},  {&CCommonPrjSettings::sdccDataLoc, 11, 2},
    {&CCommonPrjSettings::sdccIdataLoc, 12, 2}, {&CCommonPrjSettings::sdccXramLoc, 13, 4},
    {&CCommonPrjSettings::sdccStackLoc, 14, 2}, {&CCommonPrjSettings::sdccCodeSize, 15, 4},
    {&CCommonPrjSettings::sdccIramSize, 16, 2}, {&CCommonPrjSettings::sdccXramSize, 17, 4},
};

// The range of each stored number, by its place in the image: what its
// control can hold (a choice's buttons; a memory edit's 6 or 4 characters,
// decimal or hexadecimal). A number out of it (a damaged or hand-made file)
// is refused on loading, never handed to the tools.
struct ValueRange {
  // A null name marks an entry that is not checked on loading.
  const char* name;
  std::uint32_t low, high;
};
// Indexed in step with imageValues: entries 0 to 5 are the choices and 10 to 17 the memory values
// of kMemory. A number that moves in the image must move here too.
constexpr ValueRange kRanges[20] = {
    {"output kind", 0, 1},         {"build rule", 0, 2},        {"memory model", 0, 1},
    {"output format", 0, 1},       {"tool set", 0, 1},          {"assembler radix", 0, 2},
    {nullptr, 0, 0},               {nullptr, 0, 0},             {nullptr, 0, 0},
    {nullptr, 0, 0},               {"CODE location", 0, 999999}, {"DATA location", 0, 9999},
    {"IDATA location", 0, 9999},   {"XDATA location", 0, 999999}, {"STACK location", 0, 9999},
    {"CODE limit", 0, 999999},     {"IRAM limit", 0, 9999},     {"XRAM limit", 0, 999999},
    {nullptr, 0, 0},               {nullptr, 0, 0}};

}  // namespace

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

bool IsHexNumber(const std::string& text) {
  if (!HasHexPrefix(text)) return false;
  for (std::size_t i = 2; i < text.size(); ++i)
    if (!IsHexDigit(text[i])) return false;
  return true;
}

// Empty text is not a number here; SyncImage then takes it down the hexadecimal path, which gives
// 0.
bool IsDecimalNumber(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!IsDigitChar(c)) return false;
  return true;
}

// An x in second place sends the text to the hexadecimal reader; anything else is decimal, so "10"
// gives 10 and "0x10" gives 16.
std::uint32_t ParseNumber(const std::string& text) {
  if (text.size() >= 2 && (text[1] == 'x' || text[1] == 'X')) return ParseHex(text);
  return Convert(text, 0, 10);
}

// The prefix is optional: "1F" and "0x1F" both give 31.
std::uint32_t ParseHex(const std::string& text) { return Convert(text, HasHexPrefix(text) ? 2 : 0, 16); }

// The lists copy the parameters that the later members move from. Members are initialised in the
// order the class declares them, so includeDirs and libraryDirs must stay declared ahead of
// stdInclude_ and stdLib_.
CCommonPrjSettings::CCommonPrjSettings(std::string stdInclude, std::string stdLib)
    : includeDirs(stdInclude), libraryDirs(stdLib), stdInclude_(std::move(stdInclude)),
      stdLib_(std::move(stdLib)) {}

// Builds a default object with the same standard folders and carries over the tool set, the
// assembler options and the Keil settings; everything else returns to its default. A field added
// to the class is therefore reset unless it is also copied here.
void CCommonPrjSettings::Reset() {
  CCommonPrjSettings fresh(stdInclude_, stdLib_);
  fresh.toolSet = toolSet;
  fresh.sdccAsmDebug = sdccAsmDebug;
  fresh.sdccAsmListing = sdccAsmListing;
  fresh.sdccAsmObject = sdccAsmObject;
  fresh.sdccAsmSymbols = sdccAsmSymbols;
  fresh.sdccAsmUndefinedGlobal = sdccAsmUndefinedGlobal;
  fresh.sdccAsmUserGlobal = sdccAsmUserGlobal;
  fresh.sdccAsmRadix = sdccAsmRadix;
  fresh.sdccAsmNoPagination = sdccAsmNoPagination;
  fresh.keilBinDir = keilBinDir;
  fresh.keilIncDir = keilIncDir;
  fresh.target = target;
  fresh.output = output;
  fresh.listing = listing;
  fresh.c51 = c51;
  fresh.a51 = a51;
  fresh.bl51Locate = bl51Locate;
  fresh.bl51Misc = bl51Misc;
  *this = std::move(fresh);
}

void CCommonPrjSettings::SetKeilDirectories(const std::string& rootIn) {
  // A Linux root joins its folders with '/', a Windows one with '\'.
  const bool slash = rootIn.find('/') != std::string::npos && rootIn.find('\\') == std::string::npos;
  // A root with no separator, or with both kinds, counts as a Windows one.
  const char sep = slash ? '/' : '\\';
  std::string root = TrimTrailing(rootIn, sep);
  auto join = [&](const char* a, const char* b) { return root + sep + a + sep + b; };
  keilBinDir = join("c51", "Bin");
  keilIncDir = join("c51", "Inc");
  // Both lists start again from the IDE's own folder, so choosing another root does not pile up
  // the folders of the previous one. Folders added by hand are lost as well.
  includeDirs = stdInclude_;
  libraryDirs = stdLib_;
  extraPath1.clear();
  extraPath2.clear();
  // Trailing semicolons are trimmed before the join, so "A;" and a new folder B give "A;B" with no
  // empty entry between them.
  for (auto [list, folder] : {std::pair{&includeDirs, join("c51", "Inc")},
                              std::pair{&libraryDirs, join("c51", "Lib")}}) {
    if (list->empty()) {
      *list = folder;
    } else {
      *list = TrimTrailing(*list, ';') + ";" + folder;
    }
  }
}

void CCommonPrjSettings::RemoveStdDirectory(std::string& list, bool include) const {
  const std::string& folder = include ? stdInclude_ : stdLib_;
  // An empty folder would be found at position 0 of any list, so it is turned away first.
  if (folder.empty()) return;
  std::size_t at = list.find(folder);
  if (at == std::string::npos) return;
  if (list == folder) {
    list.clear();
    return;
  }
  std::size_t end = at + folder.size();
  // Takes the separator along with the folder: with standard folder A, "A;B" becomes "B". Loading
  // adds the folder and its semicolon again.
  if (end < list.size() && list[end] == ';') ++end;
  list.erase(at, end - at);
}

// With loading false it fills the image from the working fields, otherwise the fields from the
// image. The choices, texts and memory table are named once for both directions, so each field
// returns to the place it came from.
void CCommonPrjSettings::SyncImage(bool loading) {
  auto flags = FlagTable(*this);
  int* choices[6] = {&sdccOutputKind, &sdccRule, &sdccModel, &sdccOutputFormat, &toolSet, &sdccAsmRadix};
  // The two null places, 3 and 5, belong to the include and library lists, which need the standard
  // folder taken out or put back and are handled apart.
  std::string* texts[8] = {&sdccOutputName, &sdccDefine, &sdccCommandFile, nullptr,
                           &extraPath2,     nullptr,     &extraPath1,      &sdccUndefine};
  if (!loading) {
    imageFlags = 0;
    for (std::size_t bit = 0; bit < flags.size(); ++bit)
      if (*flags[bit] & 1) imageFlags |= 1u << bit;
    // Clearing first leaves the entries without a field at zero instead of carrying over what an
    // earlier load put there.
    imageValues.fill(0);
    for (int i = 0; i < 6; ++i) imageValues[i] = *choices[i];
    for (const MemoryField& m : kMemory) {
      const std::string& t = this->*m.field;
      // All digits means decimal, anything else hexadecimal. A stack location typed as "10" is
      // stored as 10 and comes back as "0x0A"; typed as "0x10" it is stored as 16 and comes back
      // the same.
      imageValues[m.entry] = static_cast<std::int32_t>(IsDecimalNumber(t) ? Convert(t, 0, 10) : ParseHex(t));
    }
    imageTexts.fill({});
    for (int i = 0; i < 8; ++i)
      if (texts[i]) imageTexts[i] = Cut(*texts[i]);
    // Works on copies, so storing leaves the lists in use with their standard folder.
    std::string inc = includeDirs, lib = libraryDirs;
    RemoveStdDirectory(inc, true);
    RemoveStdDirectory(lib, false);
    imageTexts[3] = Cut(inc);
    imageTexts[5] = Cut(lib);
    return;
  }
  for (std::size_t bit = 0; bit < flags.size(); ++bit) *flags[bit] = (imageFlags >> bit) & 1;
  for (int i = 0; i < 6; ++i) *choices[i] = imageValues[i];
  for (const MemoryField& m : kMemory)
    this->*m.field = HexText(static_cast<std::uint32_t>(imageValues[m.entry]), m.width);
  for (int i = 0; i < 8; ++i)
    if (texts[i]) *texts[i] = Cut(imageTexts[i]);
  // The list is the IDE's folder followed by the stored text; it is set, not
  // appended to, so that loading twice gives the same list.
  auto load = [](const std::string& std, const std::string& text) {
    if (text.empty()) return std;
    return std.empty() ? Cut(text) : std + ";" + Cut(text);
  };
  includeDirs = load(stdInclude_, imageTexts[3]);
  libraryDirs = load(stdLib_, imageTexts[5]);
}

// Refreshes the image first, then writes it in the exact order the reading side expects. SyncImage
// does not touch imageReserved, so a value that was loaded is written back unchanged.
void CCommonPrjSettings::Serialize(CArchiveWriter& ar) {
  SyncImage(false);
  ar.WriteDword(imageFlags);
  ar.WriteDword(static_cast<std::uint32_t>(imageReserved));
  for (std::int32_t v : imageValues) ar.WriteDword(static_cast<std::uint32_t>(v));
  for (const std::string& t : imageTexts) ar.WriteString(Cut(t));
}

bool CCommonPrjSettings::Serialize(CArchiveReader& ar) {
  // Everything is read into a copy, so a failed load returns false with this object as it was. The
  // copy also brings the standard folders that SyncImage needs to rebuild the lists.
  CCommonPrjSettings next = *this;
  next.imageFlags = ar.ReadDword();
  next.imageReserved = static_cast<std::int32_t>(ar.ReadDword());
  for (std::int32_t& v : next.imageValues) v = static_cast<std::int32_t>(ar.ReadDword());
  for (std::string& t : next.imageTexts) t = Cut(ar.ReadString(0xFFFF));
  // Stops at the first failure, so after a short read the zeros it left behind are not examined.
  for (std::size_t i = 0; i < next.imageValues.size() && !ar.Failed(); ++i) {
    const ValueRange& range = kRanges[i];
    // As an unsigned number a negative value becomes very large, so the upper limit refuses it
    // too: -1 reads as 4294967295.
    const auto value = static_cast<std::uint32_t>(next.imageValues[i]);
    if (range.name && (value < range.low || value > range.high))
      ar.Fail(std::string("the ") + range.name + " " + std::to_string(value) + " is out of its range " +
              std::to_string(range.low) + " to " + std::to_string(range.high));
  }
  if (ar.Failed()) return false;
  next.SyncImage(true);
  *this = std::move(next);
  return true;
}

}  // namespace ide
