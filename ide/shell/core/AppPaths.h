// Names the application derives from paths: project files, the temporary
// twins of documents, the installation's folders and the help file.
#pragma once

#include <string>

namespace ide {

// ".uv2" or ".prj", without regard to case.
bool IsProjectFile(const std::string& path);
// "/p/main.c" gives "/p/main__temp.c"; a name without extension gets "__temp" at its end.
std::string TempCopyName(const std::string& path);
// The inverse: "__temp" taken from the end of the file name; empty when absent.
std::string OriginalOfTempCopy(const std::string& tempPath);
// The parent of the program's folder, with a trailing '/': "/opt/w/bin/wrenfield"
// gives "/opt/w/"; empty for an empty program path.
std::string InstallFolderOf(const std::string& programPath);
// That folder plus "Include" or "Lib".
std::string StdDirectoryOf(const std::string& programPath, bool include);
// That folder plus "Help/Wrenfield.hlp".
std::string HelpFilePathOf(const std::string& programPath);
// True for ".cpp", ".c", ".a51", without regard to case.
bool IsCompilableName(const std::string& name);

}  // namespace ide
