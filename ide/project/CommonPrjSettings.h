// The project's tool settings: the SDCC fields with their fixed-size archive
// image, the folder lists, and the seven option records of the Keil tool
// chain that the µVision2 project files carry.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ide/project/Archive.h"

namespace ide {

struct TargetOptions {
  std::uint32_t xtalMHz = 0;   // crystal, whole MHz
  int memoryModel = 0;         // 0 small, 1 compact, 2 large
  int codeRomSize = 0;         // 0 small, 1 compact, 2 large
  int operatingSystem = 0;     // 0 none, 1 RTX-51 Tiny, 2 RTX-51 Full
  int useOnChipRom = 0;
  int useMultipleDptr = 0;
  int useOnChipXram = 0;
  int codeBanking = 0;
  std::string banks;           // "2" .. "32"
  std::string bankAreaStart, bankAreaEnd;
  int farMemory = 0;
  int saveAddressExtSfr = 0;
  std::string eprom1Size, eprom2Size, eprom3Size;
  std::string eprom1Start, eprom2Start, eprom3Start;
  std::string xram1Size, xram2Size, xram3Size;
  std::string xram1Start, xram2Start, xram3Start;
  bool operator==(const TargetOptions&) const = default;
};

struct OutputOptions {
  std::string executableName;
  int createLibrary = 0;       // 0 executable, 1 library
  std::string hexFormat;
  int debugInfo = 0;
  int browseInfo = 0;
  int createHex = 0;
  std::string objectFolder;
  bool operator==(const OutputOptions&) const = default;
};

struct ListingOptions {
  int pageLength = 0, pageWidth = 0;
  int asmListing = 0, cListing = 0, linkerListing = 0;
  int linkMemoryMap = 0, linkPublicSymbols = 0, linkLocalSymbols = 0, linkLineNumbers = 0;
  int linkCommentRecords = 0, linkCrossReference = 0, linkGeneratedSymbols = 0;
  int linkLibrarySymbols = 0;
  int asmConditional = 0, asmSymbols = 0;
  int asmMacros = 0;           // 0 final, 1 first level, 2 all expansions
  int asmCrossReference = 0, asmTabSpace = 0;
  int cAssemblyCode = 0, cConditional = 0, cSymbols = 0, cIncludeFiles = 0;
  int preprocessorListing = 0;
  std::string listingFolder;
  bool operator==(const ListingOptions&) const = default;
};

struct C51Options {
  std::string define, undefine;
  int optimizeLevel = 0;       // 8 and 10: the compiler's default
  int optimizeEmphasis = 0;    // 0 size, 1 speed, 2 default
  int warningLevel = 0;        // 3 default
  int globalRegisterColoring = 0;
  int noAbsoluteRegisters = 0;
  std::uint32_t interruptVectorAddress = 0;
  int floatFuzzy = 0;          // 3 and 8: the default
  int keepVariableOrder = 0;
  int ansiIntegerPromotion = 0;
  std::string includePaths, miscControls, controlString;
  int interruptVectors = 0;
  bool operator==(const C51Options&) const = default;
};

struct A51Options {
  int standardMacros = 0, mplMacros = 0, defineSfrNames = 0;
  std::string setSymbols, resetSymbols, includePaths, miscControls, controlString;
  bool operator==(const A51Options&) const = default;
};

struct BL51LocOptions {
  std::string codeRange, xdataRange;
  int useTargetLayout = 0;
  std::string codeSegments, precedeSegments, xdataSegments, bitSegments, dataSegments;
  std::string idataSegments, stackSegments, pdataBase, bitBase, dataBase, idataBase;
  std::string controlString;
  bool operator==(const BL51LocOptions&) const = default;
};

struct BL51MiscOptions {
  std::string disableWarnings;
  int useControlFile = 0;      // link with the linker input file
  std::string overlay, miscControls, controlString, controlFile;
  bool operator==(const BL51MiscOptions&) const = default;
};

class CCommonPrjSettings {
 public:
  static constexpr std::size_t kTextSize = 1024;  // each image text, terminator included

  // The IDE's own Include and Lib folders (CIdeApp::GetStdDirectory).
  explicit CCommonPrjSettings(std::string stdInclude = {}, std::string stdLib = {});

