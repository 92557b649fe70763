// Developer tool: prints the built-in chip database through the library's
// exported functions, one line per chip, probe and group:
//   chip INDEX NAME 0xCODE 0xLASTRAM 0xLASTCODE TIMERS GROUPS PROBES
//   probe ID NAME index=INDEX chips=COUNT
//   group NUMBER NAME
// Group and probe names are joined with commas; "-" stands for none.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "debug/chipdb/Ledgerly.h"
#include "platform/MovableMemory.h"

namespace {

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
    std::printf("chip %u %s 0x%04X 0x%04X 0x%04X %u %s %s\n", i, name, chip.chipType, chip.value3to5,
                chip.codeTop, chip.timerCount, Join(groupsOfChip[i]).c_str(), Join(probesOfChip[i]).c_str());
  }
  for (const ProbeLine& probe : probes)
    std::printf("probe %u %s index=%u chips=%zu\n", probe.id, probe.name.c_str(), probe.index, probe.chips);
  for (std::size_t g = 0; g < groups.size(); ++g) std::printf("group %zu %s\n", g + 1, groups[g].c_str());
  return 0;
}
