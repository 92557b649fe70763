// The six SDCC option pages without their widgets: the compiler, linker,
// make, miscellaneous, optimization and assembler settings of the current
// project, each a copy of its fields that opening fills and OK writes back,
// with the pages' enabling rules and the two command lines they show.
#pragma once

#include <string>

#include "ide/project/CommonPrjSettings.h"
#include "ide/project/PrjInfo.h"
#include "ide/shell/core/IPrompt.h"

namespace ide {

class CCompilerSettings {
 public:
  void OnInit(const CCommonPrjSettings& s);
  void OnOK(CCommonPrjSettings& s) const;
  // " --debug", " --stack-auto", " --nooverlay", " --model-large" as chosen.
  void BuildCommandLine();

  int model = 0, debug = 0, autoStack = 0, noOverlay = 0;
  std::string commandLine;
};

class CLinkerSettings {
 public:
  void OnInit(const CPrjInfo& project);
  // The output name must be a file name (no folder separator, not empty).
  bool Check(IPrompt& prompt) const;
  // The ten fields, and the output name through `CPrjInfo::SetOutputName`.
  void OnOK(CPrjInfo& project) const;
  // Checks the eight values in order; the first that is no number gives
  // its message, loses its last character and takes the focus (`focus`),
  // and the command line keeps its text. False then.
  bool BuildCommandLine(IPrompt& prompt);
  void Default();
  // The two values, each hexadecimal when it is a hexadecimal number and
  // decimal otherwise, are not equal.
  static bool DiffersFrom(const std::string& value, const std::string& defaultValue);

  int outputFormat = 0;  // 0 Intel HEX, 1 OMF51
  std::string outputName;
  std::string codeLoc, dataLoc, idataLoc, xramLoc, stackLoc, codeSize, iramSize, xramSize;
  std::string commandLine;
  int focus = 0;  // the id of the edit the last check put the focus on, 0 for none
  std::string projectStem;  // the project file name without its last four characters

 private:
  void BuildStoredLine();
  void Finish(std::string line);
};

class CMakeRules {
 public:
  void OnInit(const CCommonPrjSettings& s);
  void OnOK(CCommonPrjSettings& s) const;
  // The Output and Rules groups concern sdcc only.
  bool SdccGroupsEnabled() const { return toolSet == 1; }
  bool RulesEnabled() const { return SdccGroupsEnabled() && useRules != 0; }

  int outputKind = 1, useRules = 0, rule = 2, toolSet = 0;
};

class CMiscSettings {
 public:
  void OnInit(const CCommonPrjSettings& s);
  void OnOK(CCommonPrjSettings& s) const;
  // The box "&Use external file as command line" is never edited here; the
  // path and "&Browse..." are open while the stored box is checked. No
  // build reads the file.
  bool CommandFileEditable() const { return useCommandFile != 0; }
  // The filter of "&Browse...".
  static constexpr const char* kCommandFileFilter = "Text files(.txt)|*.txt|All files(*.*)|*.*||";

  std::string define, undefine;
  int floatReentrant = 0, intReentrant = 0, hidePedantic = 0;
  int ignoreDefaultInclude = 0, ignoreDefaultLibrary = 0;
  int useCommandFile = 0;
  std::string commandFile;
};

class COptimaSettings {
 public:
  void OnInit(const CCommonPrjSettings& s);
  void OnOK(CCommonPrjSettings& s) const;
  void EnableAll() { SetAll(1); }
  void DisableAll() { SetAll(0); }

  int globalCse = 0, loopInductions = 0, boundaryCheck = 0, loopInvariants = 0;
  int labels = 0, loopReversal = 0, initializedXdata = 0;

 private:
  void SetAll(int on);
};

class CAssemblySettings {
 public:
  void OnInit(const CCommonPrjSettings& s);
  void OnOK(CCommonPrjSettings& s) const;
  // Pagination and the radix follow the listing file.
  bool ListingOptionsEnabled() const { return listing != 0; }

  int debug = 0, listing = 0, object = 0, symbols = 0, undefinedGlobal = 0, userGlobal = 0;
  int noPagination = 0;
  int radix = 2;  // 0 decimal, 1 octal, 2 hexadecimal
};

}  // namespace ide
