// quillon, the console compiler: completes its arguments with the Keil
// installation's folder and the directives the installed C51 needs, calls
// Convert once, counts the error and warning records and prints the summary
// line. The exit code is Convert's result; a run that compiles nothing
// because of a fault ends with a nonzero code, "-h" with 0. A first argument
// beginning with '@' runs the options-file mode instead (OptionsFile.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Converter/ErrMsg.h"

// The whole program; returns the exit code.
int commandLineMain(int argc, char** argv);

// The Keil root folder of the registry; nothing when it is not there.
std::optional<std::string> readKeilRoot();

// The vector for Convert: the arguments without "-CCPREPRINT", "-CCPP" and
// "-CCSRC", then "-SAVEPP" (once, for a removed "-CCPREPRINT" or "-CCPP"),
// "-NOHASH" (no C source), "-FIRSTPATH:" + `binFolder` (none given) and
// "-CCNOPREPROCESS" (no C source, C51 6.2 or later, back end Keil C51 or
// RC51). `c51Version` is major * 10 + the first minor digit (62 for 6.23).
std::vector<std::string> rewriteArguments(const std::vector<std::string>& arguments, bool firstPathGiven,
                                          int c51Version, const std::string& binFolder);

// The C51 version of a product version text: major * 10 + the first digit
// after the dot; 0 when the text does not start with a number.
int c51VersionOf(const std::string& productVersion);

// Adds each record of kind 1 to `errors` and of kind 0 to `warnings`.
void countMessages(const ErrMsg* records, int count, int& errors, int& warnings);

// The program's usage text on standard output.
void printCommandLineUsage();
