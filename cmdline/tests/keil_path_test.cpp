// The Keil path end to end. A two-module EC++ project of projects/ gets the
// project file and the options files µVision2 writes; each module is built
// by `quillon @OPTIONSFILE` (the launcher starting the sdcc-backed C51
// stand-in), then linked by the step µVision2 runs next, done by the BL51
// stand-in backed by sdcc (the stand-ins are test doubles: the Keil
// programs cannot run here). The peers: `loaddump` lists the modules, the
// link object and their public symbols from the absolute file; `s51` runs
// the HEX file to the link object's end function `_2cleaner`, and the
// result bytes in xdata must equal what the same sources print when built
// with the host back end, and the values the project's results.txt holds.
//
// Every folder of projects/ is a project: its ".cpp" files (project order:
// by name; headers beside them), one of which defines
// `xdata unsigned char results[N]`, and results.txt with the N values one a
// line. A further project is added by its folder alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cmdline/tests/UvisionProject.h"

namespace {

using namespace tooltest;

// The public symbols of a loaddump listing ("symbol NAME SEGMENT ADDRESS
// ...") by name, and its modules in order.
struct Dump {
  std::vector<std::string> modules;
  std::map<std::string, unsigned> symbols;
  std::string result;
};

Dump readDump(const std::string& text) {
  Dump dump;
  for (const std::string& line : lines(text)) {
    std::istringstream in(line);
    std::string kind, name, segment, address;
    in >> kind >> name;
    if (kind == "module") dump.modules.push_back(name);
    if (kind == "symbol" && in >> segment >> address) dump.symbols[name] = std::stoul(address, nullptr, 16);
    if (kind == "result") dump.result = line;
  }
  return dump;
}

std::vector<int> numbers(const std::string& text) {
  std::vector<int> values;
  std::istringstream in(text);
  for (int value; in >> value;) values.push_back(value);
  return values;
}

// The bytes of s51's "dump xram FROM TO 1" lines ("0x0001    05 .").
std::vector<int> xramBytes(const std::string& text) {
  std::vector<int> bytes;
  const std::regex line(R"(^0x[0-9a-f]{4} +([0-9a-f]{2}) )");
  for (const std::string& l : lines(text)) {
    std::smatch m;
    if (std::regex_search(l, m, line)) bytes.push_back(static_cast<int>(std::stoul(m[1], nullptr, 16)));
  }
  return bytes;
}

// The memory words and attributes of EC++ that mean nothing on the host.
const char* const kMemoryWords[] = {"data", "idata", "pdata", "xdata", "bdata", "code",    "far",
                                    "near", "small", "compact", "large", "reentrant", "alien"};

// Linked into the host program: the memory pool set-up the link object
// calls, and the results printed when the program ends.
const char kHostShim[] =
    "#include <stdio.h>\n"
    "extern unsigned char _0results[];\n"
    "int init_mempool(void *pool, unsigned int size) { (void)pool; (void)size; return 0; }\n"
    "__attribute__((destructor)) static void printResults(void) {\n"
    "  int i;\n"
    "  for (i = 0; i < RESULT_COUNT; ++i) printf(\"%d\\n\", _0results[i]);\n"
    "}\n";

class KeilPath : public UvisionProject {
 protected:
  // The project's files copied into `folder`; its sources by name.
  static std::vector<std::string> stageSources(const std::string& name, const std::string& folder) {
    std::vector<std::string> sources;
    for (const auto& entry : fs::directory_iterator(std::string(PROJECTS_DIR) + "/" + name)) {
      fs::copy_file(entry.path(), folder + "/" + entry.path().filename().string());
      if (entry.path().extension() == ".cpp") sources.push_back(entry.path().filename().string());
    }
    std::sort(sources.begin(), sources.end());
    return sources;
  }

