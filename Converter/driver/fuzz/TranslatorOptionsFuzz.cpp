// libFuzzer target: any bytes as an argument file. The text is split and
// the arguments parsed as options into fresh settings; then every argument
// the split gave must be a non-empty text without a separator outside
// quotes' reach (no blank, tab, CR or LF unless a quote was in the input),
// and parsing the same arguments again must give the same sources. Argument
// files and environment values named inside are followed as the translator
// would (only regular files are read, at most eight levels deep).
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "Converter/driver/TranslatorOptions.h"
#include "Converter/driver/TranslatorSettings.h"
#include "Converter/driver/TranslatorStreams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::ostringstream sink;
  translatorStreams() = TranslatorStreams{&sink, &sink, &sink};
  std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
  std::vector<std::string> arguments;
  readArgumentFile(in, arguments);
  bool quoted = text.find('"') != std::string::npos;
  for (const std::string& argument : arguments) {
    if (argument.empty()) __builtin_trap();
    if (!quoted && argument.find_first_of(" \t\r\n") != std::string::npos) __builtin_trap();
  }
  translatorSettings() = TranslatorSettings();
  parseTranslatorOptions(arguments, 0);
  std::vector<std::string> sources = translatorSettings().sourceList;
  translatorSettings() = TranslatorSettings();
  parseTranslatorOptions(arguments, 0);
  if (translatorSettings().sourceList != sources) __builtin_trap();
  translatorSettings() = TranslatorSettings();
  sink.str("");
  return 0;
}
