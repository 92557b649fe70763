// The host back end: the machine's C compiler "cc", archiver "ar" and "cc"
// again as the linker, so translated EC++ programs are built and run on this
// computer. Every file name and folder is one element of the vector, without
// quotes: no command line is parsed on the way to the program.
//
// Compiler vector for a translated source: the program, the fixed options
// ("-Ifolder", "-Ddefinition", "-Uname"), "-x" "c" and the source (so a file
// named B.C is compiled as C), "-o" and the object, "-std=c89", "-c". A user's
// C file gets no "-std=c89".
#pragma once

#include <string>
#include <vector>

#include "Converter/driver/BackEndTool.h"
#include "Converter/driver/LinkTools.h"

class VC60Compiler : public CompilerTool {
 public:
  explicit VC60Compiler(const std::string& searchFolder);

  int run() override;
  bool isFailure(int code) override;
  void setInputFile(const std::string& file) override;
  void setOutputFile(const std::string& file) override;
  void addIncludeDir(const std::string& folder) override;
  void addDefine(const std::string& definition) override;
  void addUndefine(const std::string& name) override;
  std::string defaultOutputExtension() override;
};

// What the translator's preprocessor needs to read the host's standard
// headers, asked of the host C compiler at `ccPath`: its folders of
// "#include <...>" in its search order ("cc -E -v"), and the definitions
// that name the machine ("cc -dM -E -std=c89": __x86_64__, __linux__ and the
// like, which choose the headers' machine parts; none that claims the GNU
// dialect, so the headers keep to their plain forms; __STRICT_ANSI__, so
// they declare the C89 library the translated C is compiled against), with
// "wchar_t" defined as the compiler's wide-character type (the C headers
// use it; C++ reserves the word, so <stddef.h> does not declare it) and
// "__builtin_va_list" given a type the translator knows. Empty when the
// compiler cannot be run.
std::vector<std::string> hostIncludeFolders(const std::string& ccPath);
std::vector<std::string> hostMachineDefinitions(const std::string& ccPath);

// "ar rcs library inputs..."; an old archive of that name is removed first,
// so a rebuilt library never keeps members of an earlier build.
class VC60Librarian : public LibrarianTool {
 public:
  explicit VC60Librarian(const std::string& searchFolder);

  int run() override;
  bool isFailure(int code) override;
};

// "cc -Wl,--start-group inputs... -Wl,--end-group -o program": the inputs
// in a group, so a library may stand before the objects that need it.
class VC60Linker : public LinkerTool {
 public:
  explicit VC60Linker(const std::string& searchFolder);

  int run() override;
  bool isFailure(int code) override;
};
