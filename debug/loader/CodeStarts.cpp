/*
 * Walks the symbol table's procedure list and the line table's address chain, appends the
 * addresses that pass to the caller's vectors, then puts both in order.
 */
#include "debug/loader/CodeStarts.h"

#include <algorithm>

#include "debug/loader/LineTable.h"
#include "debug/loader/SymbolTable.h"

void KnownCodeStarts(const TSymbolTable* symbols, const TLineTable* lines, std::vector<uint32_t>& functions,
                     std::vector<uint32_t>& lineStarts) {
  if (symbols != nullptr)
    for (const ListAddr* a = symbols->ProcList(); a != nullptr; a = a->next)
      if (a->scope->scopeKind == SK_PROCEDURE && (a->scope->start >> 16) == 0) functions.push_back(a->scope->start);
  // Bits 16 and up must be zero: 0xFFFF is kept, 0x10000 is dropped.
  if (lines != nullptr)
    for (const TLineElement* line = lines->head_line_address; line != nullptr; line = line->nextAddress)
      if ((line->address >> 16) == 0) lineStarts.push_back(line->address);
  // Neither vector is cleared first, so earlier entries are sorted in too; unique drops only equal
  // neighbours and needs the sort before it.
  for (std::vector<uint32_t>* starts : {&functions, &lineStarts}) {
    std::sort(starts->begin(), starts->end());
    starts->erase(std::unique(starts->begin(), starts->end()), starts->end());
  }
}
