// Codes shared by the OMF-51 reader and the 2500AD reader, whose format is
// built on the OMF record frame: symbol usage spaces, pointer space codes and
// the predefined types of the low type indexes.
#pragma once

#include <cstdint>

#include "common/DebugRecords.h"

namespace omf {

inline constexpr uint16_t kFirstTypeIndex = 32;  // first index of a user type

// Space of a symbol's usage code; false for codes above 5.
inline bool UsageSpace(unsigned usage, LOCATE& space) {
  constexpr LOCATE kSpaces[] = {LOC_CODE, LOC_XDATA, LOC_DATA, LOC_IDATA, LOC_BIT, LOC_NUMBER};
  if (usage > 5) return false;
  space = kSpaces[usage];
  return true;
}

// Space of a pointer's space code; codes 6 to 23 name none and are taken as
// generic, 24 and above as code.
inline LOCATE PointerSpace(uint8_t code) {
  constexpr LOCATE kSpaces[] = {LOC_NONE, LOC_IDATA, LOC_XDATA, LOC_PDATA, LOC_DEFDATA, LOC_CODE};
  if (code <= 5) return kSpaces[code];
  return code >= 24 ? LOC_CODE : LOC_NONE;
}

// The predefined type of a type index below 13.
inline constexpr TYPE kIndexTypes[] = {T_UNTYPED, T_BIT, T_CHAR, T_UCHAR, T_INT, T_UINT, T_LONG,
                                       T_ULONG, T_FLOAT_HOST, T_DOUBLE_HOST, T_CODELABEL, T_VOID, T_FLOAT};

}  // namespace omf
