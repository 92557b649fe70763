// The compile driver's construction and run: the back end's tools, the
// environment folders, the per-source loop (translate, compile), the link
// object and the link or library step, and the interrupt handler.
//
// A C file is written by the translator only where no file of the user's
// stands (checked before the translator runs), is compiled only after a
// successful translation, and is deleted after its compilation unless
// "--LEAVE_INTERMED_FILES--" was given.
#include "Converter/driver/Converter.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>

#include "Converter/driver/CXATools.h"
#include "Converter/driver/CppException.h"
#include "Converter/driver/DriverPaths.h"
#include "Converter/driver/EnvPathList.h"
#include "Converter/driver/HostTools.h"
#include "Converter/driver/KeilCheck.h"
#include "Converter/driver/KeilCompilers.h"
#include "Converter/driver/KeilLinkTools.h"
#include "Converter/driver/LinkTools.h"
#include "Converter/driver/ToolProcess.h"
#include "Converter/driver/TranslatorTool.h"
#include "Converter/frontend/Library.h"
#include "platform/ProgramPath.h"
#include "rewriter/Unfurl.h"

TranslatorTool* theTranslator = nullptr;
CompilerTool* theCompiler = nullptr;
LinkerTool* theLinker = nullptr;
LibrarianTool* theLibrarian = nullptr;
bool keepIntermediateFiles = false;

