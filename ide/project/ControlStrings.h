// The control strings the Keil tool pages show: what the C51, A51 and BL51
// settings stand for on the compiler, the assembler and the linker, built
// from the option records; the ranges "Use Memory Layout from Target
// Dialog" takes from the target's off-chip areas; and the text a created
// linker input file gets. The A51 and BL51 builders trim the record texts
// they test, in the records themselves, as the pages do.
#pragma once

#include <string>
#include <utility>

#include "ide/project/CommonPrjSettings.h"

namespace ide {

// Leading and trailing blanks (only the blank character) removed.
std::string TrimBlanks(const std::string& text);
// Carriage returns and line feeds become blanks, so that a text stays one
// line in a control string, a command file and a project file.
std::string OneLine(std::string text);

// The compiler's string; `vectorText` is the C51 page's interrupt-vector text.
std::string BuildC51ControlString(const C51Options& c51, const std::string& vectorText,
                                  const TargetOptions& target, const OutputOptions& output,
                                  const ListingOptions& listing);
std::string BuildA51ControlString(A51Options& a51, const TargetOptions& target,
                                  const OutputOptions& output, const ListingOptions& listing);
std::string BuildBL51ControlString(BL51LocOptions& locate, BL51MiscOptions& misc,
                                   const TargetOptions& target, const OutputOptions& output,
                                   const ListingOptions& listing, const C51Options& c51);

// The code and xdata ranges of the target's three off-chip areas each
// ("0x0-0x7FFF,0x8000-0xBFFF").
std::pair<std::string, std::string> TargetLayoutRanges(const TargetOptions& target);

// The control string without its leading output clause (the TO item).
std::string LinkerInputText(const std::string& controlString, const std::string& executableName);

}  // namespace ide
