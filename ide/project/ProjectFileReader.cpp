// Reading the µVision2 project files. Both files are read whole (at most
// kMaxFileSize bytes, no NUL byte, lines of at most kMaxLineLength bytes,
// the last line ended: a file cut short is refused, never read as a
// project with defaults) and split at CR LF, LF or a lone CR;
// lines are kept whole. A key is recognised at the start of a line after
// its leading white space; its value runs from the "(" after the key to the
// last ")" of the line. Everything is read into copies that replace the
// table, the settings and the consent record only when the whole read
// succeeded. Afterwards the writer's text is formed again and compared with
// the file, so that a file with lines the reader skips is marked foreign.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ide/project/CommandFiles.h"
#include "ide/project/PathParts.h"
#include "ide/project/SettingsPages.h"
#include "ide/project/WorkspaceTreeCore.h"

namespace ide {
namespace {

constexpr std::size_t kMaxFileSize = 8u << 20;  // a project of 100 files is a few kilobytes
constexpr std::size_t kMaxLineLength = 64u << 10;  // a value of any page or a path fits many times

bool ReadFileBytes(const std::string& path, std::string& out, std::size_t maxSize, std::string& reason) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = "Cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  // The check is made on the open descriptor, not on the path, so it concerns the very file that
  // is read below even if the path is replaced in between.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    reason = "Cannot read " + path + ": it is not a regular file";
    close(fd);
    return false;
  }
  out.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    // A read interrupted by a signal has delivered nothing and is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reason = "Cannot read " + path + ": " + std::strerror(errno);
      close(fd);
      return false;
    }
    if (n == 0) break;
    // Tested before the append, so out never grows beyond maxSize; a file of exactly maxSize bytes
    // is still accepted.
    if (out.size() + static_cast<std::size_t>(n) > maxSize) {
      reason = path + " is too large";
      close(fd);
      return false;
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  return true;
}

}  // namespace

// Loads one text file and checks its form before its lines are parsed. With projectFile set it
// also asks for a "Target" line; the .opt is read without that, so an empty .opt passes while an
// empty .uv2 is refused.
bool ReadProjectText(const std::string& path, bool projectFile, std::string& out, std::string& reason) {
  if (!ReadFileBytes(path, out, kMaxFileSize, reason)) return false;
  // One pass over the lines: the number of the line at fault goes into the reason.
  std::size_t line = 1, lineStart = 0;
  bool target = false;
  // The loop runs one step past the last byte, so that the end of the text closes a line too.
  // After a proper line end that last piece has length 0; a longer one means the line end is
  // missing.
  for (std::size_t i = 0; i <= out.size(); ++i) {
    const bool end = i == out.size() || out[i] == '\r' || out[i] == '\n';
    if (!end) {
      if (out[i] == '\0') {
        reason = path + " line " + std::to_string(line) + ": a NUL byte; this is not a project text file";
        return false;
      }
      continue;
    }
    const std::size_t length = i - lineStart;
    if (length > kMaxLineLength) {
      reason = path + " line " + std::to_string(line) + ": a line of " + std::to_string(length) +
               " bytes; a project file's lines hold at most " + std::to_string(kMaxLineLength);
      return false;
    }
    const std::size_t lead = out.find_first_not_of(" \t", lineStart);
    // The test against i also covers npos, which is larger than every i, and a blank line, where
    // the search stops at the line end itself.
    if (lead < i && out.compare(lead, 6, "Target") == 0) target = true;
    if (i == out.size()) {
      if (length > 0) {
        reason = path + " line " + std::to_string(line) + ": the last line has no line end; the file is cut short";
        return false;
      }
      break;
    }
    // CR LF is stepped over as one line end; counted as two, it would double the line numbers
    // given in the reasons.
    if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n') ++i;
    ++line;
    lineStart = i + 1;
  }
  if (projectFile && !target) {
    reason = path + ": no \"Target\" line; this is not a µVision2 project file";
    return false;
  }
  return true;
}

