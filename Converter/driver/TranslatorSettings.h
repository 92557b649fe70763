// The translator's settings: one process-wide record that the options set
// and every stage of a run reads. Each field is either restored by
// resetRun() at the end of every run or kept for the rest of the process
// (the fields under "kept for the process"); the syntax-error flag is the
// front end's translationError, cleared after every source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TranslatorSettings {
  // --- progress and dumps ---
  bool verbose = false;         // "-verbose", any "--d" option
  int32_t dumpLevel = 0;        // "--d" options; bit 1 traces the semantic pass
  bool textDumps = false;       // "--dP": _parse.out, _parse_sem.out
  bool htmlDumps = false;       // "--dH": _parse.htm, _parse_sem.htm
  bool semanticPass = true;     // "--dS" turns it off

  // --- preprocessor ---
  bool preprocess = true;       // "-NOPREP" turns it off
  bool pipe = true;             // "-SAVEPP" turns it off (output kept in a ".i" file)
  bool threadMode = true;       // "-PREPSPAWN" turns it off (a separate process)
  bool preprocessorHelp = false;   // "-PH...": "--help" to the preprocessor, run alone
  bool preprocessorForce = false;  // "-PF...": run the preprocessor alone without sources
  std::string preprocessorFolder;  // folder of argument 0, or "-PREPDIR:"
  std::vector<std::string> includeFolders;  // "-I", in order
  std::vector<std::string> preprocessorOptions;  // "-D", "-U", "-P" forms, "--help", in order

  // --- outputs ---
  std::string diagnosticsFile;  // "-ERR:"; empty: standard output
  std::string outputFolder;     // "-O:", ends in a separator when set
  std::string cFileName;        // "-OUT:"
  bool cFileNameSet = false;    // "-OUT:" given (cleared unless exactly one source)
  bool symbolMap = false;       // "-SYM"
  bool browseFile = false;      // "-BCLASS"
  bool stripLines = false;      // "-STRIP"
  bool doubleBackslash = false; // "-LDS"
  bool lineInfoIncluded = true; // "-NODBGINC" turns it off
  bool zeroLineGenerated = false;  // "-ZEROL"
  int32_t optimisation = 0;     // bit 0 "-OPT:EIM", bits 0 and 1 "-OPT:SUUM"
  std::string statValue;        // the value after "-STAT"

  // --- listing ---
  int32_t listingMode = 0;      // 0 off, 1 the source, 2 with included files
  std::string listingFileName;  // "-LIST:"; serves the first source only

  // --- link mode ---
  std::string linkFileName;     // "-LLINK:", or "-LLIB:" name + "_lnk.c"
  std::string libraryName;      // "-LLIB:"
  std::vector<std::string> objectList;  // "-L:" names
  std::vector<std::string> sourceList;  // every argument not beginning with '-'

  bool illegalOption = false;   // set by reportIllegalOption

  // --- kept for the process ---
  bool noDummyLocations = false;   // "-NODUMMYLOC"
  bool hashPrefix = true;          // "-NHASHPRFX" turns it off
  bool rtxMain = false;            // "-KRTX"
  int32_t listingWidth = 79;       // "-LISTWIDTH:", 1 to 1024
  int32_t listingHeight = 22;      // "-LISTHEIGHT:", above 0
  bool listingEventDump = false;   // a dump level above 4
  int32_t linkListMode = 1;        // 1 the sources replace the objects, 3 they follow "-L:" names
  std::string memoryPoolStart = "0";   // set by the compile driver
  std::string memoryPoolLength = "0";  // set by the compile driver

  // Restores every field above the "kept for the process" heading.
  void resetRun();
};

// The process-wide settings.
TranslatorSettings& translatorSettings();