  // The host back end's program of the same sources: what it prints.
  std::string hostResults(const std::string& name, const std::vector<std::string>& sources, size_t count) {
    ScratchFolder host;
    writeFile(host / "shim.c", kHostShim);
    Args args = {"-BE:VC60", "-LINK", "-NOHASH", "-EXE:prog", "-CC-DRESULT_COUNT=" + std::to_string(count),
                 "-CC-Dbit=_Bool", "shim.c"};
    for (const char* word : kMemoryWords) args.push_back(std::string("-D") + word + "=");
    stageSources(name, host.path());
    args.insert(args.end(), sources.begin(), sources.end());
    const Outcome built = quillon(host.path(), args);
    EXPECT_EQ(built.code, 0) << built.out << built.err;
    const Outcome ran = runIn(host.path(), {host / "prog"});
    EXPECT_EQ(ran.code, 0) << ran.err;
    return ran.out;
  }
};

TEST_F(KeilPath, ProjectsBuildLinkAndRunOnTheSimulator) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(PROJECTS_DIR))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    fs::remove_all(project.path());
    fs::create_directories(project.path());
    forgetLaunched();
    const std::vector<std::string> sources = stageSources(name, project.path());
    ASSERT_GE(sources.size(), 2u);
    std::vector<std::string> projectFiles, objects;
    for (const std::string& source : sources) projectFiles.push_back(".\\" + source);
    writeProject(projectFiles);

    // µVision2's compile of each module.
    for (const std::string& source : sources) {
      SCOPED_TRACE(source);
      const std::string base = source.substr(0, source.size() - 4);
      writeOptions(source);
      const Outcome run = quillonIn(base + ".__i");
      ASSERT_EQ(run.code, 0) << run.out << run.err;
      objects.push_back("\".\\" + base + ".obj\"");
      // The listing: the translation listing of the source, then sdcc's
      // code of the file behind C51's marker line, in one file (the
      // translator names it NAME.LST, the driver NAME.lst).
      EXPECT_FALSE(fs::exists(project / (base + ".lst")));
      const std::string code = readFile(project / (base + ".LST"));
      const size_t complete = code.find("TRANSLATION COMPLETE");
      const size_t marker = code.find("ASSEMBLY LISTING OF GENERATED OBJECT CODE\n");
      EXPECT_NE(complete, std::string::npos) << code.substr(0, 200);
      EXPECT_NE(marker, std::string::npos);
      EXPECT_LT(complete, marker);
      EXPECT_NE(code.find("File Created by SDCC"), std::string::npos);
      EXPECT_NE(code.find("_2init_module_" + base + "_1cpp:"), std::string::npos);
    }
    EXPECT_TRUE(fs::exists(project / "project_lnk.OBJ"));

    // µVision2's link step: BL51 with the objects and the link object.
    objects.push_back("\".\\project_lnk.obj\"");
    std::string inputs;
    for (const std::string& object : objects) inputs += (inputs.empty() ? "" : ",") + object;
    const Outcome linked =
        runIn(project.path(), {keilStandIn("launcher"), installation.root() + "/C51/BIN/BL51.EXE", inputs,
                               " TO \"project\""});
    ASSERT_EQ(linked.code, 0) << linked.out << linked.err;
    EXPECT_NE(linked.out.find("LINK/LOCATE RUN COMPLETE.  0 WARNING(S),  0 ERROR(S)"), std::string::npos);

    // The absolute file: both modules, the link object, their symbols.
    const Outcome dumped = runIn(project.path(), {LOADDUMP, "project"});
    ASSERT_EQ(dumped.code, 0) << dumped.out << dumped.err;
    const Dump dump = readDump(dumped.out);
    EXPECT_EQ(dump.result, "result 0 (success)");
    for (const std::string& source : sources) {
      const std::string base = source.substr(0, source.size() - 4);
      EXPECT_NE(std::find(dump.modules.begin(), dump.modules.end(), base), dump.modules.end()) << base;
      EXPECT_EQ(dump.symbols.count("_2init_module_" + base + "_1cpp"), 1u) << base;
    }
    EXPECT_NE(std::find(dump.modules.begin(), dump.modules.end(), "project_lnk"), dump.modules.end());
    for (const char* symbol : {"main", "_main__Fv", "_2initializer", "_2cleaner", "_0results"})
      EXPECT_EQ(dump.symbols.count(symbol), 1u) << symbol;
    ASSERT_TRUE(dump.symbols.count("_2cleaner") && dump.symbols.count("_0results"));

    // The simulator to the end function; the results in xdata.
    const std::vector<int> expected = numbers(readFile(std::string(PROJECTS_DIR) + "/" + name + "/results.txt"));
    ASSERT_FALSE(expected.empty());
    const unsigned results = dump.symbols.at("_0results");
    char commands[200];
    std::snprintf(commands, sizeof commands, "file \"project.hex\"\nbreak 0x%04x\nrun\ndump xram 0x%x 0x%zx 1\nquit\n",
                  dump.symbols.at("_2cleaner"), results, results + expected.size() - 1);
    writeFile(project / "s51.cmd", commands);
    const Outcome simulated =
        runIn(project.path(), {"/usr/bin/timeout", "60", "s51", "-t", "8051", "-C", "s51.cmd"});
    const std::vector<int> onTheSimulator = xramBytes(simulated.out);
    EXPECT_EQ(onTheSimulator, expected) << simulated.out;

    // The same sources through the host back end print the same values.
    EXPECT_EQ(numbers(hostResults(name, sources, expected.size())), expected);
  }
}

}  // namespace
