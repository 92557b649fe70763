// The document/view layer. A document owns its data and knows its views; a
// view is told of a change with a hint. A template makes the documents of
// one kind (its resource id names the kind and its menu) and owns them; the
// document manager holds the templates in their order of registration.
// Windows are the Qt layer's: a template's frame callbacks make, activate
// and close the window of a document.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ide/shell/core/CommandRouter.h"
#include "ide/shell/core/IPrompt.h"

namespace ide {

class CDocument;
class CDocTemplate;

// What a view does for its document.
class IDocView {
 public:
  virtual ~IDocView() = default;
  // The document changed; `hint` tells what (0: everything).
  virtual void OnUpdate(IDocView* sender, uint32_t hint) = 0;
};

class CDocument : public CCommandTarget {
 public:
  ~CDocument() override = default;

  const std::string& GetPathName() const { return path_; }
  const std::string& GetTitle() const { return title_; }
  // The title shown for the document; a kind of document may choose its own.
  virtual void SetTitle(const std::string& title) { title_ = title; }
  void SetPathName(const std::string& path);
  bool IsModified() const { return modified_; }
  void SetModifiedFlag(bool modified = true) { modified_ = modified; }
  // Around a save whose file gets its old contents back afterwards (a
  // build's temporary save): the state of the last real save, and its
  // return after the save, which leaves the document and its content
  // modified as the file differs from them again.
  virtual int SavedState() const { return 0; }
  virtual void RestoreSavedState(int) { modified_ = true; }
  // The file no longer holds any state of the content (changed from
  // outside and not reloaded): modified, and no undo makes it unmodified.
  virtual void ForgetSavedState() { modified_ = true; }
  CDocTemplate* GetDocTemplate() const { return template_; }
  // The modification time of the file as the document last wrote or read
  // it, in nanoseconds; the file watcher compares it with the disk's.
  int64_t DiskTime() const { return diskTime_; }
  // Reads the file's time and which file the path leads to (device and
  // inode), as the document last wrote or read it.
  void RememberDiskState();

  void AddView(IDocView* view);
  void RemoveView(IDocView* view);
  const std::vector<IDocView*>& Views() const { return views_; }
  void UpdateAllViews(IDocView* sender, uint32_t hint = 0);

  // Save (57603; a document without a file goes through Save As), Save As
  // (57604) and Close (57602) of the active document, then the document's
  // own command map.
  bool OnCmdMsg(uint32_t id, CmdMsg kind, CCmdUI* ui) override;

  // Content: a new empty document, reading and writing its file. The base
  // versions hold no content.
  virtual bool OnNewDocument();
  virtual bool OnOpenDocument(const std::string& path);
  virtual bool OnSaveDocument(const std::string& path);

  // Saves to `path` (the document's own path when empty; without one, the
  // path is asked for as by SaveAs); on success the document takes that
  // path and is no longer modified. A failure is told
  // through the prompt and leaves the document modified.
  bool DoSave(IPrompt& prompt, const std::string& path = {});
  // Asks for a path with the template's chooser and saves there; false
  // when cancelled or the save failed (the document keeps its old path).
  bool SaveAs(IPrompt& prompt);
  // The question before a modified document is closed: "Save changes to
  // %s?" (Yes saves, No leaves it); false when the user cancelled or the
  // save failed. True at once for an unmodified document.
  bool SaveModified(IPrompt& prompt);
  // Why the last open or save failed, for the message that tells it; empty
  // when the document does not know.
  virtual std::string FailureReason() const { return {}; }

 protected:
  // The title a file name gives; the whole name by default.
  virtual std::string TitleOf(const std::string& fileName) const { return fileName; }
  // The path Save As writes to; false when the user cancelled.
  virtual bool ChooseSavePath(std::string& path);
  // A save to the document's own path that now leads to another file than
  // the one remembered asks first; false when the user said No.
  bool ConfirmSameFile(IPrompt& prompt, const std::string& target) const;

 private:
  friend class CDocTemplate;
  std::string path_;
  std::string title_ = "Untitled";
  bool modified_ = false;
  int64_t diskTime_ = 0;
  bool diskFile_ = false;  // the path led to a file when last read or written
  uint64_t diskDevice_ = 0, diskInode_ = 0;
  unsigned diskType_ = 0;  // the file's type bits: a folder that took a freed inode is not it
  std::vector<IDocView*> views_;
  CDocTemplate* template_ = nullptr;
};

class CDocTemplate {
 public:
  using DocumentFactory = std::function<std::unique_ptr<CDocument>()>;
  // Window callbacks of the Qt layer; empty in tests without windows.
  struct Frames {
    std::function<bool(CDocument&)> create;    // make the document's window and view
    std::function<void(CDocument&)> activate;  // bring its window forward
    std::function<void(CDocument&)> destroy;   // its window goes (the document closes)
  };

