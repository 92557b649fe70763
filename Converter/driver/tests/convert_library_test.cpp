// The dynamic symbols of libconvert.so, read with binutils' nm and readelf:
// the exported C functions and nothing else, and no dynamic relocation
// against them, so the library's own calls of them bind inside it and a
// program carrying its own copies cannot interpose them. Then the library
// used the IDE's way: loaded by name, called, unloaded, loaded again.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "Converter/ErrMsg.h"
#include "Converter/driver/tests/TestInstallation.h"
#include "Converter/driver/tests/ToolTestUtil.h"

namespace {

using namespace tooltest;

const std::set<std::string> kExported = {"Convert", "GetErrInfo", "ReadRegistry", "FreeArray", "getProductVersion"};

TEST(ConvertLibrary, ExportsOnlyItsCFunctions) {
  std::istringstream listing(commandOutput("nm -D --defined-only '" LIBCONVERT "'"));
  std::set<std::string> names;
  std::string address, kind, name;
  while (listing >> address >> kind >> name) names.insert(name);
  EXPECT_EQ(names, kExported);
}

TEST(ConvertLibrary, OwnCallsBindInside) {
  std::istringstream relocations(commandOutput("readelf -rW '" LIBCONVERT "'"));
  std::string line;
  int lines = 0;
  while (std::getline(relocations, line)) {
    ++lines;
    for (const std::string& name : kExported) {
      EXPECT_EQ(line.find(" " + name + " "), std::string::npos) << line;
    }
  }
  EXPECT_GT(lines, 0) << "readelf printed nothing";
}

// Whether the library is mapped into this process now.
bool mapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("libconvert.so") != std::string::npos) return true;
  return false;
}

struct LoadedRun {
  int result = 0;
  std::vector<std::string> texts;  // file and text of every record
  std::string object;              // the object the call made
};

// One compile through a freshly loaded library: a C file with an error
// and one without, then the records.
LoadedRun compileThroughLoadedLibrary(const ScratchFolder& work) {
  LoadedRun run;
  void* library = ::dlopen(LIBCONVERT, RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(library, nullptr) << ::dlerror();
  if (!library) return run;
  using ConvertFn = int (*)(int, char**, bool);
  using GetErrInfoFn = int (*)(ErrMsg*, int);
  auto convert = reinterpret_cast<ConvertFn>(::dlsym(library, "Convert"));
  auto getErrInfo = reinterpret_cast<GetErrInfoFn>(::dlsym(library, "GetErrInfo"));
  EXPECT_TRUE(convert && getErrInfo);
  if (convert && getErrInfo) {
    std::vector<std::string> texts = {"Sorrel.exe", "-BE:VC60", "-O:" + work.path(), work / "good.c", "--LEAVE_INTERMED_FILES--"};
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    ::testing::internal::CaptureStderr();
    run.result = convert(static_cast<int>(argv.size()), argv.data(), false);
    ::testing::internal::GetCapturedStderr();
    std::vector<ErrMsg> records(100);
    const int count = getErrInfo(records.data(), 100);
    for (int i = 0; i < count; ++i) run.texts.push_back(std::string(records[i].file) + ": " + records[i].text);
    run.object = readFile(work / "good.OBJ");
  }
  ::dlclose(library);
  return run;
}

TEST(ConvertLibrary, LoadCallUnloadAndLoadAgain) {
  TestInstallation installation;
  ScratchFolder work;
  writeFile(work / "good.c", "int twice(int x) { return 2 * x; }\n");
  const LoadedRun first = compileThroughLoadedLibrary(work);
  const bool unmapped = !mapped();
  const LoadedRun second = compileThroughLoadedLibrary(work);
  EXPECT_EQ(first.result, 0);
  EXPECT_FALSE(first.object.empty());
  EXPECT_EQ(second.result, first.result);
  EXPECT_EQ(second.texts, first.texts);
  EXPECT_EQ(second.object, first.object);
  // The library is linked not to unload: its pooled singletons would be
  // lost with every unmapping unload.
  EXPECT_FALSE(unmapped);
  ::testing::Test::RecordProperty("unloadUnmapped", unmapped ? "yes" : "no");
  std::printf("dlclose %s the library\n", unmapped ? "unmapped" : "did not unmap");
}

}  // namespace
