// The filters that read a build tool's output lines: CToolOutputFilter keeps
// and counts the Keil tools' message lines and links each to the file and
// line it names; CSdccOutputFilter does the same for sdcc, sdas8051, the
// linker (ASlink) and sdar. Both keep their lines until Flush hands them to
// the Build tab, which the runner does in batches while the tool runs.
// CLineSplitter turns the bytes of a pipe into those lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ide/project/BuildOutput.h"

namespace ide {

// The collector base: five counters (the filters use the first two) and
// the line entry point.
class CToolLineCollector {
 public:
  virtual ~CToolLineCollector() = default;
  virtual void AddLine(const std::string& line) = 0;
  // Hands the kept lines to the output and forgets them; nothing without one.
  virtual void Flush(IBuildOutput* output) = 0;
  // Lines kept and not yet flushed.
  virtual std::size_t Pending() const = 0;

  std::int32_t errorCount = 0;
  std::int32_t warningCount = 0;
  std::int32_t counter3 = 0, counter4 = 0, counter5 = 0;  // unused
};

class CToolOutputFilter : public CToolLineCollector {
 public:
  void AddLine(const std::string& line) override;
  void Flush(IBuildOutput* output) override;
  std::size_t Pending() const override { return lines_.size(); }
  void Clear() { lines_.clear(); }

  // The file a Keil message names: between "(" and "," (the A51 form) or
  // between "OF " and ":" (the C51 form); empty when neither fits.
  static void GetFileName(const std::string& line, std::string& fileName);
  // The number after "LINE" and one separator; 0 when no digit stands
  // there, -1 without "LINE".
  static int GetLineNumber(const std::string& line);

  const std::vector<std::string>& Kept() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

// sdcc's tools. Each message line becomes msg_out form F (tool, sdcc's
// number as id, the file and line linked); a line that is no message
// (sdcc's continuation lines, the tools' notes) stays a plain line.
class CSdccOutputFilter : public CToolLineCollector {
 public:
  // tool: the form F tool of the run's own messages ("sdcc", "sdas", "l", "plib").
  explicit CSdccOutputFilter(std::string tool) : tool_(std::move(tool)) {}
  // The project's sources: a linker message that names a module ("module
  // 'main'") is linked to the source of that base name.
  void SetModuleSources(std::vector<std::string> sources) { sources_ = std::move(sources); }
  void AddLine(const std::string& line) override;
  void Flush(IBuildOutput* output) override;
  std::size_t Pending() const override { return lines_.size(); }

  // The message a line holds; false for a line that is none.
  struct Parsed {
    int type = 0;       // 1 warning, 2 error, 3 fatal
    std::string tool;
    int id = 0;
    std::string file;
    int line = 0;
    std::string text;
  };
  static bool Parse(const std::string& line, const std::string& runTool, Parsed& parsed);

  const std::vector<BuildMessage>& Kept() const { return lines_; }

 private:
  std::string tool_;
  std::vector<std::string> sources_;
  std::vector<BuildMessage> lines_;
};

// Bytes to lines: lines end at LF, every CR is removed, a NUL byte reads as
// a blank, a line longer than kMaxLine is cut there (the rest up to its end
// dropped), and Finish passes on the last line when it has no end.
class CLineSplitter {
 public:
  static constexpr std::size_t kMaxLine = 64 * 1024;
  explicit CLineSplitter(CToolLineCollector& sink) : sink_(sink) {}
  void Add(std::string_view bytes);
  void Finish();

 private:
  void Emit();
  void AppendMended(std::string_view run);
  CToolLineCollector& sink_;
  std::string partial_;
  bool cut_ = false;  // the current line was cut; drop until its end
};

}  // namespace ide
