// libFuzzer target: the texts of a project file reach the settings pages.
// The input's NUL-separated texts fill every text field of the seven Keil
// records and the SDCC linker values, its first bytes the choices; then
// every page opens, every handler runs and the sheet's OK writes. The
// strings must keep their fixed frame and stay one line once stored.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ide/project/ControlStrings.h"
#include "ide/project/SettingsPages.h"

namespace {

// Answers Ok to every question at once, so page code that asks something goes on without a user.
class SilentPrompt : public ide::IPrompt {
 public:
  ide::PromptAnswer Ask(const ide::PromptRequest&) override { return ide::PromptAnswer::Ok; }
};

bool OneLineText(const std::string& s) { return s.find_first_of("\r\n") == std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> fields;
  // The piece after the last NUL is kept even when it is empty, so there is at least one text: an
  // "a" followed by a NUL gives "a" and "".
  for (std::size_t at = 0;;) {
    std::size_t end = input.find('\0', at);
    fields.push_back(input.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  std::size_t next = 0;
  auto text = [&]() -> std::string { return next < fields.size() ? fields[next++] : std::string(); };
  // Byte i becomes 0 to range - 1, and 0 past the input's end; the uint8_t cast keeps the
  // remainder from going negative where char is signed. The same bytes are also part of the texts.
  auto choice = [&](std::size_t i, int range) { return i < input.size() ? int(uint8_t(input[i])) % range : 0; };

  ide::CPrjInfo project;
  project.SetProjectPath("/prj/p.uv2");
  project.SetProjectFolder("/prj");
  project.SetProjectFileName("p", "uv2");
  ide::CCommonPrjSettings& s = project.settings;
  s.target.memoryModel = choice(0, 4);
  s.target.codeRomSize = choice(1, 4);
  s.target.operatingSystem = choice(2, 4);
  s.target.codeBanking = choice(3, 2);
  s.listing.linkerListing = choice(4, 2);
  s.listing.asmListing = choice(5, 2);
  s.listing.linkCrossReference = choice(6, 2);
  s.listing.pageWidth = choice(7, 256);
  // Gives -1 to 10, so a level below zero is tried as well: byte 0 gives -1, byte 23 gives 23 % 12
  // - 1 = 10.
  s.c51.optimizeLevel = choice(8, 12) - 1;
  s.c51.interruptVectors = choice(9, 2);
  s.a51.mplMacros = choice(10, 2);
  // The order of this list decides which text reaches which field; once the texts run out, the
  // remaining fields become empty.
  for (std::string* f : {&s.target.bankAreaStart, &s.target.bankAreaEnd, &s.target.eprom1Start,
                         &s.target.eprom1Size, &s.target.eprom2Start, &s.target.eprom2Size,
                         &s.target.xram1Start, &s.target.xram1Size, &s.output.executableName,
                         &s.c51.define, &s.c51.includePaths, &s.c51.miscControls,
                         &s.a51.setSymbols, &s.a51.includePaths, &s.a51.miscControls,
                         &s.bl51Locate.codeRange, &s.bl51Locate.codeSegments, &s.bl51Locate.bitBase,
                         &s.bl51Locate.dataSegments, &s.bl51Misc.overlay, &s.bl51Misc.miscControls,
                         &s.bl51Misc.disableWarnings, &s.sdccCodeLoc, &s.sdccDataLoc,
                         &s.sdccXramSize, &s.sdccOutputName})
    *f = text();

  SilentPrompt prompt;
  ide::CProjectSheetModel sheet(project);
  for (int p = 0; p < ide::CProjectSheetModel::kPageCount; ++p)
    sheet.Activate(ide::CProjectSheetModel::Page(p));
  // The value goes into the page record first and the handler is called after it, because the
  // handler is told only which field changed.
  sheet.target.page.memoryModel = choice(11, 3);
  sheet.target.Changed(&ide::TargetOptions::memoryModel);
  sheet.locate.OnUseTargetLayout();
  sheet.c51.vectorText = text();
  sheet.c51.VectorTextChanged();
  sheet.misc.page.overlay = text();
  sheet.misc.Changed(&ide::BL51MiscOptions::overlay);
  // Gives 0 to 51000 in steps of 200.
  sheet.listing.page.pageLength = choice(12, 256) * 200;
  sheet.listing.Changed(&ide::ListingOptions::pageLength);
  sheet.linker.BuildCommandLine(prompt);
  // At most eight more calls, ended by the first that succeeds; a command line that is refused
  // each time does not count as a failure.
  for (int round = 0; round < 8 && !sheet.linker.BuildCommandLine(prompt); ++round) {
  }
  const std::string& a51 = sheet.a51.page.controlString;
  // The size is tested first because size() - 2 would wrap round for a shorter string.
  if (a51.size() < 2 || a51.compare(a51.size() - 2, 2, "EP") != 0) std::abort();
  // With position 0, rfind can match only at the start, so this is a prefix test.
  if (sheet.locate.page.controlString.rfind("TO \"", 0) != 0) std::abort();
  if (sheet.misc.page.controlString != sheet.locate.page.controlString) std::abort();
  ide::LinkerInputText(sheet.misc.page.controlString, s.output.executableName);
  if (!OneLineText(sheet.c51.page.controlString) || !OneLineText(a51) ||
      !OneLineText(sheet.locate.page.controlString))
    std::abort();
  if (!sheet.OnOK(prompt)) return 0;  // a refused value: nothing was written
  // s refers into project, so these are the values after OnOK. The overlay is typed in a
  // multi-line edit, so its line ends have to be gone by now.
  for (const std::string* f : {&s.c51.miscControls, &s.bl51Misc.overlay, &s.bl51Locate.codeRange,
                               &s.c51.controlString})
    if (!OneLineText(*f)) std::abort();
  return 0;
}
