// Build-time generator of the register database: reads data/registers.txt
// and the chip database's source (for each chip its type code, its number of
// timers and its second data pointer), checks both, and writes the C++
// tables of libsigilbook.so. Any error stops the build with the file, line
// and reason.
//
// Usage: sigilbook-gen REGISTERS CHIPS OUTPUT.cpp
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& file, int line, const std::string& why) {
  std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, why.c_str());
  std::exit(1);
}

std::vector<std::string> Split(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

bool ParseNumber(const std::string& text, unsigned long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtoul(text.c_str(), &end, 0);
  return *end == '\0';
}

struct Reg {
  std::string name;
  unsigned long address = 0, reset = 0;
  unsigned size = 1, space = 1, categories = 0, flags = 0;
  bool atDptrSelect = false;  // the address is the chip's data-pointer select SFR
};
struct Bit {
  std::string name;
  unsigned long address = 0;
  unsigned categories = 0, flags = 0, space = 1;
};
struct Set {
  std::string name;
  std::string rule;              // "all", "timers=3", "dptr2" or a code list
  std::string replaces;          // a set this one stands in for on its chips
  std::set<unsigned> codes;      // for a code list
  std::vector<Reg> regs;
  std::vector<Bit> bits;
};
struct Chip {
  unsigned type = 0, timers = 2, dptrSelect = 0;  // dptrSelect 0: no second data pointer
};

std::string categoryNames[16];

unsigned CategoryMask(const std::string& file, int line, const std::string& names) {
  unsigned mask = 0;
  std::string rest = names;
  while (!rest.empty()) {
    std::size_t comma = rest.find(',');
    std::string one = rest.substr(0, comma);
    rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    bool found = false;
    for (unsigned i = 0; i < 16; ++i)
      if (!categoryNames[i].empty() && categoryNames[i] == one) {
        mask |= 1u << i;
        found = true;
      }
    if (!found) Fail(file, line, "unknown category " + one);
  }
  return mask;
}

// Category names may hold blanks ("Timer 2"): the words between the fixed
// columns and the options are joined again.
std::string JoinCategory(const std::vector<std::string>& w, std::size_t from, std::size_t& next) {
  std::string text;
  next = from;
  for (; next < w.size(); ++next) {
    const std::string& word = w[next];
    if (word == "hidden" || word == "nocount" || word.rfind("at=", 0) == 0 || word.rfind("display=", 0) == 0)
      break;
    if (!text.empty()) text += ' ';
    text += word;
  }
  return text;
}

void ParseOptions(const std::string& file, int line, const std::vector<std::string>& w, std::size_t i,
                  unsigned& flags, bool* atDptr) {
  for (; i < w.size(); ++i) {
    if (w[i] == "hidden") flags |= 0x40;
    else if (w[i] == "nocount") flags |= 0x08;
    else if (w[i] == "at=dptrselect" && atDptr != nullptr) *atDptr = true;
    else Fail(file, line, "unknown option " + w[i]);
  }
}

std::vector<Set> ReadRegisters(const std::string& file) {
  std::ifstream in(file);
  if (!in) Fail(file, 0, "cannot open");
  std::vector<Set> sets;
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    std::vector<std::string> w = Split(text);
    if (w.empty() || w[0][0] == '#') continue;
    unsigned long n = 0;
    if (w[0] == "category") {
      if (w.size() < 3 || !ParseNumber(w[1], n) || n > 15) Fail(file, line, "category needs an index 0-15 and a name");
      std::string name;
      for (std::size_t i = 2; i < w.size(); ++i) name += (i > 2 ? " " : "") + w[i];
      if (name.size() > 49) Fail(file, line, "category name longer than 49 characters");
      categoryNames[n] = name;
    } else if (w[0] == "set") {
      if (w.size() != 3 && !(w.size() == 4 && w[3].rfind("replaces=", 0) == 0))
        Fail(file, line, "set needs a name, a chip rule and perhaps replaces=SET");
      Set s;
      s.name = w[1];
      s.rule = w[2];
      if (w.size() == 4) s.replaces = w[3].substr(9);
      if (s.rule != "all" && s.rule != "timers=3" && s.rule != "dptr2") {
        std::string rest = s.rule;
        while (!rest.empty()) {
          std::size_t comma = rest.find(',');
          std::string one = rest.substr(0, comma);
          rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
          std::size_t dash = one.find('-');
          unsigned long first = 0, last = 0;
          if (!ParseNumber(one.substr(0, dash), first) ||
              !ParseNumber(dash == std::string::npos ? one : one.substr(dash + 1), last) || last < first ||
              last > 0xFFFF)
            Fail(file, line, "bad chip code list " + s.rule);
          for (unsigned long c = first; c <= last; ++c) s.codes.insert(static_cast<unsigned>(c));
        }
      }
      sets.push_back(s);
    } else if (w[0] == "reg") {
      if (sets.empty()) Fail(file, line, "reg before the first set");
      if (w.size() < 7) Fail(file, line, "reg needs name, address, reset, size, space and categories");
      Reg r;
      r.name = w[1];
      if (r.name.size() > 11) Fail(file, line, "register name longer than 11 characters");
      unsigned long size = 0;
      if (!ParseNumber(w[2], r.address) || r.address > 0xFFFF) Fail(file, line, "bad address");
      if (!ParseNumber(w[3], r.reset)) Fail(file, line, "bad reset value");
      if (!ParseNumber(w[4], size) || (size != 1 && size != 2 && size != 4)) Fail(file, line, "size is 1, 2 or 4");
      r.size = static_cast<unsigned>(size);
      if (w[5] == "sfr") r.space = 1;
      else if (w[5] == "bank") r.space = 2;
      else if (w[5] == "pc") r.space = 6;
      else if (w[5] == "dptr") r.space = 8;
      else Fail(file, line, "space is sfr, bank, pc or dptr");
      if (r.space == 1 && (r.address < 0x80 || r.address > 0xFF)) Fail(file, line, "an SFR lies at 0x80-0xFF");
      if (r.size == 1 && r.reset > 0xFF) Fail(file, line, "reset value wider than the register");
      std::size_t next = 0;
      r.categories = CategoryMask(file, line, JoinCategory(w, 6, next));
      ParseOptions(file, line, w, next, r.flags, &r.atDptrSelect);
      sets.back().regs.push_back(r);
    } else if (w[0] == "bit") {
      if (sets.empty()) Fail(file, line, "bit before the first set");
      if (w.size() < 4) Fail(file, line, "bit needs name, address and categories");
      Bit b;
      b.name = w[1];
      if (b.name.size() > 11) Fail(file, line, "bit name longer than 11 characters");
      if (!ParseNumber(w[2], b.address) || b.address > 0xFF) Fail(file, line, "bad bit address");
      b.space = b.address < 0x80 ? 4 : 1;
      std::size_t next = 0;
      b.categories = CategoryMask(file, line, JoinCategory(w, 3, next));
      ParseOptions(file, line, w, next, b.flags, nullptr);
      sets.back().bits.push_back(b);
    } else {
      Fail(file, line, "unknown line " + w[0]);
    }
  }
  if (categoryNames[5] != "CPU") Fail(file, line, "category 5 must be the CPU category");
  return sets;
}

