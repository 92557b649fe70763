// The source document while the editor's text buffer is not built yet: the
// file's text as one string, a read-only flag, loading and an atomic save
// that keeps the file's mode.
#pragma once

#include <string>

#include "ide/shell/core/Document.h"

namespace ide {

class CSampleDoc : public CDocument {
 public:
  const std::string& Text() const { return text_; }
  // New text from a view; the document becomes modified.
  void SetText(const std::string& text);
  bool IsReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);

  bool OnNewDocument() override;
  bool OnOpenDocument(const std::string& path) override;
  bool OnSaveDocument(const std::string& path) override;

 private:
  std::string text_;
  bool readOnly_ = false;
};

}  // namespace ide
