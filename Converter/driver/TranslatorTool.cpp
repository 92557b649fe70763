// The translator tool over TranslatorMain.
#include "Converter/driver/TranslatorTool.h"

#include "Converter/driver/TranslatorMain.h"

TranslatorTool::TranslatorTool(const std::string& moduleFolder) {
  programName = "quillon.exe";
  programPath = moduleFolder + programName;
  arguments.push_back("\"" + moduleFolder + "\"");
}

int TranslatorTool::run() {
  addArgument("-zerol");
  addArgument("-O:" + outputDir);
  // TranslatorMain takes the vector as a program's main does; it does not
  // change the texts.
  std::vector<char*> argv;
  argv.reserve(arguments.size());
  for (std::string& argument : arguments) argv.push_back(argument.data());
  return TranslatorMain(static_cast<int>(argv.size()), argv.data());
}

bool TranslatorTool::isFailure(int code) { return code != 0; }

void TranslatorTool::setInputFile(const std::string& file) { addArgument(file); }

void TranslatorTool::setOutputFile(const std::string& file) { addArgument("-out:" + file); }

void TranslatorTool::addArguments(const std::vector<std::string>& texts) {
  for (const std::string& text : texts) addArgument(text);
}
