// libFuzzer target: any bytes as the stored values of the options record
// (numbers, face names, folder lists, colours). Loading must never fail
// hard, every value must come out in its range, and a save of what loaded
// must load back as the same record.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ide/shell/core/Options.h"

namespace {

// Feeds one arbitrary text to several stored option entries, loads them, and aborts if a checked
// value is out of range. It then saves the loaded record to an empty profile, loads that again and
// compares the two records, so a value that Save and Load do not carry through unchanged ends the
// run.
bool SameRecord(const ide::COptions& a, const ide::COptions& b) {
  if (a.m_nTabSize != b.m_nTabSize || a.m_nIndentSize != b.m_nIndentSize ||
      a.m_strInclude != b.m_strInclude || a.m_strLibs != b.m_strLibs ||
      a.m_bAutoReload != b.m_bAutoReload || a.m_bPromptBeforeSave != b.m_bPromptBeforeSave ||
      a.m_bSaveBeforeTools != b.m_bSaveBeforeTools)
    return false;
  for (int c = 0; c < ide::kWindowCategories; ++c) {
    ide::LOGFONT fa = a.m_formats[c].GetFont(), fb = b.m_formats[c].GetFont();
    if (fa.lfHeight != fb.lfHeight || std::strcmp(fa.lfFaceName, fb.lfFaceName) != 0) return false;
    const auto& ia = a.m_formats[c].Items();
    const auto& ib = b.m_formats[c].Items();
    // Both lists are walked by the first one's count, which relies on a category having the same
    // number of items in both records.
    for (size_t i = 0; i < ia.size(); ++i)
      if (ia[i].GetBackColor() != ib[i].GetBackColor() ||
          ia[i].GetTextColor() != ib[i].GetTextColor())
        return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  ide::CMemoryProfile profile;
  for (const char* entry : {"AllOptions", "Tab size", "Indent size"})
    profile.WriteProfileString("Options", entry, text);
  profile.WriteProfileString("Directories", "Include", text);
  profile.WriteProfileString("Options\\Source Window", "FontName", text);
  profile.WriteProfileString("Options\\Source Window", "FontHeight", text);
  profile.WriteProfileString("Options\\Cpu Window\\Comments", "backcolor", text);
  profile.WriteProfileString("Options\\Cpu Window\\Comments", "forecolor", text);
  ide::COptions options;
  options.Load(profile);
  // The entry may hold no number at all or a huge one; Load has to bring either into 1 to 32.
  if (options.m_nTabSize < 1 || options.m_nTabSize > 32) std::abort();
  if (options.m_nIndentSize < 1 || options.m_nIndentSize > 32) std::abort();
  ide::LOGFONT lf = options.m_formats[ide::kSourceWindow].GetFont();
  // With the last element zero the name ends inside its array, which strcmp in SameRecord depends
  // on.
  if (lf.lfFaceName[ide::LF_FACESIZE - 1] != 0) std::abort();
  if (lf.lfHeight == 0 || lf.lfHeight > 512 || lf.lfHeight < -512) std::abort();
  for (const auto& item : options.m_formats[ide::kCpuWindow].Items())
    if (item.GetBackColor() > 0xFFFFFF || item.GetTextColor() > 0xFFFFFF) std::abort();
  // An empty profile makes sure the second Load sees only what Save wrote and none of the raw
  // input.
  ide::CMemoryProfile clean;
  options.Save(clean);
  ide::COptions again;
  again.Load(clean);
  if (!SameRecord(options, again)) std::abort();
  return 0;
}