namespace {

// The lines of a text: leading white space removed; empty lines and the
// "###", "PrjName" and "PrjPath" lines left out.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = text.find_first_of("\r\n", i);
    if (end == std::string::npos) end = text.size();
    // For a blank line the search stops at the line end, so lead equals end and the line is
    // dropped. Removing the lead here lets the handlers test their keys at position 0; trailing
    // blanks stay.
    std::size_t lead = text.find_first_not_of(" \t", i);
    if (lead != std::string::npos && lead < end) {
      std::string line = text.substr(lead, end - lead);
      if (line.rfind("###", 0) != 0 && line.rfind("PrjName", 0) != 0 && line.rfind("PrjPath", 0) != 0)
        lines.push_back(std::move(line));
    }
    // CR LF passes through both steps, a lone CR through the first and a lone LF through the
    // second. Of two LF in a row one is taken, and the other makes an empty line that the test
    // above drops.
    i = end;
    if (i < text.size() && text[i] == '\r') ++i;  // CR LF, or a lone CR
    if (i < text.size() && text[i] == '\n' && (i == end || i == end + 1)) ++i;
  }
  return lines;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The text from the first "(" (at or after from) to the last ")".
bool Parenthesised(const std::string& line, std::size_t from, std::string& out) {
  // Taking the last ")" keeps parentheses inside a value: "Group (Old (v1))" gives "Old (v1)".
  // Empty parentheses succeed with an empty text; a missing or misplaced parenthesis answers false
  // and leaves out alone.
  std::size_t open = line.find('(', from);
  std::size_t close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  out = line.substr(open + 1, close - open - 1);
  return true;
}

