// Input files by extension, the library search over "ecpplib", and the
// checks made before anything runs: no two inputs write the same C file or
// object, and every name that reaches an 8051 tool can stand in its syntax.
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Converter/driver/Converter.h"
#include "Converter/driver/DriverPaths.h"
#include "Converter/driver/EnvPathList.h"
#include "Converter/driver/LinkTools.h"

namespace {

bool fileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// The library as an input of the link step that exists.
void toLinkStep(const std::string& name) {
  if (theLinker) theLinker->addInputFile(name);
  else if (theLibrarian) theLibrarian->addInputFile(name);
}

// A path made absolute and lexically normal ('/' separators, no "." parts,
// ".." folded), so two spellings of one file compare equal.
std::string normalPath(const std::string& path) {
  std::string absolute = path;
  if (absolute.empty() || (absolute[0] != '/' && absolute[0] != '\\')) absolute = currentFolder() + "/" + path;
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= absolute.size()) {
    size_t end = absolute.find_first_of("/\\", at);
    if (end == std::string::npos) end = absolute.size();
    const std::string part = absolute.substr(at, end - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string result;
  for (const std::string& part : parts) result += "/" + part;
  return result.empty() ? "/" : result;
}

std::string describeCharacter(unsigned char c) {
  if (c >= 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", c);
  return text;
}

}  // namespace

void Converter::addInputFile(const std::string& name) {
  const std::string extension = fileExtension(name);
  if (equalsNoCase(extension, ".cpp")) {
    sources.push_back(name);
    linkModules.push_back(diskCasePath(name));
    hasEcppSource = true;
  } else if (equalsNoCase(extension, ".c")) {
    sources.push_back(name);
  } else if (equalsNoCase(extension, ".obj")) {
    checkName(name);
    toLinkStep(name);
  } else if (equalsNoCase(extension, ".lib") && (moduleLinkObject || libraryLinkObject)) {
    sources.push_back(name);
    linkModules.push_back(diskCasePath(name));
    hasEcppSource = false;
  } else if (equalsNoCase(extension, ".lib")) {
    illegalOption("Use '-cpplib: or '-clib:' to specify a library name");
  } else {
    illegalOption(extension + ": Invalid file extension");
  }
}

void Converter::addLibraries(const std::vector<std::string>& ecppLibraries, const std::vector<std::string>& cLibraries) {
  for (const std::string& name : ecppLibraries) {
    if (linking || moduleLinkObject) linkModules.push_back(diskCasePath(name));
    EnvPathList folders(libraryVariable);
    const std::string& value = folders.value();
    if (!hasFolder(name) && !value.empty() && !fileExists(name)) {
      bool found = false;
      for (std::string folder; folders.next(folder);) {
        if (folder.empty()) continue;
        if (folder.back() != '/' && folder.back() != '\\') folder += '/';
        if (fileExists(folder + name)) {
          checkName(folder + name);
          toLinkStep(shortPathName(folder + name));
          found = true;
          break;
        }
      }
      if (!found) {
        std::fputs(("*** C++ library " + name + " cannot be found\n").c_str(), stderr);
        std::fflush(stderr);
      }
    } else {
      checkName(name);
      toLinkStep(name);
    }
  }
  for (const std::string& name : cLibraries) {
    checkName(name);
    toLinkStep(name);
  }
}

// Two inputs whose C file or object would be the same file would overwrite
// each other's output (or a user's C file); both are named.
void Converter::checkOutputs() const {
  std::map<std::string, std::string> writers;  // normal path -> input that writes or is it
  auto claim = [&writers](const std::string& path, const std::string& input) {
    auto [it, fresh] = writers.emplace(normalPath(path), input);
    if (!fresh && it->second != input)
      illegalOption(it->second + " and " + input + " would both write " + path);
    if (!fresh && it->second == input)
      illegalOption(input + " is given twice");
  };
  for (const std::string& source : sources) {
    const std::string extension = fileExtension(source);
    if (equalsNoCase(extension, ".c")) claim(source, source);
  }
  for (const std::string& source : sources) {
    const std::string extension = fileExtension(source);
    if (equalsNoCase(extension, ".cpp")) claim(cFileFor(source), source);
  }
  std::map<std::string, std::string> objects;
  for (const std::string& source : sources) {
    const std::string extension = fileExtension(source);
    if (!equalsNoCase(extension, ".cpp") && !equalsNoCase(extension, ".c")) continue;
    const std::string object = objectFor(fileBaseName(source));
    auto [it, fresh] = objects.emplace(normalPath(object), source);
    if (!fresh) illegalOption(it->second + " and " + source + " would both write " + object);
  }
}

// Sources, their C files and objects, the link object, the output folder
// and the include folders reach the 8051 tools in their control syntax.
void Converter::checkNames() const {
  if (backEnd == BackEnd::host) return;
  checkName(outputFolder);
  for (const std::string& folder : includeFolders) checkName(folder, true);
  for (const std::string& source : sources) {
    checkName(source);
    const std::string extension = fileExtension(source);
    if (equalsNoCase(extension, ".cpp")) checkName(cFileFor(source));
    if (equalsNoCase(extension, ".cpp") || equalsNoCase(extension, ".c")) checkName(objectFor(fileBaseName(source)));
  }
  if (libraryLinkObject || moduleLinkObject)
    checkName((hasFolder(linkObjectName) ? std::string() : outputFolder) + linkObjectName + "_lnk.OBJ");
}

void Converter::checkName(const std::string& name, bool includeFolder) const {
  if (backEnd == BackEnd::host) return;
  const NameUse use = includeFolder ? NameUse::includeFolder : NameUse::file;
  const BackEndTool* tools[] = {theCompiler, theLinker, theLibrarian};
  for (const BackEndTool* tool : tools) {
    if (!tool || tool->acceptsName(name, use)) continue;
    for (const char c : name) {
      if (!tool->acceptsName(std::string(1, c), use))
        illegalOption(name + ": the character " + describeCharacter(static_cast<unsigned char>(c)) +
                      " cannot stand in a name given to " + tool->getProgramName());
    }
    illegalOption(name + ": the name cannot be given to " + tool->getProgramName());
  }
}
