// The response files of the Keil tools ("command.txt"): the controls of
// A51, C51, BL51 and LIB51 made from the project settings, each control
// followed by one blank, all on one line. The texts are formed here and
// written by the builder. A text taken from a setting is written as it
// stands, never used as a format. The writers trim the settings they
// trim in place, so the project keeps the trimmed text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ide/project/CommonPrjSettings.h"
#include "ide/project/WorkspaceTreeCore.h"

namespace ide {

// objectFolder: the build's one object folder, absolute, ending in a separator.
std::string A51CommandText(CCommonPrjSettings& s, const std::string& source, const std::string& objectFolder,
                           bool& listingWanted);
std::string C51CommandText(CCommonPrjSettings& s, const std::string& source, const std::string& objectFolder,
                           const EnvFolders& env, bool& listingWanted);

// The linker's and librarian's inputs: the object of each source in the
// object folder (as found there without regard to case), each library
// itself, then the EC++ link object when there is one.
struct LinkInputs {
  std::vector<std::string> files;  // in project order
  std::string linkObject;          // empty: none
};
// controlFileText: the linker input file's text when it is to be copied.
std::string BL51CommandText(CCommonPrjSettings& s, const LinkInputs& inputs, const std::string& output,
                            const std::optional<std::string>& controlFileText, bool& listingKept);
std::string LIB51CommandText(const LinkInputs& inputs, const std::string& library);

// The C51 optimisation control of a level and an emphasis, with its
// trailing blank; empty for the compiler's default.
std::string OptimizeControl(int level, int emphasis);

// The C51 misc controls without the words that begin with "-EC".
std::string WithoutEcDirectives(std::string controls);

// Blanks removed at both ends, in place; answers the text.
const std::string& TrimInPlace(std::string& text);

}  // namespace ide
