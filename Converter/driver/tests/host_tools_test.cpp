// The host back end with the machine's real cc and ar: a translated-style
// and a user C file (one named with a blank, one named B.C) compiled,
// archived and linked into a program that runs; the vectors that reach the
// programs (recorded by stand-in programs, and by strace when it is
// installed); start failures and odd exits; program location; the launcher
// of ".exe" programs.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Converter/driver/CppException.h"
#include "Converter/driver/HostTools.h"
#include "Converter/driver/ToolProcess.h"
#include "Converter/driver/tests/ToolTestUtil.h"
#include "platform/Platform.h"

namespace {

using namespace tooltest;
using Args = std::vector<std::string>;

// Compiles one file with the host compiler as the driver does.
int compile(VC60Compiler& compiler, const std::string& source, const std::string& object,
            bool translated) {
  compiler.markFixedArguments();
  compiler.setInputFile(source);
  compiler.setOutputFile(object);
  compiler.translatedSource = translated;
  const int code = compiler.run();
  compiler.clearArguments();
  return code;
}

// Gives a librarian or linker its inputs and output and runs it.
int runLinkStep(LinkStepTool& tool, const Args& inputs, const std::string& output) {
  for (const std::string& file : inputs) tool.addInputFile(file);
  tool.setOutputName(output);
  return tool.run();
}

// A stand-in program that writes its argument vector, one element a line,
// to `record` and exits with `exitCode`.
std::string recorder(const std::string& record, int exitCode = 0) {
  return "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record +
         "'\nexit " + std::to_string(exitCode) + "\n";
}

TEST(HostTools, BuildAndRunAProgram) {
  ScratchFolder scratch;
  writeFile(scratch / "inc dir/greet.h", "#define GREETING \"hello\"\nint twice(int x);\n");
  // Translated output is C89: no // comments, declarations first.
  writeFile(scratch / "lib one.c",
            "/* translated */\nint twice(int x) { int r; r = 2 * x; return r; }\n");
  writeFile(scratch / "B.C",
            "#include \"greet.h\"\n#ifdef UNWANTED\n#error UNWANTED reached the compiler\n#endif\n"
            "const char* greeting(void) { return GREETING \" \" SUFFIX; }\n");
  writeFile(scratch / "main.c",
            "#include <stdio.h>\n#include \"greet.h\"\nconst char* greeting(void);\n"
            "int main(void) { printf(\"%s %d\\n\", greeting(), twice(21)); return 3; }\n");

  VC60Compiler compiler("");
  ASSERT_NE(compiler.getProgramPath(), "cc") << "cc is not on PATH";
  compiler.addIncludeDir(scratch / "inc dir");
  compiler.addDefine("SUFFIX=\"world\"");
  compiler.addDefine("UNWANTED");
  compiler.addUndefine("UNWANTED");
  EXPECT_EQ(compile(compiler, scratch / "lib one.c", scratch / "lib one.o", true), 0);
  EXPECT_EQ(compile(compiler, scratch / "B.C", scratch / "B.o", false), 0);
  EXPECT_EQ(compile(compiler, scratch / "main.c", scratch / "main.o", false), 0);

  writeFile(scratch / "libparts.a", "not an archive: a rebuilt library replaces it");
  VC60Librarian librarian("");
  EXPECT_EQ(runLinkStep(librarian, {scratch / "lib one.o", scratch / "B.o"}, scratch / "libparts.a"), 0);
  EXPECT_EQ(commandOutput("ar t '" + scratch / "libparts.a" + "'"), "lib one.o\nB.o\n");

  VC60Linker linker("");
  EXPECT_EQ(runLinkStep(linker, {scratch / "main.o", scratch / "libparts.a"}, scratch / "program"), 0);
  EXPECT_EQ(commandOutput("'" + scratch / "program" + "'; echo \"exit $?\""), "hello world 42\nexit 3\n");
}

TEST(HostTools, ACompileErrorIsAFailure) {
  ScratchFolder scratch;
  writeFile(scratch / "bad.c", "int f(void) { return }\n");
  writeFile(scratch / "c99.c", "int f(void) { for (int i = 0; i < 1; ++i) {} return 0; }\n");
  VC60Compiler compiler("");
  const int saved = ::dup(2);
  const int quiet = ::open("/dev/null", O_WRONLY);
  ::dup2(quiet, 2);  // cc's diagnostics are not the test's output
  const int bad = compile(compiler, scratch / "bad.c", scratch / "bad.o", false);
  // A declaration in a for statement is no C89: a translated source fails,
  // the same text as a user's C file compiles.
  const int translated = compile(compiler, scratch / "c99.c", scratch / "c99.o", true);
  const int user = compile(compiler, scratch / "c99.c", scratch / "c99.o", false);
  ::dup2(saved, 2);
  ::close(saved);
  ::close(quiet);
  EXPECT_GT(bad, 0);
  EXPECT_TRUE(compiler.isFailure(bad));
  EXPECT_GT(translated, 0);
  EXPECT_EQ(user, 0);
}

TEST(HostTools, VectorsReachTheProgramsAsBuilt) {
  ScratchFolder scratch;
  const std::string record = scratch / "argv";
  for (const char* name : {"cc", "ar"}) writeFile(scratch / name, recorder(record), 0755);
  VC60Compiler compiler(scratch.path());
  compiler.addIncludeDir("/inc with blank");
  compiler.addDefine("NAME=\"v\"");
  compiler.addUndefine("OLD");
  EXPECT_EQ(compile(compiler, "my source.c", "my source.o", true), 0);
  EXPECT_EQ(lines(readFile(record)),
            (Args{scratch / "cc", "-I/inc with blank", "-DNAME=\"v\"", "-UOLD", "-x", "c",
                  "my source.c", "-o", "my source.o", "-std=c89", "-c"}));
  EXPECT_EQ(compile(compiler, "B.C", "B.o", false), 0);
  EXPECT_EQ(lines(readFile(record)),
            (Args{scratch / "cc", "-I/inc with blank", "-DNAME=\"v\"", "-UOLD", "-x", "c", "B.C",
                  "-o", "B.o", "-c"}));

  VC60Librarian librarian(scratch.path());
  EXPECT_EQ(runLinkStep(librarian, {"a b.o", "c.o"}, "lib x.a"), 0);
  EXPECT_EQ(lines(readFile(record)), (Args{scratch / "ar", "rcs", "lib x.a", "a b.o", "c.o"}));

  VC60Linker linker(scratch.path());
  EXPECT_EQ(runLinkStep(linker, {"a b.o", "lib x.a"}, "my program"), 0);
  EXPECT_EQ(lines(readFile(record)), (Args{scratch / "cc", "-Wl,--start-group", "a b.o", "lib x.a", "-Wl,--end-group", "-o", "my program"}));
}

// The headers of the host: the folders of "#include <...>" that the
// compiler lists, in its order, and its machine definitions. A stand-in
// compiler shows the reading of the lists (the quote folders, a framework
// folder and GNU dialect macros left out); the real cc gives folders that
// hold stdio.h; a compiler that fails or is missing gives nothing.
TEST(HostTools, HostHeadersComeFromTheCompilersOwnLists) {
  ScratchFolder scratch;
  const std::string standIn =
      "#!/bin/sh\n"
      "case \"$1\" in\n"
      "-E) printf '%s\\n' 'ignoring nonexistent directory \"/x\"' '#include \"...\" search starts here:' ' /quoted'"
      " '#include <...> search starts here:' ' /usr/first' ' /opt/Frame (framework directory)' ' /usr/second'"
      " 'End of search list.' ' /after' >&2 ;;\n"
      "-dM) printf '%s\\n' '#define __GNUC__ 12' '#define __x86_64__ 1' '#define __linux__ 1'"
      " '#define __SIZE_TYPE__ long unsigned int' '#define _LP64 1' '#define __STRICT_ANSI__ 1'"
      " '#define __WCHAR_TYPE__ int' '#define __WCHAR_MAX__ 0x7fffffff' ;;\n"
      "esac\n";
  writeFile(scratch / "cc", standIn, 0755);
  EXPECT_EQ(hostIncludeFolders(scratch / "cc"), (Args{"/usr/first", "/usr/second"}));
  EXPECT_EQ(hostMachineDefinitions(scratch / "cc"),
            (Args{"__x86_64__=1", "__linux__=1", "_LP64=1", "__STRICT_ANSI__=1", "wchar_t=int",
                  "__builtin_va_list=void *"}));

  const std::string cc = tools::findProgram("cc", "");
  ASSERT_FALSE(cc.empty());
  bool stdioFound = false;
  for (const std::string& folder : hostIncludeFolders(cc))
    if (access((folder + "/stdio.h").c_str(), R_OK) == 0) stdioFound = true;
  EXPECT_TRUE(stdioFound);

  writeFile(scratch / "failing", "#!/bin/sh\necho ' /usr/include'\nexit 1\n", 0755);
  EXPECT_TRUE(hostIncludeFolders(scratch / "failing").empty());
  EXPECT_TRUE(hostMachineDefinitions(scratch / "missing").empty());
}

// strace shows every program executed directly, with its vector, and no
// shell between the tool and the program.
TEST(HostTools, StraceSeesNoShell) {
  if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  const std::string runner = TOOL_RUNNER;
  ScratchFolder scratch;
  writeFile(scratch / "a b.c", "int f(void) { return 1; }\n");
  const std::string trace = scratch / "trace";
  const std::string command = "strace -f -qq -e trace=execve -o '" + trace + "' '" + runner + "' '" +
                              scratch / "a b.c" + "' '" + scratch / "a b.o" + "' 2>&1";
  const std::string output = commandOutput(command);
  const std::string traced = readFile(trace);
  if (traced.find("Operation not permitted") != std::string::npos || traced.empty()) {
    GTEST_SKIP() << "strace cannot trace here: " << output;
  }
  std::vector<std::string> execs;
  for (const std::string& line : lines(traced)) {
    if (line.find("execve(") != std::string::npos && line.find("= 0") != std::string::npos) execs.push_back(line);
  }
  // The runner, then cc itself (which starts its own passes).
  ASSERT_GE(execs.size(), 2u) << traced;
  EXPECT_NE(execs[1].find("execve(\"" + tools::findProgram("cc", "") + "\""), std::string::npos)
      << execs[1];
  EXPECT_NE(execs[1].find("\"-x\", \"c\", \"" + scratch / "a b.c" + "\", \"-o\", \"" + scratch / "a b.o" +
                          "\", \"-std=c89\", \"-c\"]"),
            std::string::npos)
      << execs[1];
  EXPECT_EQ(traced.find("/bin/sh"), std::string::npos) << traced;
  EXPECT_TRUE(fs::exists(scratch / "a b.o"));
}

TEST(HostTools, StartFailuresThrowWithTheReason) {
  ScratchFolder scratch;
  writeFile(scratch / "tools/cc", "#!/bin/sh\nexit 0\n", 0644);  // not executable
  struct Case {
    const char* name;
    std::string path;          // PATH while the tool is made and run
    std::string searchFolder;
    std::string message;
  };
  const Case cases[] = {
      {"cc missing on PATH", scratch / "empty", "", "cc:No such file or directory"},
      {"cc not executable", scratch / "empty", scratch / "tools",
       scratch / "tools/cc" + ":Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv path("PATH", c.path);
    VC60Compiler compiler(c.searchFolder);
    compiler.setInputFile("x.c");
    try {
      compiler.run();
      ADD_FAILURE() << "no exception";
    } catch (const CppComp::CppSpawnException& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(HostTools, OddExitsAreJudgedNotHung) {
  ScratchFolder scratch;
  struct Case {
    const char* name;
    std::string script;
    int code;
    bool failure;
  };
  const Case cases[] = {
      {"megabytes of output", "head -c 8000000 /dev/zero\nhead -c 8000000 /dev/zero >&2\nexit 0", 0, false},
      {"output closed early", "exec >&- 2>&-\nsleep 0.2\nexit 0", 0, false},
      {"exit 259", "exit 259", 3, true},
      {"exit 1", "exit 1", 1, true},
      {"killed by a signal", "kill -KILL $$", 128 + 9, true},
      {"ended by SIGTERM", "kill -TERM $$", 128 + 15, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(scratch / "cc", "#!/bin/sh\n" + c.script + "\n", 0755);
    VC60Compiler compiler(scratch.path());
    // The program inherits our standard output and error: point them at a
    // file for the run.
    const std::string sink = scratch / "output";
    fflush(stdout);
    const int savedOut = ::dup(1), savedErr = ::dup(2);
    const int file = ::open(sink.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(file, 1);
    ::dup2(file, 2);
    const int code = compiler.run();
    ::dup2(savedOut, 1);
    ::dup2(savedErr, 2);
    ::close(savedOut);
    ::close(savedErr);
    ::close(file);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(compiler.isFailure(code), c.failure);
  }
  EXPECT_EQ(fs::file_size(scratch / "output"), 0u);  // the last case wrote nothing
}

// The compile's interrupt ends the running program's whole group: the
// program and the child it started.
TEST(HostTools, InterruptEndsTheProgramGroup) {
  ScratchFolder scratch;
  const std::string started = scratch / "started";
  writeFile(scratch / "cc", "#!/bin/sh\nsleep 30 &\necho $! > '" + started + ".tmp'\nmv '" + started +
                                ".tmp' '" + started + "'\nwait\n", 0755);
  VC60Compiler compiler(scratch.path());
  // The script can write its file before run() has recorded its group
  // (under load the parent thread may not have run yet), so the interrupt
  // is repeated until run() returns.
  std::atomic<bool> returned{false};
  std::thread interrupter([&] {
    while (!returned.load()) {
      if (fs::exists(started)) tools::endRunningProgram();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  const int code = compiler.run();
  returned.store(true);
  interrupter.join();
  EXPECT_EQ(code, 128 + 9);
  EXPECT_TRUE(compiler.isFailure(code));
  const pid_t sleeper = static_cast<pid_t>(std::stol(readFile(started)));
  // The sleeper was killed with its group.
  EXPECT_TRUE(processEnds(sleeper));
  tools::endRunningProgram();  // with nothing running: nothing happens
}

TEST(ProgramLocation, CaseAndOrder) {
  ScratchFolder scratch;
  writeFile(scratch / "first/C51.EXE", "", 0755);
  writeFile(scratch / "first/Cc", "", 0755);
  writeFile(scratch / "second/cc", "", 0755);
  writeFile(scratch / "second/tool", "", 0755);
  writeFile(scratch / "third/tool", "", 0755);
  fs::create_directories(scratch / "folder/cc");  // a folder is no program
  struct Case {
    const char* name;
    std::string program;
    std::string searchFolder;
    std::string path;
    std::string found;
  };
  const std::string path = scratch / "folder" + ":" + scratch / "second" + ":" + scratch / "third";
  const Case cases[] = {
      {"any case in the tool folder", "c51.exe", scratch / "first", path, scratch / "first/C51.EXE"},
      {"the tool folder first", "cc", scratch / "first", path, scratch / "first/Cc"},
      {"then PATH in order", "tool", scratch / "first", path, scratch / "second/tool"},
      {"a folder is skipped", "cc", "", path, scratch / "second/cc"},
      {"nowhere", "missing", scratch / "first", path, ""},
      {"no PATH folder found", "tool", "", scratch / "nothing", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv env("PATH", c.path);
    EXPECT_EQ(tools::findProgram(c.program, c.searchFolder), c.found);
  }
}

// Empty and relative PATH elements would mean the current folder; a program
// planted there is never found. The search runs in a child, which may change
// its own current folder.
TEST(ProgramLocation, NeverTheCurrentFolder) {
  ScratchFolder scratch;
  writeFile(scratch / "project/cc", "#!/bin/sh\n", 0755);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::chdir((scratch / "project").c_str()) != 0) ::_exit(2);
    ::setenv("PATH", ("::.:" + scratch / "empty").c_str(), 1);
    ::_exit(tools::findProgram("cc", "").empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A tool of the Windows tool chains stands in here: a program whose name
// ends in ".exe", run through the launcher when one is set.
class ExeTool : public BackEndTool {
 public:
  explicit ExeTool(const std::string& folder) { locateProgram("c51.exe", folder); }
  int run() override { return spawnAndWait(); }
};

TEST(Launcher, ExeProgramsRunThroughTheLauncherSetting) {
  ScratchFolder scratch;
  ScopedEnv registry("NORVANE_REGISTRY", scratch / "registry.ini");
  const std::string record = scratch / "argv";
  writeFile(scratch / "bin/C51.EXE", recorder(record, 0), 0755);
  writeFile(scratch / "launch tool", recorder(record, 4), 0755);
  struct Case {
    const char* name;
    std::optional<std::string> launcher;
    int code;
    Args vector;
  };
  const Case cases[] = {
      {"no setting", std::nullopt, 0, {scratch / "bin/C51.EXE", "a b.c", "CODE"}},
      {"empty setting", "", 0, {scratch / "bin/C51.EXE", "a b.c", "CODE"}},
      {"launcher set", scratch / "launch tool", 4,
       {scratch / "launch tool", scratch / "bin/C51.EXE", "a b.c", "CODE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::RegistryDelete("Software\\Norvane\\Tools", "ExeLauncher");
    if (c.launcher) {
      ASSERT_TRUE(platform::RegistryWrite("Software\\Norvane\\Tools", "ExeLauncher", *c.launcher));
    }
    fs::remove(record);
    ExeTool tool(scratch / "bin");
    tool.addArgument("a b.c");
    tool.addArgument("CODE");
    EXPECT_EQ(tool.run(), c.code);
    EXPECT_EQ(lines(readFile(record)), c.vector);
    EXPECT_EQ(tool.getArguments().front(), "\"" + scratch / "bin/C51.EXE" + "\"");
  }
  // A launcher that is not there: the start fails with the reason.
  ASSERT_TRUE(platform::RegistryWrite("Software\\Norvane\\Tools", "ExeLauncher", scratch / "no launcher"));
  ExeTool tool(scratch / "bin");
  EXPECT_THROW(tool.run(), CppComp::CppSpawnException);
}

}  // namespace
