// Parser, checker and emitter of the chip database source.
//
// Lines (blank lines and '#' comments are skipped):
//   group <number> <name>
//   chip-record-length <kind> <length>       kinds 1..10
//   probe-record-length <kind> <length>      kinds 1..12
//   probe <index> <name> [rec=<kind>:<hex>,<hex>...]...
//   chip <index> <name> <type> <lastram> <lastcode> <timers> <groups> <probes> [option]...
// Chip options: rom=none|mask|otp|flash, xram=<size>, clk=<clocks>, noxdata,
// noxcode, dptr2, rec=<kind>:<hex>,...
// Groups and probes are comma-separated names ("-" for none); every chip is
// in group 1 as well. A probe's id is its index.
//
// The checks make the table safe for the run-time reader: contiguous
// indexes (lists end at the first missing one), unique codes and names,
// names that fit their fields with a terminating zero, references that
// resolve, record payloads that match their kind's length, and escaped
// strings that fit the reader's load buffers and decode back to the bytes.
#include "debug/chipdb/tools/TableSource.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>

#include "debug/chipdb/Escape.h"
#include "debug/chipdb/Ledgerly.h"

namespace ledgerly {
namespace {

struct OptionalRecord {
  unsigned kind = 0;
  std::string payload;
};

struct Chip {
  int line = 0;
  unsigned index = 0;
  std::string name;
  unsigned type = 0, lastRam = 0, lastCode = 0, timers = 0;
  std::vector<std::string> groups, probes;
  std::string rom = "mask";
  unsigned xram = 0, clocks = 12;
  bool noXData = false, noXCode = false, secondDptr = false;
  std::vector<OptionalRecord> records;
};

struct Probe {
  int line = 0;
  unsigned index = 0;
  std::string name;
  std::vector<OptionalRecord> records;
};

struct Source {
  std::map<unsigned, std::pair<std::string, int>> groups;  // name, line
  std::map<unsigned, unsigned> chipLengths, probeLengths;
  std::vector<Probe> probes;
  std::vector<Chip> chips;
};

class Failure {
 public:
  std::string message;
};

[[noreturn]] void Fail(int line, const std::string& message) {
  throw Failure{"line " + std::to_string(line) + ": " + message};
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

unsigned Number(const std::string& text, int line, const char* what) {
  std::size_t used = 0;
  unsigned long value = 0;
  try {
    value = std::stoul(text, &used, 0);
  } catch (...) {
    used = 0;
  }
  if (used != text.size() || text.empty() || value > 0xFFFFFF)
    Fail(line, std::string("bad ") + what + " \"" + text + "\"");
  return static_cast<unsigned>(value);
}

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  if (text == "-") return items;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) items.push_back(item);
  return items;
}

OptionalRecord ParseRecord(const std::string& text, int line) {
  std::size_t colon = text.find(':');
  if (colon == std::string::npos) Fail(line, "record \"" + text + "\" needs <kind>:<bytes>");
  OptionalRecord record;
  record.kind = Number(text.substr(0, colon), line, "record kind");
  for (const std::string& byte : SplitList(text.substr(colon + 1))) {
    unsigned value = Number("0x" + byte, line, "record byte");
    if (value > 0xFF) Fail(line, "record byte \"" + byte + "\" is over 0xFF");
    record.payload += static_cast<char>(value);
  }
  return record;
}

void CheckName(const std::string& name, std::size_t limit, int line, const char* what) {
  if (name.empty() || name.size() > limit)
    Fail(line, std::string(what) + " name \"" + name + "\" must have 1 to " + std::to_string(limit) +
                   " characters");
  for (unsigned char c : name)
    if (c <= 0x20 || c >= 0x7F || c == '\\' || c == ',')
      Fail(line, std::string(what) + " name \"" + name + "\" holds a character names may not hold");
}

Source Parse(const std::string& text) {
  Source source;
  std::stringstream in(text);
  std::string raw;
  int line = 0;
  while (std::getline(in, raw)) {
    ++line;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::stringstream words(raw);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty() || w[0][0] == '#') continue;
    const std::string& what = w[0];
    if (what == "group") {
      if (w.size() != 3) Fail(line, "group needs <number> <name>");
      unsigned number = Number(w[1], line, "group number");
      CheckName(w[2], 15, line, "group");
      if (!source.groups.emplace(number, std::make_pair(w[2], line)).second) Fail(line, "group " + w[1] + " given twice");
    } else if (what == "chip-record-length" || what == "probe-record-length") {
      if (w.size() != 3) Fail(line, what + " needs <kind> <length>");
      auto& lengths = what[0] == 'c' ? source.chipLengths : source.probeLengths;
      unsigned kind = Number(w[1], line, "kind");
      if (!lengths.emplace(kind, Number(w[2], line, "length")).second)
        Fail(line, what + " of kind " + w[1] + " given twice");
    } else if (what == "probe") {
      if (w.size() < 3) Fail(line, "probe needs <index> <name>");
      Probe probe;
      probe.line = line;
      probe.index = Number(w[1], line, "probe index");
      probe.name = w[2];
      CheckName(probe.name, sizeof(ProbeInfo::name) - 1, line, "probe");
      for (std::size_t i = 3; i < w.size(); ++i) {
        if (w[i].rfind("rec=", 0) != 0) Fail(line, "unknown probe option \"" + w[i] + "\"");
        probe.records.push_back(ParseRecord(w[i].substr(4), line));
      }
      source.probes.push_back(probe);
    } else if (what == "chip") {
      if (w.size() < 9) Fail(line, "chip needs <index> <name> <type> <lastram> <lastcode> <timers> <groups> <probes>");
      Chip chip;
      chip.line = line;
      chip.index = Number(w[1], line, "chip index");
      chip.name = w[2];
      CheckName(chip.name, 15, line, "chip");
      chip.type = Number(w[3], line, "chip type code");
      chip.lastRam = Number(w[4], line, "last RAM address");
      chip.lastCode = Number(w[5], line, "last code address");
      chip.timers = Number(w[6], line, "timer count");
      chip.groups = SplitList(w[7]);
      chip.probes = SplitList(w[8]);
      for (std::size_t i = 9; i < w.size(); ++i) {
        const std::string& option = w[i];
        if (option.rfind("rom=", 0) == 0) chip.rom = option.substr(4);
        else if (option.rfind("xram=", 0) == 0) chip.xram = Number(option.substr(5), line, "xram size");
        else if (option.rfind("clk=", 0) == 0) chip.clocks = Number(option.substr(4), line, "clocks");
        else if (option.rfind("rec=", 0) == 0) chip.records.push_back(ParseRecord(option.substr(4), line));
        else if (option == "noxdata") chip.noXData = true;
        else if (option == "noxcode") chip.noXCode = true;
        else if (option == "dptr2") chip.secondDptr = true;
        else Fail(line, "unknown chip option \"" + option + "\"");
      }
      source.chips.push_back(chip);
    } else {
      Fail(line, "unknown line kind \"" + what + "\"");
    }
  }
  return source;
}

