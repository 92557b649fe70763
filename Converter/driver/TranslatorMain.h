// The EC++ translator's entry: one run over an argument vector shaped like a
// program's (argument 0 the running program's folder in double quotes, then
// options and file names). In translation mode every source is preprocessed,
// parsed, passed through the semantic stage and written as C with its side
// outputs; in link mode ("-LLINK:" or "-LLIB:") the named files become the
// object list of the link object. Messages collect in the front end's
// message list, which a run does not empty (the caller does).
#pragma once

#include <string>
#include <vector>

class CpppParser;

// 0 when every source was translated (and in link and preprocessor-only
// mode), 1 when a source failed, -1 for an illegal option or no argument, -4
// for a listing file name with other than one source. An exception of the
// run leaves an error record and the settings restored, and is thrown on
// to the caller.
int TranslatorMain(int argc, char** argv);
int TranslatorMain(const std::vector<std::string>& arguments);
// The same run for a program that ends when it returns: the last source's
// tree and translation state are left standing for the system to take back
// with the process, so the caller must end it without the library's unload
// (std::_Exit). No later run may follow in the process.
int TranslatorMainEndingProcess(const std::vector<std::string>& arguments);

// The preprocessor folder: the folder of the path (double quotes removed),
// ending in a separator; empty when the path has none.
void setPreprocessorFolder(const std::string& programPath);

// The end of one source: releases the tree, clears the syntax-error flag,
// empties the name map.
void finishTranslationUnit(CpppParser& parser);

// The end of a run: the settings restored (TranslatorSettings::resetRun)
// and the listing reset with its mode 0.
void resetTranslatorState();
