// The options file and the project turned into Convert's two vectors.
//
// An options line is cut into tokens at blanks. A token that begins with a
// double quote runs to the closing quote, and one that begins with '(' to
// its matching ')', so a file name or a parenthesised argument may hold
// blanks; without the closing character the token ends at the next blank.
// Each token is matched against the C51 token table (prefixes INCDIR, PRINT
// and PR; then whole words); a token naming an EC++ source (".cpp") is
// never taken for a control, so a source named print.cpp stays the source,
// and OBJECT is dropped with its argument like PRINT: the compile driver
// names the object, and the options file's name would otherwise also reach
// the compile of the link object.
// Every step is linear in the length of the file.
#include "cmdline/OptionsFile.h"

#include <strings.h>

#include <cctype>

#include "cmdline/FolderNoCase.h"
#include "cmdline/TextLines.h"

namespace {

bool equalsNoCase(const std::string& a, const char* b) { return ::strcasecmp(a.c_str(), b) == 0; }

bool startsWithNoCase(const std::string& text, const char* prefix) {
  return ::strncasecmp(text.c_str(), prefix, std::char_traits<char>::length(prefix)) == 0;
}

bool isEcppSource(const std::string& name) {
  return name.size() > 4 && ::strcasecmp(name.c_str() + name.size() - 4, ".cpp") == 0;
}

// Whether `line` holds `word` (upper case) as a whole word, any case.
bool holdsWord(const std::string& line, const char* word) {
  std::string upper = line;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const size_t length = std::char_traits<char>::length(word);
  for (size_t at = upper.find(word); at != std::string::npos; at = upper.find(word, at + 1)) {
    const bool before = at == 0 || isBlank(upper[at - 1]);
    const bool after = at + length == upper.size() || isBlank(upper[at + length]);
    if (before && after) return true;
  }
  return false;
}

bool fileHoldsWord(const std::string& optionsFile, const char* word, const char* shortWord) {
  std::vector<std::string> lines;
  if (!readTextLines(optionsFile, lines)) return false;
  for (const std::string& line : lines)
    if (holdsWord(line, word) || holdsWord(line, shortWord)) return true;
  return false;
}

// The end of the token that starts at `at` (not a blank).
size_t tokenEnd(const std::string& line, size_t at) {
  size_t end = at;
  if (line[at] == '"') {
    const size_t close = line.find('"', at + 1);
    if (close != std::string::npos) end = close + 1;
  } else if (line[at] == '(') {
    int depth = 0;
    for (size_t i = at; i < line.size(); ++i) {
      if (line[i] == '(') ++depth;
      else if (line[i] == ')' && --depth == 0) {
        end = i + 1;
        break;
      }
    }
  }
  while (end < line.size() && !isBlank(line[end])) ++end;
  return end;
}

// The tokens of one prepared options line, taken one by one.
class TokenReader {
 public:
  explicit TokenReader(const std::string& line) : line_(line) { skipBlanks(); }

  bool done() const { return at_ >= line_.size(); }
  // Whether the rest of the line begins with '('.
  bool argumentFollows() const { return !done() && line_[at_] == '('; }

  // The next token, without double quotes at both ends; empty at the end.
  std::string next() {
    if (done()) return {};
    const size_t end = tokenEnd(line_, at_);
    std::string token = line_.substr(at_, end - at_);
    at_ = end;
    skipBlanks();
    if (token.size() >= 2 && token.front() == '"' && token.back() == '"') token = token.substr(1, token.size() - 2);
    return token;
  }

  // The value of PAGEWIDTH, PAGELENGTH or DEFINE: the next token without
  // its leading '(' and trailing ')' characters.
  std::string value() {
    std::string token = next();
    size_t first = 0, last = token.size();
    while (first < last && token[first] == '(') ++first;
    while (last > first && token[last - 1] == ')') --last;
    return token.substr(first, last - first);
  }

 private:
  void skipBlanks() {
    while (at_ < line_.size() && std::isspace(static_cast<unsigned char>(line_[at_]))) ++at_;
  }

