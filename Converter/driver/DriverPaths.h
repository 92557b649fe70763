// The small path functions of the compile driver. Both separators, '/' and
// '\', are accepted in every name; paths the driver makes use '/'.
#pragma once

#include <string>

// The extension of the path's file name, dot included; empty when none.
std::string fileExtension(const std::string& path);
// The path without the extension of its file name.
std::string pathWithoutExtension(const std::string& path);
// The file name without folder and extension.
std::string fileBaseName(const std::string& path);
// The file name with its extension, without its folder.
std::string fileNameOf(const std::string& path);
// The folder part, with its trailing separator; empty when there is none.
std::string folderOf(const std::string& path);
// True when the path holds a separator.
bool hasFolder(const std::string& path);
// The path unchanged: there are no short names on this system.
std::string shortPathName(const std::string& path);
// The absolute path with each part spelled as the file system stores it,
// found without regard to case; the path unchanged when a part cannot be
// found or the current folder cannot be read. Empty stays empty.
std::string diskCasePath(const std::string& path);
// The current folder, whatever its length; empty when it cannot be read.
std::string currentFolder();
// Whether two texts are equal without regard to ASCII case.
bool equalsNoCase(const std::string& a, const std::string& b);
// Whether `text` begins with `prefix` without regard to ASCII case.
bool startsWithNoCase(const std::string& text, const std::string& prefix);
