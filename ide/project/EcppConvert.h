// EC++ sources through the compiler library's entry point `Convert`: the
// argument vectors of one EC++ compile and of the EC++ link object's
// prelink, formed from the project settings as a command-line compiler
// would get them, and the call itself, with libconvert.so loaded for the
// call and unloaded after it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Converter/ErrMsg.h"
#include "ide/project/CommonPrjSettings.h"
#include "ide/project/WorkspaceTreeCore.h"

namespace ide {

struct EcppVectorInput {
  std::string objectFolder;  // absolute, ending in a separator
  EnvFolders env;            // the Binaries and Include folders
  double c51Version = 0;     // the first three characters of the version text as a number
};

// The C51 version as the builder compares it: "6.23" gives 6.2.
double C51VersionNumber(const std::string& versionText);

// The vectors; nothing when c51.exe is not in the Binaries folder (the
// caller shows its warning). Neither has an entry limit.
std::optional<std::vector<std::string>> CompileEcppVector(CCommonPrjSettings& s, const EcppVectorInput& in,
                                                          const std::string& source);
std::optional<std::vector<std::string>> PrelinkEcppVector(CCommonPrjSettings& s, const EcppVectorInput& in,
                                                          const std::vector<std::string>& ecppInputs);

// The misc controls as the vector's entries (translator directives and
// back-end controls).
std::vector<std::string> MiscControlEntries(const std::string& miscControls);

// Loads the library at `libraryPath`, calls Convert (count, vector, false)
// and GetErrInfo, and unloads. On a library or entry point that cannot be
// had, `failure` gets the message and the result is 0 with no records.
int CallConvert(const std::string& libraryPath, const std::vector<std::string>& vector,
                std::vector<ErrMsg>& records, std::string& failure);

// The file of `name` in `folder` found without regard to case; empty when none.
std::string FindNoCase(const std::string& folder, const std::string& name);

}  // namespace ide
