// pathwise-debug: starts a debug session on a program as the IDE's debug
// worker does, then runs a script of source-level queries and run
// commands against it.
//
//   pathwise-debug [--mode sim|emu] [--chip CODE] [--vendor N] [--source-path PATHS]
//                  [--no-startup-skip] [--virtual-emulator] [--virtual-option KEY=VALUE]...
//                  [--port PATH] [--port-map N=PATH]... [--search-all-ports]
//                  [--allow-firmware-update] [--halt-mech N] [--halt-variant N]
//                  [--max-instructions N] [--timeout SECONDS]
//                  (--script FILE | --commands 'CMD; CMD; ...') PROGRAM
//
// The session starts in the worker's order: construction, SetRefParam,
// Init, InitSimulator, on the emulator the log-in and Reset (a failure falls
// back to simulation), go mode off, the PC at the reset address,
// PrepareLoad(0), CreateSourceLevelDebug, the vendor format (0 for OMF, 8
// for Intel HEX unless --vendor says otherwise), the project list (the
// program's folder and the --source-path folders) and SLDLoadProgram;
// on the emulator, after a load that gave 0 or 21, WriteDataToChip,
// DeviceStatusBusy(1000) and ResetOrder ("program RESULT" when it fails);
// then the start-up skip to main unless --no-startup-skip. It prints
// "load RESULT modules N lines N", the stop at main, one or more lines per
// command (a run command ends with "stop 0xPC FILE:LINE FUNCTION
// reason=KIND cycles=N|-"), each
// beginning with the command's own word, "error COMMAND: TEXT" for an
// unknown command or a malformed argument, and "result N": the first
// non-zero result of the load or a command, else 0. The exit status is 0
// when that is 0 and no error line was printed, 1 otherwise, 2 for a usage
// error.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/ResultNames.h"
#include "debug/emulator/tools/EmulatorOptions.h"
#include "debug/engine/DebugClass.h"
#include "debug/engine/FileNames.h"
#include "debug/engine/PathCollection.h"
#include "debug/engine/EngineState.h"
#include "debug/engine/CallStack.h"
#include "debug/engine/tools/DebugCommands.h"
#include "debug/engine/tools/RunController.h"
#include "debug/engine/tools/SourceModule.h"
#include "debug/engine/tools/StopText.h"

namespace {

using pathwise_debug::Command;
using pathwise_debug::CommandKind;

struct Options : tool_options::DeviceOptions {
  std::string sourcePath;
  bool startupSkip = true;
  tool_options::EmulatorOptions emulatorOptions;
  unsigned long timeout = 10;  // seconds per run command
  std::string script;         // the commands, from --script or --commands
  bool haveScript = false;
  std::string program;
};

// The usage on standard error after a usage error (2), or on standard
// output for --help (0).
int Usage(const std::string& error = "", bool help = false) {
  if (!error.empty()) std::cerr << "pathwise-debug: " << error << "\n";
  (help ? std::cout : std::cerr)
      << "usage: pathwise-debug [--mode sim|emu] [--chip CODE] [--vendor N] [--source-path PATHS]\n"
         "                      [--no-startup-skip] [--virtual-emulator] [--virtual-option KEY=VALUE]...\n"
         "                      [--port PATH] [--port-map N=PATH]... [--search-all-ports]\n"
         "                      [--allow-firmware-update] [--halt-mech N] [--halt-variant N]\n"
         "                      [--max-instructions N] [--timeout SECONDS]\n"
         "                      (--script FILE | --commands 'CMD; CMD; ...') PROGRAM\n"
         "  commands: modules | line FILE:N | where ADDR | list FILE:N[-M] | pc ADDR | print NAME\n"
         "            symbols | locals | asm ADDR TEXT | mem SPACE:START:LENGTH | regs\n"
         "            go | step | next | out | stepi | nexti | run-to LOCATION | reset\n"
         "            break LOCATION | clear LOCATION | stack | trace N\n"
         "  print NAME: a symbol, a register, a bit (P1_0, ACC.3, B:0x00) or SPACE:0xADDR (X:0x1)\n"
         "  LOCATION: FILE:LINE, LINE of the current module, or 0xADDR\n"
         "  --timeout: the deadline of each run command in seconds (10)\n"
         "  PATHS: folders separated by ';'   SPACE: data, idata, sfr, xdata, code\n"
         "  virtual options: chip=CODE boot-loader=IDHEX clock-synth=0|1 baud=RATE fault=KIND[:ARG] log=FILE\n"
         "  --help: this text\n";
  return help ? 0 : 2;
}

using tool_options::Number;

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return true;
}

