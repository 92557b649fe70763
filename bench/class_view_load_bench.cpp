// The class view's load of a browse file beside `xmllint --noout` of the
// same file in the same run (target: at most 2 times), on the offscreen
// platform. The browse file is the translator's own: `ecpp-translate
// -BCLASS` of a generated EC++ source of 1 000 classes (classes, structs
// and unions; a constructor, member functions, an operator, data members
// and a static one, three protections; every fifth class derived). Best of
// three each: the reader alone (`ReadClassBrowseFile` and `Finish`), the
// reader and the tree's rows (`CClassBrowseSet::Load`), and the whole load
// into a new class view (`CClassView::LoadBrowseFiles`: the reader, the
// rows and the Qt model), then the first paint of the view, collapsed and
// with every class expanded. The counts of classes and members are set
// beside xmllint's.
// `class_view_load_bench --classes N` sets the number of classes.
#include <unistd.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BestOfThree.h"
#include "ide/editor/ClassView.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// An EC++ source of `classes` class definitions and a main that uses them.
std::string Generate(int classes) {
  std::string text;
  for (int i = 0; i < classes; ++i) {
    const std::string n = 'C' + std::to_string(i);
    if (i % 7 == 6) {
      text += "union " + n + " { unsigned int word; unsigned char bytes[2]; long wide; };\n";
      continue;
    }
    const bool derived = i % 5 == 4;
    const std::string base = 'C' + std::to_string((i - 1) % 7 == 6 ? i - 2 : i - 1);  // never a union
    text += (i % 3 == 2 ? "struct " : "class ") + n + (derived ? " : public " + base : std::string()) + " {\n";
    text += "public:\n";
    text += "  " + n + "(int v) : " + (derived ? base + "(v), " : std::string()) + "value_(v), scale_(2) {}\n";
    text += "  int Value() const { return value_ * scale_; }\n";
    text += "  void Set(int v) { value_ = v; ++changes; }\n";
    text += "  " + n + "& operator<<(int v) { value_ += v; return *this; }\n";
    text += "  static int changes;\n";
    text += "protected:\n";
    text += "  int Scaled(int by) const { return value_ * by; }\n";
    text += "  unsigned char flags[4];\n";
    text += "private:\n";
    text += "  int value_;\n";
    text += "  int scale_;\n";
    text += "};\n";
    text += "int " + n + "::changes = 0;\n";
  }
  text += "int main() { C0 c(1); c << 2; c.Set(3); return c.Value(); }\n";
  return text;
}

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
    pclose(pipe);
  }
  return out;
}

int XmlCount(const std::string& file, const std::string& what) {
  return std::atoi(Output("xmllint --xpath 'count(" + what + ")' '" + file + "' 2>/dev/null").c_str());
}

// The least time of three runs of `run`, whose setup (outside the timing)
// is made afresh by `make` each time.
template <typename Make, typename Run>
double BestOfThree(Make make, Run run) {
  double best = -1;
  for (int i = 0; i < 3; ++i) {
    auto subject = make();
    const auto start = Clock::now();
    if (!run(*subject)) return -1;
    const double ms = Ms(Clock::now() - start);
    if (best < 0 || ms < best) best = ms;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int classes = 1000;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--classes") classes = std::max(1, std::atoi(argv[i + 1]));
  QApplication app(argc, argv);

  const fs::path folder = fs::temp_directory_path() / ("class-view-load-bench-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / "gen.cpp") << Generate(classes);
  const std::string translate =
      "cd '" + folder.string() + "' && '" ECPP_TRANSLATE_PATH "' -BCLASS gen.cpp > translate.log 2>&1";
  const auto translateStart = Clock::now();
  const int status = std::system(translate.c_str());
  const double translateMs = Ms(Clock::now() - translateStart);
  const std::string path = (folder / "gen_browse.xml").string();
  if (status != 0 || !fs::exists(path)) {
    std::printf("ecpp-translate made no browse file (status %d); see %s/translate.log\n", status, folder.c_str());
    return 0;
  }
  std::printf("browse file of %d classes: %.2f MB, made by ecpp-translate -BCLASS in %.0f ms\n", classes,
              static_cast<double>(fs::file_size(path)) / (1 << 20), translateMs);

  // The counts: ours beside xmllint's.
  {
    ClassInfoReader reader;
    std::string message;
    const bool read = ReadClassBrowseFile(path, reader, message);
    reader.Finish();
    size_t data = 0, functions = 0;
    for (const auto& [key, info] : reader.Classes()) data += info.dataMembers.size(), functions += info.memberFunctions.size();
    const int xmlClasses = XmlCount(path, "//class"), xmlData = XmlCount(path, "//data_member"),
              xmlFunctions = XmlCount(path, "//function_member");
    const bool agree = read && static_cast<int>(reader.Classes().size()) == xmlClasses &&
                       static_cast<int>(data) == xmlData && static_cast<int>(functions) == xmlFunctions;
    std::printf("classes %zu, data members %zu, member functions %zu; xmllint counts %d, %d, %d: %s%s\n",
                reader.Classes().size(), data, functions, xmlClasses, xmlData, xmlFunctions,
                agree ? "agree" : "DIFFER", read ? "" : (" (" + message + ")").c_str());
  }

  const double readerMs = BestOfThree([] { return std::make_unique<ClassInfoReader>(); },
                                      [&](ClassInfoReader& reader) {
                                        std::string message;
                                        const bool read = ReadClassBrowseFile(path, reader, message);
                                        reader.Finish();
                                        return read;
                                      });
  const double rowsMs = BestOfThree([] { return std::make_unique<CClassBrowseSet>(); },
                                    [&](CClassBrowseSet& set) { return set.Load({path}).empty(); });
  ide::CScriptedPrompt prompt;
  size_t rows = 0;
  const double viewMs = BestOfThree([&] { return std::make_unique<ide::CClassView>(prompt, nullptr); },
                                    [&](ide::CClassView& view) {
                                      const bool loaded = view.LoadBrowseFiles({path}).empty();
                                      rows = static_cast<size_t>(view.model()->rowCount());
                                      return loaded;
                                    });
  const double xmllint = bestOfThreeSeconds("xmllint --noout '" + path + "'") * 1000;
  const double start = bestOfThreeSeconds("xmllint --version > /dev/null 2>&1") * 1000;

  std::printf("reader alone (ReadClassBrowseFile, Finish)       %8.2f ms\n", readerMs);
  std::printf("reader and the tree's rows (CClassBrowseSet)     %8.2f ms\n", rowsMs);
  std::printf("load into a new class view (LoadBrowseFiles)     %8.2f ms  (%zu classes in the tree)\n", viewMs, rows);
  std::printf("xmllint --noout of the same file                 %8.2f ms  (its start alone, --version: %.2f ms)\n",
              xmllint, start);
  if (xmllint > 0)
    std::printf("class view load / xmllint: %.2f (target at most 2); reader alone / xmllint: %.2f\n",
                viewMs / xmllint, readerMs / xmllint);

  // The first paint of a loaded view, collapsed and then expanded.
  {
    ide::CClassView view(prompt, nullptr);
    view.resize(300, 700);
    view.LoadBrowseFiles({path});
    auto start = Clock::now();
    view.show();
    QApplication::processEvents();
    const double collapsed = Ms(Clock::now() - start);
    start = Clock::now();
    view.expandAll();
    view.viewport()->repaint();
    QApplication::processEvents();
    std::printf("first paint of the view: collapsed %.2f ms; expandAll and repaint %.2f ms\n", collapsed,
                Ms(Clock::now() - start));
  }
  fs::remove_all(folder);
  return 0;
}
