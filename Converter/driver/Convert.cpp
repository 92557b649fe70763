// `Convert` and `GetErrInfo`. Convert resets the libraries, installs the
// interrupt handler for the length of the call, runs the driver and turns
// every exception into a result code and a line on standard error.
#include "Converter/driver/Convert.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "Converter/CppLib/pp.h"
#include "Converter/driver/Converter.h"
#include "Converter/driver/CppException.h"
#include "Converter/driver/TranslatorMain.h"
#include "Converter/driver/TranslatorSettings.h"
#include "Converter/frontend/Library.h"
#include "Converter/output/CWriter.h"
#include "Converter/output/Naming.h"

namespace {

void writeError(const char* text) {
  std::fputs(text, stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace

void resetCompilerLibraries() {
  pp_reset();
  CpppLibrary::reload();
  translatorSettings() = TranslatorSettings{};
  resetTranslatorState();
  resetNamingState();
  resetOutputState();
  keepIntermediateFiles = false;
}

extern "C" int Convert(int argc, char** argv, bool fixLines) {
  // A null vector or element is taken as empty.
  std::vector<char*> arguments;
  static char empty[] = "";
  for (int i = 0; argv && i < argc; ++i) arguments.push_back(argv[i] ? argv[i] : empty);
  resetCompilerLibraries();
  Converter::installInterruptHandler();
  int result = -1;
  try {
    Converter driver(static_cast<int>(arguments.size()), arguments.data(), fixLines);
    result = driver.run();
  } catch (const CppComp::CppSecurityException& e) {
    writeError(e.what());
    result = 12;
  } catch (const CppComp::CppInvalidArgumentException& e) {
    writeError(e.what());
    result = 13;
  } catch (const std::exception& e) {
    writeError(e.what());
    result = -1;
  } catch (...) {
    writeError("unknown error");
    result = -1;
  }
  releaseTools();
  Converter::restoreInterruptHandler();
  return result;
}

extern "C" int GetErrInfo(ErrMsg* records, int max) { return cpppState().messages.copyOut(records, max); }
