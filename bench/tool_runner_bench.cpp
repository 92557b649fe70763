// The build's tool runner beside the peer `cat`, in one run, best of three:
// - lines a second through RunToolProcess, the line splitter and the Keil
//   output filter, from a stand-in script printing 50 MB of lines (lines the
//   filter drops, then lines it keeps and counts, each reaching the Build
//   tab's interface in batches), beside the shell piping the same script
//   into `cat` onto the null device; target: at least 0.5 times cat's
//   rate and 100 000 lines a second;
// - an up-to-date Build of a project of 100 C sources (SDCC tool set:
//   objects and output newer than every source, so only file-status reads
//   happen), beside `stat` of the same 201 files; target: under 20 ms.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BestOfThree.h"
#include "ide/project/ProjectBuilder.h"
#include "ide/project/ToolRunner.h"

namespace {

namespace fs = std::filesystem;

// Counts what reaches the Build tab.
class CountingOutput : public ide::IBuildOutput {
 public:
  using ide::IBuildOutput::Show;
  void Show(const std::vector<ide::BuildMessage>& batch) override { lines += batch.size(); }
  std::size_t lines = 0;
};

void writeScript(const std::string& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  ::chmod(path.c_str(), 0755);
}

void toolOutput(const std::string& folder, const char* name, const std::string& line) {
  const std::string tool = folder + "/" + name;
  constexpr long kBytes = 50L << 20;
  writeScript(tool, "yes '" + line + "' | head -c " + std::to_string(kBytes));
  const double lines = static_cast<double>(kBytes) / static_cast<double>(line.size() + 1);
  const double peer = bestOfThreeSeconds("'" + tool + "' | cat > /dev/null");
  std::size_t kept = 0;
  const double ours = bestOfThreeCall([&] {
    ide::CToolOutputFilter filter;
    CountingOutput out;
    ide::ToolRunOutcome outcome = ide::RunToolProcess(ide::ToolRunRequest{tool, {}, folder}, filter, &out, nullptr);
    kept = out.lines;
    return outcome.started && outcome.status.success();
  });
  std::printf("%-22s ours %8.1f ms %10.0f lines/s   cat %8.1f ms %10.0f lines/s   rate ratio %.2f   kept %zu\n",
              name, ours * 1e3, lines / ours, peer * 1e3, lines / peer, peer / ours, kept);
}

void upToDateBuild(const std::string& folder) {
  ide::CPrjInfo record;
  record.settings.toolSet = 1;
  record.SetProjectPath(folder + "/big.uv2");
  record.SetProjectFolder(folder);
  record.SetProjectFileName("big", "uv2");
  record.SetOutputName("big");
  std::string files;
  for (int i = 0; i < 100; ++i) {
    const std::string source = folder + "/m" + std::to_string(i) + ".c";
    std::ofstream(source) << "int f" << i << ";\n";
    record.AddFile(source);
    files += " '" + source + "'";
  }
  const auto later = fs::file_time_type::clock::now() + std::chrono::seconds(10);
  for (int i = 0; i < 100; ++i) {
    const std::string object = folder + "/m" + std::to_string(i) + ".rel";
    std::ofstream(object) << "object\n";
    fs::last_write_time(object, later);
    files += " '" + object + "'";
  }
  std::ofstream(folder + "/big") << "program\n";
  fs::last_write_time(folder + "/big", later + std::chrono::seconds(1));
  files += " '" + folder + "/big'";
  CountingOutput out;
  int result = 0;
  const double ours = bestOfThreeCall([&] {
    ide::BuildSetup setup;
    setup.project = &record;
    setup.output = &out;
    ide::CProjectBuilder builder(setup);
    result = builder.BuildTarget();
    return result == 1;
  });
  const double peer = bestOfThreeSeconds("stat" + files + " > /dev/null");
  std::printf("%-22s ours %8.3f ms   stat of the 201 files %8.3f ms   ratio %.2f   result %d (target < 20 ms)\n",
              "up-to-date build", ours * 1e3, peer * 1e3, ours / peer, result);
}

}  // namespace

int main() {
  char pattern[] = "/tmp/norvane-tool-runner-bench-XXXXXX";
  if (!::mkdtemp(pattern)) return 1;
  const std::string folder = pattern;
  toolOutput(folder, "dropped lines", "MAIN.C: a line of compiler output that no key word keeps");
  toolOutput(folder, "kept lines", "*** WARNING C280 IN LINE 4 OF MAIN.C: 'x': unreferenced local");
  upToDateBuild(folder);
  fs::remove_all(folder);
  return 0;
}
