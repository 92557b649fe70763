// Reading and writing the source document's file.
#include "ide/editor/SampleDoc.h"

#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "ide/res/ResourceAccess.h"
#include "ide/shell/core/CommandIds.h"


namespace ide {

// The modified flag is held twice, in the buffer and in the document. Both are set here, so a
// change made through the buffer also reaches the document's own flag.
void CDocTextBuffer::SetModified(bool modified) {
  CLucidTextBuffer::SetModified(modified);
  m_pDoc->SetModifiedFlag(modified);
}

CSampleDoc::CSampleDoc() : m_TextBuffer(*this) { m_TextBuffer.InitNew(CRLF_MODE_DOS); }

CSampleDoc::~CSampleDoc() = default;

// Lines are joined with LF whatever line ends the buffer is set to, and the last line gets none:
// two lines "ab" and "cd" give "ab\ncd". SetText compares against this form.
std::string CSampleDoc::Text() const {
  std::string text;
  const int count = m_TextBuffer.GetLineCount();
  if (count == 0) return text;
  m_TextBuffer.GetText(0, 0, count - 1, m_TextBuffer.GetLineLength(count - 1), text, "\n");
  return text;
}

void CSampleDoc::SetText(const std::string& text) {
  // Equal text leaves at once, so it adds no undo step and does not mark the document modified.
  if (text == Text()) return;
  const int count = m_TextBuffer.GetLineCount();
  // The delete and the insert share one undo group, so that a single undo brings the old text
  // back.
  m_TextBuffer.BeginUndoGroup();
  if (count > 0) m_TextBuffer.DeleteText(nullptr, 0, 0, count - 1, m_TextBuffer.GetLineLength(count - 1));
  // The buffer splits at CR and CR LF; a line of the text ends at LF.
  std::string lines;
  lines.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    // A CR is added only where none precedes the LF: "a\nb" becomes "a\r\nb", while "a\r\nb"
    // passes unchanged.
    if (c == '\n' && (lines.empty() || lines.back() != '\r')) lines += '\r';
    lines += c;
  }
  int endLine = 0, endChar = 0;
  m_TextBuffer.InsertText(nullptr, 0, 0, lines.c_str(), endLine, endChar);
  m_TextBuffer.FlushUndoGroup(nullptr);
  m_TextBuffer.SetModified(true);
  UpdateAllViews(nullptr, 0);
}

void CSampleDoc::SetReadOnly(bool readOnly) {
  // The session's choice and the file's state are kept apart, and either one locks the buffer.
  // Passing false therefore leaves a document read-only while m_bFileReadOnly is set.
  m_bSessionReadOnly = readOnly;
  m_TextBuffer.SetReadOnly(readOnly || m_bFileReadOnly);
  m_TextBuffer.UpdateViews(nullptr, nullptr, UPDATE_FLAGSONLY, -1);
  UpdateAllViews(nullptr, 0);
}

bool CSampleDoc::OnNewDocument() {
  m_TextBuffer.FreeAll();
  m_TextBuffer.InitNew(CRLF_MODE_DOS);
  // A new document has no file to be locked by, but the session's choice carries over to it.
  m_bFileReadOnly = false;
  m_TextBuffer.SetReadOnly(m_bSessionReadOnly);
  m_strExt.clear();
  return CDocument::OnNewDocument();
}

bool CSampleDoc::OnOpenDocument(const std::string& path) {
  m_lastError.clear();
  // Only a regular file: a folder fails to read, a FIFO would block.
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file passes the test below.
  if (::stat(path.c_str(), &st) != 0) {
    m_lastError = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    m_lastError = "cannot open " + path + ": not a regular file";
    return false;
  }
  // A reload must not lose the text when the file cannot be read: the file
  // goes into a buffer of its own first and replaces the text on success.
  CLucidTextBuffer loaded;
  if (!loaded.LoadFromFile(path, CRLF_MODE_AUTO)) {
    m_lastError = loaded.GetLastErrorText();
    return false;
  }
  // The load found whether the file can be written.
  m_bFileReadOnly = loaded.GetReadOnly();
  // Until the load has succeeded only m_lastError has changed, so a failed open keeps the old
  // text, extension and read-only state.
  m_TextBuffer.TakeTextOf(loaded);
  m_TextBuffer.SetReadOnly(m_bFileReadOnly || m_bSessionReadOnly);
  m_strExt = ExtensionOf(path);
  return CDocument::OnOpenDocument(path);
}

bool CSampleDoc::OnSaveDocument(const std::string& path) {
  m_lastError.clear();
  if (!m_TextBuffer.SaveToFile(path, CRLF_MODE_AUTO, true)) {
    m_lastError = m_TextBuffer.GetLastErrorText();
    return false;
  }
  // The extension follows the new path only after the write succeeded; a failed save keeps the old
  // one.
  m_strExt = ExtensionOf(path);
  return CDocument::OnSaveDocument(path);
}

