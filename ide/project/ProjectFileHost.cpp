// Reading the tree lines of a µVision2 project file.
#include "ide/project/ProjectFileHost.h"

#include <sys/stat.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ide {
namespace {

bool Between(const std::string& line, char open, char close, std::string& out) {
  std::size_t a = line.find(open);
  if (a == std::string::npos) return false;
  std::size_t b = line.find(close, a + 1);
  if (b == std::string::npos) return false;
  out = line.substr(a + 1, b - a - 1);
  return true;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

bool ReadProjectTree(const std::string& text, const std::string& fallbackName,
                     std::vector<ProjectTreeItem>& items) {
  std::string target;
  std::vector<std::string> groups;
  std::vector<std::vector<std::string>> files;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::size_t lead = line.find_first_not_of(" \t");
    if (lead == std::string::npos) continue;
    line = line.substr(lead);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (StartsWith(line, "Target") && target.empty()) {
      if (!Between(line, '(', ')', target)) return false;
    } else if (StartsWith(line, "Group")) {
      std::string name;
      if (groups.size() == 10 || !Between(line, '(', ')', name)) return false;
      groups.push_back(name);
      files.emplace_back();
    } else if (StartsWith(line, "File")) {
      std::size_t comma = line.find(',');
      std::string path;
      if (comma == std::string::npos || !Between(line, '<', '>', path)) return false;
      std::string number;
      for (char c : line.substr(4, comma - 4)) {
        if (c != ' ') number += c;
      }
      int group = 0;
      auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), group);
      if (ec != std::errc() || end != number.data() + number.size() || group < 1 ||
          group > static_cast<int>(groups.size()))
        return false;
      for (char& c : path) {
        if (c == '\\') c = '/';
      }
      files[group - 1].push_back(std::filesystem::path(path).filename().string());
    }
  }
  items.clear();
  items.push_back({ProjectTreeItem::Kind::Root, target.empty() ? fallbackName : target, 0});
  for (std::size_t g = 0; g < groups.size(); ++g) {
    items.push_back({ProjectTreeItem::Kind::Group, groups[g], 1});
    for (const std::string& f : files[g]) items.push_back({ProjectTreeItem::Kind::File, f, 2});
  }
  return true;
}

bool CProjectFileHost::OpenProject(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<ProjectTreeItem> items;
  if (!in || !ReadProjectTree(text.str(), std::filesystem::path(path).stem().string(), items))
    return false;
  open_ = true;
  path_ = std::filesystem::absolute(path).lexically_normal().string();
  items_ = std::move(items);
  return true;
}

void CProjectFileHost::CloseProject() {
  open_ = false;
  path_.clear();
  items_.clear();
}

std::string CProjectFileHost::ProjectFolder() const {
  if (!open_) return {};
  return std::filesystem::path(path_).parent_path().string() + "/";
}

std::string CProjectFileHost::GetOpenFileFilter() const {
  return "Sources (*.c *.cpp *.h *.a51 *.asm);;Projects (*.uv2 *.prj);;All files (*)";
}

}  // namespace ide
