// The translator run and its per-source steps. The run itself goes on a
// thread with a large reserved stack (kRunStackSize, taken from the address
// space only as it is touched), so the later stages, whose walks follow the
// nesting of the source, meet tens of thousands of levels without a crash
// wherever the caller's thread came from.
//
// Every way out of a run passes through resetTranslatorState. A source
// fails (and gets no C file) when its preprocessor fails, when the parse or
// the semantic pass leaves an error (the front end's translationError, or
// an error flag on the root), when a stage it needs is not built, or when
// its C file cannot be written; an error diagnostic while parsing ends the
// whole run ("Error parsing file"). An exception of a run (memory
// exhausted, say) leaves an error record and goes on to the caller.
#include "Converter/driver/TranslatorMain.h"

#include <pthread.h>
#include <unistd.h>

#include <exception>
#include <fstream>
#include <functional>
#include <new>
#include <ostream>

#include "Converter/CppLib/pp.h"
#include "Converter/driver/LinkObject.h"
#include "Converter/driver/PreprocessorLaunch.h"
#include "Converter/driver/SourceName.h"
#include "Converter/driver/SymbolMap.h"
#include "Converter/driver/TranslatorOptions.h"
#include "Converter/driver/TranslatorSettings.h"
#include "Converter/driver/TranslatorStages.h"
#include "Converter/driver/TranslatorStreams.h"
#include "Converter/frontend/Ast.h"
#include "Converter/frontend/Diag.h"
#include "Converter/frontend/Library.h"
#include "Converter/frontend/ParserEngine.h"
#include "Converter/frontend/Parser.h"
#include "Converter/frontend/Scanner.h"
#include "Converter/frontend/TreeHolder.h"
#include "Converter/output/AtomicFile.h"
#include "Converter/output/Listing.h"
#include "Converter/output/Naming.h"

