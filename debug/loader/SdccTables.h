// What an sdcc program's OMF file leaves out of the debug tables, added after
// its load: the types of its variables, code tables and 16-bit SFRs, and its
// bit variables from the modules' relocated listings.
#pragma once

#include <string>
#include <vector>

class TTableHolder;

// True when the loaded tables are an sdcc program's: its linker adds the
// module OTHER_SDCC_STUFF.
bool IsSdccTables(const TTableHolder& holder);

// For an sdcc program (the file `program`): its variables and code tables
// (symbols the OMF file gives as bytes) take the types its debug file
// PROGRAM.cdb gives them (integers, floats, pointers, arrays, structs and
// unions), and a code symbol that starts no procedure and that the debug
// file does not type is a byte symbol, read from code memory as a data
// array is; a data symbol whose address is two SFR addresses (sdcc's
// `__sfr16 __at`, high byte's SFR in the high byte) becomes unsigned int;
// and each module's bit variables are added from MODULE.rst in the
// program's folder, and the bits of modules without a
// listing (library modules) from the program's map PROGRAM.map and the
// objects it names. A listing, map or debug file that is missing adds
// nothing; one that is bad, or a listing or map of another build (a code
// label at another address than the program's), adds nothing and gives a
// line in `notes` ("emu_bits.rst: line 4: ...").
void SupplementSdccTables(TTableHolder& holder, const std::string& program, std::vector<std::string>& notes);
