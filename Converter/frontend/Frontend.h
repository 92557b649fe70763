// The EC++ front end: support types (registry, names, positions, lists),
// the identifier table with the reserved words and token codes, the hash
// table base, the syntax-tree nodes with their kinds and the specifier
// singletons, the tree holder with its dumps, the diagnostics and the
// message catalogue. The one header outsiders include.
#pragma once

#include "Converter/frontend/Ast.h"
#include "Converter/frontend/Diag.h"
#include "Converter/frontend/Fault.h"
#include "Converter/frontend/HashTable.h"
#include "Converter/frontend/Ident.h"
#include "Converter/frontend/Library.h"
#include "Converter/frontend/MessageCatalogue.h"
#include "Converter/frontend/MessageList.h"
#include "Converter/frontend/Name.h"
#include "Converter/frontend/NodeKinds.h"
#include "Converter/frontend/Nodes.h"
#include "Converter/frontend/Position.h"
#include "Converter/frontend/RefList.h"
#include "Converter/frontend/Specifiers.h"
#include "Converter/frontend/TokenCodes.h"
#include "Converter/frontend/Tracked.h"
#include "Converter/frontend/TreeHolder.h"