namespace {

struct sigaction previousInterrupt;  // the disposition before the call
bool interruptInstalled = false;

void writeError(const std::string& line) {
  std::fputs(line.c_str(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

void writeOutput(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// The text an exception of a tool run leaves on standard error.
void reportException(const std::exception_ptr& caught) {
  try {
    std::rethrow_exception(caught);
  } catch (const std::exception& e) {
    writeError(e.what());
  } catch (...) {
    writeError("unknown error");
  }
}

bool fileExists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

void removeFile(const std::string& path) { std::remove(path.c_str()); }

// An error of the driver's own: recorded, and printed on standard output
// as the translator prints its messages, so that the console shows why
// the call failed and not only its count.
void addErrorRecord(const std::string& file, const std::string& text) {
  cpppState().messages.add(1, file, 0, 0, text);
  cpppState().messages.back().shown = true;
  writeOutput(file + ": error : " + text);
}

// A tool run that failed without an error record of its own (the host
// compiler and linker print their messages only) gets one, so that the
// summary of the call counts every failure. `from` is the record count
// before the run.
void recordSilentFailure(size_t from, const std::string& file, const std::string& text) {
  const MessageList& messages = cpppState().messages;
  for (size_t i = from; i < messages.size(); ++i)
    if (messages[i].kind == 1) return;
  addErrorRecord(file, text);
}

}  // namespace

void releaseTools() {
  delete theTranslator;
  theTranslator = nullptr;
  delete theCompiler;
  theCompiler = nullptr;
  delete theLinker;
  theLinker = nullptr;
  delete theLibrarian;
  theLibrarian = nullptr;
}

bool writtenByTranslator(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto startsWith = [&](const char* prefix) { return text.rfind(prefix, 0) == 0; };
  // A translated source starts with an empty line and the line directive
  // of its line 1; a link object with the memory pool's declaration.
  if (startsWith("\n#line 1 ") || startsWith("extern int init_mempool(")) return true;
  // Without line directives (-STRIP) a translated source starts with the
  // prologue and defines its module's initialiser.
  const bool prologue = startsWith("typedef int bool;") || startsWith("#pragma src\n") ||
                        startsWith("extern void xdata *malloc(unsigned int size);");
  return prologue && text.find("void _2init_module_") != std::string::npos;
}

BackEnd chooseBackEnd(int argc, char** argv) {
  BackEnd chosen = BackEnd::keilC51;
  for (int i = 0; i < argc; ++i) {
    const std::string element = argv[i];
    if (equalsNoCase(element, "-BE:VC60")) chosen = BackEnd::host;
    else if (equalsNoCase(element, "-BE:KEILC51")) chosen = BackEnd::keilC51;
    else if (equalsNoCase(element, "-BE:RC51")) chosen = BackEnd::rc51;
    else if (equalsNoCase(element, "-BE:CXA")) chosen = BackEnd::cxa;
  }
  return chosen;
}

Converter::Converter(int argc, char** argv, bool fixLines) : fixLines(fixLines) {
  const std::string moduleFolder = platform::RunningProgramFolder();
  createTools(argc, argv, moduleFolder);
  try {
    parseDirectives(argc, argv);
  } catch (...) {
    releaseTools();
    throw;
  }
  if (backEnd == BackEnd::host) addHostHeaders();
  if (!checkKeilInstallation()) {
    releaseTools();
    throw CppComp::CppSecurityException();
  }
}

Converter::~Converter() { releaseTools(); }

void Converter::createTools(int argc, char** argv, const std::string& moduleFolder) {
  for (int i = 0; i < argc; ++i) {
    const std::string element = argv[i];
    if (element.empty() || element[0] != '-') continue;
    if ((startsWithNoCase(element, "-EXE:") && element.size() > 5) || equalsNoCase(element, "-LINK")) {
      if (makingLibrary) illegalOption(element + " coflicts with create library option '-LIB' or '-LIB:'");
      linking = true;
    } else if (startsWithNoCase(element, "-LIB:") && element.size() > 5) {
      if (linking) illegalOption(element + " coflicts with link option '-LINK' or 'EXE:'");
      makingLibrary = true;
    } else if (startsWithNoCase(element, "-FIRSTPATH:") && element.size() > 11) {
      firstPath = element.substr(11);
    } else if (equalsNoCase(element, "-LX")) {
      extendedLinker = true;
    } else if (equalsNoCase(element, "-LBX")) {
      extendedLibrarian = true;
    }
  }
  backEnd = chooseBackEnd(argc, argv);
  if (backEnd == BackEnd::cxa) makingLibrary = false;

  theTranslator = new TranslatorTool(moduleFolder);
  switch (backEnd) {
    case BackEnd::keilC51:
      theCompiler = new C51Compiler(firstPath);
      if (linking) theLinker = new KeilLinker(firstPath, extendedLinker);
      if (makingLibrary) theLibrarian = new KeilLibrarian(firstPath, extendedLibrarian);
      theTranslator->addArgument("-nodummyloc");
      if (!extendedLinker) theTranslator->addArgument("-nodbginc");
      break;
    case BackEnd::rc51:
      theCompiler = new RC51Compiler(firstPath);
      if (linking) theLinker = new RC51Linker(firstPath, true);
      if (makingLibrary) theLibrarian = new RC51Librarian(firstPath);
      theTranslator->addArgument("-lds");
      break;
    case BackEnd::cxa:
      theCompiler = new CXACompiler(firstPath);
      if (linking) theLinker = new CXALinker(firstPath, true);
      theTranslator->addArgument("-lds");
      break;
    case BackEnd::host:
      theCompiler = new VC60Compiler(firstPath);
      if (linking) theLinker = new VC60Linker(firstPath);
      if (makingLibrary) theLibrarian = new VC60Librarian(firstPath);
      theTranslator->addArgument("-lds");
      break;
  }
  applyEnvironment();
}

void Converter::applyEnvironment() {
  // Empty elements (";;", a leading ';') name no folder and are skipped.
  EnvPathList includes(includeVariable);
  for (std::string folder; includes.next(folder);) {
    if (!folder.empty()) theTranslator->addArgument("-I" + shortPathName(folder));
  }
  EnvPathList backEndIncludes(backEndIncludeVariable);
  for (std::string folder; backEndIncludes.next(folder);) {
    if (folder.empty()) continue;
    theTranslator->addArgument("-I" + shortPathName(folder));
    theCompiler->addIncludeDir(shortPathName(folder));
    includeFolders.push_back(shortPathName(folder));
  }
  if (theLinker) {
    if (const char* value = std::getenv(backEndLibraryVariable.c_str())) theLinker->addLibraryPath(value);
    if (const char* value = std::getenv(libraryVariable.c_str())) theLinker->addLibraryPath(value);
  }
}

// The host back end reads the host's standard headers: its C compiler's
// include folders come after the user's own, with the definitions that
// choose the headers' machine parts. The Keil back ends keep to the
// folders they are given.
void Converter::addHostHeaders() {
  const std::string& cc = theCompiler->getProgramPath();
  for (const std::string& definition : hostMachineDefinitions(cc)) theTranslator->addArgument("-D" + definition);
  for (const std::string& folder : hostIncludeFolders(cc)) theTranslator->addArgument("-I" + folder);
}

int Converter::run() {
  if (linking || makingLibrary) {
    int result = compileSources();
    if (result != 0) return result;
    result = buildLinkObject(linkObjectName);
    if (result != 0) return result;
    return linking ? link() : makeLibrary();
  }
  if (!libraryLinkObject && !moduleLinkObject) return compileSources();
  return buildLinkObject(linkObjectName);
}

std::string Converter::cFileFor(const std::string& source) const {
  return outputFolder + fileBaseName(source) + ".c";
}

std::string Converter::objectFor(const std::string& baseName) const {
  return objectNameGiven ? objectName : outputFolder + baseName + ".OBJ";
}

// Translates one EC++ source into `cFile`: 0 translated, 1 failed, 13 for
// an option the translator rejected, 3 when the run threw.
int Converter::translateSource(const std::string& source, const std::string& cFile) {
  if (fileExists(cFile) && !writtenByTranslator(cFile)) {
    addErrorRecord(source, "the file " + cFile +
                               " exists and was not written by the translator; it is left as it is "
                               "(-O: chooses another output folder)");
    return 1;
  }
  int code = 0;
  try {
    theTranslator->markFixedArguments();
    theTranslator->setInputFile(source);
    theTranslator->setOutputFile(cFile);
    code = theTranslator->run();
  } catch (...) {
    reportException(std::current_exception());
    return 3;
  }
  if (fixLines) FixLines(const_cast<char*>(cFile.c_str()));
  const bool failed = theTranslator->isFailure(code);
  theTranslator->clearArguments();
  if (!failed) return 0;
  // Whatever stands at the path now is an earlier run's output.
  if (!keepIntermediateFiles && writtenByTranslator(cFile)) removeFile(cFile);
  return code == -1 ? 13 : 1;
}

int Converter::compileSources() {
  int translationFailures = 0;
  int compileFailures = 0;
  for (const std::string& source : sources) {
    const std::string extension = fileExtension(source);
    std::string cFile;
    bool generated = false;
    if (equalsNoCase(extension, ".cpp")) {
      cFile = cFileFor(source);
      const int translated = translateSource(source, cFile);
      if (translated == 13 || translated == 3) return translated;
      if (translated != 0) {
        ++translationFailures;
        continue;
      }
      generated = true;
    } else if (equalsNoCase(extension, ".c")) {
      cFile = source;
    } else {
      writeError(source + " : invalid extension; file won't be compiled");
      continue;
    }
    const std::string object = objectFor(fileBaseName(source));
    try {
      theCompiler->markFixedArguments();
      theCompiler->setInputFile(cFile);
      theCompiler->setOutputFile(object);
      if (codeListing) theCompiler->setListing(fileBaseName(source), cFile);
      theCompiler->translatedSource = generated;
      if (theLinker) theLinker->addInputFile(object);
      else if (theLibrarian) theLibrarian->addInputFile(object);
      const size_t recordsBefore = cpppState().messages.size();
      const int code = theCompiler->run();
      if (generated && !keepIntermediateFiles) removeFile(cFile);
      if (theCompiler->isFailure(code)) {
        ++compileFailures;
        if (code == C51FamilyCompiler::kPipeFailure && dynamic_cast<C51FamilyCompiler*>(theCompiler))
          addErrorRecord(cFile, "the compiler was not started: its output pipe could not be made");
        recordSilentFailure(recordsBefore, cFile, "the compilation of " + cFile + " failed");
      }
      theCompiler->clearArguments();
    } catch (...) {
      if (generated) removeFile(cFile);
      reportException(std::current_exception());
      return 4;
    }
  }
  return combineResults(translationFailures, compileFailures);
}

int Converter::combineResults(int translationFailures, int compileFailures) {
  if (compileFailures > 0 && translationFailures > 0) return 5;
  if (compileFailures > 0) return 2;
  if (translationFailures > 0) return 1;
  return 0;
}

int Converter::buildLinkObject(const std::string& name) {
  if (!libraryLinkObject && !moduleLinkObject) return 0;
  if (linkModules.empty()) {
    writeOutput("input list empty; skipping create link " + name + " ...");
    return 0;
  }
  writeOutput("creating " + name + "_lnk.obj...");
  const std::string cFile = (hasFolder(name) ? std::string() : outputFolder) + name + "_lnk.c";
  const std::string option = libraryLinkObject ? "-Llib:" + name : "-Llink:" + name + "_lnk.c";
  const std::string object = pathWithoutExtension(cFile) + ".OBJ";
  if (fileExists(cFile) && !writtenByTranslator(cFile)) {
    addErrorRecord(cFile, "the file " + cFile +
                              " exists and was not written by the translator; it is left as it is "
                              "(-O: chooses another output folder)");
    return 1;
  }
  try {
    theTranslator->markFixedArguments();
    theTranslator->addArgument(option);
    theTranslator->addArguments(linkModules);
    const int code = theTranslator->run();
    if (fixLines) FixLines(const_cast<char*>(cFile.c_str()));
    const bool failed = theTranslator->isFailure(code);
    theTranslator->clearArguments();
    if (failed) return code == -1 ? 13 : 1;
  } catch (...) {
    reportException(std::current_exception());
    return 3;
  }
  try {
    theCompiler->markFixedArguments();
    theCompiler->setInputFile(cFile);
    theCompiler->setOutputFile(object);
    theCompiler->translatedSource = true;
    theCompiler->listingWanted = false;
    if (theLinker) theLinker->addInputFile(object);
    else if (theLibrarian) theLibrarian->addInputFile(object);
    const size_t recordsBefore = cpppState().messages.size();
    const int code = theCompiler->run();
    if (!keepIntermediateFiles) removeFile(cFile);
    const bool failed = theCompiler->isFailure(code);
    theCompiler->clearArguments();
    if (failed) recordSilentFailure(recordsBefore, cFile, "the compilation of " + cFile + " failed");
    return failed ? 2 : 0;
  } catch (...) {
    removeFile(cFile);
    reportException(std::current_exception());
    return 4;
  }
}

namespace {

// The one run of the linker or librarian: `failure` when it reports
// failure, `thrown` when it cannot be run.
int runLinkStep(LinkStepTool& tool, int failure, int thrown, const char* step) {
  try {
    const size_t recordsBefore = cpppState().messages.size();
    if (!tool.isFailure(tool.run())) return 0;
    recordSilentFailure(recordsBefore, tool.getOutputName(), std::string(step) + tool.getOutputName() + " failed");
    return failure;
  } catch (...) {
    reportException(std::current_exception());
    return thrown;
  }
}

}  // namespace

int Converter::link() { return runLinkStep(*theLinker, 6, 8, "the link of "); }

int Converter::makeLibrary() { return runLinkStep(*theLibrarian, 7, 9, "the making of the library "); }

void Converter::installInterruptHandler() {
  // A process started with the interrupt ignored (in the background, under
  // nohup) keeps ignoring it.
  struct sigaction current {};
  if (::sigaction(SIGINT, nullptr, &current) != 0) return;
  if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) return;
  struct sigaction ours {};
  ours.sa_handler = &Converter::onInterrupt;
  sigemptyset(&ours.sa_mask);
  ours.sa_flags = 0;
  if (::sigaction(SIGINT, &ours, &previousInterrupt) == 0) interruptInstalled = true;
}

void Converter::restoreInterruptHandler() {
  if (!interruptInstalled) return;
  ::sigaction(SIGINT, &previousInterrupt, nullptr);
  interruptInstalled = false;
}

// Only what a signal handler may do: write, end the tool's process group,
// put the earlier disposition back and raise the signal again for it.
void Converter::onInterrupt(int signal) {
  static const char kMessage[] = "Interrupted exception: Compilation aborted\n";
  [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, kMessage, sizeof kMessage - 1);
  tools::endRunningProgram();
  ::sigaction(SIGINT, &previousInterrupt, nullptr);
  interruptInstalled = false;
  ::raise(signal);
}
