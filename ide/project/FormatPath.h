// The short display form of a path for the output window: relative to a
// base folder or absolute, chosen parts in lower or upper case, optionally
// without drive, folder, name or extension, and no longer than a length.
#pragma once

#include <optional>
#include <string>

namespace ide {

enum FormatPathFlags {
  kFpDriveLower = 0x001,     // keep the drive, lower case
  kFpDriveUpper = 0x002,     // drive upper case (unless 0x001)
  kFpFolderLower = 0x004,    // folder lower case
  kFpFolderUpper = 0x008,    // folder upper case (unless 0x004); keeps the drive
  kFpAbsolute = 0x010,       // keep the folder absolute
  kFpRelative = 0x020,       // keep the folder relative to the base
  kFpNameLower = 0x040,      // keep name and extension, lower case
  kFpNameUpper = 0x080,      // keep name and extension, upper case (unless 0x040)
  kFpShorter = 0x100,        // the shorter of the relative and absolute folder
  kFpNoExtension = 0x200,    // drop the extension
};

// base: the base folder (empty: currentFolder). currentFolder: the absolute
// folder that relative paths are resolved against. length: the result has
// at most length - 1 characters (0 means 260). Nothing for an empty path,
// flags 0, or a path that cannot be made absolute.
std::optional<std::string> FormatPath(const std::string& path, const std::string& base,
                                      std::size_t length, int flags, const std::string& currentFolder);

// The flags the output window shows its paths with: the folder relative to
// the base, folder, name and extension in lower case.
constexpr int kFpOutputWindow = kFpRelative | kFpFolderLower | kFpNameLower;

// A path as the output window shows it: formatted with kFpOutputWindow and
// the length 260 against the project folder (base and current folder
// alike); without a project folder, or when the path has no absolute form,
// as given.
std::string OutputWindowPath(const std::string& file, const std::string& projectFolder);

}  // namespace ide
