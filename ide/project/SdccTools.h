// The SDCC tool set (toolSet 1): the argument vectors of sdcc, sdas8051 and
// sdar made from exactly the project's SDCC settings (the compiler, linker,
// make, miscellaneous, optimisation and assembler pages), and the names of
// the files those tools write.
#pragma once

#include <string>
#include <vector>

#include "ide/project/CommonPrjSettings.h"

namespace ide {

// The compile options (OPTS) of every C source.
std::vector<std::string> SdccCompileOptions(const CCommonPrjSettings& s);

// sdcc's vector after the program for one C source: "-mmcs51", the step
// ("-c"; with the make rules "-E -o OBJDIR/N.i", "-S" or "-c"), OPTS,
// "-o OBJDIR/" and the source.
std::vector<std::string> SdccCompileArguments(const CCommonPrjSettings& s, const std::string& objectFolder,
                                              const std::string& source);

// sdas8051's vector for an assembler source, its object OBJDIR/N.rel.
std::vector<std::string> SdasArguments(const CCommonPrjSettings& s, const std::string& objectFolder,
                                       const std::string& source);

// The link: the model and stack of the compiler page, the linker page's
// values that differ from their defaults, --debug for OMF-51, --nostdlib,
// -L per library folder but the Keil one, -o PROJDIR/NAME.ihx, the objects
// and libraries. `errors` gets a line for each linker value that is no number.
std::vector<std::string> SdccLinkArguments(const CCommonPrjSettings& s, const std::string& projectFolder,
                                           const std::string& name, const std::vector<std::string>& inputs,
                                           std::vector<std::string>& errors);

// sdar's vector making OBJDIR/NAME.lib of the objects.
std::vector<std::string> SdarArguments(const std::string& objectFolder, const std::string& name,
                                       const std::vector<std::string>& objects);

// Every file sdcc's tools write for the sources (in the object folder) and
// for NAME (in the project folder).
std::vector<std::string> SdccToolFiles(const std::vector<std::string>& sources, const std::string& objectFolder,
                                       const std::string& projectFolder, const std::string& name);

// The words of a define or undefine setting, split at blanks and commas.
std::vector<std::string> SettingWords(const std::string& text);

// The folders of a ";" list, blanks trimmed, empty ones and `except`
// (compared without regard to case and a trailing separator) left out.
std::vector<std::string> FolderList(const std::string& list, const std::string& except);

}  // namespace ide