  const std::string& line_;
  size_t at_ = 0;
};

// The C51 token table for one token; `reader` stands after it.
void applyTokenRules(const std::string& token, TokenReader& reader, bool noPrint, std::vector<std::string>& list) {
  if (isEcppSource(token)) {
    list.push_back(token);
  } else if (startsWithNoCase(token, "INCDIR") || startsWithNoCase(token, "PR")) {
    // INCDIR's folders come from the pre-scan; the mode names the listing
    // (the prefix PR takes PRINT, PREPRINT and every other PR... control).
    if (reader.argumentFollows()) reader.next();
  } else if (equalsNoCase(token, "OBJECT") || equalsNoCase(token, "OJ")) {
    // The mode names the object itself; the options file's name would also
    // reach the link object's compile.
    if (reader.argumentFollows()) reader.next();
  } else if (equalsNoCase(token, "NOPRINT") || equalsNoCase(token, "NOPR") || equalsNoCase(token, "PREPRINT") ||
             equalsNoCase(token, "PP") || equalsNoCase(token, "SRC")) {
  } else if (equalsNoCase(token, "LISTINCLUDE") || equalsNoCase(token, "LC")) {
    if (!noPrint) list.push_back("-ECLISTMOD:INC");
  } else if (equalsNoCase(token, "CODE")) {
    if (!noPrint) list.push_back("-ECCODE");
  } else if (equalsNoCase(token, "PAGEWIDTH") || equalsNoCase(token, "PW")) {
    const std::string width = reader.value();
    if (!noPrint) list.push_back("-ECLISTWIDTH:" + width);
  } else if (equalsNoCase(token, "PAGELENGTH") || equalsNoCase(token, "PL")) {
    const std::string height = reader.value();
    if (!noPrint) list.push_back("-ECLISTHEIGHT:" + height);
  } else if (equalsNoCase(token, "DEFINE") || equalsNoCase(token, "DF")) {
    list.push_back("-ECD" + reader.value());
  } else {
    list.push_back(token);
  }
}

std::string baseNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string joinedWith(const std::string& folder, const std::string& path) {
  return !path.empty() && path[0] == '/' ? path : folder + "/" + path;
}

const char kBadInstallation[] =
    "Keil uVision2 was badly installed on your PC.\n"
    "Please reinstall uVision2 and then, reinstall EC++ support software for uVision2.";

}  // namespace

bool optionsHaveNoPrint(const std::string& optionsFile) { return fileHoldsWord(optionsFile, "NOPRINT", "NOPR"); }

bool optionsHavePrePrint(const std::string& optionsFile) { return fileHoldsWord(optionsFile, "PREPRINT", "PP"); }

std::vector<std::string> readIncludeFolders(const std::string& optionsFile) {
  std::vector<std::string> folders, lines;
  if (!readTextLines(optionsFile, lines)) return folders;
  for (const std::string& line : lines) {
    std::string upper = line;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    size_t at = upper.find("INCDIR");
    while (at != std::string::npos && at > 0 && !isBlank(upper[at - 1])) at = upper.find("INCDIR", at + 1);
    if (at == std::string::npos) continue;
    at += 6;
    while (at < line.size() && isBlank(line[at])) ++at;
    while (at < line.size() && line[at] == '(') ++at;
    const size_t close = line.find(')', at);
    if (close == std::string::npos) return folders;
    const std::string list = line.substr(at, close - at);
    size_t start = 0;
    while (start <= list.size()) {
      size_t end = list.find(';', start);
      if (end == std::string::npos) end = list.size();
      std::string folder = list.substr(start, end - start);
      if (start > 0) folder = trimmedLeft(folder);
      if (!trimmed(folder).empty()) folders.push_back(withSlashes(folder));
      start = end + 1;
    }
    return folders;
  }
  return folders;
}

std::string spaceBeforeParenthesis(const std::string& line) {
  std::string spaced;
  spaced.reserve(line.size() + 8);
  for (const char c : line) {
    if (c == '(') spaced += ' ';
    spaced += c;
  }
  return spaced;
}