  CDocTemplate(uint32_t resourceId, DocumentFactory factory)
      : resourceId_(resourceId), factory_(std::move(factory)) {}

  uint32_t GetResourceId() const { return resourceId_; }
  // The fields of the template's string (the string resource of its id,
  // fields separated by line feeds); empty for a field it lacks. A new
  // document is titled with docName ("Untitled" when that is empty).
  enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
  std::string GetDocString(DocStringIndex index) const;
  void SetFrames(Frames frames) { frames_ = std::move(frames); }
  // The prompt of the documents' own questions (Save, Close).
  void SetPrompt(IPrompt* prompt) { prompt_ = prompt; }
  IPrompt* Prompt() const { return prompt_; }
  // The file dialog of Save As: a path for the document titled as given,
  // or nothing when cancelled.
  using SavePathChooser = std::function<std::optional<std::string>(const std::string& title)>;
  void SetSavePathChooser(SavePathChooser chooser) { chooseSavePath_ = std::move(chooser); }
  const SavePathChooser& SavePathChooserOf() const { return chooseSavePath_; }
  // A file dialog with a list of types: the caller's title, filter text
  // ("label|pattern|...||"), proposed name and 1-based type; the answer is
  // the name and the type chosen, nothing when cancelled.
  struct FileDialogRequest {
    std::string title, filter, proposed;
    int type = 1;
  };
  struct FileDialogAnswer {
    std::string path;
    int type = 1;
  };
  using FileDialog = std::function<std::optional<FileDialogAnswer>(const FileDialogRequest&)>;
  void SetFileDialog(FileDialog dialog) { fileDialog_ = std::move(dialog); }
  const FileDialog& FileDialogOf() const { return fileDialog_; }
  // Told after a save gave a document another path (Save As), with the old
  // path (empty for a new document): the watcher and the recent files follow.
  using PathChanged = std::function<void(CDocument&, const std::string& oldPath)>;
  void SetPathChanged(PathChanged changed) { pathChanged_ = std::move(changed); }
  const PathChanged& PathChangedOf() const { return pathChanged_; }

  // A new or opened document with its window; null on failure (the
  // document is gone again).
  CDocument* OpenDocumentFile(const std::string& path);  // empty path: a new document
  // Why the last OpenDocumentFile failed, as its document said (empty when
  // it said nothing or did not fail).
  const std::string& LastOpenFailure() const { return lastOpenFailure_; }
  // Closes the document and its window; the pointer is invalid afterwards.
  void CloseDocument(CDocument* document);
  void ActivateDocument(CDocument& document);
  CDocument* FindDocument(const std::string& path) const;
  std::vector<CDocument*> Documents() const;

 private:
  uint32_t resourceId_;
  DocumentFactory factory_;
  Frames frames_;
  IPrompt* prompt_ = nullptr;
  SavePathChooser chooseSavePath_;
  FileDialog fileDialog_;
  PathChanged pathChanged_;
  std::string lastOpenFailure_;
  std::vector<std::unique_ptr<CDocument>> documents_;
};

class CDocManager {
 public:
  void AddDocTemplate(std::unique_ptr<CDocTemplate> docTemplate);
  const std::vector<std::unique_ptr<CDocTemplate>>& Templates() const { return templates_; }
  CDocTemplate* FindTemplate(uint32_t resourceId) const;

  // Every document of every template, templates in their order.
  std::vector<CDocument*> AllDocuments() const;
  bool HasDocuments() const { return !AllDocuments().empty(); }
  // A path that is already open activates its window instead of opening it
  // again (names compared as the file system does, after making them absolute).
  CDocument* OpenDocumentFile(CDocTemplate& docTemplate, const std::string& path);
  // The class library's question for every modified document; false at the
  // first Cancel (nothing is closed then).
  bool SaveAllModified(IPrompt& prompt);
  void CloseAllDocuments();

 private:
  std::vector<std::unique_ptr<CDocTemplate>> templates_;
};

// The modification time of a file in nanoseconds; 0 when it cannot be read.
int64_t FileTime(const std::string& path);

// The absolute, lexically normal form of a path (no file-system access
// beyond the current folder for a relative one).
std::string NormalPath(const std::string& path);

}  // namespace ide
