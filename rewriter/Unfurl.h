// libunfurl.so: the absolute-file symbol rewriter. It rewrites an OMF-51
// absolute file that the linker made from generated C so that a debugger
// shows the EC++ program: symbol and procedure names demangled, source
// names and the source list pointing to the EC++ sources, line numbers
// mapped back through fix-line tables.
//
// Every form returns 1 on success and 0 when the file does not exist or a
// record cannot be read; an empty file gives 1. The replacing forms write
// the new file beside the input and rename it over the input only after a
// successful pass, so a failed rewrite leaves the input as it was.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "rewriter/FixLine.h"

// Plain pass; the result replaces the file.
int Rewrite(const char* path);
// Plain pass into outPath; the input file is not touched.
int Rewrite(const char* path, const char* outPath);
// Table pass with the caller's fix-line tables; the result replaces the file.
int Rewrite(const char* path, std::list<CFixLine>* fixLines);
// Flag 0: plain pass; any other value: module-file pass. Replaces the file.
int Rewrite(const char* path, int flag);
// The caller's names join the known names first; then as the previous form.
int Rewrite(const char* path, int flag, std::vector<std::string>& names);
// 1 when a file exists at path, 0 otherwise; nothing else.
int FixLines(char* path);
