// Documents, their templates and the document manager.
#include "ide/shell/core/Document.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <sys/stat.h>

#include "ide/res/ResourceAccess.h"

namespace ide {

// Documents are created, saved and closed here. Opening goes from the manager, which first looks
// for the path in every template, to one template that makes the document, fills it, remembers its
// disk state and then asks for a window. Saving goes through DoSave, which compares the remembered
// device, inode and type with the disk before writing and refreshes them afterwards. Open
// documents are found by comparing path strings, so stored and searched paths both pass through
// NormalPath. Templates own their documents; the raw pointers they hand out end with
// CloseDocument.
std::string NormalPath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  if (ec) p = path;
  return p.lexically_normal().string();
}

int64_t FileTime(const std::string& path) {
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0) return 0;
  // The seconds are widened before the multiplication so that it runs in 64 bits; 5 s and 20 ns
  // give 5000000020.
  return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

void CDocument::RememberDiskState() {
  diskTime_ = FileTime(path_);
  struct stat st {};
  // stat follows links, so the device and inode belong to the file a link leads to. That is how
  // ConfirmSameFile notices a link that was pointed elsewhere.
  diskFile_ = !path_.empty() && stat(path_.c_str(), &st) == 0;
  diskDevice_ = diskFile_ ? uint64_t(st.st_dev) : 0;
  diskInode_ = diskFile_ ? uint64_t(st.st_ino) : 0;
  diskType_ = diskFile_ ? unsigned(st.st_mode & S_IFMT) : 0;
}

bool CDocument::ConfirmSameFile(IPrompt& prompt, const std::string& target) const {
  struct stat st {};
  // Three cases need no question: no file was remembered, the save goes to another path, or the
  // target cannot be looked up.
  if (!diskFile_ || target != path_ || stat(target.c_str(), &st) != 0) return true;
  // Times are not compared, so a file edited in place keeps its inode and passes here; a file
  // renamed over the path has another inode and asks.
  if (uint64_t(st.st_dev) == diskDevice_ && uint64_t(st.st_ino) == diskInode_ && unsigned(st.st_mode & S_IFMT) == diskType_)
    return true;
  const std::string text = target +
                           " is no longer the file that was opened: it was replaced, or a link "
                           "now leads to another file.\n\nSave the document there all the same?";
  return prompt.Ask({{}, text, PromptButtons::YesNo, PromptIcon::Warning}) == PromptAnswer::Yes;
}

void CDocument::SetPathName(const std::string& path) {
  // "/a/b/../c.txt" is stored as "/a/c.txt", and TitleOf is given "c.txt". A title set earlier
  // through SetTitle is replaced.
  path_ = path.empty() ? std::string() : NormalPath(path);
  title_ = path_.empty() ? "Untitled" : TitleOf(std::filesystem::path(path_).filename().string());
}

void CDocument::AddView(IDocView* view) {
  // A view listed twice would be told twice of each change.
  if (std::find(views_.begin(), views_.end(), view) == views_.end()) views_.push_back(view);
}

void CDocument::RemoveView(IDocView* view) {
  views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
}

void CDocument::UpdateAllViews(IDocView* sender, uint32_t hint) {
  // A view may drop itself while it is told; walk a copy.
  std::vector<IDocView*> views = views_;
  for (IDocView* v : views) {
    if (v != sender) v->OnUpdate(sender, hint);
  }
}

bool CDocument::OnCmdMsg(uint32_t id, CmdMsg kind, CCmdUI* ui) {
  enum : uint32_t { kFileClose = 57602, kFileSave = 57603, kFileSaveAs = 57604 };
  IPrompt* prompt = template_ ? template_->Prompt() : nullptr;
  // Without a template or prompt even the three file commands go to the command map.
  if (!prompt || (id != kFileSave && id != kFileClose && id != kFileSaveAs))
    return CCommandTarget::OnCmdMsg(id, kind, ui);
  if (kind == CmdMsg::Update) {
    // Save and Close are enabled for unmodified documents too; only Save As depends on a dialog
    // being set.
    ui->Enable(id != kFileSaveAs || template_->SavePathChooserOf() != nullptr || template_->FileDialogOf() != nullptr);
  } else if (kind == CmdMsg::Command && id == kFileClose) {
    if (SaveModified(*prompt)) template_->CloseDocument(this);  // `this` is gone afterwards
  } else if (kind == CmdMsg::Command) {
    if (id == kFileSaveAs) {
      SaveAs(*prompt);
    } else {
      DoSave(*prompt);
    }
  }
  // True for every kind of message, so while there is a prompt these three ids do not reach the
  // document's own map.
  return true;
}

