// strace shows the 8051 tools' programs (the stand-ins of standins/, test
// doubles for programs that cannot run here) executed directly by the
// process start, each with exactly the vector its tool built and no shell
// in between, and the Keil linker with "c51lib=" in its environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Converter/driver/tests/StandInTest.h"

namespace {

using namespace tooltest;

struct Exec {
  std::string file;
  Args argv;
  Args environment;
};

// Reads one of strace's quoted strings at `at`, decoding its escapes; false
// when there is none.
bool readString(const std::string& line, size_t& at, std::string& text) {
  // On success the position ends just after the closing quote, where the caller looks for a
  // separator.
  if (at >= line.size() || line[at] != '"') return false;
  text.clear();
  for (++at; at < line.size() && line[at] != '"'; ++at) {
    if (line[at] != '\\' || at + 1 >= line.size()) {
      text += line[at];
      continue;
    }
    const char c = line[++at];
    switch (c) {
      case 'n': text += '\n'; break;
      case 't': text += '\t'; break;
      case 'r': text += '\r'; break;
      case 'v': text += '\v'; break;
      case 'f': text += '\f'; break;
      // Takes exactly two hex digits: \x41 gives 65, the letter A. The position stops on the last
      // digit, since the loop's own step moves past it.
      case 'x': text += static_cast<char>(std::stoi(line.substr(at + 1, 2), nullptr, 16)); at += 2; break;
      default:
        // An octal escape has one to three digits and ends early at any other character. For \12
        // followed by 8, two digits are taken, giving 10, and the 8 is read as ordinary text.
        if (c >= '0' && c <= '7') {
          size_t digits = 1;
          while (digits < 3 && at + digits < line.size() && line[at + digits] >= '0' && line[at + digits] <= '7') ++digits;
          text += static_cast<char>(std::stoi(line.substr(at, digits), nullptr, 8));
          at += digits - 1;
        } else {
          // An escaped quote or backslash stands for itself.
          text += c;
        }
    }
  }
  // The line ended before a closing quote, so the string is incomplete.
  if (at >= line.size()) return false;
  ++at;
  return true;
}

// Reads `[ "a", "b" ]` at `at`.
bool readArray(const std::string& line, size_t& at, Args& elements) {
  if (line.compare(at, 1, "[") != 0) return false;
  ++at;
  std::string text;
  while (line.compare(at, 1, "]") != 0) {
    // Also ends the loop on a cut line or on the dots strace prints for shortened data, as neither
    // starts with a quote. Elements read so far stay in the list, so the caller must discard it.
    if (!readString(line, at, text)) return false;
    elements.push_back(text);
    if (line.compare(at, 2, ", ") == 0) at += 2;
  }
  ++at;
  return true;
}

// The successful execve calls of a trace.
std::vector<Exec> execs(const std::string& trace) {
  std::vector<Exec> found;
  for (const std::string& line : lines(trace)) {
    size_t at = line.find("execve(");
    // Failed attempts end in = -1 and are passed over, as is a call that strace splits into an
    // unfinished and a resumed line.
    if (at == std::string::npos || line.find(" = 0") == std::string::npos) continue;
    // Skips the seven characters of "execve(" to reach the quoted file name.
    at += 7;
    Exec exec;
    if (!readString(line, at, exec.file) || line.compare(at, 2, ", ") != 0) continue;
    at += 2;
    if (!readArray(line, at, exec.argv) || line.compare(at, 2, ", ") != 0) continue;
    at += 2;
    if (!readArray(line, at, exec.environment)) continue;
    found.push_back(exec);
  }
  return found;
}

TEST(KeilStrace, ToolsAreExecutedWithTheirVectors) {
  if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  ScratchFolder scratch;
  const std::string out = scratch.path();
  const std::string trace = scratch / "trace";
  // The parser depends on these options: -v prints the environment in full instead of a count, and
  // -s 65536 lifts the short default limit on string length. -f follows the child processes in
  // which the tools run, and -o keeps the trace apart from the runner's output.
  const std::string command = "env -u STANDIN_RECORD -u STANDIN_ENV NORVANE_REGISTRY='" + scratch / "registry.ini" +
                              "' strace -f -qq -v -s 65536 -e trace=execve -o '" + trace + "' '" + TOOL_RUNNER +
                              "' 8051 '" + standIns() + "' '" + out + "' 2>&1";
  const std::string output = commandOutput(command);
  const std::string traced = readFile(trace);
  // Tracing is often forbidden in containers, which says nothing about the tools, so the test is
  // skipped.
  if (traced.empty() || traced.find("Operation not permitted") != std::string::npos ||
      output.find("Operation not permitted") != std::string::npos) {
    GTEST_SKIP() << "strace cannot trace here: " << output;
  }
  std::vector<Exec> tools;
  for (const Exec& exec : execs(traced)) {
    // rfind with position 0 matches only at the start, so this is a prefix test.
    if (exec.file.rfind(standIns() + "/", 0) == 0) tools.push_back(exec);
    EXPECT_NE(exec.file, "/bin/sh") << "a shell was started: " << exec.argv.size();
    EXPECT_NE(exec.file, "/usr/bin/sh");
  }
  const std::string source = "\"" + out + "/main file.c\"";
  const std::string inputs = "\"" + out + "/a.OBJ\",\"" + out + "/b c.OBJ\"";
  // The order is that of the runner's starts. The RC51 librarian takes two entries, CREATE and
  // ADD, so seven tools make eight rows.
  const std::vector<Args> expected = {
      {standIn("c51.exe"), source, "DEFINE(\"X=1\")", "OBJECT(\"" + out + "/main file.OBJ\")",
       "PR(\"" + out + "/main file.c.lst\")", "CODE", "WARNINGLEVEL(0)", "INCDIR(" + out + "/inc a)"},
      {standIn("rc51.exe"), source, "DEFINE(\"X=1\")", "OBJECT(\"" + out + "/main file.OBJ\")", "NOPRINT",
       "WARNINGLEVEL(0)", "PATHINCLUDE(" + out + "/inc a)"},
      {standIn("cxa.exe"), source, "/O\"" + out + "/main file.OBJ\""},
      {standIn("bl51.exe"), inputs, " TO \"" + out + "/prog\""},
      {standIn("lib51.exe"), "TRANSFER " + inputs, " TO \"" + out + "/x.LIB\""},
      {standIn("lib51.exe"), "CREATE", out + "/r.LIB"},
      {standIn("lib51.exe"), "ADD " + inputs, " TO \"" + out + "/r.LIB\""},
      {standIn("lxa.exe"), "\"" + out + "/a.OBJ\" \"" + out + "/b c.OBJ\"", " TO \"" + out + "/cxa prog\""},
  };
  // The loop indexes both lists together, so unequal sizes must stop the test here.
  ASSERT_EQ(tools.size(), expected.size()) << output << traced;
  for (size_t i = 0; i < tools.size(); ++i) {
    SCOPED_TRACE(expected[i][0]);
    EXPECT_EQ(tools[i].file, expected[i][0]);
    EXPECT_EQ(tools[i].argv, expected[i]);
    // Counting, rather than just finding, also catches a second c51lib entry beside the right one.
    size_t c51lib = 0;
    for (const std::string& entry : tools[i].environment) {
      if (entry.rfind("c51lib=", 0) == 0) {
        ++c51lib;
        EXPECT_EQ(entry, "c51lib=" + out + "/lib dir");
      }
    }
    // Only the Keil linker (the fourth program) is given the library folder.
    EXPECT_EQ(c51lib, i == 3 ? 1u : 0u);
  }
  EXPECT_NE(output.find("C51 COMPILER V9.99 - TEST DOUBLE"), std::string::npos) << output;
  // The PR option names "main file.c.lst", but the listing must be found as "main file.lst" after
  // the run.
  EXPECT_TRUE(fs::exists(out + "/main file.lst"));
}

}  // namespace
