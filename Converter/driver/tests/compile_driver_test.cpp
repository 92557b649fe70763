// Whole compiles through Convert with the host back end (the machine's cc
// and ar): programs that run, libraries used by a second call, the result
// codes of real failures, the user's files left alone, the state of one
// call not reaching the next, and the message records GetErrInfo copies.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "Converter/driver/Convert.h"
#include "Converter/driver/DriverPaths.h"
#include "Converter/driver/tests/DriverTestUtil.h"
#include "Converter/driver/tests/TestInstallation.h"
#include "Converter/frontend/Library.h"

namespace {

using namespace tooltest;
using drivertest::Args;
using drivertest::Argv;
using drivertest::Call;
using drivertest::convert;
using drivertest::host;

// Runs whole conversions in this process, inside a scratch folder that is the current folder, so
// sources, objects and programs go by relative names. A test writes small sources, makes one or
// more calls, and checks the result code, the captured output and the files that are there
// afterwards. The message records belong to the latest call, so they have to be fetched before the
// next one starts. The tests at the end need no compile: they call the path helpers directly and
// fill a MessageList by hand to check how records are copied out.
std::vector<ErrMsg> records() {
  std::vector<ErrMsg> out(100);
  out.resize(static_cast<size_t>(GetErrInfo(out.data(), 100)));
  return out;
}

// main calls a twice it does not define, so the program links only when the object or library made
// from kTwice is really used, and its printed 42 proves which code ran.
const char* const kMain =
    "#include <stdio.h>\nint twice(int);\nint main(void) { printf(\"twice 21 is %d\\n\", twice(21)); return 0; }\n";
const char* const kTwice = "int twice(int x) { return 2 * x; }\n";

class CompileTest : public ::testing::Test {
 protected:
  TestInstallation installation;
  ScratchFolder work;
  // Built from work.path(), so it has to stand after work. Members are destroyed in reverse order,
  // which ends the stay in the folder before the folder itself goes.
  ScopedFolder inWork{work.path()};
};

TEST_F(CompileTest, CSourcesBecomeAProgramThatRuns) {
  writeFile(work / "main.c", kMain);
  // The space in the name checks that a source and its object stay one argument through both the
  // compile and the link.
  writeFile(work / "my twice.c", kTwice);
  const Call call = convert(host({"main.c", "my twice.c", "-LINK", "-EXE:prog"}));
  ASSERT_EQ(call.result, 0) << call.err;
  EXPECT_TRUE(fs::exists(work / "main.OBJ"));
  EXPECT_TRUE(fs::exists(work / "my twice.OBJ"));
  EXPECT_EQ(commandOutput("./prog"), "twice 21 is 42\n");
  EXPECT_EQ(readFile(work / "main.c"), kMain);
}

TEST_F(CompileTest, OutputFolderAndObjectName) {
  writeFile(work / "main.c", kMain);
  writeFile(work / "twice.c", kTwice);
  fs::create_directories(work / "out");
  // Without -EXE: and with C sources only, the program is called default.exe, and like the objects
  // it goes to the -O: folder.
  ASSERT_EQ(convert(host({"-O:out", "main.c", "twice.c", "-LINK"})).result, 0);
  EXPECT_TRUE(fs::exists(work / "out/main.OBJ"));
  EXPECT_EQ(commandOutput("out/default.exe"), "twice 21 is 42\n");
  fs::create_directories(work / "objs");
  // With no -O: given, the folder part of -OBJ: is where the object lands, and the name is taken
  // as typed, extension included.
  ASSERT_EQ(convert(host({"-OBJ:objs/t.o", "twice.c"})).result, 0);
  EXPECT_TRUE(fs::exists(work / "objs/t.o"));
}

// A library made by one call links in the next, as a C library and as an
// EC++ library found in the second folder of "ecpplib".
TEST_F(CompileTest, LibraryOfOneCallLinksInTheNext) {
  writeFile(work / "main.c", kMain);
  writeFile(work / "twice.c", kTwice);
  fs::create_directories(work / "lib1");
  fs::create_directories(work / "lib2");
  ASSERT_EQ(convert(host({"-LIB:lib2/twice.lib", "twice.c"})).result, 0);
  ASSERT_TRUE(fs::exists(work / "lib2/twice.lib"));
  // lib1 stays empty, so the search has to go on to the second folder. The -CLIB: round names the
  // file by its path, while the -CPPLIB: round gives a bare name that does not exist in the
  // current folder.
  ScopedEnv libraries("ecpplib", work / "lib1" + ";" + work / "lib2");
  for (const char* directive : {"-CLIB:lib2/twice.lib", "-CPPLIB:twice.lib"}) {
    SCOPED_TRACE(directive);
    // Without this the second round could run the program left by the first and pass although its
    // own link made nothing.
    fs::remove(work / "prog");
    const Call call = convert(host({"-LINK", "-EXE:prog", "main.c", directive}));
    ASSERT_EQ(call.result, 0) << call.err;
    EXPECT_EQ(commandOutput("./prog"), "twice 21 is 42\n");
  }
}

TEST_F(CompileTest, AFolderOfTheLibrarysNameIsNotRemoved) {
  // The old library is unlinked before ar writes it: an empty folder of
  // that name is no library, stays, and the librarian's failure is the result.
  writeFile(work / "twice.c", kTwice);
  fs::create_directories(work / "twice.lib");
  EXPECT_NE(convert(host({"-LIB:twice.lib", "twice.c"})).result, 0);
  EXPECT_TRUE(fs::is_directory(work / "twice.lib"));
}

TEST_F(CompileTest, ResultCodesOfRealFailures) {
  writeFile(work / "main.c", kMain);
  writeFile(work / "twice.c", kTwice);
  writeFile(work / "bad.c", "int f( { }\n");
  writeFile(work / "e.cpp", "int g() { return undeclared; }\n");  // a semantic error
  // Compiles without error but has no main, so the failure shows up only at the link.
  writeFile(work / "nomain.c", "int h(void) { return 0; }\n");
  // An object needs no compile. With PATH at an empty folder, the first program missed is
  // therefore the linker (8) or the librarian (9), and not the compiler (4).
  writeFile(work / "prebuilt.obj", "");
  fs::create_directories(work / "empty");
  struct Row {
    const char* what;
    Args args;
    int result;
    std::string path;  // PATH for the call; empty keeps ours
  } rows[] = {
      {"nothing to do", {}, 0, ""},
      {"a translation fails", {"e.cpp"}, 1, ""},
      {"a compile fails", {"bad.c"}, 2, ""},
      {"both fail", {"e.cpp", "bad.c"}, 5, ""},
      {"the linker fails", {"-LINK", "nomain.c"}, 6, ""},
      {"the librarian fails", {"-LIB:missing/folder/x.lib", "twice.c"}, 7, ""},
      {"no compiler", {"twice.c"}, 4, work / "empty"},
      {"no linker", {"-LINK", "prebuilt.obj"}, 8, work / "empty"},
      {"no librarian", {"-LIB:x.lib", "prebuilt.obj"}, 9, work / "empty"},
      {"an illegal option", {"-Q"}, 13, ""},
      {"an option the translator rejects", {"-SQUIRREL", "e.cpp"}, 13, ""},
      {"a missing C source", {"missing.c"}, 2, ""},
      {"a missing EC++ source", {"missing.cpp"}, 1, ""},
      {"an output folder that does not exist", {"-O:no/such/folder", "twice.c"}, 2, ""},
      {"a failed translation stops the link", {"-LINK", "e.cpp"}, 1, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Set only for rows with a path of their own and destroyed at the end of each round. The later
    // rows need the real PATH again: a missing C source must give the 2 of a failed compile, not
    // the 4 of a compiler that cannot be started.
    std::optional<ScopedEnv> path;
    if (!row.path.empty()) path.emplace("PATH", row.path);
    EXPECT_EQ(convert(host(row.args)).result, row.result);
  }
  // Several rows translate e.cpp, and one asks for a link whose default program name would be
  // e.exe. None may leave its C file, link object source or program behind.
  EXPECT_FALSE(fs::exists(work / "e.c"));
  EXPECT_FALSE(fs::exists(work / "e_lnk.c"));
  EXPECT_FALSE(fs::exists(work / "e.exe"));
}

TEST_F(CompileTest, LinkObjectCases) {
  writeFile(work / "a.cpp", "int a;\n");
  writeFile(work / "twice.c", kTwice);
  {
    // A C source alone gives the link object nothing to list, so the step is skipped with a
    // message and the call still succeeds.
    const Call call = convert(host({"-LLINK:proj", "twice.c"}));
    EXPECT_EQ(call.result, 0);
    EXPECT_EQ(call.out, "input list empty; skipping create link proj ...\n");
  }
  {
    // The part after -CC goes to the host compiler as it stands, here -Dxdata=, which defines
    // xdata as nothing. The empty name after -LLINK: leaves just the suffix, hence _lnk. The C
    // file is gone once its object is made.
    const Call call = convert(host({"-LLINK:", "a.cpp", "-CC-Dxdata="}));
    EXPECT_EQ(call.result, 0) << call.err;
    EXPECT_EQ(call.out, "creating _lnk.obj...\n");
    EXPECT_TRUE(fs::exists(work / "_lnk.OBJ"));
    EXPECT_FALSE(fs::exists(work / "_lnk.c"));
  }
  {
    // The prelink library stands among the sources and is not compiled.
    writeFile(work / "m.lib", "!<arch>\n");
    // Only the message is checked here; the result of the call is left open.
    const Call call = convert(host({"-LINK", "-LLINK:p", "twice.c", "m.lib"}));
    EXPECT_NE(call.err.find("m.lib : invalid extension; file won't be compiled\n"), std::string::npos) << call.err;
  }
  {
    // A link object C file of the user's is left alone.
    writeFile(work / "q_lnk.c", "/* mine */\n");
    // The link object's source would be q_lnk.c, which already exists with foreign text, so the
    // call gives 1 and does not write over it.
    EXPECT_EQ(convert(host({"-LLINK:q", "a.cpp", "-CC-Dxdata="})).result, 1);
    EXPECT_EQ(readFile(work / "q_lnk.c"), "/* mine */\n");
  }
}

TEST_F(CompileTest, LongAndEmptyEnvironmentValues) {
  writeFile(work / "twice.c", kTwice);
  // 1 << 20 is 1,048,576 characters, eight times the 128 KB limit for one environment entry.
  const std::string longFolder(1 << 20, 'f');
  // The doubled, leading and trailing semicolons put empty entries around the long one.
  ScopedEnv inc("ecppinc", ";;" + longFolder + ";;");
  ScopedEnv lib("ecpplib", ";" + longFolder);
  ScopedEnv belib("ecppbelib", "");
  const Call call = convert(host({"-LINK", "-CPPLIB:ec.lib", "twice.c", "-EXE:t"}));
  // The search walked the long list; no program can be started with a
  // 1 MB environment entry (the system's limit for one entry is 128 KB),
  // which ends the call as a compiler exception.
  EXPECT_NE(call.err.find("*** C++ library ec.lib cannot be found\n"), std::string::npos);
  EXPECT_EQ(call.result, 4);
  EXPECT_NE(call.err.find("Argument list too long"), std::string::npos) << call.err.substr(0, 200);
}

TEST_F(CompileTest, FailedInstallationCheckGivesTwelveAndTheLog) {
  writeFile(work / "twice.c", kTwice);
  {
    // A registry file that is not there at all; the block ends this setting before the unreadable
    // file below is tried.
    ScopedEnv registry("NORVANE_REGISTRY", work / "none/registry.ini");
    EXPECT_EQ(convert(host({"twice.c"})).err, "INVALID C51 COMPILER.\n");
  }
  writeFile(work / "bad/registry.ini", "\x01\x02[[[not a registry\n");
  ScopedEnv registry("NORVANE_REGISTRY", work / "bad/registry.ini");
  const Call call = convert(host({"twice.c"}));
  EXPECT_EQ(call.result, 12);
  // The log is written beside the registry file, not in the current folder.
  EXPECT_TRUE(fs::exists(work / "bad/c51_err.log"));
  EXPECT_FALSE(fs::exists(work / "twice.OBJ"));
}

TEST_F(CompileTest, CompileErrorGivesTwo) {
  writeFile(work / "bad.c", "int f( { }\n");
  // The failed compile ends the call before the link, so the result is 2 and not the linker's 6,
  // and no default.exe appears.
  const Call call = convert(host({"bad.c", "-LINK"}));
  EXPECT_EQ(call.result, 2);
  EXPECT_FALSE(fs::exists(work / "default.exe"));
}

TEST_F(CompileTest, UsersCFileBesideTheSourceStaysAsItIs) {
  const std::string user = "/* mine */\nint a;\n";
  writeFile(work / "a.cpp", "int a;\n");
  writeFile(work / "a.c", user);
  // Translating a.cpp would write a.c. The file there does not have the form of translated output,
  // so the call refuses with 1 and leaves it alone.
  EXPECT_EQ(convert(host({"a.cpp"})).result, 1);
  EXPECT_EQ(readFile(work / "a.c"), user);
  const std::vector<ErrMsg> messages = records();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].kind, 1);
  EXPECT_STREQ(messages[0].file, "a.cpp");
  // The text has to say that the file exists and name -O:, the option that sends the output to
  // another folder.
  EXPECT_NE(std::strstr(messages[0].text, "exists"), nullptr);
  EXPECT_NE(std::strstr(messages[0].text, "-O:"), nullptr);
}

