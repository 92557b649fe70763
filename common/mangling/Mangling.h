// The chief header of the name-mangling library: the letter tables, the name
// encodings and the type codes, shared by the compiler and the demangler.
#pragma once

#include "common/mangling/ClassPath.h"
#include "common/mangling/CodeLetters.h"
#include "common/mangling/NameEncoders.h"
#include "common/mangling/TypeCodes.h"
