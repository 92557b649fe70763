// Functions with C names through which components that know neither the
// classes nor the session objects (an expression evaluator, an inline
// assembler) ask about types, symbols, spaces and languages. They work on
// the target-access object and the type table registered with SetAccessPtr;
// without them every function fails (0, or -1 where -1 is the failure).
#pragma once

#include <cstdint>

#include "common/DebugRecords.h"
#include "debug/loader/TypeTable.h"

extern "C" {

// Formats and languages.
int RetVendorFormat();
int RetLangFormat();
int RetExprFormat();
int ImpIsLangC();
int ImpIsLangPLM();
int ImpIsLangASM();

// Type names and type ids.
int ImpCheckTypeName(short* flag, char* word, int enabled);
int ImpCheckUserTypeName(char* name, int enabled, unsigned short* id);
int ImpValidateTypeName(short* combined, short first, short second);
int ImpReturnTypeID(short* id, short flags);
int RetIntegerID();
int ImpRetTypeBit();
int ImpIsSymbolType(unsigned short id);
int IsTypeBit(unsigned short id);
int IsTypeInt(unsigned short id);
int IsTypeFloat(unsigned short id);
int IsTypeConst(unsigned short id);
int IsTypeUnsigned(unsigned short id);
int TypeSize(unsigned short id);
int IsComplexType(unsigned short id);
int IsPointerType(unsigned short id);
int ImpIsAddLabel(unsigned short id);
int FillTypeInfo(unsigned short id, TypeInfoStruct* info);
int FillStructElemInfo(unsigned short id, unsigned char n, StructElemStr* info);
int ImpRetStructElemNum(unsigned short id, char* name);
int ImpRetStructElemName(unsigned short id, void* buffer, int n);
int RetComplexNameTypeID(char* name, unsigned short* id);
int ImpRetArrayDim(unsigned short id, int n);
int ImpRetTypeName(unsigned short id, char* text);

// Symbols, values and lines. `place` is {address, space}.
int ImpRetIdentInfo(char* name, int* place, short* typeId, int local, unsigned short scopeId);
int ImpTakeIdentAddr(char* name, int* place);
int ImpRetBitValue(unsigned char bit, uint32_t address, LOCATE space, int* value, int* error);
int ImpAcceptBitValue(uint32_t address, LOCATE space, int* value, int* error);
int ImpAcceptValue(unsigned short id, uint32_t address, LOCATE space, ValueUnion* value, int* error);
int ImpAcceptAddress(unsigned short id, unsigned char depth, uint32_t address, LOCATE space, ValueUnion* value,
                     int* error);
int ImpRetModuleId(char* name, int* id);
int ImpRetProcId(char* name, int scopeId, int* id);
int ImpRetModuleLine(AddressInfo* where, uint32_t line, short* typeId, int useGivenModule, int moduleId);
int ImpRetBitAddress(LOCATE space, uint32_t address, uint32_t bit, LOCATE* bitSpace, uint32_t* bitAddress);

// Memory spaces and banks.
int ImpRetSpaceID(char letter);
int ImpRetSpaceName(LOCATE space);
int ImpRetSpaceSize(LOCATE space);
int ImpRetSpaceType(LOCATE space);
int ImpValidCodeSpace(char letter);
int ImpRetCodeDumpID();
int ImpIsSpaceOnTheFly(LOCATE space);
int ImpIsBankingValid();
int ImpValidSegNum(unsigned bank);
unsigned ImpConv2PhAddr(unsigned bank, unsigned address);

// Two names of one function that answers 0.
int ImpRetPointToSpace();
int RetTypeWithAttr();

}  // extern "C"
