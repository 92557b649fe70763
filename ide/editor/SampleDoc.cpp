// Reading and writing the source document's file.
#include "ide/editor/SampleDoc.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "ide/shell/core/FileCopy.h"

namespace ide {

void CSampleDoc::SetText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  SetModifiedFlag(true);
  UpdateAllViews(nullptr, 0);
}

void CSampleDoc::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  UpdateAllViews(nullptr, 0);
}

bool CSampleDoc::OnNewDocument() {
  text_.clear();
  return CDocument::OnNewDocument();
}

bool CSampleDoc::OnOpenDocument(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return false;
  text_ = bytes.str();
  return CDocument::OnOpenDocument(path);
}

bool CSampleDoc::OnSaveDocument(const std::string& path) {
  // Written beside the file and renamed over it: a failed save leaves the
  // old file as it was.
  std::string staging = path + ".wrenfield-new";
  {
    std::ofstream out(staging, std::ios::binary | std::ios::trunc);
    out << text_;
    out.flush();
    if (!out) {
      std::remove(staging.c_str());
      return false;
    }
  }
  bool ok = CopyOverAtomic(staging, path);
  std::remove(staging.c_str());
  return ok && CDocument::OnSaveDocument(path);
}

}  // namespace ide
