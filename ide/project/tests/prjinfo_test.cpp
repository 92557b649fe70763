/*
 * Checks how a source path and a project folder turn into a file kind and output names, and how a
 * project record holds such files. The table tests compare derived names as plain strings and need
 * nothing on disk, while the TempDir tests create real files because deletion and modification
 * times depend on them. The archive test writes a project to bytes, reads it into a record with
 * another folder, then cuts the bytes short to show that a failed read keeps the file list.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "ide/project/tests/TestHelpers.h"
#include "ide/project/PrjInfo.h"

namespace ide {
namespace {

namespace fs = std::filesystem;

// Both path forms: the Windows one of a stored µVision2 project and the Linux one.
struct DeriveCase {
  const char* path;
  const char* folder;
  int kind;
  const char* object;
  const char* listing;
  const char* cSource;
  const char* ecppCopy;
};

TEST(FileInfo, DerivedNamesTable) {
  // Kind 1 keeps its object beside the source, while its listing goes to the project folder. The
  // kind ignores the case of the ending, but the last two columns do not: MAIN.C is kind 2 with an
  // empty cSource, and MAIN.CPP is kind 3 with an empty ecppCopy.
  const DeriveCase cases[] = {
      {"C:\\src\\main.a51", "C:\\prj", 1, "C:\\src\\main.obj", "C:\\prj\\main.lst", "", ""},
      {"C:\\src\\main.c", "C:\\prj", 2, "C:\\prj\\main.obj", "C:\\prj\\main.lst", "C:\\src\\main.c", ""},
      {"C:\\src\\main.c", "", 2, "C:\\src\\main.obj", "C:\\src\\main.lst", "C:\\src\\main.c", ""},
      {"C:\\src\\MAIN.CPP", "C:\\prj\\", 3, "C:\\prj\\MAIN.obj", "C:\\prj\\MAIN.lst", "", ""},
      {"C:\\src\\MAIN.C", "C:\\prj", 2, "C:\\prj\\MAIN.obj", "C:\\prj\\MAIN.lst", "", ""},
      {"C:\\src\\m.cpp", "C:\\prj", 3, "C:\\prj\\m.obj", "C:\\prj\\m.lst", "", "C:\\prj\\m.cpp"},
      {"/src/main.a51", "/prj", 1, "/src/main.obj", "/prj/main.lst", "", ""},
      {"/src/main.c", "/prj/", 2, "/prj/main.obj", "/prj/main.lst", "/src/main.c", ""},
      {"/src/main.c", "", 2, "/src/main.obj", "/src/main.lst", "/src/main.c", ""},
      {"/src/MAIN.CPP", "/prj", 3, "/prj/MAIN.obj", "/prj/MAIN.lst", "", ""},
      {"/src/x.h", "/prj", 0, "/prj/x.obj", "/prj/x.lst", "", ""},
      {"main.c", "/prj", 2, "/prj/main.obj", "/prj/main.lst", "main.c", ""},
  };
  for (const DeriveCase& c : cases) {
    CFileInfo f(c.path, c.folder);
    EXPECT_EQ(f.GetKind(), c.kind) << c.path;
    EXPECT_EQ(f.object, c.object) << c.path;
    EXPECT_EQ(f.listing, c.listing) << c.path;
    EXPECT_EQ(f.cSource, c.cSource) << c.path;
    EXPECT_EQ(f.ecppCopy, c.ecppCopy) << c.path;
    EXPECT_EQ(f.GetId(), 0);
  }
  CFileInfo noFolder("/src/a.c");
  for (const std::string* s : {&noFolder.preprocessed, &noFolder.asmDebug, &noFolder.symbols,
                               &noFolder.generatedAsm, &noFolder.symbolMap, &noFolder.relocList})
    EXPECT_EQ(s->rfind("/src/a.", 0), 0u) << *s;
}

TEST(FileInfo, SetPathAndCopyRecomputeKindAndNames) {
  CFileInfo f("/s/a.a51", "/p");
  f.SetPath("/s/readme.txt");  // an ending of no kind leaves the kind
  // A new path drops the id to -1, while the folder given to the constructor stays in use: b.c
  // later gets its object in /p.
  EXPECT_EQ(f.GetId(), -1);
  EXPECT_EQ(f.GetKind(), 1);
  EXPECT_EQ(f.object, "/s/readme.obj");
  f.SetPath("/s/b.c");
  EXPECT_EQ(f.GetKind(), 2);
  CFileInfo g;
  EXPECT_EQ(g.GetKind(), 0);
  EXPECT_EQ(g.GetTime(), 0);
  f.SetId(7);
  g = f;
  EXPECT_EQ(g.GetId(), 7);
  EXPECT_EQ(g.GetPath(), "/s/b.c");
  EXPECT_EQ(g.object, "/p/b.obj");
}

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = test::FreshFolder("prjinfo-");
  }
  void TearDown() override { fs::remove_all(dir); }
  void Touch(const std::string& name) { std::ofstream(dir / name) << "x"; }
  fs::path dir;
};

TEST_F(TempDir, DeleteOutputsKeepsSourcesAndProjectFiles) {
  for (const char* n : {"x.c", "x.obj", "x.lst", "x.i", "x.sym", "x.rst", "x.a51", "y.a51", "y.obj", "y.lst"})
    Touch(n);
  fs::create_directory(dir / "x.adb");  // not a regular file: left alone
  const std::string folder = dir.string();
  // Five files go: x.obj, x.lst, x.i, x.sym and x.rst. The listed name X.A51 protects x.a51, so
  // the match ignores case and needs no folder.
  CFileInfo c((dir / "x.c").string(), folder);
  // x.a51 is the generated assembler of x.c, but here it is a project file of its own.
  EXPECT_EQ(c.DeleteOutputs({"X.A51"}), 5);
  EXPECT_TRUE(fs::exists(dir / "x.c"));
  EXPECT_TRUE(fs::exists(dir / "x.a51"));
  EXPECT_TRUE(fs::is_directory(dir / "x.adb"));
  for (const char* n : {"x.obj", "x.lst", "x.i", "x.sym", "x.rst"}) EXPECT_FALSE(fs::exists(dir / n)) << n;
  CFileInfo a((dir / "y.a51").string(), folder);
  EXPECT_EQ(a.DeleteOutputs(), 2);
  EXPECT_TRUE(fs::exists(dir / "y.a51"));
  EXPECT_FALSE(fs::exists(dir / "y.obj"));
}

TEST_F(TempDir, ModificationTimeIsReadAgainstTheProjectFolder) {
  Touch("t.c");
  struct stat st {};
  ASSERT_EQ(stat((dir / "t.c").c_str(), &st), 0);
  // The relative name is looked up in the folder argument, and the time is narrowed to 32 bits. A
  // file that is not there gives 0 instead of an error.
  EXPECT_EQ(CFileInfo("t.c", dir.string()).GetTime(), static_cast<std::int32_t>(st.st_mtime));
  EXPECT_EQ(CFileInfo("missing.c", dir.string()).GetTime(), 0);
}

TEST(PrjInfo, NamesAndPaths) {
  CPrjInfo p;
  p.SetProjectFileName("blink", "uv2");
  EXPECT_EQ(p.GetProjectFileName(), "blink.uv2");
  p.SetSdccFiles("/prj/blink.");
  EXPECT_EQ(p.GetLnkFile(), "/prj/blink.lnk");
  EXPECT_EQ(p.GetCdbFile(), "/prj/blink.cdb");
  EXPECT_EQ(p.GetMemFile(), "/prj/blink.mem");
  struct Case {
    const char* projectPath;
    const char* hex;
    const char* output;
    const char* map;
  } cases[] = {{"C:\\prj\\blink.uv2", "C:\\prj\\out.hex", "C:\\prj\\out", "C:\\prj\\out.map"},
               {"/prj/blink.uv2", "/prj/out.hex", "/prj/out", "/prj/out.map"}};
  for (const Case& c : cases) {
    // The outputs take folder and separator from the project path and their base name from
    // SetOutputName: C:\prj\blink.uv2 with "out" gives C:\prj\out.hex.
    p.SetProjectPath(c.projectPath);
    p.SetOutputName("out");
    EXPECT_EQ(p.GetProjectName(), "out");
    EXPECT_EQ(p.GetHexFile(), c.hex);
    EXPECT_EQ(p.GetOutputFile(), c.output);
    EXPECT_EQ(p.GetMapFile(), c.map);
  }
  p.headers.push_back("a.h");
  p.AddFile("/prj/a.c");
  p.Clear();
  EXPECT_TRUE(p.files.empty() && p.headers.empty());
  EXPECT_EQ(p.GetProjectPath(), "");
  EXPECT_EQ(p.GetHexFile(), "");
}

TEST(PrjInfo, ArchiveRoundTripRenumbersAndRederives) {
  CPrjInfo p("/w/Include", "/w/Lib");
  p.SetProjectFolder("/prj");
  // An id out of sequence, so that the renumbering to 0, 1, 2 on reading shows.
  p.AddFile("/src/a.a51").SetId(40);
  p.AddFile("b.c");
  p.AddFile("/src/c.h");
  p.headers = {"x.h"};
  p.libraries = {"l.lib", "m.lib"};
  p.settings.sdccDefine = "FOO";
  CArchiveWriter w;
  p.Serialize(w);
  // A header's record has no local-settings part: path, time, nothing more.
  CArchiveWriter header;
  p.files[2].Serialize(header);
  // One length byte, the eight characters of /src/c.h and four bytes of time make 13.
  EXPECT_EQ(header.Bytes().size(), 1u + 8u + 4u);

  CPrjInfo q("/w/Include", "/w/Lib");
  q.SetProjectFolder("/other");
  CArchiveReader r(w.Bytes());
  ASSERT_TRUE(q.Serialize(r)) << r.Reason();
  EXPECT_TRUE(r.AtEnd());
  ASSERT_EQ(q.files.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(q.files[i].GetId(), i);
  EXPECT_EQ(q.files[0].GetKind(), 1);
  // Derived names follow the reader's folder: the same b.c belonged to /prj when it was written.
  EXPECT_EQ(q.files[1].object, "/other/b.obj");
  EXPECT_EQ(q.headers, p.headers);
  EXPECT_EQ(q.libraries, p.libraries);
  EXPECT_EQ(q.settings.sdccDefine, "FOO");

  // Every shorter archive fails and leaves the record as it was.
  for (std::size_t n = 0; n < w.Bytes().size(); ++n) {
    CPrjInfo t;
    t.AddFile("keep.c");
    // The reader sees just the first n bytes, from none to one short of the end. The one file must
    // remain, neither replaced nor joined by files read before the cut.
    CArchiveReader cut(w.Bytes().data(), n);
    EXPECT_FALSE(t.Serialize(cut)) << n;
    ASSERT_EQ(t.files.size(), 1u);
  }
}

}  // namespace
}  // namespace ide
