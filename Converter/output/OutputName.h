// The output-name assignment: a declaration receives its C name once. The
// first call keeps the identifier's text as the declared name, rebinds the
// identifier to a private entry whose text is the C name (its output text
// unchanged) and sets the assigned flag; later calls change nothing. Name
// nodes and the declared objects of the semantic stage (class, function and
// variable objects) all go through assignOutputNameOnce over their own
// fields, so the rule lives in one place.
#pragma once

#include <cstdint>

#include "Converter/frontend/Ident.h"
#include "Converter/frontend/Name.h"

// True when this call gave the name; false when one was given before.
// The C name comes by value and is released on return.
bool assignOutputNameOnce(CpppIdent& identifier, CpppName& declaredName, uint8_t& assigned, CpppName cName);
