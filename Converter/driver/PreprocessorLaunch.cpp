// The three launches of the preprocessor and the wait after the parse. One
// launch exists at a time (runs never overlap); its state (argument texts,
// pointer vector, thread start record, child process, error-pipe reader)
// lives in one process-wide record until finishPreprocessor, because the
// preprocessor thread reads the vector and the start record while the parser
// runs.
#include "Converter/driver/PreprocessorLaunch.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <thread>

#include "Converter/CppLib/pp.h"
#include "Converter/driver/TranslatorSettings.h"
#include "Converter/driver/TranslatorStreams.h"
#include "Converter/frontend/Library.h"
#include "platform/Process.h"

namespace {

enum class LaunchKind { None, Thread, Spawned };

struct Launch {
  LaunchKind kind = LaunchKind::None;
  std::vector<std::string> texts;  // the prepared arguments
  std::vector<char*> argv;         // pointers into texts, null-terminated
  PpStartRecord record{};          // read by the preprocessor thread
  platform::ChildProcess child;    // the spawned preprocessor
  int errorReadEnd = -1;           // its standard error, drained by `reader`
  std::thread reader;
  std::string errorText;           // what it wrote on standard error
};

Launch& launch() {
  static Launch state;
  return state;
}

void setArguments(Launch& l, const std::vector<std::string>& arguments) {
  l.texts = preparePreprocessorArguments(arguments);
  l.argv.clear();
  for (std::string& text : l.texts) l.argv.push_back(text.data());
  l.argv.push_back(nullptr);
  TranslatorSettings& settings = translatorSettings();
  if (settings.dumpLevel > 3) {
    std::ostream& err = *translatorStreams().error;
    for (size_t i = 0; i < l.texts.size(); ++i) err << "prep arg[" << i << "]='" << l.texts[i] << "'\n";
    err.flush();
  }
}

void reportCannotStart(const std::string& reason) {
  *translatorStreams().error << "Can not start preprocessor: " << reason << '\n' << std::flush;
}

int failedPipe() {
  *translatorStreams().error << "Failed creating pipe to preprocessor\n" << std::flush;
  return -3;
}

std::string unquoted(const std::string& text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

}  // namespace

std::vector<std::string> preparePreprocessorArguments(const std::vector<std::string>& arguments) {
  std::vector<std::string> prepared;
  prepared.reserve(arguments.size());
  for (const std::string& argument : arguments) {
    if (argument.size() > 2 && argument.compare(0, 2, "-I") == 0)
      prepared.push_back("-I" + unquoted(argument.substr(2)));
    else
      prepared.push_back(unquoted(argument));
  }
  return prepared;
}

int runPreprocessorInProcess(const std::string&, const std::vector<std::string>& arguments) {
  Launch& l = launch();
  setArguments(l, arguments);
  ErrMsgChain head{};
  int result = pp_run(static_cast<int>(l.texts.size()), l.argv.data(), -1, &head);
  cpppState().messages.addChain(head.next);
  freeErrMsgChain(head.next);
  if (result != 0) {
    reportCannotStart("preprocessing ended with status " + std::to_string(result));
    return -3;
  }
  return 0;
}

int startPreprocessorThread(const std::string&, const std::vector<std::string>& arguments, ErrMsgChain* head) {
  Launch& l = launch();
  platform::Pipe pipe;
  if (!platform::MakePipe(pipe)) return failedPipe();
  setArguments(l, arguments);
  l.record = PpStartRecord{pipe.writeEnd, l.argv.data(), static_cast<int>(l.texts.size()), head};
  pp_reset();
  if (pp_start_thread(&l.record) < 0) {
    platform::CloseDescriptor(pipe.readEnd);
    platform::CloseDescriptor(pipe.writeEnd);
    reportCannotStart("a preprocessor thread is still running or no thread can be made");
    return -3;
  }
  // The thread owns the write end now and closes it when the run ends.
  l.kind = LaunchKind::Thread;
  return pipe.readEnd;
}

int spawnPreprocessor(const std::string& program, const std::vector<std::string>& arguments) {
  Launch& l = launch();
  platform::Pipe output, errors;
  if (!platform::MakePipe(output)) return failedPipe();
  if (!platform::MakePipe(errors)) {
    platform::CloseDescriptor(output.readEnd);
    platform::CloseDescriptor(output.writeEnd);
    return failedPipe();
  }
  setArguments(l, arguments);
  std::string folder = program.substr(0, program.find_last_of("/\\") + 1);
  auto path = platform::FindProgram("ecpp", {folder});
  platform::ProcessStart request;
  request.program = path.value_or(folder + "ecpp");
  request.arguments = l.texts;
  request.standardOutput = output.writeEnd;
  request.standardError = errors.writeEnd;
  std::string reason;
  bool started = path && l.child.start(request, &reason);
  if (!path) reason = "ecpp: " + std::string(std::strerror(ENOENT));
  platform::CloseDescriptor(output.writeEnd);
  platform::CloseDescriptor(errors.writeEnd);
  if (!started) {
    platform::CloseDescriptor(output.readEnd);
    platform::CloseDescriptor(errors.readEnd);
    reportCannotStart(reason);
    return -3;
  }
  l.kind = LaunchKind::Spawned;
  l.errorText.clear();
  l.errorReadEnd = errors.readEnd;
  // Drained while the parser reads the output, so a child with much to say
  // on standard error never blocks on a full pipe.
  l.reader = std::thread([&l] {
    char buffer[4096];
    for (;;) {
      ssize_t n = ::read(l.errorReadEnd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      l.errorText.append(buffer, static_cast<size_t>(n));
    }
  });
  return output.readEnd;
}

int finishPreprocessor() {
  Launch& l = launch();
  int status = -1;
  if (l.kind == LaunchKind::Thread) {
    status = pp_wait_status();
  } else if (l.kind == LaunchKind::Spawned) {
    auto exit = l.child.wait();
    status = exit && exit->exited ? exit->code : 128 + (exit ? exit->signal : 0);
    if (l.reader.joinable()) l.reader.join();
    platform::CloseDescriptor(l.errorReadEnd);
    // What the thread mode writes on our standard error, the child wrote
    // into the pipe: pass it on.
    if (!l.errorText.empty()) *translatorStreams().error << l.errorText << std::flush;
    if (status != 0) addPreprocessorDiagnostics(l.errorText);
    l.errorText.clear();
  }
  l.kind = LaunchKind::None;
  return status;
}

void addPreprocessorDiagnostics(const std::string& text) {
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    begin = end + 1;
    if (line.empty() || line.compare(0, 22, "In file included from ") == 0 ||
        line.find_first_not_of(' ') > 0)
      continue;
    // "FILE:LINE: ": the first ':' followed by digits and ": ".
    size_t colon = 0;
    bool positioned = false;
    std::string file, rest = line;
    long lineNumber = 0;
    while ((colon = line.find(':', colon)) != std::string::npos) {
      size_t digits = colon + 1;
      while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
      if (digits > colon + 1 && line.compare(digits, 2, ": ") == 0) {
        file = line.substr(0, colon);
        lineNumber = std::strtol(line.c_str() + colon + 1, nullptr, 10);
        rest = line.substr(digits + 2);
        positioned = true;
        break;
      }
      ++colon;
    }
    int kind = 1;
    if (rest.compare(0, 9, "warning: ") == 0) {
      kind = 0;
      rest.erase(0, 9);
    }
    cpppState().messages.add(kind, positioned ? file : std::string(), positioned ? lineNumber : 0, 10, rest);
  }
}