// A decimal number as the C library's atoi reads it: blanks, a sign, digits.
long long Atoi(const std::string& s, std::size_t from = 0, std::size_t to = std::string::npos) {
  // Reads just the part from from up to to, so a number can be taken from the middle of a line
  // without a copy. Reading stops at the first character that is no digit, and a part without
  // digits gives 0.
  if (to > s.size()) to = s.size();
  std::size_t i = from;
  while (i < to && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool neg = false;
  if (i < to && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  long long v = 0;
  for (; i < to && IsDigitChar(s[i]); ++i) {
    v = v * 10 + (s[i] - '0');
    // The cap keeps a long row of digits from overflowing. It also matters to the casts to int
    // later on: 4294967297 would wrap to 1 and pass as a set check box, while the capped value
    // turns into -1 and is refused.
    if (v > 0xFFFFFFFFLL) v = 0xFFFFFFFFLL;
  }
  return neg ? -v : v;
}

std::string WithoutBlanks(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

std::string Hex(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%x", v);
  return buf;
}

// The comma-separated numbers after the "{" of a memory line.
std::vector<long long> BraceNumbers(const std::string& line) {
  std::vector<long long> out;
  // The positions count, not the values: an empty place between two commas gives 0 and still takes
  // its index. The last piece runs to the end of the line, where Atoi stops at the closing brace.
  // Without a "{" the list is empty.
  std::size_t i = line.find('{');
  if (i == std::string::npos) return out;
  ++i;
  while (i <= line.size()) {
    std::size_t comma = line.find(',', i);
    std::size_t end = comma == std::string::npos ? line.size() : comma;
    out.push_back(Atoi(line, i, end));
    if (comma == std::string::npos) break;
    i = comma + 1;
  }
  return out;
}

void ReadAreas(const std::string& line, std::string* starts[3], std::string* sizes[3]) {
  std::vector<long long> n = BraceNumbers(line);
  // A number the line does not give reads as 0, so a short line gives areas with start and size 0
  // instead of failing. Each number is cut to one byte.
  auto at = [&](std::size_t i) { return i < n.size() ? static_cast<std::uint32_t>(n[i]) & 0xFF : 0u; };
  // The areas begin nine numbers apart. In each, the first two numbers are the start and the fifth
  // and sixth the end, low byte first. With 0,128 as the start and 255,255 as the end, the start
  // is 0x8000, the end 0xffff, and the size 0xffff + 1 - 0x8000 = 0x8000.
  const std::size_t place[3] = {1, 10, 19};
  for (int a = 0; a < 3; ++a) {
    std::size_t p = place[a];
    std::uint32_t start = at(p) | at(p + 1) << 8;
    std::uint32_t end = at(p + 4) | at(p + 5) << 8;
    // The end is the area's last address, hence the + 1. An end of 0 stands for an area that is
    // not used and gives size 0, not 1.
    std::uint32_t size = end != 0 ? end + 1 - start : 0;
    *starts[a] = Hex(start);
    *sizes[a] = Hex(size & 0xFFFFFFFFu);
  }
}

// Fills fields from "key a,b,c,...": stops at the first missing comma.
// Answers how many of the fields the line gave.
std::size_t ReadNumberList(const std::string& line, std::size_t from, std::initializer_list<int*> fields) {
  std::size_t i = from;
  std::size_t k = 0;
  for (int* f : fields) {
    bool last = k + 1 == fields.size();
    std::size_t comma = line.find(',', i);
    // Every field but the last needs a comma after it. "OPTLT 1,0,1" read into eleven fields fills
    // two and answers 2: the third number has no comma behind it and is not taken. Fields that are
    // not reached keep their values, which is why the caller needs the count for its range checks.
    if (!last && comma == std::string::npos) return k;
    *f = static_cast<int>(Atoi(line, i, comma));
    ++k;
    if (last) return k;
    i = comma + 1;
  }
  return k;
}

// The working copies of one read and the handlers that fill them. A handler answers true for a
// line it does not know, and false only after Fail has set reason. Since the members of
// CWorkspaceTreeCore are not touched here, a handler may store a value before it checks it: on a
// refusal the whole Reader is dropped.
struct Reader {
  ProjectFileTable table;
  CCommonPrjSettings s;
  CProjectToolConsent consent;
  std::string reason;
  bool targetRead = false;

  bool Fail(const std::string& why) {
    reason = why;
    return false;
  }

  // Takes the "Target", "Group" and "File" lines and lets others pass. The order of the "Group"
  // lines matters, since a "File" line refers to its group by number, counted from 1.
  bool TreeLine(const std::string& line) {
    if (StartsWith(line, "Target")) {
      if (targetRead) return true;  // the first target line names the target
      targetRead = true;
      std::string name;
      if (!Parenthesised(line, 0, name)) return Fail("A \"Target\" line has no name in parentheses");
      table.targetName = name;
    } else if (StartsWith(line, "Group")) {
      // Tested before the push: the table may become full, and the line after that is refused.
      if (table.groups.size() == ProjectFileTable::kMaxGroups) return Fail("The project has more than 10 groups");
      std::string name;
      if (!Parenthesised(line, 0, name)) return Fail("A \"Group\" line has no name in parentheses");
      table.groups.push_back(name);
    } else if (StartsWith(line, "File")) {
      if (table.entries.size() == ProjectFileTable::kMaxEntries)
        return Fail("The project has more than 100 files");
      // For "File 2,1,<.\src\a.c>" the text before the first comma gives group 2, the text between
      // the commas type 1, and the text between the angle brackets the path. A search that fails
      // hands npos on to the one that depends on it, so a single test below finds a missing part.
      std::size_t c1 = line.find(',');
      std::size_t c2 = c1 == std::string::npos ? c1 : line.find(',', c1 + 1);
      std::size_t lt = line.find('<');
      std::size_t gt = lt == std::string::npos ? lt : line.find('>', lt + 1);
      if (c1 == std::string::npos || c2 == std::string::npos || gt == std::string::npos)
        return Fail("A \"File\" line is malformed");
      ProjectFileEntry e;
      long long group = Atoi(WithoutBlanks(line.substr(4, c1 - 4)));
      // The group is held against the limit of 10, not against the groups read so far. A "File"
      // line may therefore come before its "Group" line, and an entry may name a group that does
      // not exist; users of the table must allow for that.
      if (group <= 0 || group > 10) return Fail("A \"File\" line names group " + std::to_string(group));
      long long type = Atoi(WithoutBlanks(line.substr(c1 + 1, c2 - c1 - 1)));
      if (type == 0) return Fail("A \"File\" line has file type 0");
      e.group = static_cast<int>(group);
      // Type 0 was refused above; other values outside 1 to 6 are stored as 6, so 9 becomes 6.
      e.type = type >= 1 && type <= 6 ? static_cast<int>(type) : 6;
      e.path = line.substr(lt + 1, gt - lt - 1);
      table.entries.push_back(std::move(e));
    }
    return true;
  }

  // A "KEY (" line: false when it is one but has no ")".
  bool Text(const std::string& line, const char* key, std::string& field, bool& matched) {
    // Once a key has matched, the calls that follow for the same line do nothing. True means "go
    // on", not "found"; what was found is told by matched.
    if (matched || !StartsWith(line, key)) return true;
    matched = true;
    // The key ends in "(", so its length less one is the place of that parenthesis: 7 for "OutDir
    // (".
    if (!Parenthesised(line, std::strlen(key) - 1, field))
      return Fail(std::string("A \"") + key + "\" line has no closing parenthesis");
    return true;
  }

  // Tries the environment keys, then the text keys, then the numeric keys, and stops at the first
  // that fits. The references point into s, so values go straight into the working copy. A key the
  // line set does not give leaves the value s began with.
  bool OptionLine(const std::string& line) {
    TargetOptions& t = s.target;
    OutputOptions& o = s.output;
    C51Options& c = s.c51;
    A51Options& a = s.a51;
    BL51LocOptions& b = s.bl51Locate;
    BL51MiscOptions& m = s.bl51Misc;
    std::string value;
    bool matched = false;
    // The field is optional so that a missing line and an empty one stay apart: without an "EnvBin
    // (" line it has no value, with "EnvBin ()" it holds an empty text.
    auto env = [&](const char* key, std::optional<std::string>& field) {
      if (matched || !StartsWith(line, key)) return true;
      matched = true;
      if (!Parenthesised(line, std::strlen(key) - 1, value))
        return Fail(std::string("A \"") + key + "\" line has no closing parenthesis");
      field = value;
      return true;
    };
    if (!env("EnvBin (", consent.envBin) || !env("EnvInc (", consent.envInc) ||
        !env("EnvLib (", consent.envLib) || !env("EnvReg (", consent.envReg))
      return false;
    struct TextKey {
      const char* key;
      std::string* field;
    } texts[] = {{"OutDir (", &o.objectFolder},    {"LstDir (", &s.listing.listingFolder},
                 {"OutName (", &o.executableName}, {"C51MSC (", &c.miscControls},
                 {"C51DEF (", &c.define},          {"C51UDF (", &c.undefine},
                 {"INCC5 (", &c.includePaths},     {"AX51MSC (", &a.miscControls},
                 {"AX51SET (", &a.setSymbols},     {"AX51RST (", &a.resetSymbols},
                 {"INCA5 (", &a.includePaths},     {"LX51OVL (", &m.overlay},
                 {"LX51MSC (", &m.miscControls},   {"LX51DWN (", &m.disableWarnings},
                 {"LX51LFI (", &m.controlFile},    {"LX51COB (", &b.codeRange},
                 {"LX51XDB (", &b.xdataRange},     {"LX51PDB (", &b.pdataBase},
                 {"LX51BIB (", &b.bitBase},        {"LX51DAB (", &b.dataBase},
                 {"LX51IDB (", &b.idataBase},      {"LX51PRC (", &b.precedeSegments},
                 {"LX51STK (", &b.stackSegments},  {"LX51COS (", &b.codeSegments},
                 {"LX51XDS (", &b.xdataSegments},  {"LX51BIS (", &b.bitSegments},
                 {"LX51DAS (", &b.dataSegments},   {"LX51IDS (", &b.idataSegments}};
    for (const TextKey& k : texts)
      if (!Text(line, k.key, *k.field, matched)) return false;
    if (matched) return true;
    auto after = [&](const char* key) { return Atoi(line, std::strlen(key)); };
    // Reads one character and no more: "RTOS5=12" gives 1, and a missing or other character gives
    // 0.
    auto digit = [&](const char* key) {
      std::size_t at = std::strlen(key);
      return at < line.size() && IsDigitChar(line[at]) ? line[at] - '0' : 0;
    };
    // A number outside what its page can hold would reach the tools or be
    // written back wrapped: the file is refused, naming the line and field.
    auto inRange = [&](const char* key, const char* field, long long value, long long low, long long high) {
      if (value >= low && value <= high) return true;
      return Fail(std::string("The .uv2 file's \"") + key + "\" line: the " + field + " " + std::to_string(value) +
                  " is out of its range " + std::to_string(low) + " to " + std::to_string(high));
    };
    if (StartsWith(line, "Cpu (")) {
      std::size_t clock = line.find("CLOCK(");
      // The search for ")" starts at CLOCK, so parentheses of other parts earlier in the line do
      // not end the number too soon.
      std::size_t close = clock == std::string::npos ? clock : line.find(')', clock);
      if (close == std::string::npos) return Fail("The \"Cpu\" line has no CLOCK(...)");
      const long long hz = Atoi(line, clock + 6, close);
      // The Target page's Xtal: 0 to 2147 MHz, so that CLOCK(%d) in hertz fits its field.
      if (!inRange("Cpu", "clock (Hz)", hz, 0, 2147999999LL)) return false;
      // The page holds whole megahertz and the division drops the rest: 12000000 gives 12, and
      // 11059200 gives 11.
      t.xtalMHz = static_cast<std::uint32_t>(hz / 1000000);
    } else if (StartsWith(line, "MODEL5=")) {
      t.memoryModel = digit("MODEL5=");
      return inRange("MODEL5", "memory model", t.memoryModel, 0, 2);
    } else if (StartsWith(line, "RTOS5=")) {
      t.operatingSystem = digit("RTOS5=");
      return inRange("RTOS5", "operating system", t.operatingSystem, 0, 2);
    } else if (StartsWith(line, "ROMSZ5=")) {
      t.codeRomSize = digit("ROMSZ5=");
      return inRange("ROMSZ5", "code ROM size", t.codeRomSize, 0, 2);
    } else if (StartsWith(line, "T51FL=")) {
      // One number carries several switches, each at its own bit. 8201 is 8192 + 8 + 1, bits 13, 3
      // and 0: code banking, on-chip XRAM and on-chip ROM are on, multiple DPTR is off.
      long long v = after("T51FL=");
      t.useOnChipRom = v & 1;
      t.useMultipleDptr = (v >> 2) & 1;
      t.useOnChipXram = (v >> 3) & 1;
      t.codeBanking = (v >> 13) & 1;
    } else if (StartsWith(line, "CBANKS5=")) {
      long long n = after("CBANKS5=");
      // The check must come before the shift, which is undefined for a negative or too large
      // count. Code 1 gives 1 << 2, the text "4"; code 4 gives "32".
      if (!inRange("CBANKS5", "bank count code", n, 0, 4)) return false;  // 2, 4, 8, 16 or 32 banks
      t.banks = std::to_string(1LL << (n + 1));
    } else if (StartsWith(line, "RCB51 { ")) {
      std::vector<long long> n = BraceNumbers(line);
      // Numbers 1 and 2 are the start and 5 and 6 the end, low byte first, as in ReadAreas. Unlike
      // there, a short line is refused, which also keeps the indexes below within the list, and
      // the end is stored as it is, not turned into a size.
      if (n.size() < 8) return Fail("The \"RCB51\" line has fewer than seven commas");
      t.bankAreaStart = Hex(static_cast<std::uint32_t>((n[1] & 0xFF) | (n[2] & 0xFF) << 8));
      t.bankAreaEnd = Hex(static_cast<std::uint32_t>((n[5] & 0xFF) | (n[6] & 0xFF) << 8));
    } else if (StartsWith(line, "OCM51 { ")) {
      std::string* st[3] = {&t.eprom1Start, &t.eprom2Start, &t.eprom3Start};
      std::string* sz[3] = {&t.eprom1Size, &t.eprom2Size, &t.eprom3Size};
      ReadAreas(line, st, sz);
    } else if (StartsWith(line, "OCR51 { ")) {
      std::string* st[3] = {&t.xram1Start, &t.xram2Start, &t.xram3Start};
      std::string* sz[3] = {&t.xram1Size, &t.xram2Size, &t.xram3Size};
      ReadAreas(line, st, sz);
    } else if (StartsWith(line, "GenApp=")) {
      // GenApp and GenLib share one setting. A line with a value other than 1 changes nothing, so
      // if both give 1 the later line decides.
      if (digit("GenApp=") == 1) o.createLibrary = 0;
    } else if (StartsWith(line, "GenLib=")) {
      if (digit("GenLib=") == 1) o.createLibrary = 1;
    } else if (StartsWith(line, "GenHex=")) {
      o.createHex = digit("GenHex=") == 1;
    } else if (StartsWith(line, "Debug=")) {
      o.debugInfo = digit("Debug=") == 1;
    } else if (StartsWith(line, "Browse=")) {
      o.browseInfo = digit("Browse=") == 1;
    } else if (StartsWith(line, "C51FL=")) {
      // Single bits are switches, the wider masks small numbers. Optimize level 8 with warning
      // level 2 is 8 << 14 plus 2 << 18, or 655360: shifted right by 14 that is 40, and 40 & 15
      // gives back 8; shifted right by 18 it gives 2.
      long long v = after("C51FL=");
      c.globalRegisterColoring = v & 1;
      c.keepVariableOrder = (v >> 2) & 1;
      c.ansiIntegerPromotion = (v >> 4) & 1;
      c.noAbsoluteRegisters = (v >> 6) & 1;
      c.interruptVectors = (v >> 8) & 1;
      c.floatFuzzy = (v >> 10) & 7;
      c.optimizeLevel = (v >> 14) & 15;
      c.warningLevel = (v >> 18) & 3;
      c.optimizeEmphasis = (v >> 22) & 1;
    } else if (StartsWith(line, "C51VA=")) {
      const long long address = after("C51VA=");
      // Checked as a long long, before the cast could wrap it: 32768 is stored as 0x8000, 70000 is
      // refused.
      if (!inRange("C51VA", "interrupt vector address", address, 0, 0xFFFF)) return false;  // a code address
      c.interruptVectorAddress = static_cast<std::uint32_t>(address);
    } else if (StartsWith(line, "AX51FL=")) {
      long long v = after("AX51FL=");
      a.mplMacros = v & 1;
      a.standardMacros = (v >> 2) & 1;
      // This bit works the other way round: when set (64) it turns the SFR names off, so a value
      // of 0 means they are defined.
      a.defineSfrNames = (v >> 6) & 1 ? 0 : 1;
    } else if (StartsWith(line, "LX51FL=")) {
      // The bits of this line go to two pages: bit 0 to the linker's misc settings, bit 2 to its
      // locate settings. A value of 5 sets both.
      long long v = after("LX51FL=");
      m.useControlFile = v & 1;
      b.useTargetLayout = (v >> 2) & 1;
    }
    return true;
  }

  // Takes the three listing lines of the .opt file, "OPTLX", "OPTLT" and "OPTXL". Each is read by
  // position into the listing settings and then checked; the 6 passed to ReadNumberList is the
  // length of the key with its blank.
  bool OptLine(const std::string& line) {
    using Page = CListingPageModel;
    ListingOptions& l = s.listing;
    if (StartsWith(line, "OPTLX ")) {
      std::size_t lt = line.find('<');
      std::size_t gt = line.rfind('>');
      // The numbers are read from the part before "<", so that a comma in the folder's name cannot
      // pass for a separator. Without a "<" the whole line is used, since lt is then npos.
      ReadNumberList(line.substr(0, lt), 6, {&l.pageWidth, &l.pageLength, &l.asmTabSpace});
      // Without a complete pair of brackets the folder stays as it is, for instance as the .uv2
      // file's "LstDir (" line gave it.
      if (lt != std::string::npos && gt != std::string::npos && gt > lt)
        l.listingFolder = line.substr(lt + 1, gt - lt - 1);
      // The Listing page's spin ranges (0: a value the file does not give).
      const struct {
        const char* name;
        int value, low, high;
      } ranges[] = {{"page width", l.pageWidth, Page::kWidthMin, Page::kWidthMax},
                    {"page length", l.pageLength, Page::kLengthMin, Page::kLengthMax},
                    {"tab space", l.asmTabSpace, Page::kTabMin, Page::kTabMax}};
      for (const auto& r : ranges)
        if (r.value != 0 && (r.value < r.low || r.value > r.high))
          return Fail(std::string("The .opt file's \"OPTLX\" line: the ") + r.name + " " + std::to_string(r.value) +
                      " is out of its range " + std::to_string(r.low) + " to " + std::to_string(r.high));
    } else if (StartsWith(line, "OPTLT ")) {
      const std::size_t given =
          ReadNumberList(line, 6, {&l.cListing, &l.asmListing, &l.linkerListing, &l.preprocessorListing,
                                   &l.asmConditional, &l.asmSymbols, &l.asmCrossReference, &l.cConditional,
                                   &l.cAssemblyCode, &l.cIncludeFiles, &l.cSymbols});
      // The order must be that of the field list above: given counts positions, so a row out of
      // place would leave a value from the line unchecked or check one the line did not give.
      const Flag flags[] = {{"C listing", l.cListing},
                            {"assembler listing", l.asmListing},
                            {"linker listing", l.linkerListing},
                            {"preprocessor listing", l.preprocessorListing},
                            {"assembler conditional", l.asmConditional},
                            {"assembler symbols", l.asmSymbols},
                            {"assembler cross reference", l.asmCrossReference},
                            {"C conditional", l.cConditional},
                            {"C assembly code", l.cAssemblyCode},
                            {"C include files", l.cIncludeFiles},
                            {"C symbols", l.cSymbols}};
      return FlagsInRange("OPTLT", flags, given);
    } else if (StartsWith(line, "OPTXL ")) {
      const std::size_t given =
          ReadNumberList(line, 6, {&l.linkMemoryMap, &l.linkCommentRecords, &l.linkGeneratedSymbols,
                                   &l.linkLibrarySymbols, &l.linkLineNumbers, &l.linkLocalSymbols,
                                   &l.linkPublicSymbols, &l.linkCrossReference, &l.asmMacros});
      const Flag flags[] = {{"memory map", l.linkMemoryMap},
                            {"comment records", l.linkCommentRecords},
                            {"generated symbols", l.linkGeneratedSymbols},
                            {"library symbols", l.linkLibrarySymbols},
                            {"line numbers", l.linkLineNumbers},
                            {"local symbols", l.linkLocalSymbols},
                            {"public symbols", l.linkPublicSymbols},
                            {"cross reference", l.linkCrossReference},
                            {"assembler macros", l.asmMacros, 2}};  // none, first level, all
      return FlagsInRange("OPTXL", flags, given);
    }
    return true;
  }

  // The Listing page's check boxes: 0 or 1 (the macro choice 0 to 2); only
  // the first `given` were read from the line, the others keep their values.
  struct Flag {
    const char* name;
    // The default lets a row leave out the limit; the assembler macros are the one row that sets
    // its own.
    int value, high = 1;
  };
  template <std::size_t N>
  bool FlagsInRange(const char* key, const Flag (&flags)[N], std::size_t given) {
    for (std::size_t i = 0; i < given && i < N; ++i)
      if (const Flag& f = flags[i]; f.value < 0 || f.value > f.high)
        return Fail(std::string("The .opt file's \"") + key + "\" line: the " + f.name + " " + std::to_string(f.value) +
                    " is out of its range 0 to " + std::to_string(f.high));
    return true;
  }
};

// The text with CR LF and lone CR as LF.
std::string Normalised(const std::string& text) {
  // Used on both sides of the comparison with the writer's text, so that a file differing in its
  // line ends alone is not marked foreign. "a\r\nb\rc" becomes "a\nb\nc".
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

// Answers 1 when the project was read and 0 when not, with the reason in message. A message may
// also come with 1: it then tells that the .sdcc could not be used. The .uv2 and the .opt must
// both be readable, while a missing .sdcc is no error.
int CWorkspaceTreeCore::ReadProjectFiles(const std::string& projectFile, CCommonPrjSettings& settings,
                                     std::string& message) {
  message.clear();
  std::string uv2Text, optText;
  if (!ReadProjectText(projectFile, true, uv2Text, message)) return 0;
  const std::string optPath = SiblingPath(projectFile, ".opt");
  if (!ReadProjectText(optPath, false, optText, message)) return 0;
  const std::string sdccPath = SiblingPath(projectFile, ".sdcc");
  std::optional<std::string> image;
  std::string why;
  struct stat st {};
  // Asks first whether the file is there, because ReadFileBytes would report a missing file as a
  // failure, and a reason in why marks the project foreign below.
  if (stat(sdccPath.c_str(), &st) == 0) {
    image.emplace();
    // A failed read may leave part of the bytes in the string; the reset keeps that part from
    // being taken for a damaged image.
    if (!ReadFileBytes(sdccPath, *image, 1u << 16, why)) image.reset();
  }
  int ok = ReadProjectTexts(uv2Text, optText, image, ProjectFolderOf(projectFile), settings, message);
  if (ok && !why.empty()) {
    // A .sdcc that could not be read (too large, unreadable) would be
    // replaced with the defaults by a save: that is asked first.
    message = why + "; the SDCC settings take their defaults";
    // Must come after ReadProjectTexts, which sets foreign itself and would overwrite this.
    foreign = true;
  } else if (ok && !message.empty()) {
    // The message for a damaged image begins with " is damaged", made to follow the path put in
    // front here.
    message = sdccPath + message;
  }
  return ok;
}

// Parses the texts without touching a file, then replaces the members and the caller's settings
// together. A refused line gives 0; a damaged image does not, it leaves a message and the read
// still answers 1.
int CWorkspaceTreeCore::ReadProjectTexts(const std::string& uv2Text, const std::string& optText,
                                     const std::optional<std::string>& image,
                                     const std::string& projectFolder, CCommonPrjSettings& settings,
                                     std::string& message) {
  message.clear();
  // The working settings begin as a copy of the caller's, so an option that neither text gives
  // keeps the caller's value.
  Reader r{ProjectFileTable{}, settings, CProjectToolConsent{}, {}};
  const std::vector<std::string> uv2Lines = SplitLines(uv2Text);
  // The tree pass covers the whole text before the options begin, so a fault in a "File" line is
  // reported ahead of an option fault higher up in the file.
  for (const std::string& line : uv2Lines)
    if (!r.TreeLine(line)) {
      message = r.reason;
      return 0;
    }
  for (const std::string& line : uv2Lines)
    if (!r.OptionLine(line)) {
      message = r.reason;
      return 0;
    }
  for (const std::string& line : SplitLines(optText))
    if (!r.OptLine(line)) {
      message = r.reason;
      return 0;
    }
  // No line handler fills this field, so it gets its fixed value here.
  r.s.output.hexFormat = "HEX-80";
  // Copied after the loops because the file name and its switch come from two different lines,
  // "LX51LFI (" and "LX51FL=", which may stand in either order.
  r.consent.linkerInputFile = r.s.bl51Misc.controlFile;
  r.consent.useLinkerInputFile = r.s.bl51Misc.useControlFile != 0;
  {
    const struct {
      const char* what;
      // A reference, not a copy: the plain name test below recognises the output name by the
      // address of its string.
      const std::string& text;
    } named[] = {{"C51 misc controls", r.s.c51.miscControls},  {"A51 misc controls", r.s.a51.miscControls},
                 {"BL51 misc controls", r.s.bl51Misc.miscControls}, {"Output folder", r.s.output.objectFolder},
                 {"Listing folder", r.s.listing.listingFolder},   {"Output name", r.s.output.executableName}};
    for (const auto& n : named) {
      std::string text = n.text;
      TrimInPlace(text);
      // The project's own folder and empty texts are not listed for consent. An output name "main"
      // is left out as well, while "..\main" is listed because of its separator.
      const bool projectFolder = text == ".\\" || text == "./" || text == ".";
      // A plain output name is no path; one with a separator may aim anywhere.
      const bool plainName = &n.text == &r.s.output.executableName && text.find_first_of("\\/") == std::string::npos;
      if (!text.empty() && !projectFolder && !plainName) r.consent.toolSettings.push_back(std::string(n.what) + ": " + text);
    }
  }

  // The SDCC settings: the image beside the pair, else their defaults.
  CCommonPrjSettings sdcc(settings.StdInclude(), settings.StdLib());
  sdcc.includeDirs = settings.includeDirs;
  sdcc.libraryDirs = settings.libraryDirs;
  sdcc.extraPath1 = settings.extraPath1;
  sdcc.extraPath2 = settings.extraPath2;
  bool imageDamaged = false;
  if (image) {
    // The image is read into a second copy, so that one that breaks off halfway leaves sdcc with
    // its starting values.
    CCommonPrjSettings loaded = sdcc;
    CArchiveReader ar(reinterpret_cast<const std::uint8_t*>(image->data()), image->size());
    // Bytes left over after the settings count as damage too, even if everything before them was
    // read.
    if (!loaded.Serialize(ar) || !ar.AtEnd()) {
      message = std::string(" is damaged (") + (ar.Failed() ? ar.Reason() : "it is longer than the settings") +
                "); the SDCC settings take their defaults";
      imageDamaged = true;
    } else {
      sdcc = std::move(loaded);
    }
  }
  // Set after the image was loaded, so the caller's Keil folders win over what the image may hold.
  // For the same reason the sections read from the .uv2 and .opt texts follow here and not before
  // it.
  sdcc.keilBinDir = settings.keilBinDir;
  sdcc.keilIncDir = settings.keilIncDir;
  sdcc.target = r.s.target;
  sdcc.output = r.s.output;
  sdcc.listing = r.s.listing;
  sdcc.c51 = r.s.c51;
  sdcc.a51 = r.s.a51;
  sdcc.bl51Locate = r.s.bl51Locate;
  sdcc.bl51Misc = r.s.bl51Misc;

  // From here on the read can no longer answer 0. The assignments must stay below the line loops,
  // or a refused file would leave the open project half replaced.
  table = std::move(r.table);
  consent = std::move(r.consent);
  settings = std::move(sdcc);
  // Foreign: the writer would not give back the file as it is.
  CCommonPrjSettings copy = settings;
  std::string ignored;
  // Forms the text on a copy, so the settings just handed to the caller stay as read; the reason
  // for a failure is not needed, as a text that cannot be formed counts as foreign below.
  std::optional<Texts> again = Render(projectFolder, copy, EnvFolders{}, ignored);
  // A damaged .sdcc counts too: a save would replace it with the defaults.
  foreign = imageDamaged || !again || Normalised(again->uv2) != Normalised(uv2Text) ||
            Normalised(again->opt) != Normalised(optText);
  return 1;
}

}  // namespace ide
