// The project read is one pass over its lines (LF or CR LF, any length).
// Each line, without its leading white space, is looked at for the four
// kinds of entry the mode needs; every other line is ignored. A File line
// is "File group,type,<path><name>"; its path is taken when it names an
// EC++ source or an "ecpp" library, with '\' turned into '/'.
#include "cmdline/ProjectFile.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include "cmdline/TextLines.h"

namespace {

bool hasExtensionNoCase(const std::string& path, const char* extension) {
  const size_t length = std::char_traits<char>::length(extension);
  return path.size() >= length && ::strcasecmp(path.c_str() + path.size() - length, extension) == 0;
}

// Whether a File entry's path is one the link object names.
bool isProjectModule(const std::string& path) {
  if (hasExtensionNoCase(path, ".cpp")) return true;
  if (!hasExtensionNoCase(path, ".lib")) return false;
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return ::strncasecmp(name.c_str(), "ecpp", 4) == 0;
}

// The text after `key` up to the first ')' of the line; false without one.
bool parenthesisedValue(const std::string& line, size_t keyEnd, std::string& value) {
  const size_t close = line.find(')');
  if (close == std::string::npos) return false;
  value = close > keyEnd ? line.substr(keyEnd, close - keyEnd) : std::string();
  return true;
}

// The path of a File line; false when the line is malformed.
bool fileEntryPath(const std::string& line, std::string& path) {
  const size_t comma = line.find(',');
  if (comma == std::string::npos || line.find(',', comma + 1) == std::string::npos) return false;
  const size_t open = line.find('<');
  const size_t close = line.find('>');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  path = withSlashes(line.substr(open + 1, close - open - 1));
  return true;
}

}  // namespace

std::string findProjectFile(const std::string& folder) {
  std::string first;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return {};
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() <= 4 || !hasExtensionNoCase(name, ".uv2")) continue;
    struct stat info;
    if (::stat((folder + "/" + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (first.empty() || name < first) first = name;
  }
  ::closedir(dir);
  return first.empty() ? std::string() : folder + "/" + first;
}

bool readProjectFile(const std::string& path, ProjectFile& project, std::string& problem) {
  std::vector<std::string> lines;
  if (!readTextLines(path, lines)) {
    problem = "Cannot open the project file \"" + path + "\".";
    return false;
  }
  project = ProjectFile{};
  project.path = path;
  for (size_t number = 0; number < lines.size(); ++number) {
    const std::string line = trimmedLeft(lines[number]);
    auto malformed = [&] {
      problem = "The project file \"" + path + "\" has a malformed line " + std::to_string(number + 1) + ".";
      return false;
    };
    if (const size_t at = line.find("EnvInc ("); at != std::string::npos) {
      if (!parenthesisedValue(line, at + 8, project.envInc)) return malformed();
      project.envInc = withSlashes(project.envInc);
      project.hasEnvInc = true;
    } else if (const size_t at = line.find("OutName ("); at != std::string::npos) {
      if (!parenthesisedValue(line, at + 9, project.outName)) return malformed();
      project.outName = withSlashes(project.outName);
    } else if (line.rfind("GenLib=", 0) == 0) {
      if (line.size() > 7 && line[7] == '1') project.genLib = true;
    } else if (line.rfind("File", 0) == 0) {
      std::string file;
      if (!fileEntryPath(line, file)) return malformed();
      if (isProjectModule(file)) project.files.push_back(file);
    }
  }
  return true;
}
