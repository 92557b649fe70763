/*
 * Lets the base class create or open the document first and retitles it only on success; without a
 * debugger object SetTitle changes nothing.
 */
#include "ide/debugger/CpuDoc.h"

namespace ide {

bool CCpuDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return false;
  SetTitle(GetTitle());
  return true;
}

bool CCpuDoc::OnOpenDocument(const std::string& path) {
  if (!CDocument::OnOpenDocument(path)) return false;
  SetTitle(GetTitle());
  return true;
}

void CCpuDoc::SetTitle(const std::string&) {
  TDebugClass* debug = Debugger();
  if (debug != nullptr) CDocument::SetTitle(CpuDocTitle(debug, GetTitle()));
}

}  // namespace ide
