// libFuzzer target: any bytes as the stored values of a bar ("Place",
// "style", "DockBarID", "Visibility") and of "BarNames". Reading must never
// fail hard, a dock id read must be one of the five sides, and a placement
// that reads must write back as the same 44 bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ide/shell/core/BarState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  std::string text(bytes.begin(), bytes.end());
  ide::CMemoryProfile profile;
  profile.WriteProfileBinary("Bars\\Output", "Place", bytes);
  profile.WriteProfileString("Bars\\Output", "style", text);
  profile.WriteProfileString("Bars\\Output", "DockBarID", text);
  profile.WriteProfileString("Bars\\Output", "Visibility", text);
  ide::CBarState state = ide::LoadBarState(profile, "Output");
  if (!ide::IsDockBarId(state.dockBarId)) std::abort();
  if (state.place && ide::EncodePlacement(*state.place) != bytes) std::abort();
  std::vector<std::string> names = ide::SplitBarNames(text);
  for (const auto& n : names) {
    if (n.empty() || n.find(';') != std::string::npos) std::abort();
  }
  ide::BarNamesKnown(names, {"Standard", "Build", "Edit", "Debug", "Output", "Project Space"});
  return 0;
}
