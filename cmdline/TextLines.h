// Text helpers of the options-file mode: whole files read as lines (LF or
// CR LF, a line of any length, a last line with or without a line end),
// white space trimmed, and the Windows folder separator made '/'.
#pragma once

#include <string>
#include <vector>

// The lines of `path`, without their line ends; false when it cannot be
// opened.
bool readTextLines(const std::string& path, std::vector<std::string>& lines);

// A blank or a tab: what separates the tokens of an options line.
inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string trimmedLeft(const std::string& text);
std::string trimmed(const std::string& text);

// `text` with every '\' turned into '/'.
std::string withSlashes(std::string text);
