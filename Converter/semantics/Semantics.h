// The EC++ semantic stage: types, object information, scopes and lookup,
// the declaration record, the semantic pass with its context, tree
// copying, and the end of a translation unit. The one header outsiders
// include.
#pragma once

#include "Converter/semantics/DeclInfo.h"
#include "Converter/semantics/Match.h"
#include "Converter/semantics/ObjectDeclarations.h"
#include "Converter/semantics/Objects.h"
#include "Converter/semantics/Overload.h"
#include "Converter/semantics/PrimitiveTypes.h"
#include "Converter/semantics/ResolveRequest.h"
#include "Converter/semantics/Scope.h"
#include "Converter/semantics/SemContext.h"
#include "Converter/semantics/SemanticKinds.h"
#include "Converter/semantics/Translation.h"
#include "Converter/semantics/TypeInfo.h"
