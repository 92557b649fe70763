// The message lines of the C51-family compilers' output as records of the
// translator's message list, so the caller's error records and summary
// count the back end's errors:
//   *** ERROR C141 IN LINE 7 OF MAIN.C: syntax error near '}'
//   *** WARNING C280 IN LINE 4 OF MAIN.C: 'x': unreferenced local variable
//   *** FATAL ERROR C318 IN LINE 1 OF MAIN.C: can't open file 'x.h'
// Errors and fatal errors give kind 1, warnings kind 0; the record holds the
// file and line of the message (none when the line names no position) and
// the whole line as its text. Output that holds "C500" anywhere gives one
// more error record holding the whole output.
#pragma once

#include <string_view>

#include "Converter/frontend/MessageList.h"

void addCompilerMessages(std::string_view output, MessageList& list);
