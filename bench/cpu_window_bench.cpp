// The CPU window's line container and the memory windows' reads.
//
// Lines: 40-line pages formed forward and backward over a 64 KB code image
// (the disassembler fixture all_forms repeated) in a simulator session,
// lines per second beside a bare AsmCommand loop over the same bytes, and
// the reads and bytes of code memory per page.
//
// Link: a session on the virtual emulator paced at 57600 baud (a real
// pseudo-terminal, the driver counting what crosses): the link bytes and
// seconds of one PageDown of a 40-line XDATA view and of a 40-line CPU
// page, beside the line-rate bound of those bytes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "debug/emulator/tests/virtual/VirtualEmulator.h"
#include "debug/emulator/tools/CountingDriver.h"
#include "debug/engine/DebugClass.h"
#include "debug/serial/COMDriver.h"
#include "ide/debugger/CpuViewCore.h"
#include "ide/debugger/MemoryBuffer.h"
#include "libs/unweave/tests/ListingFixture.h"
#include "platform/Registry.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }


// mkdtemp writes the final name over the six X characters in place, so it needs the string's own
// writable buffer. The result ends in a slash because callers append file names directly; an empty
// string means that no folder was made.
std::string TempFolderPath(const char* pattern) {
  std::string folder = std::string("/tmp/") + pattern + "XXXXXX";
  return mkdtemp(folder.data()) != nullptr ? folder + "/" : "";
}

// The all_forms bytes, repeated to fill 64 KB.
std::vector<uint8_t> Image() {
  // The listing must hold at least one instruction, since back() is taken from it.
  const fixture::Listing listing = fixture::ReadListing("all_forms.rst");
  const std::vector<uint8_t> hex = fixture::ReadHex("all_forms.ihx");
  // The repeat length is the end of the last listed instruction: one at 0x100 with 3 bytes gives
  // 0x103. Each new copy therefore starts on an instruction boundary, and a linear pass runs from
  // one copy into the next without losing step.
  const uint32_t end = listing.instructions.back().address + static_cast<uint32_t>(listing.instructions.back().bytes.size());
  std::vector<uint8_t> image(0x10000);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = hex[i % end];
  return image;
}

