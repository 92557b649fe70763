// The code addresses a program's debug tables name as instruction starts.
#pragma once

#include <cstdint>
#include <vector>

class TSymbolTable;
class TLineTable;

// The first instructions of the functions (procedure scopes) and the
// addresses of the line records, in code bank 0; each list sorted, without
// repeats. Either table may be null.
void KnownCodeStarts(const TSymbolTable* symbols, const TLineTable* lines, std::vector<uint32_t>& functions,
                     std::vector<uint32_t>& lineStarts);
