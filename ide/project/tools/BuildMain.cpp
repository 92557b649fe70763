// wrenfield-build: one build action of a µVision2 project without the IDE,
// through the same builder the Build menu runs. It prints the Build tab's
// lines, each line that leads to a source followed by " -> FILE:LINE", and
// the last line "result N" (the action's result: 1 built, 0 not). The Keil
// installation comes from the registry store (key Software\Keil\µVision2,
// value Path) unless --binaries names the tools' folder.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "Converter/driver/toolinfo/ToolInfo.h"
#include "ide/project/EcppConvert.h"
#include "ide/project/FormatPath.h"
#include "ide/project/ProjectBuilder.h"

namespace {

// Runs a single build action from the command line and turns the builder's messages into text.
// main parses the options into a BuildSetup, loads the project, lets ReadInstallation fill
// whatever the options left empty, then creates the builder and calls one action on it. While that
// action runs, the builder reports through PrintedOutput, which formats each message by its form
// and writes it to standard output.
const char kUsage[] =
    "usage: wrenfield-build [--compile FILE | --clean | --rebuild] [--binaries DIR] [--include DIR]\n"
    "                       [--c51-version TEXT] [--convert LIBRARY] [--accept-tool-files] PROJECT.uv2\n"
    "Builds the project (or compiles FILE, cleans, rebuilds all) with its tool set: SDCC (toolSet 1)\n"
    "with the sdcc of PATH, the Norvane EC++ tool set (toolSet 0) with the Keil tools of the Binaries\n"
    "folder. Prints the Build lines (\" -> FILE:LINE\" for a line that leads to a source) and \"result N\".\n";

// The Build tab on standard output, in the output window's forms.
class PrintedOutput : public ide::IBuildOutput {
 public:
  explicit PrintedOutput(std::string folder) : folder_(std::move(folder)) {}
  using ide::IBuildOutput::Show;
  void Show(const std::vector<ide::BuildMessage>& batch) override {
    for (const ide::BuildMessage& m : batch) Print(m);
    // Flushed per batch, because output to a pipe or file is block-buffered and a reader would
    // otherwise see lines late.
    std::fflush(stdout);
  }

 private:
  std::string Display(const std::string& file) const {
    if (file.empty()) return {};
    // A path that FormatPath can't give a form for is shown as it came.
    return ide::FormatPath(file, folder_, 260, 0x64, folder_).value_or(file);
  }

  // Forms that return print their complete line here; those that break leave it in text and go on
  // to the common end, where the link is added.
  void Print(const ide::BuildMessage& m) {
    using Form = ide::BuildMessage::Form;
    std::string text;
    switch (m.form) {
      case Form::Plain:
        // As the Build tab shows it: an empty line is no line there.
        if (!m.text.empty()) std::printf("%s\n", m.text.c_str());
        return;
      case Form::Linked:
        text = m.text;
        break;
      case Form::Record: {
        const char* prefix = m.type == 0 ? "*** WARNING" : m.type == 1 ? "*** ERROR" : "";
        text = std::string(prefix) + " " + std::to_string(m.id) + " IN " + std::to_string(m.line) + " (" + m.file +
               ", LINE " + std::to_string(m.line) + "): " + m.text;
        break;
      }
      case Form::Tool: {
        if (m.type == 5) {
          std::printf("%s%s\n", Display(m.file).c_str(), m.text.c_str());
          return;
        }
        static const char* const words[] = {"", "WARNING", "ERROR", "FATAL", "INTERNAL"};
        // The range check guards the index into words; a type outside 1 to 4 gives an empty word.
        const std::string word = m.type >= 1 && m.type <= 4 ? words[m.type] : "";
        const std::string head = word + "(" + m.tool + ":" + std::to_string(m.id > 0 ? m.id : 777) + "):";
        if (m.tool == "l" || m.tool == "plib") {
          // These two tools get no line number: type 2, tool "l", id 12 and a file shown as a.obj
          // give "ERROR(l:12):a.obj:" and then the text.
          text = head + Display(m.file) + ":" + m.text;
        } else {
          text = head + Display(m.file) + "(" + std::to_string(m.line) + "):" + m.text;
        }
        break;
      }
      case Form::Warning:
        std::printf("warning: %s\n", m.text.c_str());
        return;
      case Form::ReloadBrowse:
        return;
    }
    // The link carries m.file unshortened, even where the text shows its display form. Without a
    // positive line, only a Tool message still gets a link, with the file alone.
    if (!m.file.empty() && m.line > 0) {
      text += " -> " + m.file + ":" + std::to_string(m.line);
    } else if (!m.file.empty() && m.form == Form::Tool) {
      text += " -> " + m.file;
    }
    std::printf("%s\n", text.c_str());
  }