std::vector<std::string> firstPass(const std::vector<std::string>& lines, bool noPrint) {
  std::vector<std::string> list = {"quillon"};
  for (const std::string& raw : lines) {
    const std::string line = spaceBeforeParenthesis(trimmed(raw));
    TokenReader reader(line);
    while (!reader.done()) {
      const std::string token = reader.next();
      applyTokenRules(token, reader, noPrint, list);
    }
  }
  return list;
}

void completeArguments(std::vector<std::string>& list, const OptionsFacts& facts, const ProjectFile& project,
                       const std::string& binFolder) {
  list.push_back("-ECFIRSTPATH:" + binFolder);
  list.push_back("-ECNOHASH");
  list.push_back("NOPREPROCESS");
  if (project.hasEnvInc && !project.envInc.empty() && !isBlank(project.envInc[0]))
    list.push_back("-ECI" + project.envInc);
  for (const std::string& folder : facts.includeFolders) list.push_back("-ECI\"" + folder + "\"");
  list.push_back("-ECLX");
  if (!facts.noPrint) list.push_back("-ECLIST");
  if (facts.prePrint) list.push_back("-ECSAVEPP");
}

ConvertVector convertArguments(const std::vector<std::string>& list, const std::string& currentFolder) {
  ConvertVector vector;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string& element = list[i];
    if (i == 0 || equalsNoCase(element, "-h")) {
      vector.arguments.push_back(element);
    } else if (isEcppSource(element)) {
      vector.arguments.push_back(withSlashes(element));
      vector.sourceIndex = i;
      vector.objectFile = currentFolder + "/" + baseNameOf(vector.arguments.back()) + ".obj";
    } else if (startsWithNoCase(element, "-EC")) {
      vector.arguments.push_back("-" + element.substr(3));
    } else {
      vector.arguments.push_back("-CC" + element);
    }
  }
  return vector;
}

std::vector<std::string> linkObjectArguments(const ConvertVector& compile, const ProjectFile& project) {
  std::vector<std::string> arguments = compile.arguments;
  if (compile.sourceIndex == 0) return arguments;
  arguments[compile.sourceIndex] = project.genLib ? "-LLIB:" + project.outName : "-LLINK:project";
  arguments.insert(arguments.end(), project.files.begin(), project.files.end());
  return arguments;
}

std::string linkObjectFile(const ProjectFile& project) {
  return (project.genLib ? project.outName : std::string("project")) + "_lnk.obj";
}

OptionsPlan planOptionsFile(const std::string& argument, const std::string& currentFolder,
                            const std::optional<std::string>& keilRoot) {
  OptionsPlan plan;
  const std::string optionsFile = joinedWith(currentFolder, argument.substr(argument.empty() ? 0 : 1));
  std::vector<std::string> lines;
  if (argument.size() < 2 || !readTextLines(optionsFile, lines)) {
    plan.failure = "Cannot open the options file \"" + optionsFile + "\".\n";
    return plan;
  }
  OptionsFacts facts;
  facts.noPrint = optionsHaveNoPrint(optionsFile);
  facts.prePrint = optionsHavePrePrint(optionsFile);
  facts.includeFolders = readIncludeFolders(optionsFile);
  std::vector<std::string> list = firstPass(lines, facts.noPrint);

  ProjectFile project;
  const std::string projectFile = findProjectFile(currentFolder);
  if (projectFile.empty()) {
    plan.failure = "No project file (.uv2) in the folder \"" + currentFolder + "\".\n";
    return plan;
  }
  if (std::string problem; !readProjectFile(projectFile, project, problem)) {
    plan.failure = problem + "\n";
    return plan;
  }
  if (!keilRoot) {
    plan.failure = kBadInstallation;
    return plan;
  }
  completeArguments(list, facts, project, entryNoCase(entryNoCase(*keilRoot, "C51"), "BIN"));
  plan.compile = convertArguments(list, currentFolder);
  if (plan.compile.sourceIndex == 0) {
    plan.failure = "The options file \"" + optionsFile + "\" names no EC++ source (.cpp).\n";
    return plan;
  }
  plan.linkObject = linkObjectArguments(plan.compile, project);
  plan.linkObjectFile = joinedWith(currentFolder, linkObjectFile(project));
  return plan;
}