TEST_F(CompileTest, StaleTranslatedCFileIsRemovedAndNeverCompiled) {
  writeFile(work / "a.cpp", "int a = undeclared;\n");  // its translation fails
  // This start, an empty line and then a #line directive naming a.cpp, is what marks the file as
  // earlier output of the translator, in contrast to the user's file in the test above.
  const std::string stale = "\n#line 1 \"a.cpp\" /0\nint stale;\n";
  writeFile(work / "a.c", stale);
  // With intermediate files kept, the stale file survives the failed translation, yet it must not
  // be compiled in place of the missing new one, so no object appears. The same call without the
  // option removes it.
  EXPECT_EQ(convert(host({"--LEAVE_INTERMED_FILES--", "a.cpp"})).result, 1);
  EXPECT_EQ(readFile(work / "a.c"), stale);
  EXPECT_FALSE(fs::exists(work / "a.OBJ"));
  EXPECT_EQ(convert(host({"a.cpp"})).result, 1);
  EXPECT_FALSE(fs::exists(work / "a.c"));
}

TEST_F(CompileTest, KeptTranslatedCFileIsTheTranslatorsOwnInEitherForm) {
  // A kept C file, with line directives or stripped of them, is written
  // over by the next run; a user's file of the same start is not.
  writeFile(work / "a.cpp", "int a;\nint main() { return a; }\n");
  for (const char* form : {"-STRIP", "-NOHASH"}) {
    const Args args = host({form, "--LEAVE_INTERMED_FILES--", "a.cpp"});
    ASSERT_EQ(convert(args).result, 0) << form;
    ASSERT_TRUE(fs::exists(work / "a.c")) << form;
    // The second run finds the a.c kept by the first and has to recognise it in both forms;
    // otherwise it would refuse with 1 as for a user's file.
    EXPECT_EQ(convert(args).result, 0) << form;
    EXPECT_TRUE(records().empty()) << form;
    // The next form has to start without a C file, or its first run would meet the output of the
    // other form.
    fs::remove(work / "a.c");
  }
  const std::string user = "typedef int bool;\nint a;\n";
  writeFile(work / "a.c", user);
  EXPECT_EQ(convert(host({"-STRIP", "a.cpp"})).result, 1);
  EXPECT_EQ(readFile(work / "a.c"), user);
}