namespace {

constexpr size_t kRunStackSize = size_t(256) << 20;

// Runs `work` on a thread with a stack of kRunStackSize; on the calling
// thread when no such thread can be made. An exception of the work is
// caught on its thread (one leaving a thread's body ends the process) and
// thrown again on the caller's.
void runOnLargeStack(const std::function<void()>& work) {
  struct Job {
    const std::function<void()>& work;
    std::exception_ptr thrown;
  } job{work, nullptr};
  pthread_attr_t attributes;
  bool ok = pthread_attr_init(&attributes) == 0;
  if (ok && pthread_attr_setstacksize(&attributes, kRunStackSize) == 0) {
    pthread_t thread;
    auto body = [](void* argument) -> void* {
      auto* running = static_cast<Job*>(argument);
      try {
        running->work();
      } catch (...) {
        running->thrown = std::current_exception();
      }
      return nullptr;
    };
    if (pthread_create(&thread, &attributes, body, &job) == 0) {
      pthread_join(thread, nullptr);
      pthread_attr_destroy(&attributes);
      if (job.thrown) std::rethrow_exception(job.thrown);
      return;
    }
  }
  if (ok) pthread_attr_destroy(&attributes);
  work();
}

enum class SourceResult { Translated, Failed, StopRun };

struct Run {
  TranslatorSettings& settings = translatorSettings();
  std::vector<std::string> commonArguments;  // "cpp.exe", options, include folders
  CpppDiag* diag = nullptr;
  int failures = 0;
  std::string currentFile;  // the source (or link file) being translated
  bool processEndsAfter = false;  // the caller ends the process when the run returns
  bool lastSource = false;        // the source being translated is the run's last
};

std::ostream& messages() { return *translatorStreams().message; }

void verbose(const char* text) {
  if (translatorSettings().verbose) messages() << text << '\n' << std::flush;
}

void addError(const std::string& file, const std::string& text) {
  cpppState().messages.add(1, file, 0, 0, text);
}

void addWarning(const std::string& file, const std::string& text) {
  cpppState().messages.add(0, file, 0, 0, text);
}

// A dump file beside the outputs; a file that cannot be written is a
// warning, and the translation goes on.
void writeDump(const std::string& path, CpppParser& parser, bool html) {
  AtomicFile file(path);
  if (file.open()) {
    if (html)
      parser.dumpHtml(file.stream());
    else
      parser.dumpText(file.stream());
    if (file.commit()) return;
  }
  addWarning(path, "cannot write the dump: " + file.error());
}

void writeDumps(const std::string& outputBase, CpppParser& parser, const char* suffix) {
  TranslatorSettings& s = translatorSettings();
  if (s.textDumps) writeDump(outputBase + suffix + ".out", parser, false);
  if (s.htmlDumps) writeDump(outputBase + suffix + ".htm", parser, true);
}

void writeListing(const std::string& outputBase) {
  TranslatorSettings& s = translatorSettings();
  std::string name = s.listingFileName.empty() ? outputBase + ".LST" : s.listingFileName;
  CpppListing& listing = CpppListing::instance();
  if (s.listingMode != 0 && !listing.write(name)) addWarning(name, "cannot write the listing: " + listing.error());
  s.listingFileName.clear();
}

// Starts the preprocessor of a source; the descriptor the parser reads
// (-1: the parser opens the file named by `source` itself), or -3.
int launchPreprocessor(Run& run, const std::string& given, CpppSourceName& source, ErrMsgChain& head) {
  TranslatorSettings& s = run.settings;
  std::vector<std::string> arguments = run.commonArguments;
  arguments.push_back(given);
  std::string program = s.preprocessorFolder + "cpp.exe";
  if (!s.pipe) {
    std::string saved = s.outputFolder + source.baseName() + ".i";
    arguments.push_back("\"" + saved + "\"");
    source = CpppSourceName(saved);
    return runPreprocessorInProcess(program, arguments) == 0 ? -1 : -3;
  }
  if (s.threadMode) return startPreprocessorThread(program, arguments, &head);
  return spawnPreprocessor(program, arguments);
}

// The preprocessor run of a source, until it is awaited.
struct PendingPreprocessor {
  ErrMsgChain head{};
  int descriptor = -1;
  bool launched = false;  // started and not yet awaited
};

SourceResult translateSourceSteps(Run& run, const std::string& given, CpppParser& parser,
                                  PendingPreprocessor& pending) {
  TranslatorSettings& s = run.settings;
  CpppSourceName source(given);
  if (s.verbose) messages() << "Compiling " << given << "...\n" << std::flush;
  CpppListing& listing = CpppListing::instance();
  listing.reset();
  listing.setSourceName(source.fullName());
  listing.setSkipFirstRecord(s.preprocess && !s.pipe);

  ErrMsgChain& head = pending.head;
  int& descriptor = pending.descriptor;
  if (s.preprocess) {
    descriptor = launchPreprocessor(run, given, source, head);
    if (descriptor == -3) {
      finishTranslationUnit(parser);
      return SourceResult::Failed;
    }
    pending.launched = descriptor >= 0;
  }
  std::string outputBase = s.outputFolder + source.baseNameWithoutPrep();

  verbose("Parsing ...");
  if (auto reset = translatorStages().resetMemoTable) reset(256);
  run.diag->worst = 0;  // the worst severity of this source's parse
  CpppDiagSink sink(run.diag);
  CpppParser::begin(sink, source.fullName().c_str(), descriptor);
  CpppParser::parse();
  CpppParser::end();
  // A node left out for want of memory makes the tree another program's:
  // the run ends as any exhausted memory ends it.
  if (CpppParser::ranOutOfMemory()) throw std::bad_alloc();
  parser.root = CpppEngine::root();

  // The preprocessor is awaited before anything else, so that no run of it
  // is left going whichever way this source ends.
  int status = 0;
  if (pending.launched) {
    pending.launched = false;
    ::close(descriptor);
    status = finishPreprocessor();
    if (status != 0) cpppState().messages.addChain(head.next);
    freeErrMsgChain(head.next);
    head.next = nullptr;
  }
  if (sink.worstSeverity() >= 3) {
    messages() << "\nError parsing file \"" << source.fullName() << "\"\n" << std::flush;
    finishTranslationUnit(parser);
    return SourceResult::StopRun;
  }
  if (status != 0) {
    finishTranslationUnit(parser);
    return SourceResult::Failed;
  }

  TranslatorStages& stages = translatorStages();
  if (!parser.hasErrors()) {
    writeDumps(outputBase, parser, "_parse");
    parser.clearDumpMarks();
  }
  if (stages.clearPredefinedDeclarations) stages.clearPredefinedDeclarations();
  verbose("Semantic processing ...");
  bool failed = false;
  if (!parser.hasErrors() && s.semanticPass) {
    if (!stages.semanticPass) {
      addError(source.fullName(), stageNotBuilt("the semantic pass"));
      failed = true;
    } else {
      stages.semanticPass(parser, sink, (s.dumpLevel & 2) != 0);
      writeDumps(outputBase, parser, "_parse_sem");
    }
  }
  verbose("Creating intermediate code ...");
  if (!failed && !parser.hasErrors() && s.semanticPass) {
    if (cpppState().translationError) {
      failed = true;
    } else if (!stages.writeC) {
      addError(source.fullName(), stageNotBuilt("the C writer"));
      failed = true;
    } else {
      std::string cFile = s.cFileNameSet ? s.cFileName : outputBase + "_out.c";
      std::string error;
      if (!stages.writeC(parser, cFile, error)) {
        addError(cFile, "cannot write the C file: " + error);
        failed = true;
      }
    }
    if (!failed && s.browseFile) {
      verbose("Creating class info");
      std::string error;
      if (!stages.writeBrowseFile) {
        addError(source.fullName(), stageNotBuilt("the class browse writer"));
        failed = true;
      } else if (!stages.writeBrowseFile(outputBase, error)) {
        addWarning(outputBase + "_browse.xml", "cannot write the class browse file: " + error);
      }
    }
    if (!failed && s.symbolMap) {
      std::string error;
      if (!SymbolMapWriter(outputBase, &error)) addWarning(outputBase + ".sym", "cannot write the symbol map: " + error);
    }
  } else if (!failed) {
    // No C was written: a syntax error, or an error the semantic pass left
    // on the tree, fails the source; "--dS" without errors does not.
    failed = cpppState().translationError || (s.semanticPass && parser.hasErrors());
  }
  writeListing(outputBase);
  // The process's last unit is left to the system: taking a 100k-line tree
  // apart node by node was a seventh of the run.
  if (!(run.processEndsAfter && run.lastSource)) finishTranslationUnit(parser);
  return failed ? SourceResult::Failed : SourceResult::Translated;
}

// One source; an exception (memory exhausted, say) leaves no preprocessor
// running and no tree or translation state behind, and goes on to the caller.
SourceResult translateSource(Run& run, const std::string& given) {
  CpppParser parser;
  PendingPreprocessor pending;
  try {
    return translateSourceSteps(run, given, parser, pending);
  } catch (...) {
    if (pending.launched) {
      ::close(pending.descriptor);
      finishPreprocessor();
      freeErrMsgChain(pending.head.next);
    }
    finishTranslationUnit(parser);
    throw;
  }
}

void linkStep(Run& run) {
  TranslatorSettings& s = run.settings;
  CpppSourceName link(s.linkFileName);
  std::string linkFile = s.linkFileName;
  if (link.folder().empty()) linkFile = s.outputFolder + linkFile;
  std::vector<std::string> objects = s.objectList;
  if (s.linkListMode == 1)
    objects = s.sourceList;
  else if (s.linkListMode == 3)
    objects.insert(objects.end(), s.sourceList.begin(), s.sourceList.end());
  std::string initialiser, cleaner;
  if (!s.libraryName.empty()) {
    CpppSourceName library(s.libraryName);
    initialiser = makeCName(library.baseName(), 24);
    cleaner = makeCName(library.baseName(), 25);
  } else {
    initialiser = makeCName(link.baseName(), 20);
    cleaner = makeCName(link.baseName(), 21);
  }
  LinkObjectOptions options;
  options.poolStart = s.memoryPoolStart;
  options.poolLength = s.memoryPoolLength;
  if (s.verbose && s.dumpLevel > 3) options.debugOut = &messages();
  std::string error;
  if (!LinkObjectGenerator(linkFile, messages(), objects, initialiser, cleaner, options, &error)) {
    addError(linkFile, "cannot write the link object: " + error);
    ++run.failures;
  }
}

void configureListing(const TranslatorSettings& s) {
  CpppListing& listing = CpppListing::instance();
  listing.setMode(s.listingMode);
  listing.setPageWidth(s.listingWidth);
  listing.setPageHeight(s.listingHeight);
  listing.setEventDump(s.listingEventDump);
  listing.setBanner(compilerBanner());
}

// The settings the front end and the naming read from their own state.
void applyFrontEndSettings(const TranslatorSettings& s) {
  setHashPrefix(s.hashPrefix);
  CpppScanner::keepDoubledBackslashes = s.doubleBackslash;
  cpppState().verbose = s.verbose;
  cpppState().verboseOut = translatorStreams().message;
}

int runTranslatorSteps(Run& run, const std::vector<std::string>& arguments) {
  TranslatorSettings& s = run.settings;
  if (arguments.size() <= 1) reportIllegalOption("No arguments specified");
  setPreprocessorFolder(arguments.empty() ? std::string() : arguments[0]);
  CpppListing::instance().setMode(0);
  parseTranslatorOptions(arguments, 1);
  if (s.illegalOption) {
    resetTranslatorState();
    return -1;
  }
  configureListing(s);
  applyFrontEndSettings(s);
  if (s.sourceList.size() != 1) {
    s.cFileNameSet = false;
    if (!s.listingFileName.empty()) {
      *translatorStreams().standardOutput << "Invalid argument: a single listing file name for multiple source files"
                                          << std::flush;
      resetTranslatorState();
      return -4;
    }
  }
  run.commonArguments.push_back("cpp.exe");
  run.commonArguments.insert(run.commonArguments.end(), s.preprocessorOptions.begin(), s.preprocessorOptions.end());
  for (const char* fixed : {"-D__cplusplus=1", "-+", "-lang-c++"}) run.commonArguments.push_back(fixed);
  for (std::string& folder : s.includeFolders) {
    if (folder.empty() || folder.front() != '"') folder = "\"" + folder + "\"";
    run.commonArguments.push_back("-I" + folder);
  }
  if (s.preprocessorHelp || (s.preprocessorForce && s.sourceList.empty())) {
    runPreprocessorInProcess(s.preprocessorFolder + "cpp.exe", run.commonArguments);
    resetTranslatorState();
    return 0;
  }

  std::ofstream diagnosticsFile;
  std::ostream* diagnostics = translatorStreams().standardOutput;
  if (!s.diagnosticsFile.empty()) {
    diagnosticsFile.open(s.diagnosticsFile, std::ios::binary | std::ios::trunc);
    if (!diagnosticsFile) addWarning(s.diagnosticsFile, "cannot create the diagnostics file");
    diagnostics = &diagnosticsFile;
  }
  CpppDiag diag(*diagnostics);
  run.diag = &diag;

  if (!s.linkFileName.empty()) {
    run.currentFile = s.linkFileName;
    linkStep(run);
  } else {
    for (const std::string& source : s.sourceList) {
      run.currentFile = source;
      run.lastSource = &source == &s.sourceList.back();
      SourceResult result = translateSource(run, source);
      if (result == SourceResult::StopRun) {
        resetTranslatorState();
        return 1;
      }
      if (result == SourceResult::Failed) ++run.failures;
    }
  }
  resetTranslatorState();
  return run.failures > 0 ? 1 : 0;
}

// The text of the record an exception of a run leaves.
std::string exceptionText(const std::exception_ptr& caught) {
  try {
    std::rethrow_exception(caught);
  } catch (const std::bad_alloc&) {
    return "the translation ran out of memory";
  } catch (const std::exception& e) {
    return std::string("the translation ended by an exception: ") + e.what();
  } catch (...) {
    return "the translation ended by an unknown exception";
  }
}

// A run; an exception leaves an error record naming the file at hand and
// the settings restored, and goes on to the caller (the driver's result 3).
int runTranslator(const std::vector<std::string>& arguments, bool processEndsAfter) {
  Run run;
  run.processEndsAfter = processEndsAfter;
  try {
    return runTranslatorSteps(run, arguments);
  } catch (...) {
    std::exception_ptr caught = std::current_exception();
    try {
      addError(run.currentFile, exceptionText(caught));
    } catch (...) {  // no memory left for the record either
    }
    resetTranslatorState();
    std::rethrow_exception(caught);
  }
}

}  // namespace

int TranslatorMain(const std::vector<std::string>& arguments) {
  int result = 0;
  runOnLargeStack([&] { result = runTranslator(arguments, false); });
  return result;
}

int TranslatorMainEndingProcess(const std::vector<std::string>& arguments) {
  int result = 0;
  runOnLargeStack([&] { result = runTranslator(arguments, true); });
  return result;
}

int TranslatorMain(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(argv[i] ? argv[i] : "");
  return TranslatorMain(arguments);
}

void setPreprocessorFolder(const std::string& programPath) {
  std::string path = programPath;
  if (!path.empty() && path.front() == '"') path.erase(0, 1);
  if (!path.empty() && path.back() == '"') path.pop_back();
  size_t separator = path.find_last_of("/\\");
  translatorSettings().preprocessorFolder = separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

void finishTranslationUnit(CpppParser& parser) {
  parser.releaseTree();
  CpppEngine::clearRoot();
  if (auto end = translatorStages().endTranslationUnit) end();
  cpppState().translationError = false;
  clearNameMap();
}

void resetTranslatorState() {
  translatorSettings().resetRun();
  applyFrontEndSettings(translatorSettings());
  CpppListing& listing = CpppListing::instance();
  listing.reset();
  listing.setMode(0);
}