// A dot counts only after the last slash: "/src.d/main" gives an empty string, "/src.d/main.c"
// gives "c" without its dot.
std::string CSampleDoc::ExtensionOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

// Gives the place in kTypes counted from 1, ignoring case ("MAIN.C" is 1), 7 for any other or no
// extension, and -1 for an empty name.
int CSampleDoc::GetFileType(const std::string& name) {
  if (name.empty()) return -1;
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return 7;
  static const char* const kTypes[] = {".c", ".cpp", ".h", ".a51", ".inc", ".txt"};
  const std::string ext = name.substr(dot);
  for (int i = 0; i < 6; ++i)
    if (strcasecmp(ext.c_str(), kTypes[i]) == 0) return i + 1;
  return 7;
}

// The type counts from 1 in the same order as GetFileType's table, so the two lists must change
// together. "main.c" with type 3 becomes "main.h"; a type outside 1 to 6 gives nothing, which
// PromptFileName takes as a refusal.
std::optional<std::string> CSampleDoc::WithTypeExtension(const std::string& name, int type) {
  static const char* const kExtensions[] = {".c", ".cpp", ".h", ".a51", ".inc", ".txt"};
  if (type < 1 || type > 6) return std::nullopt;
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? name.substr(0, dot) : name) + kExtensions[type - 1];
}

uint32_t CSampleDoc::GetDefaultMenu(bool debugging, bool activeFrame) {
  if (debugging) return activeFrame ? IDR_DEBUG_SOURCE : IDR_DEBUG_MAIN;
  return activeFrame ? IDR_SOURCETYPE : IDR_MAINFRAME;
}

// Only the last extension goes: "main.test.c" becomes "main.test".
std::string CSampleDoc::TitleOf(const std::string& fileName) const {
  const size_t dot = fileName.find_last_of('.');
  // A name that is all extension (".profile") keeps it: a title is never empty.
  if (dot == std::string::npos || dot == 0) return fileName;
  return fileName.substr(0, dot);
}

// The name is the proposal on entry and the chosen path on return; it is written only when the
// result is true. The dialog comes back until a name is accepted or the user cancels.
bool CSampleDoc::PromptFileName(std::string& name, uint32_t titleId) {
  enum : uint32_t { kFilterText = 10020 };
  CDocTemplate* docTemplate = GetDocTemplate();
  if (docTemplate == nullptr || !docTemplate->FileDialogOf()) return false;
  CDocTemplate::FileDialogRequest request;
  request.title = platform::LoadString(IdeStringTable(), titleId);
  request.filter = platform::LoadString(IdeStringTable(), kFilterText);
  request.proposed = name;
  request.type = GetFileType(name);
  // An empty name yields -1, so the dialog then starts on the first type.
  if (request.type < 1) request.type = 1;
  for (;;) {
    std::optional<CDocTemplate::FileDialogAnswer> answer = docTemplate->FileDialogOf()(request);
    if (!answer || answer->path.empty()) return false;
    // "Any file" with a name that already ends in one of the listed
    // extensions saves under that name (main.c stays main.c); only a name
    // without such an extension is refused.
    if (answer->type == 7) {
      // Without a slash find_last_of gives npos, and adding 1 wraps to 0, so the whole answer is
      // tested.
      const int own = GetFileType(answer->path.substr(answer->path.find_last_of('/') + 1));
      if (own >= 1 && own <= 6) {
        name = answer->path;
        return true;
      }
    }
    // Type 7 gets here only when the name has no listed extension, as with "notes.md"; it yields
    // nothing and leads to the warning.
    if (std::optional<std::string> named = WithTypeExtension(answer->path, answer->type)) {
      name = *named;
      return true;
    }
    if (IPrompt* prompt = docTemplate->Prompt())
      prompt->Ask({{},
                   "The selected extension is not valid. Choose the right one from the list in ''Save as type''.",
                   PromptButtons::Ok, PromptIcon::Warning});
    // The refused name and type are offered again, so the user can correct them instead of
    // starting over.
    request.proposed = answer->path;
    request.type = answer->type;
  }
}

bool CSampleDoc::ChooseSavePath(std::string& path) {
  enum : uint32_t { kSaveTitle = 61441 };
  CDocTemplate* docTemplate = GetDocTemplate();
  if (docTemplate == nullptr || !docTemplate->FileDialogOf()) return CDocument::ChooseSavePath(path);
  std::string name = GetPathName();
  if (name.empty()) {
    name = GetTitle();
    // An untitled document proposes its title up to the first of these characters: "Notes #2"
    // becomes "Notes". A title that starts with one leaves an empty proposal, which PromptFileName
    // accepts.
    const size_t cut = name.find_first_of(" #%;/\\");
    if (cut != std::string::npos) name.resize(cut);
  }
  if (!PromptFileName(name, kSaveTitle)) return false;
  path = name;
  return true;
}

}  // namespace ide