bool Parse(int argc, char** argv, Options& options, std::string& error) {
  auto own = [&](int& i) {
    std::string arg = argv[i];
    auto value = [&](std::string& out) { return tool_options::NextValue(argc, argv, i, out); };
    std::string text;
    unsigned long n = 0;
    if (arg == "--source-path" && value(text)) options.sourcePath = text;
    else if (arg == "--no-startup-skip") options.startupSkip = false;
    else if (arg == "--timeout" && value(text) && Number(text, n) && n > 0 && n < 1000000) options.timeout = n;
    else if (arg == "--script" && value(text) && !options.haveScript) {
      if (!ReadFile(text, options.script)) {
        error = "cannot read the script '" + text + "'";
        return -1;
      }
      options.haveScript = true;
    } else if (arg == "--commands" && value(text) && !options.haveScript) {
      options.script = text;
      options.haveScript = true;
    } else if (!arg.empty() && arg[0] != '-' && options.program.empty()) options.program = arg;
    else return 0;
    return 1;
  };
  if (!tool_options::ParseArguments(argc, argv, options, options.emulatorOptions, error, own)) return false;
  if (options.program.empty()) error = "no program file";
  else if (!options.haveScript) error = "no --script or --commands";
  return error.empty();
}

// The folders of a ";" list, empty pieces left out.
std::vector<std::string> Folders(const std::string& paths) {
  std::vector<std::string> folders;
  std::stringstream in(paths);
  for (std::string piece; std::getline(in, piece, ';');)
    if (piece.find_first_not_of(" \t") != std::string::npos) folders.push_back(piece);
  return folders;
}

// The session the commands run against, with the first non-zero result.
class Session {
 public:
  Session(TDebugClass& debug, std::chrono::seconds deadline, unsigned long limit)
      : debug_(debug), run_(debug, deadline) {
    run_.SetInstructionLimit(limit);
  }

  void Note(ERRORCODE result) {
    if (result_ == EC_OK && result != EC_OK) result_ = result;
  }
  ERRORCODE Result() const { return result_; }
  bool Failed() const { return failed_; }
  // A load that failed: the run commands after it are refused with its result.
  void SetLoadFailed(ERRORCODE load) { loadFailure_ = load; }
  // An error line, "error WHAT: TEXT"; the exit status becomes 1.
  void Error(const std::string& what, const std::string& text) {
    std::printf("error %s: %s\n", what.c_str(), text.c_str());
    failed_ = true;
  }

  void Run(const Command& command);
  // The start-up skip's run to main; its stop line.
  void StartUp();
  // false with the text of an error line when the location names no module
  // or, for run-to, no line with code.
  // place: "FILE:LINE" of the location ("-" when unknown).
  bool Locate(const Command& command, bool needCode, unsigned long& address, bool& hasCode, std::string& place,
              std::string& error);
  // false with the error text when a code address lies beyond the code
  // space (a banked program's addresses are not checked here).
  bool InCodeSpace(uint32_t address, std::string& error);

 private:
  // "FILE:LINE FUNCTION" of a code address, "-" for what is unknown.
  std::string PlaceOf(uint32_t address);
  void PrintStop(ERRORCODE result, const StopInfo& stop);
  void RunCommand(const Command& command);
  void Breakpoint(const Command& command);
  void Stack();
  void Trace(const Command& command);
  void Warnings();
  // The module whose file is `file` (exactly, else without regard to case,
  // else by module name); 0xFFFF when none.
  unsigned short ModuleOfFile(const std::string& file);
  // The module of FILE loaded and made current; its result.
  ERRORCODE MakeCurrent(const std::string& file, unsigned short& module);
  // The module of FILE made current for its lines, with its source when
  // that can be loaded; its result.
  ERRORCODE MakeLinesCurrent(const std::string& file, unsigned short& module);
  std::string FunctionAt(uint32_t address);
  // The value of a symbol FindSymbol found, "-" when it has none.
  std::string ValueText(const Info_Union& symbol, char bit);
  // A scalar at `where`, "-" when it cannot be read.
  std::string ScalarText(const TTypeElement& type, AddressInfo where);
  // A value of any type at `where`: a scalar as ScalarText, an array as
  // ArrayText, a struct or union its members "{head=0x7, count=0x2A (42)}";
  // past kLevelsShown levels of arrays and structs "{...}". "-" when a
  // part cannot be read.
  std::string TypedText(const TTypeElement& type, AddressInfo where, int level);
  // An array, every element, in braces a dimension
  // ("{{0x1, 0x2}, {0x3, 0x4}}"); "-" when an element cannot be read.
  std::string ArrayText(const TTypeElement& array, AddressInfo where, int level);
  std::string StructText(const TTypeElement& type, AddressInfo where, int level);
  std::string BitText(const Info_Union& symbol, char bit);

  void Modules();
  void Line(const Command& command);
  void Where(const Command& command);
  void List(const Command& command);
  void Print(const Command& command);
  void Symbols(bool locals);
  void Asm(const Command& command);
  void Mem(const Command& command);
  void Regs();

  TDebugClass& debug_;
  RunController run_;
  ERRORCODE result_ = EC_OK;
  ERRORCODE loadFailure_ = EC_OK;
  bool failed_ = false;  // an error line was printed
};

unsigned short Session::ModuleOfFile(const std::string& file) { return ::ModuleOfFile(debug_, file); }

