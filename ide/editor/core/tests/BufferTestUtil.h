// Helpers of the text buffer tests: a temporary folder, file bytes, and a
// view that records what the buffer tells it.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ide/editor/core/EditorCore.h"

// Owns one uniquely named folder for as long as the object lives; each path from File() stops
// being usable after destruction.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp overwrites the six X characters in place, so the template has to be a writable
    // string.
    std::string tmpl = (std::filesystem::temp_directory_path() / "editor-core-XXXXXX").string();
    m_path = ::mkdtemp(tmpl.data());
  }
  ~TempFolder() {
    std::error_code ec;
    // Owner rights come back first, since removal would fail in a folder a test made read-only;
    // the error code keeps the destructor from throwing.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(m_path, ec);
  }
  std::string File(const std::string& name) const { return m_path + "/" + name; }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  // Binary mode keeps CR LF, LF and CR bytes exactly as given.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline std::vector<std::string> Lines(const CLucidTextBuffer& buffer) {
  std::vector<std::string> lines;
  for (int i = 0; i < buffer.GetLineCount(); ++i) lines.emplace_back(buffer.GetLine(i));
  return lines;
}

struct RecordingView : ILucidTextBufferView {
  struct Update {
    uint32_t hints;
    int line;
    bool hasContext;
  };
  void UpdateView(ILucidTextBufferView*, CUpdateContext* context, uint32_t hints, int line) override {
    updates.push_back({hints, line, context != nullptr});
    // The cursor is passed through the edit's context, so a test can compare it afterwards;
    // without a context it stays put.
    if (context != nullptr) context->RecalcPoint(cursor);
  }
  void OnEditOperation(int action, std::string_view text) override {
    // Stored as "action:text", so action 2 with "ab" reads "2:ab".
    operations.emplace_back(std::to_string(action) + ":" + std::string(text));
  }
  std::vector<Update> updates;
  std::vector<std::string> operations;
  CTextPos cursor;
};