bool CDocument::ChooseSavePath(std::string& path) {
  const auto& chooser = template_ ? template_->SavePathChooserOf() : nullptr;
  if (!chooser) return false;
  auto chosen = chooser(title_);
  // A missing chooser, a cancelled dialog and an empty answer all return false and leave `path` as
  // it was.
  if (!chosen || chosen->empty()) return false;
  path = *chosen;
  return true;
}

bool CDocument::OnNewDocument() {
  SetModifiedFlag(false);
  return true;
}

bool CDocument::OnOpenDocument(const std::string&) {
  SetModifiedFlag(false);
  return true;
}

bool CDocument::OnSaveDocument(const std::string&) {
  SetModifiedFlag(false);
  return true;
}

bool CDocument::DoSave(IPrompt& prompt, const std::string& path) {
  std::string target = path.empty() ? path_ : path;
  if (target.empty()) {
    // A document without a file asks for one, as Save As does.
    bool canAsk = template_ && (template_->SavePathChooserOf() || template_->FileDialogOf());
    // SaveAs calls DoSave again with the chosen path. The base ChooseSavePath never succeeds with
    // an empty one, so that second call does not come back here.
    if (canAsk) return SaveAs(prompt);
    prompt.Ask({{}, "Cannot save " + title_ + ": the document has no file name.",
                PromptButtons::Ok, PromptIcon::Error});
    return false;
  }
  // The path may lead elsewhere since the file was read: a link or another
  // file put in its place. Writing there needs the user's word.
  if (!ConfirmSameFile(prompt, target)) return false;
  if (!OnSaveDocument(target)) {
    // The file as it was stays: the save writes a new file and renames it.
    const std::string reason = FailureReason();
    prompt.Ask({{}, "Cannot save " + target + (reason.empty() ? "." : ": " + reason + "."), PromptButtons::Ok,
                PromptIcon::Error});
    return false;
  }
  // Copied before SetPathName overwrites it; the callback below needs the old value.
  const std::string oldPath = path_;
  SetPathName(target);
  SetModifiedFlag(false);
  // A save that renames a new file into place changes the inode. Without this refresh the next
  // save would ask whether the file was replaced.
  RememberDiskState();
  // path_ is normalised by now, so another spelling of the same path, such as "/a/./b.txt" for
  // "/a/b.txt", does not count as a change.
  if (path_ != oldPath && template_ && template_->PathChangedOf()) template_->PathChangedOf()(*this, oldPath);
  return true;
}

bool CDocument::SaveAs(IPrompt& prompt) {
  std::string target;
  if (!ChooseSavePath(target)) return false;
  return DoSave(prompt, target);
}

bool CDocument::SaveModified(IPrompt& prompt) {
  if (!IsModified()) return true;
  const std::string& name = path_.empty() ? title_ : path_;
  char text[1024];
  std::snprintf(text, sizeof text, "Save changes to %s?", name.c_str());
  switch (prompt.Ask({{}, text, PromptButtons::YesNoCancel, PromptIcon::Question})) {
    case PromptAnswer::Cancel: return false;
    case PromptAnswer::No: return true;
    // Yes lands here, and a failed save returns false, so the caller keeps the document open.
    default: return DoSave(prompt);
  }
}

std::string CDocTemplate::GetDocString(DocStringIndex index) const {
  const std::string text = platform::LoadString(IdeStringTable(), resourceId_);
  size_t start = 0;
  // Each round skips one field. For "A\nB\nC" and docName (1), start moves to 2 and the result is
  // "B".
  for (int field = 0; field < index; ++field) {
    const size_t next = text.find('\n', start);
    if (next == std::string::npos) return {};
    start = next + 1;
  }
  // For the last field find gives npos; the length is then larger than what is left, and substr
  // stops at the end of the text.
  return text.substr(start, text.find('\n', start) - start);
}

