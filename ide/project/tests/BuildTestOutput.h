// The Build tab of the builder's tests: every message the builder shows,
// kept, and the lines as wrenfield-build prints them (" -> FILE:LINE" for
// a line with a link, "warning: TEXT" for a warning box).
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "ide/project/BuildOutput.h"

namespace ide::test {

class RecordingOutput : public IBuildOutput {
 public:
  using IBuildOutput::Show;
  void Show(const std::vector<BuildMessage>& batch) override {
    std::lock_guard<std::mutex> hold(mutex_);
    messages.insert(messages.end(), batch.begin(), batch.end());
    ++batches;
  }

  // One text per message: the line and its link.
  std::vector<std::string> Lines() const {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<std::string> out;
    for (const BuildMessage& m : messages) {
      using Form = BuildMessage::Form;
      std::string text;
      switch (m.form) {
        case Form::Plain:
          text = m.text;
          break;
        case Form::Linked:
          text = m.text;
          break;
        case Form::Record:
          text = "record " + std::to_string(m.type) + " " + std::to_string(m.id) + " " + m.text;
          break;
        case Form::Tool:
          text = m.type == 5 ? "announce " + m.file
                             : "tool " + std::to_string(m.type) + " " + m.tool + ":" + std::to_string(m.id) + " " + m.text;
          break;
        case Form::Warning:
          text = "warning: " + m.text;
          break;
        case Form::ReloadBrowse:
          text = "reload browse";
          break;
      }
      if (m.form != Form::Tool || m.type != 5) {
        if (!m.file.empty()) text += " -> " + m.file + ":" + std::to_string(m.line);
      }
      out.push_back(text);
    }
    return out;
  }

  // The lines that contain `part`.
  std::vector<std::string> Matching(const std::string& part) const {
    std::vector<std::string> out;
    for (const std::string& line : Lines())
      if (line.find(part) != std::string::npos) out.push_back(line);
    return out;
  }

  std::vector<BuildMessage> messages;
  int batches = 0;

 private:
  mutable std::mutex mutex_;
};

}  // namespace ide::test