ERRORCODE Session::MakeCurrent(const std::string& file, unsigned short& module) {
  if (!debug_.IsSLDExist()) return EC_FAIL;
  module = ModuleOfFile(file);
  if (module == 0xFFFF) return EC_INCONSISTENT;  // no such module
  return debug_.SLDLoadModuleFile(module);
}

ERRORCODE Session::MakeLinesCurrent(const std::string& file, unsigned short& module) {
  return ::MakeLinesCurrent(debug_, file, module);
}

std::string Session::FunctionAt(uint32_t address) { return ProcedureAt(debug_, address); }

void Session::Run(const Command& command) {
  switch (command.kind) {
    case CommandKind::Modules:
      return Modules();
    case CommandKind::Line:
      return Line(command);
    case CommandKind::Where:
      return Where(command);
    case CommandKind::List:
      return List(command);
    case CommandKind::Pc: {
      if (std::string error; !InCodeSpace(command.address, error)) {
        std::printf("error %s: %s\n", command.text.c_str(), error.c_str());
        failed_ = true;
        return;
      }
      ERRORCODE e = debug_.SetNewPCCounter(command.address);
      Note(e);
      if (e == EC_OK) std::printf("pc 0x%04X\n", static_cast<unsigned>(debug_.RetPCCounter()));
      else std::printf("pc 0x%04X result %s\n", static_cast<unsigned>(command.address), results::Text(e).c_str());
      return;
    }
    case CommandKind::Print:
      return Print(command);
    case CommandKind::Symbols:
      return Symbols(false);
    case CommandKind::Locals:
      return Symbols(true);
    case CommandKind::Asm:
      return Asm(command);
    case CommandKind::Mem:
      return Mem(command);
    case CommandKind::Regs:
      return Regs();
    case CommandKind::Go:
    case CommandKind::Step:
    case CommandKind::Next:
    case CommandKind::Out:
    case CommandKind::Stepi:
    case CommandKind::Nexti:
    case CommandKind::RunTo:
    case CommandKind::Reset:
      return RunCommand(command);
    case CommandKind::Break:
    case CommandKind::Clear:
      return Breakpoint(command);
    case CommandKind::Stack:
      return Stack();
    case CommandKind::Trace:
      return Trace(command);
  }
}

std::string Session::PlaceOf(uint32_t address) { return StopPlace(debug_, address); }

void Session::Warnings() {
  if (ERRORCODE w = debug_.LastGoWarning(); w != EC_OK) {
    static const char* const kTexts[] = {"a moved instruction is a relative jump",
                                         "a chained interrupt has no handler", "the halt mechanism's vector holds code", "",
                                         "the program's code runs through the halt mechanism's vector"};
    std::printf("warning %s%s\n", kTexts[static_cast<int>(w) - 12],
                tarveldevice::RefusesRun(w) ? ": the run is refused" : "");
    if (tarveldevice::RefusesRun(w)) std::printf("%s\n", tool_options::HaltMechNote(debug_, w).c_str());
  }
}

void Session::PrintStop(ERRORCODE result, const StopInfo& stop) {
  Warnings();
  if (result == static_cast<ERRORCODE>(3) && !debug_.EngineMessage().empty())
    std::printf("error %s: %s\n", debug_.EngineMessageTitle().c_str(), debug_.EngineMessage().c_str());
  Note(result);
  // A halt the target did not take: the device reset it.
  if (stop.reason == StopReason::Reset && result == EC_DEVICE)
    std::printf("note %s; the device reset it (a breakpoint stops such a program)\n",
                tool_options::HaltNotTaken(debug_).c_str());
  else if (result == EC_DEVICE && debug_.OwnCallOfZeroStop())
    std::printf("note %s\n", tool_options::OwnCallOfZeroNote(*debug_.OwnCallOfZeroStop()).c_str());
  std::string cycles = "-";
  if (tarveldevice::SimulatorRuns(debug_.GetEMUMode())) cycles = std::to_string(debug_.GetSystemTime());
  std::printf("stop 0x%04X %s reason=%s cycles=%s", static_cast<unsigned>(stop.pc), PlaceOf(stop.pc).c_str(),
              StopReasonText(stop.reason), cycles.c_str());
  if (result != EC_OK) std::printf(" result %s", results::Text(result).c_str());
  std::printf("\n");
}

void Session::StartUp() {
  StopInfo stop;
  ERRORCODE result = run_.StartUp(stop);
  PrintStop(result, stop);
  if (result == EC_OK && stop.pc != debug_.FindStartupSkip()) {
    // The run stopped elsewhere (a breakpoint before main, the deadline).
    std::printf("error start-up: main at 0x%04lX not reached\n", debug_.FindStartupSkip());
    Note(EC_FAIL);
    failed_ = true;
  }
}