  void Reset();
  void SetKeilDirectories(const std::string& root);
  void RemoveStdDirectory(std::string& list, bool include) const;
  void SyncImage(bool loading);
  void Serialize(CArchiveWriter& ar);
  // Loading: false (and nothing changed) when the archive is short or damaged.
  bool Serialize(CArchiveReader& ar);

  // The folders of the environment's Directories page.
  std::string GetIncludeDirs() const { return includeDirs; }
  std::string GetLibraryDirs() const { return libraryDirs; }
  std::string GetSourceDirs() const { return extraPath1; }
  std::string GetOutputLocation() const { return extraPath2; }
  std::string GetBinariesDirs() const { return keilBinDir; }
  std::string GetRegFileDirs() const { return keilIncDir; }
  void SetIncludeDirs(std::string s) { includeDirs = std::move(s); }
  void SetLibraryDirs(std::string s) { libraryDirs = std::move(s); }
  void SetOutputLocation(std::string s) { extraPath2 = std::move(s); }
  const std::string& StdInclude() const { return stdInclude_; }
  const std::string& StdLib() const { return stdLib_; }

  // Archive image
  std::uint32_t imageFlags = 0;
  std::int32_t imageReserved = 0;
  std::array<std::int32_t, 20> imageValues{};
  std::array<std::string, 10> imageTexts{};  // each at most 1023 characters
  // SDCC optimisation and compiler switches
  int sdccOptGlobalCse = 0, sdccOptLoopInductions = 0, sdccOptBoundaryCheck = 0;
  int sdccOptLoopInvariants = 0, sdccOptLabels = 0, sdccOptLoopReversal = 0;
  int sdccOptInitializedXdata = 0, sdccSpareFlag = 0, sdccUseCommandFile = 0;
  int sdccFloatReentrant = 0, sdccIntReentrant = 0, sdccHidePedantic = 0;
  std::string sdccDefine, sdccUndefine, sdccCommandFile;
  int sdccIgnoreDefaultInclude = 0, sdccIgnoreDefaultLibrary = 0;
  int sdccOutputKind = 1;      // 0 library, 1 linker
  int sdccRule = 2;            // 0 preprocessor, 1 compile, 2 compile and assemble
  int sdccUseRules = 0;
  int toolSet = 0;             // 0 EC++ tools, 1 SDCC
  int sdccAutoStack = 0, sdccDebug = 1, sdccNoOverlay = 0;
  int sdccModel = 0;           // 0 small, 1 large
  std::string sdccCodeLoc = "0x0000", sdccDataLoc = "0x00", sdccIdataLoc = "0x80";
  std::string sdccStackLoc = "0x00", sdccXramLoc = "0x0000", sdccCodeSize = "0xFFFF";
  std::string sdccIramSize = "0xFF", sdccXramSize = "0xFFFF";
  std::string sdccOutputName;
  int sdccOutputFormat = 1;    // 0 Intel HEX, 1 OMF51
  // SDCC assembler
  int sdccAsmDebug = 0, sdccAsmListing = 1, sdccAsmObject = 1, sdccAsmSymbols = 0;
  int sdccAsmUndefinedGlobal = 1, sdccAsmUserGlobal = 1;
  int sdccAsmRadix = 2;        // 0 decimal, 1 octal, 2 hexadecimal
  int sdccAsmNoPagination = 1;
  // Folders
  std::string includeDirs, libraryDirs, extraPath1, extraPath2, keilBinDir, keilIncDir;
  // Keil tool chain
  TargetOptions target;
  OutputOptions output;
  ListingOptions listing;
  C51Options c51;
  A51Options a51;
  BL51LocOptions bl51Locate;
  BL51MiscOptions bl51Misc;

 private:
  std::string stdInclude_, stdLib_;
};

// Number functions of the option pages.
bool IsHexDigit(char c);
bool IsDigitChar(char c);
bool IsHexNumber(const std::string& text);
bool IsDecimalNumber(const std::string& text);
// Base 16 when the second character is "x" or "X", else 10; unsigned 32-bit,
// stopping at the first character that does not belong; 0 when nothing converts.
std::uint32_t ParseNumber(const std::string& text);
// Base 16 with an optional "0x" or "0X" prefix, stopping likewise.
std::uint32_t ParseHex(const std::string& text);

}  // namespace ide
