// The script language of `wrenfield --script`: one command per line, a verb
// and its arguments; blank lines and lines starting with '#' are skipped.
// An argument is a word or a double-quoted text (\" and \\ inside). The
// verbs and their argument counts come from a table, so that later parts
// of the IDE add their own.
#pragma once

#include <string>
#include <vector>

namespace ide {

struct ScriptCommand {
  int line = 0;  // 1-based line of the script
  std::string verb;
  std::vector<std::string> args;
};

struct ScriptError {
  int line = 0;
  std::string text;
};

class CScriptParser {
 public:
  CScriptParser();  // the shell's verbs
  // A verb with `minArgs` to `maxArgs` arguments; `restIsText` takes the rest
  // of the line, unquoted, as its one argument.
  void AddVerb(const std::string& verb, int minArgs, int maxArgs, bool restIsText = false);
  bool Knows(const std::string& verb) const;

  // Parses every line; the commands that read, and an error for each line
  // that did not.
  void Parse(const std::string& text, std::vector<ScriptCommand>& commands,
             std::vector<ScriptError>& errors) const;

 private:
  struct Verb {
    std::string name;
    int minArgs, maxArgs;
    bool restIsText;
  };
  const Verb* Find(const std::string& name) const;
  std::vector<Verb> verbs_;
};

// Splits a line into words and quoted texts; false (with a reason) for an
// unterminated quote.
bool SplitScriptWords(const std::string& line, std::vector<std::string>& words,
                      std::string& error);

}  // namespace ide
