// Developer tool: prints the built-in chip database through the library's
// exported functions, one line per chip, probe and group:
//   chip INDEX NAME 0xCODE 0xLASTRAM 0xLASTCODE TIMERS GROUPS PROBES SIM
//   probe ID NAME index=INDEX chips=COUNT
//   group NUMBER NAME
// Group and probe names are joined with commas; "-" stands for none. SIM
// says what the simulator models for the chip's type code, read from its
// own tables: "sim=8051" when no table names the code (the chip runs as a
// plain 8051 with its timers and UART, and none of its own peripherals;
// data/README.md lists those chips), else the models joined with commas:
// the interrupt family (int-...), the capture/compare unit (ccu), the PWM
// (pwm1, pwm2), the compare timers (cmp3 to cmp6), the watchdog (wdt1 to
// wdt7), the PCA (pca) and the A/D converter (adc1 to adc5).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "debug/chipdb/Ledgerly.h"
#include "debug/simulator/Glimmer.h"
#include "platform/MovableMemory.h"

namespace {

// Names of the interrupt families, in the order of InterruptFamily.
constexpr const char* kFamilyNames[] = {
    "",        "8052",   "8052-2level", "c451",     "c751",     "c750", "pca",   "c575",
    "c752",    "c524",   "c550",        "c453",     "c66x",     "c552", "c552ext", "c552four",
    "c562",    "c366",   "dallas",      "dallas320", "c515",    "c504", "c517",  "c508",
};
static_assert(std::size(kFamilyNames) == static_cast<std::size_t>(InterruptFamily::C508) + 1);

// The simulator's models for a chip type code: "sim=8051" when none.
std::string SimulatedModels(uint16_t chipType) {
  const ChipTraits& t = TraitsOfChipType(chipType);
  std::vector<std::string> models;
  if (t.interrupts != InterruptFamily::Default)
    models.push_back(std::string("int-") + kFamilyNames[static_cast<std::size_t>(t.interrupts)]);
  if (t.captureCompareUnit) models.push_back("ccu");
  if (t.pwmKind) models.push_back("pwm" + std::to_string(t.pwmKind));
  if (t.compareTimerKind) models.push_back("cmp" + std::to_string(t.compareTimerKind));
  if (t.watchdogKind) models.push_back("wdt" + std::to_string(t.watchdogKind));
  if (t.pca) models.push_back("pca");
  if (t.adcKind) models.push_back("adc" + std::to_string(t.adcKind));
  if (models.empty()) return "sim=8051";
  std::string text = "sim=";
  for (const std::string& m : models) text += (text.size() > 4 ? "," : "") + m;
  return text;
}

// Takes the contents of a movable block and frees it.
std::vector<unsigned char> TakeBlock(void* block) {
  std::vector<unsigned char> bytes(platform::GlobalSize(block));
  if (void* data = platform::GlobalLock(block)) {
    std::memcpy(bytes.data(), data, bytes.size());
    platform::GlobalUnlock(block);
  }
  platform::GlobalFree(block);
  return bytes;
}

// The record that `fill` hands out for `index`; false when it refuses.
template <typename Record>
bool Fetch(int (*fill)(unsigned short, void**, unsigned short&), unsigned short index, Record& record) {
  void* block = nullptr;
  unsigned short size = 0;
  if (!fill(index, &block, size)) return false;
  std::vector<unsigned char> bytes = TakeBlock(block);
  std::memset(&record, 0, sizeof record);
  std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
  return true;
}

// The chip indexes of QueryChipIndex(group, probe); empty when it fails.
std::vector<unsigned> ChipList(unsigned short group, unsigned char probe) {
  void* block = nullptr;
  unsigned short size = 0;
  std::vector<unsigned> indexes;
  if (!QueryChipIndex(group, probe, &block, size)) return indexes;
  std::vector<unsigned char> list = TakeBlock(block);
  for (std::size_t i = 0; i + 1 < list.size(); i += 2) indexes.push_back(list[i] | (list[i + 1] << 8));
  return indexes;
}

std::string Join(const std::vector<std::string>& items) {
  if (items.empty()) return "-";
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ",") + item;
  return text;
}

}  // namespace

int main() {
  std::vector<std::string> groups;
  for (unsigned short g = 1;; ++g) {
    char name[16];
    if (!FillGroup(g, name)) break;
    groups.push_back(name);
  }

  struct ProbeLine {
    unsigned id, index;
    std::string name;
    std::size_t chips;
  };
  std::vector<ProbeLine> probes;
  std::map<unsigned, std::vector<std::string>> probesOfChip;
  for (unsigned short p = 1;; ++p) {
    ProbeInfo info;
    if (!Fetch(FillProbeInfo, p, info)) break;
    std::string name(info.name, strnlen(info.name, sizeof info.name));
    std::vector<unsigned> chips = ChipList(0, info.probeId);
    for (unsigned chip : chips) probesOfChip[chip].push_back(name);
    probes.push_back({info.probeId, p, name, chips.size()});
  }

  // A chip's groups: the groups whose chip list holds it.
  std::map<unsigned, std::vector<std::string>> groupsOfChip;
  for (unsigned short g = 1; g <= groups.size(); ++g)
    for (unsigned chip : ChipList(g, ledgerly::kAnyProbe)) groupsOfChip[chip].push_back(groups[g - 1]);

  for (unsigned short i = 1;; ++i) {
    ChipInfo chip;
    if (!Fetch(FillChipInfo, i, chip)) break;
    char name[16];
    FillChipName(i, name);
    std::printf("chip %u %s 0x%04X 0x%04X 0x%04X %u %s %s %s\n", i, name, chip.chipType, chip.value3to5,
                chip.codeTop, chip.timerCount, Join(groupsOfChip[i]).c_str(), Join(probesOfChip[i]).c_str(),
                SimulatedModels(chip.chipType).c_str());
  }
  for (const ProbeLine& probe : probes)
    std::printf("probe %u %s index=%u chips=%zu\n", probe.id, probe.name.c_str(), probe.index, probe.chips);
  for (std::size_t g = 0; g < groups.size(); ++g) std::printf("group %zu %s\n", g + 1, groups[g].c_str());
  return 0;
}