// The trace folder it made is returned for removal.
std::string Lines() {
  // The debugger session is local to this function, so it is destroyed on return, before main
  // removes the folder it was given.
  const std::string folder = TempFolderPath("cpu-window-bench-");
  TDebugClass debug(DT_EMULATOR, folder);
  debug.SetEMUMode(EM_SIMULATOR);
  debug.SetRefParam();
  debug.Init();
  debug.InitSimulator();
  debug.SetGoMode(0);
  debug.mixedSource = 0;
  std::vector<uint8_t> image = Image();
  // The session gets the same bytes that the bare loop reads straight from the vector, so both
  // sides disassemble identical code.
  debug.WriteBlock(LOC_CODE, 0, static_cast<int32_t>(image.size()), image.data(), -1);

  constexpr unsigned short n = 40;
  // The peer: AsmCommand over the whole image, one instruction after another.
  double bare = 1e9;
  uint64_t bareLines = 0;
  for (int run = 0; run < 3; ++run) {
    const Clock::time_point start = Clock::now();
    uint64_t lines = 0;
    char text[256];
    // A block of at most 0xFFFF bytes: the last byte is left out.
    for (uint32_t at = 0; at < 0xFFFF; ++lines) {
      const int length = debug.AsmCommand(at, image.data(), text, 0, at, 0xFFFF);
      // A length of zero or less would leave the position where it is or move it back, and the
      // loop would not end.
      if (length <= 0) break;
      at += static_cast<uint32_t>(length);
    }
    // The fastest run counts. The start value of 1e9 seconds is there to be replaced by the first
    // run.
    bare = std::min(bare, Seconds(start));
    bareLines = lines;
  }

  // One container serves all three runs and its read counters keep growing, so each pass below
  // takes a snapshot first and reports the difference.
  ide::TUnweaveCont cont;
  cont.SetPDebug(&debug);
  double forward = 1e9, backward = 1e9;
  uint64_t forwardLines = 0, backwardLines = 0, forwardPages = 0, backwardPages = 0;
  uint64_t forwardReads = 0, forwardBytes = 0, backwardReads = 0, backwardBytes = 0;
  for (int run = 0; run < 3; ++run) {
    ERRORCODE error = EC_OK;
    uint64_t lines = 0, pages = 0;
    const uint64_t reads = cont.ReadCount(), bytes = cont.ReadBytes();
    Clock::time_point start = Clock::now();
    unsigned long address = 0;
    unsigned long next = cont.GotoAsmBuffer(address, n, error);
    // The page already in the container is counted at the top of the loop, and the next one is
    // fetched at the bottom. An error or a page without lines ends the pass.
    for (; error == EC_OK && cont.LineCount() != 0; ++pages) {
      lines += cont.LineCount();
      // Each line's text is asked for inside the timed region, because the bare loop also has its
      // text formed for each instruction.
      for (std::size_t i = 0; i < cont.LineCount(); ++i) cont.RetLinePtr(static_cast<unsigned short>(i))->GetUnweaveLine();
      // A next address that is not higher means that paging makes no more progress; without this
      // test the loop could go round for ever.
      if (next <= address) break;
      address = next;
      next = cont.PageDown(address, n, error);
    }
    forward = std::min(forward, Seconds(start));
    forwardLines = lines;
    forwardPages = pages;
    forwardReads = cont.ReadCount() - reads;
    forwardBytes = cont.ReadBytes() - bytes;

    const uint64_t reads2 = cont.ReadCount(), bytes2 = cont.ReadBytes();
    lines = pages = 0;
    start = Clock::now();
    address = 0xFFFF;
    // PageUp moves address down in place, and the pass is complete when it reaches 0. The loop
    // also needs error to be still EC_OK after the forward pass.
    while (address != 0 && error == EC_OK) {
      const unsigned long before = address;
      cont.PageUp(address, n, error);
      // If the address did not fall, the pass stops with a message instead of repeating the same
      // page; the lines counted so far stay in the figures.
      if (address >= before) {
        std::printf("page up from 0x%lX stayed at 0x%lX\n", before, address);
        break;
      }
      lines += cont.LineCount();
      ++pages;
      for (std::size_t i = 0; i < cont.LineCount(); ++i) cont.RetLinePtr(static_cast<unsigned short>(i))->GetUnweaveLine();
    }
    backward = std::min(backward, Seconds(start));
    backwardLines = lines;
    backwardPages = pages;
    backwardReads = cont.ReadCount() - reads2;
    backwardBytes = cont.ReadBytes() - bytes2;
  }
  // The count comes from the last run and the time from the fastest, which fits because every run
  // walks the same image. Page ratios above 1 mean more lines per second than this loop.
  const double bareRate = bareLines / bare;
  std::printf("bare AsmCommand loop     %8llu lines %9.0f lines/s\n", static_cast<unsigned long long>(bareLines), bareRate);
  std::printf("pages forward  (n=%u)    %8llu lines %9.0f lines/s  ratio to bare %.2f  reads/page %.2f bytes/page %.1f\n", n,
              static_cast<unsigned long long>(forwardLines), forwardLines / forward, forwardLines / forward / bareRate,
              static_cast<double>(forwardReads) / forwardPages, static_cast<double>(forwardBytes) / forwardPages);
  std::printf("pages backward (n=%u)    %8llu lines %9.0f lines/s  ratio to bare %.2f  reads/page %.2f bytes/page %.1f\n", n,
              static_cast<unsigned long long>(backwardLines), backwardLines / backward,
              backwardLines / backward / bareRate, static_cast<double>(backwardReads) / backwardPages,
              static_cast<double>(backwardBytes) / backwardPages);
  // For n = 40 this prints 144. It is there to be read beside the measured bytes per page; nothing
  // compares the two.
  std::printf("one read of (n + 8) x 3 = %u bytes a page expected\n", (n + 8) * 3);

  // Memory views: one read of screen lines x 16 bytes per scroll.
  ide::CQuietDebugWindowHost host(&debug);
  ide::CMemoryViewCore memory(host, LOC_XDATA);
  memory.SetScreenLines(n);
  // The first fill happens before the counters are read, so that only the scrolls are measured.
  memory.Refresh();
  const uint64_t reads = memory.Buffer().ReadCount(), bytes = memory.Buffer().ReadBytes();
  int scrolls = 0;
  // Even steps scroll by a page and odd ones by a line, 50 of each. A full screen is 40 x 16 = 640
  // bytes.
  for (; scrolls < 100; ++scrolls) memory.OnVScroll(scrolls % 2 == 0 ? ide::kPageDown : ide::kLineDown);
  std::printf("memory view (40 lines)   %d scrolls: %.2f reads and %.1f bytes a scroll\n", scrolls,
              static_cast<double>(memory.Buffer().ReadCount() - reads) / scrolls,
              static_cast<double>(memory.Buffer().ReadBytes() - bytes) / scrolls);
  return folder;
}