TEST_F(CompileTest, MessagesCoverTheWholeCall) {
  // Two sources whose translations both fail: the records of both remain.
  writeFile(work / "a.cpp", "int a(;\n");
  writeFile(work / "b.cpp", "int b = undeclared;\n");
  EXPECT_EQ(convert(host({"a.cpp", "b.cpp"})).result, 1);
  const std::vector<ErrMsg> first = records();
  bool sawA = false, sawB = false;
  for (const ErrMsg& m : first) {
    // Searches for the name within the field, so a folder in front of it does not matter.
    sawA = sawA || std::string(m.file).find("a.cpp") != std::string::npos;
    sawB = sawB || std::string(m.file).find("b.cpp") != std::string::npos;
  }
  EXPECT_TRUE(sawA && sawB);
  // The next call starts with an empty list.
  EXPECT_EQ(convert(host({})).result, 0);
  EXPECT_TRUE(records().empty());
}

TEST_F(CompileTest, PrelinkCallLeavesNothingForTheNext) {
  writeFile(work / "a.cpp", "int a;\n");
  const Args plain = host({"-LLINK:p", "a.cpp", "-CC-Dxdata="});
  // Options that would show in a later call if they stuck: kept files, no line directives, a
  // memory pool start and a listing.
  Args loaded = host({"--LEAVE_INTERMED_FILES--", "-NOHASH", "-MPSTART:0x2000", "-LIST"});
  // Skips the first element of plain, the back end option, which loaded already has from its own
  // host() call.
  loaded.insert(loaded.end(), plain.begin() + 1, plain.end());

  // A fresh process makes the reference.
  ScratchFolder fresh;
  writeFile(fresh / "a.cpp", "int a;\n");
  // The fork comes before this test's first conversion, so the child's object is made without the
  // loaded options ever having been set.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, so no destructors run in it; they would otherwise clean up the
  // scratch folders the parent still uses.
  if (child == 0) {
    ::chdir(fresh.path().c_str());
    Argv argv(plain);
    ::_exit(Convert(argv.argc(), argv.argv(), false));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  ASSERT_EQ(convert(loaded).result, 0);
  ASSERT_TRUE(fs::exists(work / "p_lnk.c"));
  const std::string loadedSource = readFile(work / "p_lnk.c");
  // 0x2000 is 8192, and with no -MPLEN: the length stays 0.
  EXPECT_NE(loadedSource.find("init_mempool(8192, 0)"), std::string::npos) << loadedSource;
  const std::string loadedObject = readFile(work / "p_lnk.OBJ");
  // Kept by the loaded call. It is removed so that the check after the plain call speaks for that
  // call alone.
  fs::remove(work / "p_lnk.c");

  ASSERT_EQ(convert(plain).result, 0);
  EXPECT_FALSE(fs::exists(work / "p_lnk.c"));
  EXPECT_FALSE(fs::exists(fresh / "p_lnk.c"));
  // Equal bytes show that nothing of the loaded call reached the plain one. The comparison after
  // it shows that the loaded options do change the object, so the equality is not empty.
  EXPECT_EQ(readFile(work / "p_lnk.OBJ"), readFile(fresh / "p_lnk.OBJ"));
  EXPECT_NE(readFile(work / "p_lnk.OBJ"), loadedObject);
}

TEST_F(CompileTest, TwoHundredCallsInOneProcess) {
  writeFile(work / "twice.c", kTwice);
  writeFile(work / "a.cpp", "int a;\n");
  writeFile(work / "bad.cpp", "int b = undeclared;\n");
  // A mix of refused, successful and failing calls, so that each kind is followed by a different
  // one and a leftover state would change a later result.
  const Args calls[] = {
      host({"-Q"}),
      host({"twice.c", "-DX=1"}),
      host({"-LLINK:p", "a.cpp", "-CC-Dxdata=", "-MPLEN:16"}),
      host({"a.cpp", "-LIST"}),
      host({"bad.cpp"}),
  };
  const int expected[] = {13, 0, 0, 0, 1};
  // 200 calls over five kinds make 40 rounds; i % 5 pairs a call with its expected code, and the
  // first mismatch stops the test with its number.
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(convert(calls[i % 5]).result, expected[i % 5]) << i;
  }
}

