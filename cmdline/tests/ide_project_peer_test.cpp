// quillon's options-file mode as a peer of the IDE's project writer: a
// µVision2 project written by the IDE's CWorkspaceTreeCore is read by quillon
// for its "File" lines (the EC++ files of the link object, in project
// order) and its "OutName" and "GenLib" lines (the link object's name).
#include <gtest/gtest.h>

#include <string>

#include "cmdline/tests/UvisionProject.h"
#include "ide/project/WorkspaceTreeCore.h"

namespace {

using namespace tooltest;

TEST_F(UvisionProject, CompilesAProjectTheIdeWrote) {
  writeFile(project / "main.cpp", "int base = 5;\nint twice = base * 2;\nint main() { return twice; }\n");
  writeFile(project / "sub dir/other.cpp", "int seed = 7;\nint more = seed + 1;\n");
  ide::CWorkspaceTreeCore tree;
  ide::CCommonPrjSettings settings;
  tree.SetNewProjectDefaults("blinky", settings, true);
  tree.table.groups = {"Source Group 1"};
  tree.table.entries = {{1, 1, ".\\sub dir\\other.cpp"}, {1, 1, ".\\main.cpp"}};
  settings.output.createLibrary = 1;
  std::string message;
  ASSERT_EQ(tree.WriteProjectFiles(std::string(project / "blinky.uv2"), settings, ide::EnvFolders{}, message), 1)
      << message;
  writeOptions("main.cpp");
  const Outcome run = quillonIn("main.__i");
  ASSERT_EQ(run.code, 0) << run.out << run.err;
  EXPECT_TRUE(fs::exists(project / "main.OBJ"));
  EXPECT_TRUE(fs::exists(project / "blinky_lnk.OBJ"));
  const std::string linkObject = compiledSource("blinky_lnk.c");
  const size_t other = linkObject.find("_2init_module_other_1cpp();");
  const size_t main = linkObject.find("_2init_module_main_1cpp();");
  ASSERT_NE(other, std::string::npos) << linkObject;
  ASSERT_NE(main, std::string::npos) << linkObject;
  EXPECT_LT(other, main);
}

}  // namespace