std::vector<Chip> ReadChips(const std::string& file) {
  std::ifstream in(file);
  if (!in) Fail(file, 0, "cannot open");
  std::vector<Chip> chips;
  std::set<unsigned> seen;
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    std::vector<std::string> w = Split(text);
    if (w.empty() || w[0] != "chip") continue;
    // chip INDEX NAME TYPE LASTRAM LASTCODE TIMERS GROUPS PROBES [option...]
    Chip c;
    unsigned long type = 0, timers = 0;
    if (w.size() < 9 || !ParseNumber(w[3], type) || !ParseNumber(w[6], timers) || type > 0xFFFF)
      Fail(file, line, "chip line without type code and timer count");
    c.type = static_cast<unsigned>(type);
    c.timers = static_cast<unsigned>(timers);
    bool dptr2 = false;
    for (std::size_t i = 9; i < w.size(); ++i) {
      if (w[i] == "dptr2") dptr2 = true;
      if (w[i].rfind("rec=3:", 0) == 0) {
        unsigned long sfr = 0;
        if (!ParseNumber("0x" + w[i].substr(6, 2), sfr)) Fail(file, line, "bad data pointer record");
        c.dptrSelect = static_cast<unsigned>(sfr);
      }
    }
    if (!dptr2) c.dptrSelect = 0;
    else if (c.dptrSelect == 0) Fail(file, line, "second data pointer without its select record");
    if (!seen.insert(c.type).second) Fail(file, line, "chip type code twice");
    chips.push_back(c);
  }
  return chips;
}

bool RuleApplies(const Set& s, const Chip& c) {
  if (s.rule == "all") return true;
  if (s.rule == "timers=3") return c.timers == 3;
  if (s.rule == "dptr2") return c.dptrSelect != 0;
  return s.codes.count(c.type) != 0;
}

// A set applies by its rule unless another set that applies replaces it.
bool SetApplies(const std::vector<Set>& sets, std::size_t index, const Chip& c) {
  if (!RuleApplies(sets[index], c)) return false;
  for (const Set& other : sets)
    if (other.replaces == sets[index].name && RuleApplies(other, c)) return false;
  return true;
}