template <typename Item>
void CheckContiguous(const std::vector<Item>& items, const char* what) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].index != i + 1)
      Fail(items[i].line, std::string(what) + " index " + std::to_string(items[i].index) + " where " +
                              std::to_string(i + 1) + " is due (indexes run from 1 without gaps)");
}

void CheckRecords(const std::vector<OptionalRecord>& records, const std::map<unsigned, unsigned>& lengths,
                  bool chipKinds, int line) {
  for (const OptionalRecord& record : records) {
    auto found = lengths.find(record.kind);
    if (record.kind == 0 || found == lengths.end())
      Fail(line, "record kind " + std::to_string(record.kind) + " has no length");
    unsigned place = chipKinds ? (record.kind == 10 ? 4u : 3u) : (record.kind >= 10 ? 1u : 3u);
    if (record.payload.size() != found->second)
      Fail(line, "record kind " + std::to_string(record.kind) + " needs " + std::to_string(found->second) +
                     " bytes");
    if (record.payload.size() > place)
      Fail(line, "record kind " + std::to_string(record.kind) + " is over its " + std::to_string(place) +
                     "-byte place");
  }
}

std::string RecordBytes(const std::vector<OptionalRecord>& records, int line) {
  std::string bytes;
  for (const OptionalRecord& record : records) bytes += static_cast<char>(record.kind) + record.payload;
  if (bytes.size() >= 255) Fail(line, "optional records run past position 255");
  return bytes + '\0';
}

