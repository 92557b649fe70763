// libFuzzer target: any bytes as an argument vector (elements separated by
// NUL bytes) given to the compile driver's construction: the back-end
// choice, the directive table, the post-pass, the inputs and the name and
// output checks. Nothing is run. The registry store points at a missing
// file, so a vector that passes the directives ends in the installation
// check; every other way out must be an illegal-option exception, and the
// tools must be released afterwards.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Converter/driver/Converter.h"
#include "Converter/driver/CppException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    ::setenv("NORVANE_REGISTRY", "/nonexistent/norvane-fuzz/registry.ini", 1);
    return true;
  }();
  (void)once;
  std::vector<std::string> texts = {"quillon"};
  std::string current;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      texts.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  texts.push_back(current);
  // Usage text and warnings go nowhere.
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  try {
    Converter driver(static_cast<int>(argv.size()), argv.data(), false);
    __builtin_trap();  // the installation check cannot pass
  } catch (const CppComp::CppSecurityException&) {
  } catch (const CppComp::CppInvalidArgumentException&) {
  }
  if (theTranslator || theCompiler || theLinker || theLibrarian) __builtin_trap();
  keepIntermediateFiles = false;
  return 0;
}