// Data-sheet names of the data pointer select register by its address.
std::string DptrSelectName(unsigned sfr) {
  switch (sfr) {
    case 0x86: return "DPS";     // Dallas
    case 0xA2: return "AUXR1";   // Atmel, Philips
    default: return "DPSEL";     // Siemens and the rest
  }
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: sigilbook-gen REGISTERS CHIPS OUTPUT.cpp\n");
    return 2;
  }
  std::vector<Set> sets = ReadRegisters(argv[1]);
  std::vector<Chip> chips = ReadChips(argv[2]);
  std::map<unsigned, Chip> byType;
  for (const Chip& c : chips) byType[c.type] = c;

  // Records: one per register of a set; a register placed at the chip's
  // select SFR gets one record per distinct address.
  std::vector<Reg> regs;
  std::vector<Bit> bits;
  std::map<std::pair<std::size_t, std::size_t>, unsigned> regIndex;  // (set, reg) -> index
  std::map<std::pair<std::size_t, unsigned>, unsigned> placedIndex;  // (set*256+reg, sfr) -> index
  std::map<std::pair<std::size_t, std::size_t>, unsigned> bitIndex;
  for (std::size_t s = 0; s < sets.size(); ++s) {
    for (std::size_t r = 0; r < sets[s].regs.size(); ++r)
      if (!sets[s].regs[r].atDptrSelect) {
        regs.push_back(sets[s].regs[r]);
        regIndex[{s, r}] = static_cast<unsigned>(regs.size());
      }
    for (std::size_t b = 0; b < sets[s].bits.size(); ++b) {
      bits.push_back(sets[s].bits[b]);
      bitIndex[{s, b}] = static_cast<unsigned>(bits.size());
    }
  }

  std::ostringstream chipsOut, regListOut, bitListOut;
  unsigned regListSize = 0, bitListSize = 0;
  for (const auto& [type, chip] : byType) {
    unsigned mask = 0, firstReg = regListSize, firstBit = bitListSize;
    std::set<unsigned> sfrs;
    for (std::size_t s = 0; s < sets.size(); ++s) {
      if (!SetApplies(sets, s, chip)) continue;
      for (std::size_t r = 0; r < sets[s].regs.size(); ++r) {
        const Reg& reg = sets[s].regs[r];
        unsigned index = 0;
        if (reg.atDptrSelect) {
          auto key = std::make_pair(s * 256 + r, chip.dptrSelect);
          if (placedIndex.count(key) == 0) {
            Reg placed = reg;
            placed.address = chip.dptrSelect;
            placed.name = DptrSelectName(chip.dptrSelect);
            regs.push_back(placed);
            placedIndex[key] = static_cast<unsigned>(regs.size());
          }
          index = placedIndex[key];
        } else {
          index = regIndex[{s, r}];
        }
        const Reg& rec = regs[index - 1];
        if (rec.space == 1 && !sfrs.insert(static_cast<unsigned>(rec.address)).second && (rec.flags & 0x08) == 0 &&
            (rec.flags & 0x40) == 0) {
          std::fprintf(stderr, "%s: chip %u: two counted registers at SFR 0x%02lX (%s)\n", argv[1], type,
                       rec.address, rec.name.c_str());
          return 1;
        }
        mask |= rec.categories;
        regListOut << index << ",";
        ++regListSize;
      }
      for (std::size_t b = 0; b < sets[s].bits.size(); ++b) {
        bitListOut << bitIndex[{s, b}] << ",";
        mask |= sets[s].bits[b].categories;
        ++bitListSize;
      }
    }
    chipsOut << "  {" << type << ", " << mask << ", " << firstReg << ", " << (regListSize - firstReg) << ", "
             << firstBit << ", " << (bitListSize - firstBit) << "},\n";
  }

  std::ofstream out(argv[3]);
  if (!out) Fail(argv[3], 0, "cannot write");
  out << "// Generated by sigilbook-gen from data/registers.txt; do not edit.\n"
         "#include \"libs/sigilbook/Sigilbook.h\"\n\nnamespace sigilbook {\n\n";
  out << "const RegisterRecord kRegisters[] = {\n";
  for (const Reg& r : regs)
    out << "  {" << Quote(r.name) << ", " << r.address << ", " << r.categories << ", " << r.flags << ", 0, "
        << r.reset << "u, " << r.size << ", " << r.space << ", 0},\n";
  out << "};\nconst unsigned kRegisterCount = " << regs.size() << ";\n\n";
  out << "const BitRecord kBits[] = {\n";
  for (const Bit& b : bits)
    out << "  {" << Quote(b.name) << ", " << b.address << ", " << b.categories << ", " << b.flags << ", 0, "
        << b.space << ", 0},\n";
  out << "};\nconst unsigned kBitCount = " << bits.size() << ";\n\n";
  out << "const char* const kCategoryNames[kCategoryCount] = {";
  for (const std::string& n : categoryNames) out << (n.empty() ? "nullptr" : Quote(n)) << ", ";
  out << "};\n\n";
  out << "const ChipEntry kChips[] = {\n" << chipsOut.str() << "};\nconst unsigned kChipCount = " << byType.size()
      << ";\n\n";
  out << "const uint16_t kChipRegisterIndexes[] = {" << regListOut.str() << "};\n";
  out << "const uint16_t kChipBitIndexes[] = {" << bitListOut.str() << "};\n\n}  // namespace sigilbook\n";
  return out ? 0 : 1;
}