bool Session::InCodeSpace(uint32_t address, std::string& error) {
  if (debug_.IsBankEnable() != 0) return true;  // banked addresses carry their bank above bit 15
  const int32_t size = debug_.HereSizeMem(LOC_CODE);
  if (size > 0 && address < static_cast<uint32_t>(size)) return true;
  char text[96];
  std::snprintf(text, sizeof text, "address 0x%X is beyond the code space (0x0000-0x%04X)", static_cast<unsigned>(address),
                static_cast<unsigned>(size > 0 ? size - 1 : 0));
  error = text;
  return false;
}

bool Session::Locate(const Command& command, bool needCode, unsigned long& address, bool& hasCode,
                     std::string& place, std::string& error) {
  hasCode = false;
  if (command.byAddress) {
    if (!InCodeSpace(command.address, error)) return false;
    address = command.address;
    hasCode = true;
    place = PlaceOf(command.address);
    place = place.substr(0, place.find(' '));
    return true;
  }
  if (debug_.IsSLDExist() == 0) {
    error = "no source level";
    return false;
  }
  unsigned short module = 0;
  if (!command.file.empty()) {
    if (MakeLinesCurrent(command.file, module) != EC_OK) {
      error = "no module of '" + command.file + "'";
      return false;
    }
  } else if (debug_.FindModuleOrigin(module) == 0 ||
             (debug_.SLDLoadModuleFile(module) != EC_OK && debug_.RetSLDPtr()->Modules().MakeCurrent(module) != EC_OK)) {
    error = "no current module";
    return false;
  }
  place = command.file;
  for (ModuleStruct* m = debug_.SLDModuleListHead(); place.empty() && m != nullptr; m = m->next)
    if (m->moduleId == module) place = m->fileName;
  place += ":" + std::to_string(command.first);
  hasCode = debug_.FindExactExeLine(static_cast<unsigned short>(command.first), &address) == 1;
  if (!hasCode && needCode) error = "line " + std::to_string(command.first) + " has no code";
  return hasCode || !needCode;
}

void Session::RunCommand(const Command& command) {
  StopInfo stop;
  ERRORCODE result = EC_OK;
  if (loadFailure_ != EC_OK) {
    std::printf("error %s: no program, the load gave result %s\n", command.text.c_str(),
                results::Text(loadFailure_).c_str());
    failed_ = true;
    return;
  }
  if ((command.kind == CommandKind::Step || command.kind == CommandKind::Next) && debug_.SLDRetLineNum() <= 0) {
    // Line steps need lines: a program without debug records steps by
    // instruction (stepi, nexti).
    std::printf("error %s: no source level\n", command.text.c_str());
    failed_ = true;
    return;
  }
  switch (command.kind) {
    case CommandKind::Go: result = run_.Go(stop); break;
    case CommandKind::Step: result = run_.StepInto(stop); break;
    case CommandKind::Next: result = run_.StepOver(stop); break;
    case CommandKind::Out: result = run_.StepOut(stop); break;
    case CommandKind::Stepi: result = run_.StepInstruction(stop); break;
    case CommandKind::Nexti: result = run_.StepInstructionOver(stop); break;
    case CommandKind::Reset: result = run_.Restart(stop); break;
    default: {
      unsigned long address = 0;
      bool hasCode = false;
      std::string error, place;
      if (!Locate(command, true, address, hasCode, place, error)) {
        std::printf("error %s: %s\n", command.text.c_str(), error.c_str());
        failed_ = true;
        return;
      }
      result = run_.RunTo(address, stop);
    }
  }
  PrintStop(result, stop);
}

void Session::Breakpoint(const Command& command) {
  unsigned long address = 0;
  bool hasCode = false;
  std::string error, place;
  if (!Locate(command, false, address, hasCode, place, error)) {
    std::printf("error %s: %s\n", command.text.c_str(), error.c_str());
    failed_ = true;
    return;
  }
  const bool set = command.kind == CommandKind::Break;
  const char* word = set ? "break" : "clear";
  if (!hasCode) {
    // A line without code: refused, nothing is toggled.
    std::printf("%s - %s result %s: line %u has no code\n", word, place.c_str(), results::Text(EC_FAIL).c_str(),
                command.first);
    Note(EC_FAIL);
    return;
  }
  ERRORCODE result = EC_OK;
  // Toggled only when that sets (break) or removes (clear) the breakpoint.
  const bool present = debug_.IsAddrInBP(static_cast<uint32_t>(address)) != 0;
  if (present != set)
    result = debug_.ToggleBP(command.byAddress ? address : command.first, command.byAddress ? 1 : 0);
  // 8: the line's breakpoint was removed, which is what clear asks for.
  if (!set && result == static_cast<ERRORCODE>(8)) result = EC_OK;
  Note(result);
  // A breakpoint the emulator cannot patch soundly is refused with the reason.
  const std::string why = set && result == EC_FAIL && debug_.GetEMUMode() == EM_EMULATOR
                              ? ": " + debug_.BreakRefusal(static_cast<uint32_t>(address))
                              : "";
  std::printf("%s 0x%04lX %s result %s%s\n", word, address, place.c_str(), results::Text(result).c_str(), why.c_str());
}

