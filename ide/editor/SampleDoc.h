// The source document: the file's text in the editor's text buffer, which
// every view of the document shows and edits. Loading goes through a
// second buffer so that a failed reload keeps the text; saving is the
// buffer's atomic save, so a failed save leaves the file as it was.
#pragma once

#include <string>

#include "ide/editor/core/TextBuffer.h"
#include "ide/shell/core/Document.h"

namespace ide {

class CSampleDoc;

// The document's buffer: a change of its modified state is the document's.
class CDocTextBuffer : public CLucidTextBuffer {
 public:
  explicit CDocTextBuffer(CSampleDoc& doc) : m_pDoc(&doc) {}
  void SetModified(bool modified) override;

 private:
  CSampleDoc* m_pDoc;
};

class CSampleDoc : public CDocument {
 public:
  CSampleDoc();
  ~CSampleDoc() override;

  // The whole text, lines joined by "\n".
  std::string Text() const;
  // Replaces the whole text as one undoable edit; the document becomes
  // modified when the text differs.
  void SetText(const std::string& text);
  bool IsReadOnly() const { return m_TextBuffer.GetReadOnly(); }
  void SetReadOnly(bool readOnly);
  // The text after the last dot of the file name; empty without a dot.
  const std::string& GetExtension() const { return m_strExt; }
  // The last failed load's or save's reason, for the message that tells it.
  const std::string& GetLastErrorText() const { return m_lastError; }

  bool OnNewDocument() override;
  bool OnOpenDocument(const std::string& path) override;
  bool OnSaveDocument(const std::string& path) override;

  // The save dialog's type for a file name: -1 empty, 1 ".c", 2 ".cpp",
  // 3 ".h", 4 ".a51", 5 ".inc", 6 ".txt" (any case), 7 anything else.
  static int GetFileType(const std::string& name);
  // The extension of a path as m_strExt holds it.
  static std::string ExtensionOf(const std::string& path);

  CDocTextBuffer m_TextBuffer;

 private:
  std::string m_strExt;
  std::string m_lastError;
};

}  // namespace ide