// Every early return still hands back the folder, so main can remove it when the emulator or the
// log-in fails.
std::string Link() {
  constexpr uint32_t kBaud = 57600;
  const std::string folder = TempFolderPath("cpu-window-link-");
  // This replaces any inherited value and must come before the port is written to the registry
  // below.
  setenv("NORVANE_REGISTRY", (folder + "registry.ini").c_str(), 1);
  tarvel::VirtualOptions options;
  options.baud = kBaud;
  // Declared before the debugger session, the emulator is destroyed after it, so the far end of
  // the link outlives the session.
  tarvel::VirtualEmulator emulator(options);
  if (!emulator.Start()) {
    std::printf("link: the virtual emulator did not start\n");
    return folder;
  }
  // The slave path is asked for only after Start has succeeded; COM1 then leads to the
  // pseudo-terminal.
  platform::RegistryWrite(portwell::kPortKey, "COM1", emulator.SlavePath());
  // The session works through this driver, while the pointer kept here gives access to its byte
  // and frame counters.
  auto* driver = new CountingDriver(folder + "trace.rtf");
  TDebugClass debug(driver);
  debug.SetEMUMode(EM_EMULATOR);
  debug.SetSearchAllPorts(0);
  debug.SetRefParam();
  debug.Init();
  debug.InitSimulator();
  ERRORCODE login = debug.InitICE();
  // Reset runs only after a successful InitICE, so login holds the first failure.
  if (login == EC_OK) login = debug.Reset();
  if (login != EC_OK) {
    std::printf("link: log-in result %d\n", static_cast<int>(login));
    return folder;
  }
  debug.SetGoMode(0);
  debug.mixedSource = 0;
  // A byte takes ten bit times on the line, with its start and stop bits: 57600 / 10 = 5760 bytes
  // a second.
  const double lineRate = kBaud / 10.0;  // bytes a second
  ide::CQuietDebugWindowHost host(&debug);
  {
    ide::CMemoryViewCore memory(host, LOC_XDATA);
    memory.SetScreenLines(40);
    memory.Refresh();
    const uint64_t bytes = driver->bytes, frames = driver->frames;
    const Clock::time_point start = Clock::now();
    constexpr int pages = 5;
    for (int i = 0; i < pages; ++i) memory.OnVScroll(ide::kPageDown);
    const double seconds = Seconds(start) / pages;
    const double perPage = static_cast<double>(driver->bytes - bytes) / pages;
    // The ratio is measured time over pure line time. For example, 1152 link bytes need 0.2 s, so
    // a page that took 0.25 s would show 1.25.
    std::printf("XDATA PageDown (40 lines) at %u baud: %.1f link bytes, %.1f requests, %.3f s a page; "
                "line-rate bound %.3f s, ratio %.2f (%u data bytes read)\n",
                kBaud, perPage, static_cast<double>(driver->frames - frames) / pages, seconds, perPage / lineRate,
                seconds / (perPage / lineRate), 40u * 16u);
  }
  {
    ide::CCpuViewCore cpu(host);
    cpu.SetScreenLines(40);
    // Loads the first page before the counters are read, which keeps it out of the five pages
    // measured.
    cpu.OnGoto(0);
    const uint64_t bytes = driver->bytes, frames = driver->frames;
    const Clock::time_point start = Clock::now();
    constexpr int pages = 5;
    for (int i = 0; i < pages; ++i) cpu.OnPageDown();
    const double seconds = Seconds(start) / pages;
    const double perPage = static_cast<double>(driver->bytes - bytes) / pages;
    std::printf("CPU PageDown (40 lines) at %u baud: %.1f link bytes, %.1f requests, %.3f s a page; "
                "line-rate bound %.3f s, ratio %.2f\n",
                kBaud, perPage, static_cast<double>(driver->frames - frames) / pages, seconds, perPage / lineRate,
                seconds / (perPage / lineRate));
  }
  return folder;
}

}  // namespace

int main() {
  // Line buffering makes each result appear as soon as it is printed, even when the output goes to
  // a pipe or a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // The final 0 lets a value already in the environment win. It must be set before Lines, which
  // reads the fixtures.
  setenv("NORVANE_SOURCE_DIR", NORVANE_SOURCE_DIR, 0);  // the fixture readers' root
  // Lines runs first, before Link changes the registry variable for the whole process.
  const std::string lines = Lines();
  const std::string link = Link();
  std::error_code ignored;
  // An empty name means that no folder was made. With the error code passed in, a removal that
  // fails is ignored instead of throwing.
  for (const std::string& folder : {lines, link})
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  return 0;
}
