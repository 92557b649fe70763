// Services of the declaration stage that the declarators and names call.
#pragma once

#include <cstdint>

class CpppAst;

// An address in the special-function-register range 0x80 to 0xFF.
bool isSfrAddress(int32_t address);

