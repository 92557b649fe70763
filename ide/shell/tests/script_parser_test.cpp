/*
 * Runs short scripts through CScriptParser and checks the two lists that Parse fills, commands and
 * errors. The cases cover well-formed lines, faulty lines between good ones, and a verb registered
 * at run time. Each test builds its own parser, so an added verb does not reach the others.
 */
#include <gtest/gtest.h>

#include "ide/shell/core/ScriptParser.h"

namespace ide {
namespace {

TEST(ScriptParser, ReadsEveryVerbAndItsArguments) {
  CScriptParser parser;
  std::vector<ScriptCommand> commands;
  std::vector<ScriptError> errors;
  parser.Parse(
      "# demo\n"
      "command 32970\n"
      "command \"Save All\"\n"
      "\n"
      "open \"/tmp/a b.c\"\n"
      "type \"say \\\"hi\\\"\"\n"
      "type two words\r\n"
      "resize 1200 800\n"
      "wait-idle\n"
      "quit",
      commands, errors);
  EXPECT_TRUE(errors.empty());
  // Stops the test here on a wrong count, since the lines below index up to commands[7].
  ASSERT_EQ(commands.size(), 8u);
  EXPECT_EQ(commands[0].args, (std::vector<std::string>{"32970"}));
  EXPECT_EQ(commands[0].line, 2);
  EXPECT_EQ(commands[1].args, (std::vector<std::string>{"Save All"}));
  EXPECT_EQ(commands[2].args, (std::vector<std::string>{"/tmp/a b.c"}));
  EXPECT_EQ(commands[3].args, (std::vector<std::string>{"say \"hi\""}));
  // Unquoted text after type stays one argument, without the carriage return.
  EXPECT_EQ(commands[4].args, (std::vector<std::string>{"two words"}));
  EXPECT_EQ(commands[5].args, (std::vector<std::string>{"1200", "800"}));
  EXPECT_EQ(commands[6].verb, "wait-idle");
  EXPECT_TRUE(commands[6].args.empty());
  EXPECT_EQ(commands[7].verb, "quit");
  EXPECT_EQ(commands[7].line, 10);
}

TEST(ScriptParser, FaultyLinesAreReportedWithTheirNumbers) {
  struct Case {
    const char* line;
    const char* error;
  } cases[] = {
      {"frobnicate 1", "unknown verb frobnicate"},
      {"command", "command: missing argument"},
      {"resize 10", "resize: missing argument"},
      {"quit now", "quit: too many arguments"},
      {"open \"unterminated", "open: unterminated quoted text"},
      {"type", "type: missing argument"},
  };
  CScriptParser parser;
  for (const Case& c : cases) {
    std::vector<ScriptCommand> commands;
    std::vector<ScriptError> errors;
    // Valid lines on both sides show that parsing resumes after the fault: wait and quit remain,
    // the faulty line adds no command.
    parser.Parse(std::string("wait 10\n") + c.line + "\nquit\n", commands, errors);
    ASSERT_EQ(errors.size(), 1u) << c.line;
    EXPECT_EQ(errors[0].line, 2);
    EXPECT_EQ(errors[0].text, c.error);
    EXPECT_EQ(commands.size(), 2u);
  }
}

TEST(ScriptParser, LaterPartsAddVerbs) {
  CScriptParser parser;
  // Shows that the later success comes from AddVerb, not from a built-in verb.
  EXPECT_FALSE(parser.Knows("goto-line"));
  parser.AddVerb("goto-line", 1, 1);
  std::vector<ScriptCommand> commands;
  std::vector<ScriptError> errors;
  parser.Parse("goto-line 12\n", commands, errors);
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(commands.size(), 1u);
}

}  // namespace
}  // namespace ide
