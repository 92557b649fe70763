// The translator's option parser, the splitting of argument files and
// environment values, the illegal-option report and the usage text.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// Handles arguments[first..]: sources go to the source list, options set the
// process-wide settings (TranslatorSettings.h). Unknown options are reported
// with reportIllegalOption and parsing goes on.
void parseTranslatorOptions(const std::vector<std::string>& arguments, size_t first);

// "Illegal option `TEXT'" and a newline on the error stream; sets the
// illegal-option flag.
void reportIllegalOption(const std::string& text);

// Splits a stream into arguments: blanks, tabs, CR and LF separate them; a
// double quote ends the text before it, and the text up to the next quote
// is one argument, blanks included. An argument still open at the end (an
// unmatched quote) is reported with reportIllegalOption. Returns 0.
int readArgumentFile(std::istream& in, std::vector<std::string>& arguments);

// The usage text on standard output.
void printTranslatorUsage();

// The most that "-AF" and "-AE" nest; a deeper one (a file naming itself)
// is an illegal option.
constexpr int kArgumentFileDepth = 8;
