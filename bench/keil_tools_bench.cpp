// The C51-family compilers' own work beside a peer doing the same in the
// same run, best of three each:
// - the listing merge of a 64 MB compiler listing (1 MB before the marker
//   line, 63 MB of code after it) beside `sed -n '/^MARKER/,$p' >>`;
// - the piped run of the C51 stand-in (a test double script; the real
//   compiler cannot run here) writing 64 MB, its output passed on to our
//   standard output (here the null device), beside the shell starting the
//   same script with its output through a pipe into `cat` onto the null
//   device, the same copy without keeping the text;
// - the message records of 200k lines of compiler output beside
//   `grep -c '^\*\*\* '` over the same text.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "Converter/driver/KeilCompilers.h"
#include "Converter/driver/KeilMessages.h"
#include "Converter/driver/ListingMerge.h"

namespace {

const std::string kMarker = "ASSEMBLY LISTING OF GENERATED OBJECT CODE";

double bestSeconds(const std::function<void()>& prepare, const std::function<void()>& work) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    prepare();
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best) best = took.count();
  }
  return best;
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void report(const char* what, double bytes, double ours, double peer) {
  std::printf("%-16s ours %8.1f ms %8.1f MB/s   peer %8.1f ms %8.1f MB/s   ratio %.2f\n", what, ours * 1e3,
              bytes / ours / 1e6, peer * 1e3, bytes / peer / 1e6, ours / peer);
}

void listingMerge(const std::string& folder) {
  std::string listing;
  for (int i = 0; listing.size() < (1u << 20); ++i) listing += "C51 LISTING HEADER LINE " + std::to_string(i) + "\n";
  listing += kMarker + "\n";
  for (int i = 0; listing.size() < (64u << 20); ++i) {
    listing += "  " + std::to_string(i) + "  0000 E500    R     MOV     A,counter\n";
  }
  const std::string compiler = folder + "/main.c.lst";
  const std::string merged = folder + "/main.lst";
  auto prepare = [&] {
    writeFile(compiler, listing);
    writeFile(merged, "translation listing\n");
  };
  const double ours = bestSeconds(prepare, [&] { tools::mergeCompilerListing(merged, compiler, kMarker); });
  const std::string command = "sed -n '/^" + kMarker + "/,$p' '" + compiler + "' >> '" + merged + "'";
  const double peer = bestSeconds(prepare, [&] {
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "sed failed\n");
  });
  report("listing merge", static_cast<double>(listing.size()), ours, peer);
}

void pipedRun(const std::string& folder) {
  const size_t bytes = 64u << 20;
  ::setenv("STANDIN_BIG", std::to_string(bytes).c_str(), 1);
  ::setenv("STANDIN_SILENT", "1", 1);
  ::setenv("NORVANE_REGISTRY", (folder + "/registry.ini").c_str(), 1);
  std::fflush(stdout);
  const int saved = ::dup(1);
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, 1);
  C51Compiler compiler(STANDINS_DIR);
  compiler.setInputFile(folder + "/main.c");
  compiler.translatedSource = false;
  const double ours = bestSeconds([] {}, [&] { compiler.run(); });
  const std::string command = "'" + std::string(STANDINS_DIR) + "/c51.exe' | cat > /dev/null";
  const double peer = bestSeconds([] {}, [&] {
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "stand-in failed\n");
  });
  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
  ::close(null);
  report("piped run", static_cast<double>(bytes), ours, peer);
}

void messageRecords(const std::string& folder) {
  std::string output;
  for (int i = 0; i < 200000; ++i) {
    output += i % 2 ? "*** WARNING C280 IN LINE " + std::to_string(i) + " OF MAIN.C: 'x': unreferenced local variable\n"
                    : "MAIN.C(" + std::to_string(i) + "): a line of other output\n";
  }
  const std::string file = folder + "/output.txt";
  writeFile(file, output);
  size_t records = 0;
  const double ours = bestSeconds([] {}, [&] {
    MessageList list;
    addCompilerMessages(output, list);
    records = list.size();
  });
  const std::string command = "grep -c '^\\*\\*\\* ' '" + file + "' > /dev/null";
  const double peer = bestSeconds([] {}, [&] {
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "grep failed\n");
  });
  report("message records", static_cast<double>(output.size()), ours, peer);
  std::printf("                 %zu records from %zu lines\n", records, static_cast<size_t>(200000));
}

}  // namespace

int main() {
  char folder[] = "/tmp/keil-tools-bench-XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  listingMerge(folder);
  pipedRun(folder);
  messageRecords(folder);
  const std::string clean = std::string("rm -rf '") + folder + "'";
  return std::system(clean.c_str()) == 0 ? 0 : 1;
}
