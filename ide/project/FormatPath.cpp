// The path formatter. The path is made absolute against the given current
// folder (".", ".." and runs of separators resolved lexically, so nothing
// on disk is read), split into drive, folder, name and extension, and the
// kept parts are composed again. The relative folder walks the file's and
// the base's folders while they agree, with regard to case, and climbs one
// "..\" for each base folder name left after the common part. A result that
// is too long has the middle of its folder replaced by "\...\".
#include "ide/project/FormatPath.h"

#include <vector>

#include "ide/project/PathParts.h"

namespace ide {
namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool HasDrive(const std::string& p) { return SplitPath(p).drive.size() == 2; }

// The absolute form of path, or nothing when it has no absolute form.
std::optional<std::string> Absolute(const std::string& path, const std::string& current) {
  std::string p = path;
  std::string drive;
  if (HasDrive(p)) {
    drive = p.substr(0, 2);
    p = p.substr(2);
  }
  if (p.empty() || !IsSeparator(p[0])) {
    // Relative: against the current folder (which must itself be absolute).
    if (current.empty()) return std::nullopt;
    std::string cur = current;
    std::string curDrive;
    if (HasDrive(cur)) {
      curDrive = cur.substr(0, 2);
      cur = cur.substr(2);
    }
    if (cur.empty() || !IsSeparator(cur[0])) return std::nullopt;
    if (!drive.empty() && !EqualNoCase(drive, curDrive)) return std::nullopt;
    drive = curDrive;
    p = cur + std::string(1, SeparatorOf(cur)) + p;
  }
  const char sep = SeparatorOf(drive + p);
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < p.size()) {
    while (i < p.size() && IsSeparator(p[i])) ++i;
    std::size_t start = i;
    while (i < p.size() && !IsSeparator(p[i])) ++i;
    std::string part = p.substr(start, i - start);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(std::move(part));
  }
  std::string out = drive;
  for (const std::string& part : parts) out += sep + part;
  // A path that ended in a separator names a folder; keep that.
  if (parts.empty() || IsSeparator(p.back())) out += sep;
  return out;
}

std::string RelativeFolder(const std::string& f, const std::string& b, char sep) {
  std::size_t i = 0, j = 0, fm = 0, bm = 0;
  while (i < f.size() && j < b.size()) {
    if (IsSeparator(f[i]) && IsSeparator(b[j])) {
      while (i < f.size() && IsSeparator(f[i])) ++i;
      while (j < b.size() && IsSeparator(b[j])) ++j;
      fm = i;
      bm = j;
      continue;
    }
    if (f[i] != b[j]) break;
    ++i;
    ++j;
  }
  std::string out;
  for (std::size_t k = bm; k < b.size();) {
    while (k < b.size() && IsSeparator(b[k])) ++k;
    if (k == b.size()) break;
    while (k < b.size() && !IsSeparator(b[k])) ++k;
    out += "..";
    out += sep;
  }
  while (fm < f.size() && IsSeparator(f[fm])) ++fm;
  return out + f.substr(fm);
}

}  // namespace

std::optional<std::string> FormatPath(const std::string& path, const std::string& baseIn,
                                      std::size_t length, int flags, const std::string& currentFolder) {
  if (path.empty() || flags == 0) return std::nullopt;
  if (length == 0) length = 260;
  std::string base = baseIn.empty() ? currentFolder : baseIn;
  if (base.empty() || !IsSeparator(base.back())) base += SeparatorOf(base);
  std::optional<std::string> abs = Absolute(path, currentFolder);
  if (!abs) return std::nullopt;
  const char sep = SeparatorOf(path.find_first_of("\\/") == std::string::npos ? *abs : path);
  PathParts p = SplitPath(*abs);

  bool relative = flags & (kFpRelative | kFpShorter);
  bool drivesDiffer = false;
  std::string folder = p.folder;
  if (relative) {
    PathParts b = SplitPath(base);
    drivesDiffer = !EqualNoCase(p.drive, b.drive);
    std::string rel = drivesDiffer ? p.folder : RelativeFolder(p.folder, b.folder, sep);
    if (flags & kFpShorter) {
      relative = rel.size() < p.folder.size();
      folder = relative ? rel : p.folder;
    } else {
      folder = rel;
    }
  }
  if (!(flags & (kFpAbsolute | kFpRelative | kFpShorter))) folder.clear();
  if (flags & kFpFolderLower) folder = Lower(folder);
  else if (flags & kFpFolderUpper) folder = Upper(folder);

  std::string drive;
  if (flags & (kFpDriveLower | kFpFolderUpper)) {
    drive = flags & kFpDriveLower ? Lower(p.drive) : flags & kFpDriveUpper ? Upper(p.drive) : p.drive;
  } else if (relative && drivesDiffer) {
    drive = !(flags & kFpFolderLower) && (flags & kFpNameUpper) ? Upper(p.drive) : Lower(p.drive);
  }

  std::string name, ext;
  if (flags & (kFpNameLower | kFpNameUpper)) {
    name = flags & kFpNameLower ? Lower(p.name) : Upper(p.name);
    ext = flags & kFpNameLower ? Lower(p.ext) : Upper(p.ext);
    if (flags & kFpNoExtension) ext.clear();
  }
  auto compose = [&] { return drive + folder + name + ext; };
  std::string out = compose();
  if (out.size() > length) {
    const std::size_t excess = out.size() - length;
    const std::string dots = std::string(1, sep) + "..." + sep;
    if (folder.size() < excess) {
      folder = std::string(1, sep);
    } else {
      std::size_t k = excess + 5;
      while (k < folder.size() && !IsSeparator(folder[k])) ++k;
      while (k < folder.size() && IsSeparator(folder[k])) ++k;
      folder = dots + (k < folder.size() ? folder.substr(k) : std::string());
    }
    out = compose();
    if (out.size() > length) out.resize(length);
  }
  if (out.size() > length - 1) out.resize(length - 1);
  return out;
}

std::string OutputWindowPath(const std::string& file, const std::string& projectFolder) {
  if (projectFolder.empty()) return file;
  return FormatPath(file, projectFolder, 0, kFpOutputWindow, projectFolder).value_or(file);
}

}  // namespace ide