void Session::Stack() {
  ERRORCODE failure = EC_OK;
  std::vector<CallFrame> frames = WalkCallStack(debug_, &failure);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    std::string place = PlaceOf(frames[i].address);
    std::string file = place.substr(0, place.find(' '));
    std::printf("frame %zu 0x%04X %s %s\n", i, static_cast<unsigned>(frames[i].address),
                frames[i].procedure.c_str(), file.c_str());
  }
  // The frames above are those found before a read failed; the rest of
  // the stack is not known.
  if (failure != EC_OK) std::printf("stack not read: %s\n", results::Text(failure).c_str());
  Note(failure);
}

void Session::Trace(const Command& command) {
  const unsigned count = debug_.GetTracePointsNumber();
  const unsigned first = count > command.length ? count - command.length : 0;
  for (unsigned i = first; i < count; ++i) {
    unsigned char point[4] = {};
    if (debug_.ReadTracePoint(static_cast<unsigned short>(i), point) == nullptr) break;
    unsigned long address = static_cast<unsigned long>(point[0]) << 8 | point[1];
    if (debug_.GetTracePointSize() == 3 && point[2] != 0) address |= static_cast<unsigned long>(point[2]) << 16;
    std::string line = "trace";
    Note(debug_.FormatAsmTraceBuffer(line, address));
    std::printf("%s\n", line.c_str());
  }
}

void Session::Modules() {
  for (ModuleStruct* m = debug_.SLDModuleListHead(); m != nullptr; m = m->next)
    std::printf("module %u %s %s %s\n", m->moduleId, m->moduleName.c_str(),
                m->fileName.empty() ? "-" : m->fileName.c_str(), m->fileFound != 0 ? "found" : "missing");
}

void Session::Line(const Command& command) {
  unsigned short module = 0;
  unsigned long address = 0;
  ERRORCODE e = MakeLinesCurrent(command.file, module);
  Note(e);
  if (e == EC_OK && debug_.FindExactExeLine(static_cast<unsigned short>(command.first), &address) == 1)
    std::printf("line %s:%u 0x%04lX\n", command.file.c_str(), command.first, address);
  else
    std::printf("line %s:%u none\n", command.file.c_str(), command.first);
}

void Session::Where(const Command& command) {
  TLineElement* line = debug_.FindNearestLine(command.address);
  unsigned short holder = 0xFFFF;
  TSLDClass* sld = debug_.RetSLDPtr();
  // The address must lie in the module of the line found before it.
  if (line != nullptr && sld != nullptr && sld->FindModuleOnlyID(command.address, holder) == EC_OK &&
      holder == line->moduleId) {
    std::string file = "-";
    for (ModuleStruct* m = debug_.SLDModuleListHead(); m != nullptr; m = m->next)
      if (m->moduleId == line->moduleId && !m->fileName.empty()) file = m->fileName;
    std::printf("where 0x%04X %s:%u %s\n", static_cast<unsigned>(command.address), file.c_str(),
                debug_.FindSourceLine(line), FunctionAt(command.address).c_str());
  } else {
    std::printf("where 0x%04X none\n", static_cast<unsigned>(command.address));
  }
}

void Session::List(const Command& command) {
  unsigned short module = 0;
  ERRORCODE e = MakeCurrent(command.file, module);
  if (e != EC_OK) {
    Note(e);
    std::printf("source %s:%u none\n", command.file.c_str(), command.first);
    return;
  }
  for (unsigned n = command.first; n <= command.last; ++n) {
    char text[256] = {};
    TSLDClass* sld = debug_.RetSLDPtr();
    if (sld->Modules().GetSourceLine(module, n - 1, text, sizeof text - 1) != EC_OK) {
      if (n == command.first) {
        Note(EC_FAIL);
        std::printf("source %s:%u none\n", command.file.c_str(), n);
      }
      return;
    }
    std::printf("source %s:%u %s\n", command.file.c_str(), n, text);
  }
}

// The words of a memory space and of a type, as the var line shows them
// beside the numbers.
const char* SpaceWord(LOCATE space) {
  switch (space) {
    case LOC_NUMBER: return "number";
    case LOC_DATA: return "data";
    case LOC_BIT: return "bit";
    case LOC_DEFDATA: return "data";
    case LOC_IDATA: return "idata";
    case LOC_PDATA: return "pdata";
    case LOC_XDATA: return "xdata";
    case LOC_SFR: return "sfr";
    case LOC_SFRBIT: return "sfr-bit";
    case LOC_CODE: return "code";
    default: return "space";
  }
}

