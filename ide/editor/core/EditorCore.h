// The editor's core (subsystem 16, plain C++ without Qt): the text buffer
// with its undo history and atomic load and save, the regular
// expressions, and the plain search of the text view's find
// with the unescaping of search texts, the C colouring of the source view
// and the reader of the translator's class browse files. Outsiders include only
// this header.
#pragma once

#include "ide/editor/core/ClassInfoReader.h"
#include "ide/editor/core/ClassTree.h"
#include "ide/editor/core/FindText.h"
#include "ide/editor/core/RegExp.h"
#include "ide/editor/core/SyntaxColouring.h"
#include "ide/editor/core/TextBuffer.h"