CDocument* CDocTemplate::OpenDocumentFile(const std::string& path) {
  lastOpenFailure_.clear();
  std::unique_ptr<CDocument> owned = factory_();
  if (!owned) return nullptr;
  CDocument* doc = owned.get();
  // Set before the content is loaded, so the document can already reach its template then.
  doc->template_ = this;
  documents_.push_back(std::move(owned));
  bool ok = path.empty() ? doc->OnNewDocument() : doc->OnOpenDocument(NormalPath(path));
  if (ok && !path.empty()) {
    // The path is stored only after a successful read; while OnOpenDocument runs, GetPathName is
    // still empty.
    doc->SetPathName(path);
    doc->RememberDiskState();
  } else if (ok) {
    const std::string name = GetDocString(docName);
    if (!name.empty()) doc->SetTitle(name);
  }
  if (ok && frames_.create) ok = frames_.create(*doc);
  if (!ok) {
    // Must be taken before the erase below, which frees the document.
    lastOpenFailure_ = doc->FailureReason();
    // Searched for instead of dropped from the end, since a callback could have added another
    // document behind it.
    documents_.erase(std::find_if(documents_.begin(), documents_.end(),
                                  [doc](const auto& d) { return d.get() == doc; }));
    return nullptr;
  }
  return doc;
}

void CDocTemplate::CloseDocument(CDocument* document) {
  auto it = std::find_if(documents_.begin(), documents_.end(),
                         [document](const auto& d) { return d.get() == document; });
  // An unknown pointer is only compared, never followed, and is ignored.
  if (it == documents_.end()) return;
  // The window goes first: its views leave the document before it is freed.
  std::unique_ptr<CDocument> owned = std::move(*it);
  // The document leaves the list before its window goes, so lookups made by the callback no longer
  // find it; `owned` keeps it alive until the function ends.
  documents_.erase(it);
  if (frames_.destroy) frames_.destroy(*owned);
}

void CDocTemplate::ActivateDocument(CDocument& document) {
  if (frames_.activate) frames_.activate(document);
}

CDocument* CDocTemplate::FindDocument(const std::string& path) const {
  std::string wanted = NormalPath(path);
  for (const auto& d : documents_) {
    if (!d->GetPathName().empty() && d->GetPathName() == wanted) return d.get();
  }
  return nullptr;
}

std::vector<CDocument*> CDocTemplate::Documents() const {
  // A separate list of pointers, so a caller can close documents while walking it, as
  // CloseAllDocuments does.
  std::vector<CDocument*> out;
  for (const auto& d : documents_) out.push_back(d.get());
  return out;
}

void CDocManager::AddDocTemplate(std::unique_ptr<CDocTemplate> docTemplate) {
  templates_.push_back(std::move(docTemplate));
}

CDocTemplate* CDocManager::FindTemplate(uint32_t resourceId) const {
  for (const auto& t : templates_) {
    if (t->GetResourceId() == resourceId) return t.get();
  }
  return nullptr;
}

std::vector<CDocument*> CDocManager::AllDocuments() const {
  std::vector<CDocument*> out;
  for (const auto& t : templates_) {
    for (CDocument* d : t->Documents()) out.push_back(d);
  }
  return out;
}

CDocument* CDocManager::OpenDocumentFile(CDocTemplate& docTemplate, const std::string& path) {
  if (!path.empty()) {
    // All templates are searched, so a file already open as another kind is activated there and
    // docTemplate is not used.
    for (const auto& t : templates_) {
      if (CDocument* open = t->FindDocument(path)) {
        t->ActivateDocument(*open);
        return open;
      }
    }
  }
  return docTemplate.OpenDocumentFile(path);
}

bool CDocManager::SaveAllModified(IPrompt& prompt) {
  for (CDocument* d : AllDocuments()) {
    // Documents saved before a Cancel stay saved; answering No lets the walk go on.
    if (!d->SaveModified(prompt)) return false;
  }
  return true;
}

void CDocManager::CloseAllDocuments() {
  // Nothing is asked here and unsaved changes are lost, so SaveAllModified has to come first.
  for (const auto& t : templates_) {
    for (CDocument* d : t->Documents()) t->CloseDocument(d);
  }
}

}  // namespace ide
