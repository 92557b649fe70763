// The source document: the file's text in the editor's text buffer, which
// every view of the document shows and edits. Loading goes through a
// second buffer so that a failed reload keeps the text; saving is the
// buffer's atomic save, so a failed save leaves the file as it was.
#pragma once

#include <cstdint>
#include <optional>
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
  // Read-only while the file cannot be written (as its load found) or
  // while the shell holds it so (a debug session).
  bool IsReadOnly() const { return m_TextBuffer.GetReadOnly(); }
  void SetReadOnly(bool readOnly);
  // The text after the last dot of the file name; empty without a dot.
  const std::string& GetExtension() const { return m_strExt; }
  // The last failed load's or save's reason, for the message that tells it.
  const std::string& GetLastErrorText() const { return m_lastError; }

  bool OnNewDocument() override;
  bool OnOpenDocument(const std::string& path) override;
  bool OnSaveDocument(const std::string& path) override;
  // The buffer's saved position: after a temporary save the document and
  // its buffer are modified, and undo back to the last real save makes
  // them unmodified.
  int SavedState() const override { return m_TextBuffer.GetSyncPosition(); }
  void RestoreSavedState(int state) override { m_TextBuffer.RestoreSyncPosition(state); }
  void ForgetSavedState() override { m_TextBuffer.RestoreSyncPosition(-1); }

  // The save dialog's type for a file name: -1 empty, 1 ".c", 2 ".cpp",
  // 3 ".h", 4 ".a51", 5 ".inc", 6 ".txt" (any case), 7 anything else.
  static int GetFileType(const std::string& name);
  // The extension of a path as m_strExt holds it.
  static std::string ExtensionOf(const std::string& path);
  // The name with the extension of save type 1 to 6 (".c", ".cpp", ".h",
  // ".a51", ".inc", ".txt"): an extension after the last path separator is
  // replaced, else appended. Other types give nothing.
  static std::optional<std::string> WithTypeExtension(const std::string& name, int type);
  // The menu this document shows: while debugging 4151 with an active
  // frame, else 4150; otherwise 4010 or 4002 likewise.
  static uint32_t GetDefaultMenu(bool debugging, bool activeFrame);

  // Asks for a file name with the template's file dialog: the types of
  // string 10020, the first one from the proposed name's extension, the
  // chosen type's extension put on the name. "Any file" keeps a name that
  // ends in one of the listed extensions; any other name is refused with a
  // message and the dialog comes again. False on Cancel (or without a
  // dialog); `name` holds the proposal on entry and the answer on success.
  bool PromptFileName(std::string& name, uint32_t titleId);

  std::string FailureReason() const override { return m_lastError; }

  CDocTextBuffer m_TextBuffer;

 protected:
  // The name up to its last dot ("a.b.c" gives "a.b").
  std::string TitleOf(const std::string& fileName) const override;
  // The document's path, else its title cut at the first of " #%;/\\",
  // through PromptFileName; a template without a typed dialog asks its
  // plain chooser.
  bool ChooseSavePath(std::string& path) override;

 private:
  std::string m_strExt;
  std::string m_lastError;
  bool m_bFileReadOnly = false;     // the file cannot be written
  bool m_bSessionReadOnly = false;  // SetReadOnly's
};

}  // namespace ide
