// What sdcc's linker leaves about where it put the bits of modules that have
// no listing (library modules): the map file PROGRAM.map names the object
// files and library members linked, in link order, and the start and length
// of the bit area BSEG; each object file (NAME.rel, also a member of an
// sdar library, an ar archive) gives its part of BSEG and the offsets of its
// bit symbols in that part. The linker places the modules' parts one after
// the other in link order, so a module's bits lie at the area's start plus
// the parts before it plus their offsets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "debug/loader/SdccListing.h"

struct LinkedObject {
  std::string file;    // as the map names it: an object file, or the library of `member`
  std::string member;  // the library member ("work.rel"); empty for an object file
};

struct SdccLinkMap {
  std::vector<LinkedObject> objects;    // in link order
  bool hasBitArea = false;              // the map gives s_BSEG and l_BSEG
  uint32_t bitStart = 0;                // s_BSEG
  uint32_t bitLength = 0;               // l_BSEG, in bits
  std::vector<ListedLabel> codeLabels;  // globals _NAME of code areas, with the linked address
};

// Reads a linker map ("Hexadecimal" radix). False, with error "line N: ...",
// for a text that is no sdcc map or a list entry out of its form. Linear in
// the text.
bool ReadSdccMap(std::string_view text, SdccLinkMap& out, std::string& error);

struct ObjectBit {
  std::string symbol;  // as the object file names it: "G$busy$0_0$0", "_busy"
  uint32_t offset;     // in the module's part of BSEG
};

struct SdccObjectBits {
  std::string module;            // of the M line; empty without one (an assembler module)
  uint32_t bitSize = 0;          // the module's part of BSEG
  std::vector<ObjectBit> bits;   // the symbols it defines in BSEG, in file order
};

// Reads an object file of sdcc's assembler (first line XL2, XH3, DL4, QH2,
// ...: the radix of its numbers). False, with error "line N: ...", for a
// text that is no object file or whose area or symbol lines are out of
// form.
bool ReadSdccObject(std::string_view text, SdccObjectBits& out, std::string& error);

// The member `name` of an ar archive (sdar's libraries; GNU ar's long-name
// table and trailing '/' understood), as a view into `archive`. False, with
// error, when the archive is broken or holds no such member.
bool ArchiveMember(std::string_view archive, std::string_view name, std::string_view& member, std::string& error);