const char* TypeWord(int code) {
  switch (code) {
    case T_UNTYPED: return "untyped";
    case T_BIT: return "bit";
    case T_CHAR: return "char";
    case T_UCHAR: return "unsigned char";
    case T_SHORT: return "short";
    case T_USHORT: return "unsigned short";
    case T_INT: return "int";
    case T_UINT: return "unsigned int";
    case T_LONG: return "long";
    case T_ULONG: return "unsigned long";
    case T_FLOAT_HOST:
    case T_FLOAT: return "float";
    case T_DOUBLE_HOST:
    case T_DOUBLE: return "double";
    case T_LDOUBLE_HOST:
    case T_LDOUBLE: return "long double";
    case T_CODELABEL: return "code label";
    case T_VOID: return "void";
    case T_INTFUNC: return "interrupt function";
    case T_BYTE: return "byte";
    case T_WORD: return "word";
    case T_DWORD: return "dword";
    case T_CONST: return "constant";
    case T_EQU: return "equate";
    case T_ARRAY: return "array";
    case T_POINTER: return "pointer";
    case T_FUNCTION: return "function";
    case T_STRUCT: return "struct";
    case T_UNION: return "union";
    case T_BITFIELD: return "bit field";
    default: return "type";
  }
}

bool SignedType(int code) { return code == T_CHAR || code == T_SHORT || code == T_INT || code == T_LONG; }

// The value of a bit: a bit address (bit space), or bit `bit` of the byte.
std::string Session::BitText(const Info_Union& found, char bit) {
  uint32_t byteAddress = found.symbol.address;
  unsigned bitNumber = static_cast<unsigned>(bit) & 7;
  LOCATE space = found.symbol.space;
  if (bit < 0) {
    // Bits 00-7F are in internal RAM 0x20-0x2F, 80-FF in the SFRs at
    // addresses divisible by 8.
    const uint32_t a = found.symbol.address & 0xFF;
    byteAddress = a < 0x80 ? 0x20 + a / 8 : a & 0xF8;
    bitNumber = a & 7;
    space = LOC_DATA;
  }
  unsigned char byte = 0;
  if (debug_.ReadBlock(space, byteAddress, 1, &byte, -1) != EC_OK) return "-";
  return std::to_string(byte >> bitNumber & 1);
}

std::string Session::ValueText(const Info_Union& found, char bit) {
  const TTypeElement* type = found.symbol.type;
  const int code = type != nullptr ? static_cast<int>(type->TypeCode()) : -1;
  if (bit >= 0 || found.symbol.space == LOC_BIT || found.symbol.space == LOC_SFRBIT || code == T_BIT)
    return BitText(found, bit);
  if (type == nullptr || debug_.GetTypeTablePtr() == nullptr) return "-";
  const AddressInfo where{found.symbol.address, found.symbol.space};
  return TypedText(*type, where, 0);
}

// Array and struct levels printed in full; below them "{...}".
constexpr int kLevelsShown = 4;

std::string Session::TypedText(const TTypeElement& type, AddressInfo where, int level) {
  const TTypeElement* own = &type;
  for (int depth = 0; depth < kLevelsShown && own->Base() != nullptr && own->code != T_BITFIELD; ++depth)
    own = own->Base();  // a typedef or space qualifier names its base
  const int code = static_cast<int>(own->code);
  if (code != T_ARRAY && code != T_STRUCT && code != T_UNION) return ScalarText(type, where);
  if (level >= kLevelsShown) return "{...}";
  return code == T_ARRAY ? ArrayText(*own, where, level) : StructText(*own, where, level);
}

std::string Session::StructText(const TTypeElement& type, AddressInfo where, int level) {
  const StructForm& form = type.payload.structure;
  std::string out = "{";
  unsigned n = 0;
  for (const MemberNode* member = form.members; member != nullptr && n < form.memberCount; member = member->next, ++n) {
    if (member->type.type == nullptr) return "-";
    if (n != 0) out += ", ";
    out += member->name;
    out += "=";
    const AddressInfo at{where.address + static_cast<uint32_t>(member->offset), where.space};
    const std::string value = TypedText(*member->type.type, at, level + 1);
    if (value == "-") return "-";
    out += value;
  }
  return out + "}";
}

std::string Session::ScalarText(const TTypeElement& type, AddressInfo where) {
  TTypeTable* types = debug_.GetTypeTablePtr();
  const int code = static_cast<int>(type.TypeCode());
  ValueUnion value{};
  char text[64];
  if (type.IsSimpleType() != 0 && types->SimpleTypeValue(type.RetTypeID(), where, &value) == EC_OK) {
    if (code == T_FLOAT || code == T_FLOAT_HOST) {
      std::snprintf(text, sizeof text, "%g", static_cast<double>(value.f));
    } else if (code >= T_DOUBLE_HOST && code <= T_LDOUBLE) {
      std::snprintf(text, sizeof text, "%g", value.d);
    } else if (SignedType(code)) {
      // The decimal value beside the hex, sign-extended from the type's size.
      const unsigned bits = std::min<unsigned>(type.TypeLen(), 4) * 8;
      const uint32_t raw = bits >= 32 ? value.value : value.value & ((1u << bits) - 1);
      const int64_t decimal = bits < 32 && bits > 0 && (raw >> (bits - 1) & 1) ? int64_t{raw} - (int64_t{1} << bits)
                                                                                 : static_cast<int64_t>(static_cast<int32_t>(raw));
      std::snprintf(text, sizeof text, "0x%X (%lld)", raw, static_cast<long long>(decimal));
    } else {
      std::snprintf(text, sizeof text, "0x%X", value.value);
    }
    return text;
  }
  if (code == T_POINTER && types->PointerTypeValue(type.RetTypeID(), where, 0, &value) == EC_OK) {
    std::snprintf(text, sizeof text, "0x%X", value.value);
    return text;
  }
  return "-";
}

