// The translator tool: the first tool of every compilation. It starts no
// process: `run` calls TranslatorMain in the calling thread with a vector
// built like a command line, so a source name with blanks reaches it as one
// element, without added quotes. Element 0 is the module folder (the
// running program's folder) in double quotes, which TranslatorMain takes as
// the preprocessor's folder.
//
// The vector for one source: the quoted folder, the driver's fixed options,
// the source, "-out:" with the C file, "-zerol", "-O:" with the output
// folder. `run` appends the last two after the file's own arguments, so
// `clearArguments` removes them together.
#pragma once

#include <string>
#include <vector>

#include "Converter/driver/BackEndTool.h"

class TranslatorTool : public BackEndTool {
 public:
  // `moduleFolder` ends with a folder separator (platform::RunningProgramFolder).
  explicit TranslatorTool(const std::string& moduleFolder);

  // Appends the per-run arguments and returns TranslatorMain's result.
  int run() override;
  // Every code but 0 is a failure.
  bool isFailure(int code) override;
  // Appends the source name unchanged.
  void setInputFile(const std::string& file) override;
  // Appends "-out:" and the C file name.
  void setOutputFile(const std::string& file) override;

  // Appends every text in order (the link step's module names).
  void addArguments(const std::vector<std::string>& texts);
};