void Put(std::string& bytes, std::size_t at, uint32_t value, unsigned count) {
  for (unsigned i = 0; i < count; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// One table line; backslashes are doubled for the string-table format.
void EmitPlain(std::string& out, uint32_t id, const std::string& text) {
  out += std::to_string(id) + " ";
  for (char c : text) {
    if (c == '\\') out += '\\';
    out += c;
  }
  out += '\n';
}

// Escapes `bytes`, checks the text against its load buffer and the round
// trip, and appends the table line.
void Emit(std::string& out, uint32_t id, const std::string& bytes, int buffer, int line, bool trimZeros) {
  std::string data = bytes;
  if (trimZeros)  // the reader's buffer is zero-filled, so trailing zeros need no text
    while (!data.empty() && data.back() == '\0') data.pop_back();
  std::string text = data.empty() ? "\\0" : EncodeEscapes(data);
  if (text.size() > static_cast<std::size_t>(buffer - 1))
    Fail(line, "string " + std::to_string(id) + " has " + std::to_string(text.size()) +
                   " characters, over the limit of " + std::to_string(buffer - 1));
  std::string check = text;
  check.resize(DecodeEscapes(check.data(), check.size()));
  std::string expect = data.empty() ? std::string(1, '\0') : data;
  if (check != expect) Fail(line, "string " + std::to_string(id) + " does not decode back to its bytes");
  EmitPlain(out, id, text);
}

unsigned RomKind(const Chip& chip) {
  static const char* const kinds[] = {"none", "mask", "otp", "flash"};
  for (unsigned i = 0; i < 4; ++i)
    if (chip.rom == kinds[i]) return i;
  Fail(chip.line, "rom=" + chip.rom + " is none of none, mask, otp, flash");
}

std::string ChipDescriptor(const Chip& chip, uint16_t groupMask) {
  std::string d(kChipDescriptorBytes, '\0');
  Put(d, 0, chip.type, 2);
  Put(d, 2, chip.clocks, 1);
  Put(d, 3, chip.lastRam, 3);
  Put(d, 7, chip.lastCode, 3);
  Put(d, 11, chip.xram != 0, 1);
  Put(d, 12, chip.timers, 1);
  Put(d, 13, groupMask, 2);
  Put(d, 15, chip.noXData, 1);
  Put(d, 16, chip.noXCode, 1);
  Put(d, 17, RomKind(chip), 1);
  Put(d, 18, chip.rom == "none", 1);
  Put(d, 26, chip.xram, 3);
  Put(d, 30, chip.secondDptr ? 1u : 0u, 2);
  return d;
}

void CheckChip(const Chip& chip) {
  if (chip.type == 0 || chip.type > 0xFFFF) Fail(chip.line, "chip type code must be 1 to 0xFFFF");
  if (chip.timers < 1 || chip.timers > 3) Fail(chip.line, "timer count must be 1 to 3");
  if (chip.clocks < 1 || chip.clocks > 255) Fail(chip.line, "clk must be 1 to 255");
  bool romless = RomKind(chip) == 0;
  if (romless != (chip.lastCode == 0))
    Fail(chip.line, "a ROM-less chip has last code address 0, a chip with ROM a nonzero one");
  if (chip.lastRam < chip.xram) Fail(chip.line, "xram is larger than the whole on-chip RAM");
  unsigned internal = chip.lastRam + 1 - chip.xram;
  if (internal != 64 && internal != 128 && internal != 256)
    Fail(chip.line, "internal data RAM (last RAM address + 1 - xram) must be 64, 128 or 256 bytes");
}

}  // namespace

bool TranslateTableSource(const std::string& text, const std::string& sourceName, std::string& output,
                          std::string& error) {
  try {
    Source source = Parse(text);
    std::string out = "# Generated from " + sourceName + "; do not edit.\n";

    unsigned expected = 1;
    std::map<std::string, unsigned> groupByName;
    for (const auto& [number, group] : source.groups) {
      const auto& [name, line] = group;
      if (number != expected++) Fail(line, "group numbers must run from 1 without gaps");
      if (number > 16) Fail(line, "at most 16 groups fit the group mask");
      if (!groupByName.emplace(Lower(name), number).second) Fail(line, "group name " + name + " given twice");
      EmitPlain(out, kGroupNameBase + number, name);
    }
    if (source.groups.empty()) Fail(1, "the source has no groups");

    for (auto* lengths : {&source.chipLengths, &source.probeLengths}) {
      bool chipKinds = lengths == &source.chipLengths;
      for (const auto& [kind, length] : *lengths) {
        unsigned last = chipKinds ? 10 : 12;
        if (kind < 1 || kind > last) Fail(0, "record length of kind " + std::to_string(kind) + " out of 1.." + std::to_string(last));
        if (length > 255) Fail(0, "record length over 255");
        Emit(out, (chipKinds ? kChipRecordLengthBase : kProbeRecordLengthBase) + kind,
             std::string(1, static_cast<char>(length)), kLengthBuffer, 0, false);
      }
    }

    CheckContiguous(source.probes, "probe");
    std::map<std::string, unsigned> probeByName;
    for (const Probe& probe : source.probes) {
      if (!probeByName.emplace(Lower(probe.name), probe.index).second)
        Fail(probe.line, "probe name " + probe.name + " given twice");
      CheckRecords(probe.records, source.probeLengths, false, probe.line);
      EmitPlain(out, kProbeNameBase + probe.index, probe.name);
      std::string descriptor(2, '\0');
      Put(descriptor, 0, probe.index, 2);  // a probe's id is its index
      Emit(out, kProbeDescriptorBase + probe.index, descriptor + RecordBytes(probe.records, probe.line),
           kDescriptorBuffer, probe.line, false);
    }

    CheckContiguous(source.chips, "chip");
    if (source.chips.size() > kChipDescriptorBase - 1) Fail(0, "too many chips for the id layout");
    std::set<std::string> names;
    std::set<unsigned> codes, probesUsed;
    for (const Chip& chip : source.chips) {
      CheckChip(chip);
      if (!names.insert(Lower(chip.name)).second) Fail(chip.line, "chip name " + chip.name + " given twice");
      if (!codes.insert(chip.type).second) Fail(chip.line, "chip type code " + std::to_string(chip.type) + " given twice");
      uint16_t mask = 1;  // every chip is in group 1
      for (const std::string& group : chip.groups) {
        auto found = groupByName.find(Lower(group));
        if (found == groupByName.end()) Fail(chip.line, "unknown group " + group);
        mask = static_cast<uint16_t>(mask | (1u << (found->second - 1)));
      }
      std::string list(1, static_cast<char>(chip.probes.size()));
      for (const std::string& probe : chip.probes) {
        auto found = probeByName.find(Lower(probe));
        if (found == probeByName.end()) Fail(chip.line, "unknown probe " + probe);
        list += static_cast<char>(found->second);
        probesUsed.insert(found->second);
      }
      CheckRecords(chip.records, source.chipLengths, true, chip.line);
      EmitPlain(out, kChipNameBase + chip.index, chip.name);
      Emit(out, kChipDescriptorBase + chip.index, ChipDescriptor(chip, mask), kDescriptorBuffer, chip.line, true);
      Emit(out, kChipProbeListBase + chip.index, list, kRecordBuffer, chip.line, false);
      if (!chip.records.empty())
        Emit(out, kChipRecordsBase + chip.index, RecordBytes(chip.records, chip.line), kRecordBuffer, chip.line,
             false);
    }
    for (const Probe& probe : source.probes)
      if (probesUsed.count(probe.index) == 0) Fail(probe.line, "probe " + probe.name + " carries no chip");
    output = out;
    return true;
  } catch (const Failure& failure) {
    error = sourceName + ": " + failure.message;
    return false;
  }
}

}  // namespace ledgerly