std::string Session::ArrayText(const TTypeElement& array, AddressInfo where, int level) {
  const ArrayForm& form = array.payload.array;
  const TTypeElement* element = form.element.type;
  if (element == nullptr || element->TypeLen() == 0) return "-";
  // The element count of a block at each level: blocks[k] elements make
  // one element of dimension k, blocks[0] the whole array.
  std::vector<uint64_t> blocks;
  for (const DimensionNode* d = form.dimensions; d != nullptr && blocks.size() < form.dimensionCount; d = d->next)
    blocks.push_back(d->count);
  if (blocks.empty()) return "-";
  for (std::size_t k = blocks.size() - 1; k-- > 0;) blocks[k] *= blocks[k + 1];
  if (blocks[0] == 0 || blocks[0] > 0x10000) return "-";
  std::string out;
  for (uint64_t i = 0; i < blocks[0]; ++i) {
    if (i != 0) out += ", ";
    for (uint64_t block : blocks)
      if (i % block == 0) out += "{";
    const AddressInfo at{static_cast<uint32_t>(where.address + i * element->TypeLen()), where.space};
    const std::string value = TypedText(*element, at, level + 1);
    if (value == "-") return "-";
    out += value;
    for (uint64_t block : blocks)
      if ((i + 1) % block == 0) out += "}";
  }
  return out;
}

// A space prefix and "0x" with one hexadecimal digit ("X:0x1") names the
// address as two digits do: the number reader wants at least two.
std::string WidenOneDigitAddress(const std::string& text) {
  const std::size_t colon = text.find(':');
  const std::size_t digits = colon == std::string::npos ? 0 : colon + 3;
  if (colon == std::string::npos || text.size() != digits + 1 || (text[colon + 1] != '0') ||
      (text[colon + 2] != 'x' && text[colon + 2] != 'X') || std::isxdigit(static_cast<unsigned char>(text[digits])) == 0)
    return text;
  return text.substr(0, digits) + "0" + text.substr(digits);
}

void Session::Print(const Command& command) {
  Info_Union found{};
  char bit = -1;
  std::string name = WidenOneDigitAddress(command.argument);
  ERRORCODE e = debug_.FindSymbol(name.data(), found, bit);
  Note(e);
  if (e != EC_OK) {
    std::printf("var %s none %s\n", command.argument.c_str(), results::Text(e).c_str());
    return;
  }
  int code = found.symbol.type != nullptr ? static_cast<int>(found.symbol.type->TypeCode()) : 0;
  std::printf("var %s %d %s 0x%04X %d %s", command.argument.c_str(), static_cast<int>(found.symbol.space),
              SpaceWord(found.symbol.space), static_cast<unsigned>(found.symbol.address), code, TypeWord(code));
  if (bit >= 0) std::printf(" bit %d", static_cast<int>(bit));
  std::printf(" = %s\n", ValueText(found, bit).c_str());
}

void Session::Symbols(bool locals) {
  char text[256] = {};
  const char* word = "symbol";
  for (ERRORCODE e = locals ? debug_.LocalFirst(text) : debug_.GlobalFirst(text); e == EC_OK;
       e = debug_.SymbolNext(text))
    std::printf("%s %s\n", word, text);
}

void Session::Asm(const Command& command) {
  std::string text = command.argument;
  unsigned short position = 0;
  ERRORCODE e = debug_.OnLineAsm(text.data(), &position, command.address);
  Note(e);
  std::printf("asm 0x%04X result %s", static_cast<unsigned>(command.address), results::Text(e).c_str());
  if (e == EC_FAIL) std::printf(" position %u", position);
  std::printf("\n");
}

void Session::Mem(const Command& command) {
  for (uint32_t line = 0; line < command.length; line += 16) {
    uint32_t n = std::min<uint32_t>(16, command.length - line);
    unsigned char bytes[16] = {};
    Note(debug_.ReadBlock(command.space, command.address + line, static_cast<int32_t>(n), bytes, -1));
    std::printf("%s %04X:", command.argument.c_str(), static_cast<unsigned>(command.address + line));
    for (uint32_t i = 0; i < n; ++i) std::printf(" %02X", bytes[i]);
    std::printf("\n");
  }
}

void Session::Regs() {
  ERRORCODE error = EC_OK;
  std::printf("%s\n", RegisterLine(debug_, error).c_str());
  Note(error);
}

