// One parse of a preprocessed EC++ source: begin (sink, file name,
// descriptor), parse, end. begin resets everything a parse reads (token
// buffer, lookahead driver, declaration contexts, token position, private
// name numbering), so that every file parses as it would alone in a fresh
// process, whatever the file before it left open.
#pragma once

#include <string>

#include "Converter/frontend/Diag.h"
#include "Converter/frontend/TreeHolder.h"

class CpppTokenBuffer;

namespace CpppFrontParser {

// Prepares a parse of the named file (descriptor < 0) or of an open
// descriptor (the preprocessor's pipe). False when the input cannot be
// read; the failure is reported through the sink.
bool begin(CpppDiagSink sink, const char* fileName, int descriptor);
// Prepares a parse of a text held in memory.
void beginText(CpppDiagSink sink, const std::string& text, const char* fileName);
// Runs the parser: 0 accepted (syntax errors absorbed by recovery count as
// accepted), 1 abandoned.
int parse();
void end();

// The whole sequence: the holder receives the root only when the parse
// returned 0. Returns the parse result (1 also when the input could not be
// read).
int parseFile(CpppParser& holder, CpppDiagSink sink, const char* fileName, int descriptor = -1);
int parseText(CpppParser& holder, CpppDiagSink sink, const std::string& text, const char* fileName);

CpppTokenBuffer& tokenBuffer();

}  // namespace CpppFrontParser
