// One parse of a preprocessed EC++ source: begin (sink, file name,
// descriptor), parse, end. begin resets everything a parse reads (token
// buffer, lookahead driver, declaration contexts, token position, private
// name numbering), so that every file parses as it would alone in a fresh
// process, whatever the file before it left open.
#pragma once

#include <string>

#include "Converter/frontend/Diag.h"
#include "Converter/frontend/TokenBuffer.h"
#include "Converter/frontend/TreeHolder.h"

// The parse sequence is a set of static members of CpppParser, the tree
// holder (TreeHolder.h):
// - begin (sink, file name, descriptor): prepares a parse of the named file
//   (descriptor < 0) or of an open descriptor (the preprocessor's pipe);
//   false when the input cannot be read, which is reported through the sink.
//   beginText prepares a parse of a text held in memory.
// - parse: runs the parser: 0 accepted (syntax errors absorbed by recovery
//   count as accepted), 1 abandoned.
// - end: leaves the two contexts begin entered.
// - ranOutOfMemory: memory ran out since begin (a syntax error it causes is
//   not reported: the parse is abandoned with "out of memory" instead).
// - parseFile, parseText: the whole sequence; the holder receives the root
//   only when the parse returned 0. They return the parse result (1 also
//   when the input could not be read).
// - tokenBuffer: the one token buffer, made on first use.
