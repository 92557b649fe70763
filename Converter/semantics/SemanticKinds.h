// The kind table of the semantic stage's node classes (types, objects,
// scopes, type lists), in the form of the front end's table; their makers
// are null (only their own constructors make them).
#pragma once

#include "Converter/frontend/NodeKinds.h"

extern const CpppKindInfo cpppSemanticKindTable[];
extern const std::size_t cpppSemanticKindCount;
