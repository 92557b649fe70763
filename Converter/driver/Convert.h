// The compile entry points of libconvert.so: `Convert` runs one whole
// compilation described by an argument vector and returns its result code;
// `GetErrInfo` hands out the messages of that call as ErrMsg records.
//
// Result codes: 0 success (or nothing to do); 1 a translation failed; 2 a
// back-end compilation failed; 3 and 4 an exception ended a translator or
// compiler run; 5 translations and compilations failed; 6 and 7 the linker
// or librarian failed; 8 and 9 an exception ended their run; 12 the C51
// installation check failed; 13 an illegal directive or input file; -1 any
// other failure.
#pragma once

#include "Converter/ErrMsg.h"

#if defined(__GNUC__)
#define CONVERT_EXPORT __attribute__((visibility("default")))
#else
#define CONVERT_EXPORT
#endif

// Every call starts from the library's load state and empties the message
// list; the caller's strings are not changed. Not for overlapping calls.
extern "C" CONVERT_EXPORT int Convert(int argc, char** argv, bool fixLines);

// Copies at most `max` messages of the last Convert call, oldest first, into
// `records` and returns how many it wrote.
extern "C" CONVERT_EXPORT int GetErrInfo(ErrMsg* records, int max);

// The return of every process-wide state of the compiler's libraries to its
// load state, one reset per library (front end and its stages, preprocessor,
// translator settings, C names and listing, driver); Convert calls it first.
void resetCompilerLibraries();
