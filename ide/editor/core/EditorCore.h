// The editor's core (subsystem 16, plain C++ without Qt): the text buffer
// with its undo history and atomic load and save, the regular
// expressions, and the plain search of the text view's find
// with the unescaping of search texts. Outsiders include only
// this header.
#pragma once

#include "ide/editor/core/FindText.h"
#include "ide/editor/core/RegExp.h"
#include "ide/editor/core/TextBuffer.h"