int Run(const Options& options, const std::string& folder) {
  std::unique_ptr<tarvel::VirtualEmulator> emulator;
  if (std::string error; !tool_options::SetUpPorts(options.emulatorOptions, folder, emulator, error)) {
    std::cerr << "pathwise-debug: " << error << "\n";
    return 1;
  }

  // The session start, in the order of the IDE's debug worker.
  TDebugClass debug(DT_EMULATOR, folder);
  *debug.GetChip() = options.chip;
  debug.SetEMUMode(options.emulator ? EM_EMULATOR : EM_SIMULATOR);
  tool_options::ApplyTo(options.emulatorOptions, debug);
  debug.SetRefParam();
  debug.Init();
  debug.InitSimulator();
  if (debug.GetEMUMode() == EM_EMULATOR) {
    ERRORCODE e = debug.InitICE();
    if (e == EC_OK) e = debug.Reset();
    if (e != EC_OK && !tarveldevice::VectorCheck(e)) {
      std::printf("emulator %d, simulation\n", static_cast<int>(e));
      debug.SetEMUMode(EM_SIMULATOR);
      debug.InitICE();
    }
  }
  debug.SetGoMode(0);
  debug.SetPCCounter(debug.ResetPCCounter());
  debug.PrepareLoad(0);
  Session session(debug, std::chrono::seconds(options.timeout), options.emulatorOptions.maxInstructions);
  if (debug.CreateSourceLevelDebug() != EC_OK) {
    std::printf("load 1 modules 0 lines 0\nresult %s\n", results::Text(EC_FAIL).c_str());
    return 1;
  }
  debug.vendorFormat = tool_options::VendorOf(options, options.program);
  std::string programFolder, programName;
  pathwise::SplitPath(std::filesystem::absolute(options.program).string(), programFolder, programName);
  std::vector<std::string> project{programFolder};
  for (const std::string& path : Folders(options.sourcePath)) project.push_back(path);
  if (!options.sourcePath.empty()) {
    // Relative source paths are taken from the program's folder: it becomes
    // the module path first (the load sets it again).
    std::string modulePath = programFolder;
    pathwise::PathCollection().SetAbsModulePath(modulePath);
    session.Note(pathwise::PathCollection().SetSourcePath(options.sourcePath.c_str()));
    // A folder that is not there finds no source: said, and the session goes on.
    for (const std::string& path : Folders(options.sourcePath)) {
      const std::string folder = path.substr(path.find_first_not_of(" \t"));
      std::error_code error;
      const std::filesystem::path place = std::filesystem::path(programFolder) / folder;
      if (!std::filesystem::is_directory(place, error)) session.Error("--source-path", "no folder '" + folder + "'");
    }
  }
  ERRORCODE load = debug.SLDLoadProgram(options.program.c_str(), nullptr, 0, project);
  if (debug.GetLoadCode() != 0) debug.SetLoadCode(0);  // sends the code still gathered for the emulator
  if ((load == EC_OK || load == EC_HEXLOADED) && debug.LoadFlushResult() != EC_OK) load = debug.LoadFlushResult();
  std::printf("load %d modules %d lines %d\n", static_cast<int>(load), static_cast<int>(debug.SLDRetModuleNum()),
              static_cast<int>(debug.SLDRetLineNum()));
  if (TSLDClass* sld = debug.RetSLDPtr())
    for (const std::string& note : sld->Loader().LoadNotes()) std::printf("note %s\n", note.c_str());
  if (debug.GetEMUMode() == EM_EMULATOR && (load == EC_OK || load == EC_HEXLOADED)) {
    // The loaded code into the chip through the boot loader, then the
    // emulator back from its firmware's programming.
    ERRORCODE programmed = debug.WriteDataToChip(nullptr, nullptr);
    debug.DeviceStatusBusy(1000);
    debug.ResetOrder();
    if (programmed != EC_OK) {
      std::printf("program %d\n", static_cast<int>(programmed));
      session.Note(programmed);
    }
  }
  if (load != EC_OK && load != EC_HEXLOADED) {
    session.Note(load);
    session.SetLoadFailed(load);
    debug.SLDDelete();
  } else {
    // The start-up skip: a go to main, the session's first stop.
    if (load == EC_OK && options.startupSkip && debug.SetStartupSkip() == EC_OK) session.StartUp();
  }

  bool errors = false;
  for (const std::string& text : pathwise_debug::SplitCommands(options.script)) {
    Command command;
    std::string error;
    if (!pathwise_debug::ParseCommand(text, command, error)) {
      std::printf("error %s: %s\n", text.c_str(), error.c_str());
      errors = true;
      continue;
    }
    session.Run(command);
  }
  std::printf("result %s\n", results::Text(session.Result()).c_str());
  std::fflush(stdout);
  return session.Result() == EC_OK && !errors && !session.Failed() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0) return Usage("", true);
  Options options;
  std::string error;
  if (!Parse(argc, argv, options, error)) return Usage(error);
  // Line by line, so what was printed stands when a command fails.
  setvbuf(stdout, nullptr, _IOLBF, 0);
  char folder[] = "/tmp/pathwise-debug-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    std::perror("pathwise-debug: temporary folder");
    return 1;
  }
  int status = Run(options, folder);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return status;
}