TEST_F(CompileTest, EarlierInterruptDispositionIsBackAfterTheCall) {
  struct sigaction mine {}, before {}, after {};
  mine.sa_handler = [](int) {};
  sigemptyset(&mine.sa_mask);
  ASSERT_EQ(::sigaction(SIGINT, &mine, &before), 0);
  EXPECT_EQ(convert(host({"-Q"})).result, 13);
  // One call does both jobs: it puts back the disposition from before the test and hands out in
  // after what the conversion left, which has to be the handler installed above.
  ASSERT_EQ(::sigaction(SIGINT, &before, &after), 0);
  EXPECT_EQ(after.sa_handler, mine.sa_handler);
}

// Both slashes separate folders, and only a dot in the last part starts an extension:
// dir.d/makefile has none, while c.tar.gz loses just .gz. In .profile the dot comes first, so the
// whole name is the extension and the base name is empty.
TEST(DriverPaths, PartsOfAPath) {
  struct Row {
    std::string path, extension, withoutExtension, baseName;
    bool folder;
  } rows[] = {
      {"a.cpp", ".cpp", "a", "a", false},
      {"dir/b.C", ".C", "dir/b", "b", true},
      {"dir\\c.tar.gz", ".gz", "dir\\c.tar", "c.tar", true},
      {"makefile", "", "makefile", "makefile", false},
      {"dir.d/makefile", "", "dir.d/makefile", "makefile", true},
      {".profile", ".profile", "", "", false},
      {"", "", "", "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(fileExtension(row.path), row.extension);
    EXPECT_EQ(pathWithoutExtension(row.path), row.withoutExtension);
    EXPECT_EQ(fileBaseName(row.path), row.baseName);
    EXPECT_EQ(hasFolder(row.path), row.folder);
    EXPECT_EQ(shortPathName(row.path), row.path);
  }
}

TEST(DriverPaths, DiskCasePathSpellsEachPartAsStored) {
  ScratchFolder scratch;
  ScopedFolder in(scratch.path());
  // diskCasePath answers with an absolute path, so the expected root needs its links resolved in
  // case the temporary folder is reached through one.
  const std::string root = fs::canonical(scratch.path()).string();
  writeFile(scratch / "Work/Main.cpp", "");
  EXPECT_EQ(diskCasePath("WORK/MAIN.CPP"), root + "/Work/Main.cpp");
  EXPECT_EQ(diskCasePath("./work\\main.cpp"), root + "/Work/Main.cpp");
  EXPECT_EQ(diskCasePath(root + "/WORK/"), root + "/Work/");
  // When a part is not found the whole path comes back as typed, neither made absolute nor partly
  // respelled, even though WORK would match.
  EXPECT_EQ(diskCasePath("WORK/none.cpp"), "WORK/none.cpp");
  EXPECT_EQ(diskCasePath(""), "");
  std::string deep = "Work";
  for (int i = 0; i < 60; ++i) deep += "/Folder" + std::to_string(i);
  fs::create_directories(scratch / deep);
  std::string typed = deep;
  // toupper is defined only for values of unsigned char and EOF, hence the cast before the call.
  for (char& c : typed) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(diskCasePath(typed), root + "/" + deep);
}

TEST(MessageCopy, FieldsAreCutAndFilled) {
  MessageList list;
  list.add(1, std::string(300, 'f'), 7, 3, std::string(500, 't'));
  list.add(0, "", 0, 0, "short");
  std::vector<ErrMsg> out(2);
  // The filling makes visible which bytes copyOut writes and which it leaves.
  std::memset(static_cast<void*>(out.data()), 'X', out.size() * sizeof(ErrMsg));
  ASSERT_EQ(list.copyOut(out.data(), 2), 2);
  EXPECT_EQ(out[0].kind, 1);
  EXPECT_EQ(out[0].line, 7);
  EXPECT_EQ(out[0].column, 3);
  EXPECT_EQ(std::string(out[0].file), std::string(259, 'f'));
  EXPECT_EQ(std::string(out[0].text), std::string(259, 't'));
  // 500 characters are cut to 259 and a terminator, indices 0 to 259. The field is longer, but the
  // bytes from 260 on are not touched.
  EXPECT_EQ(out[0].text[260], 'X');
  EXPECT_EQ(out[0].text[1023], 'X');
  EXPECT_EQ(std::string(out[1].file), "");
  EXPECT_EQ(std::string(out[1].text), "short");
  // A short text is padded with zeros over the same 260 bytes: "short" takes 0 to 4, so 5 to 259
  // must be zero.
  for (size_t i = 5; i < 260; ++i) ASSERT_EQ(out[1].text[i], '\0') << i;
}

// Lines beyond the record's 32 bits (after "#line 2147483647") are handed
// out as the largest line it holds, never negative.
TEST(MessageCopy, ALineBeyondThirtyTwoBitsIsNeverNegative) {
  struct Case {
    int64_t line;
    int32_t handedOut;
  } cases[] = {{2147483647, 2147483647}, {2147483648LL, 2147483647}, {4294967297LL, 2147483647}, {12, 12}};
  // Plain truncation to 32 bits would make 2147483648 negative and turn 4294967297 into 1, a
  // believable but wrong line; both have to come out as 2147483647.
  for (const Case& c : cases) {
    MessageList list;
    list.add(1, "deep.cpp", c.line, 0, "error");
    ErrMsg out{};
    ASSERT_EQ(list.copyOut(&out, 1), 1);
    EXPECT_EQ(out.line, c.handedOut) << c.line;
  }
}

TEST(MessageCopy, AtMostMaxOldestFirstAndRepeatable) {
  MessageList list;
  for (int i = 0; i < 150; ++i) list.add(0, "f.cpp", i, 0, "m" + std::to_string(i));
  std::vector<ErrMsg> out(100);
  // Copying does not empty the list: the second round returns the same first 100 of the 150
  // records, m0 to m99.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(list.copyOut(out.data(), 100), 100);
    EXPECT_EQ(out[0].line, 0);
    EXPECT_STREQ(out[99].text, "m99");
  }
  EXPECT_EQ(list.copyOut(out.data(), 0), 0);
  EXPECT_EQ(list.copyOut(out.data(), -5), 0);
  EXPECT_EQ(list.copyOut(nullptr, 100), 0);
  MessageList empty;
  std::memset(static_cast<void*>(out.data()), 'X', sizeof(ErrMsg));
  EXPECT_EQ(empty.copyOut(out.data(), 100), 0);
  // An empty list writes nothing, not even a terminator, so callers have to go by the returned
  // count.
  EXPECT_EQ(out[0].file[0], 'X');
}

}  // namespace