  std::string folder_;
};

// The Keil installation's tool folder and C51 version, when the registry names one.
void ReadInstallation(ide::EnvFolders& folders, std::string& version) {
  // C2 B5 is the UTF-8 form of µ. The hex escape ends at the V, which is no hex digit.
  char key[] = "Software\\Keil\\\xC2\xB5Vision2";
  char* root = nullptr;
  if (!ReadRegistry(key, root)) return;
  // Copied before FreeArray releases the buffer that root points to.
  const std::string base = root;
  FreeArray(root);
  const std::string c51 = base + "/C51";
  if (folders.m_strBinaries.empty()) folders.m_strBinaries = c51 + "/BIN";
  if (folders.m_strInclude.empty()) folders.m_strInclude = c51 + "/INC";
  const std::string compiler = ide::FindNoCase(folders.m_strBinaries, "c51.exe");
  char text[32] = {};
  std::string file = compiler;
  if (version.empty() && !compiler.empty() && getProductVersion(file.data(), text)) version = text;
}

}  // namespace

// Exit status: 2 for a command line it can't use, 1 when the project doesn't load or the action's
// result isn't 1, otherwise 0. When several action options are given, the last one decides.
int main(int argc, char** argv) {
  enum class Action { Build, Compile, Clean, Rebuild } action = Action::Build;
  std::string compileFile, project;
  ide::BuildSetup setup;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument whatever it looks like and moves i past it, so the loop doesn't read
    // it again as an option or project: at i = 1 it returns argv[2] and the loop goes on at 3.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "wrenfield-build: %s needs a value\n%s", a.c_str(), kUsage);
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      std::printf("%s", kUsage);
      return 0;
    } else if (a == "--compile") {
      action = Action::Compile;
      compileFile = value();
    } else if (a == "--clean") {
      action = Action::Clean;
    } else if (a == "--rebuild") {
      action = Action::Rebuild;
    } else if (a == "--binaries") {
      setup.folders.m_strBinaries = value();
    } else if (a == "--include") {
      setup.folders.m_strInclude = value();
    } else if (a == "--c51-version") {
      setup.c51VersionText = value();
    } else if (a == "--convert") {
      setup.convertLibrary = value();
    } else if (a == "--accept-tool-files") {
      setup.toolFoldersConsented = true;
    } else if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "wrenfield-build: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    } else if (project.empty()) {
      project = a;
    } else {
      std::fprintf(stderr, "wrenfield-build: more than one project\n%s", kUsage);
      return 2;
    }
  }
  if (project.empty()) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  ide::CPrjInfo record;
  ide::CWorkspaceTreeCore tree;
  std::string message;
  if (!ide::LoadProjectForBuild(project, record, tree, message)) {
    // Goes to standard output, so that "result 0" is the last line here too.
    std::printf("Failed to open %s: %s\nresult 0\n", project.c_str(), message.c_str());
    return 1;
  }
  // A successful load can leave a message as well.
  if (!message.empty()) std::printf("%s\n", message.c_str());
  ReadInstallation(setup.folders, setup.c51VersionText);
  PrintedOutput output(record.GetProjectFolder());
  // setup holds plain pointers to record and output; both are declared before builder and so
  // outlive it.
  setup.project = &record;
  setup.output = &output;
  std::unique_ptr<ide::CProjectBuilder> builder = ide::CreateProjectBuilder(setup);
  builder->SetProject(&record);
  int result = 0;
  // Declared outside the switch because SetFile receives its address, which must stay valid during
  // CompileFile.
  ide::CFileInfo file;
  switch (action) {
    case Action::Build:
      result = builder->BuildTarget();
      break;
    case Action::Rebuild:
      result = builder->RebuildAll();
      break;
    case Action::Clean:
      result = builder->CleanTarget();
      break;
    case Action::Compile:
      file = ide::CFileInfo(compileFile, record.GetProjectFolder());
      builder->SetFile(&file);
      result = builder->CompileFile();
      break;
  }
  std::printf("result %d\n", result);
  // A clean exits with 0 whatever its result; the printed result line still tells it.
  return action == Action::Clean || result == 1 ? 0 : 1;
}
