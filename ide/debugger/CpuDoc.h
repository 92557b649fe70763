// The CPU window's document: it holds no data. Its title is the name of
// the chip in use while a session exists; its menu is the debugging menu.
#pragma once

#include <functional>
#include <string>

#include "ide/debugger/CpuFrameRules.h"
#include "ide/shell/core/Document.h"

class TDebugClass;

namespace ide {

class CCpuDoc : public CDocument {
 public:
  // The session's debugger object; null (or unset) outside a session.
  std::function<TDebugClass*()> debugger;

  // A new document takes its default title, which SetTitle turns into the chip's name.
  bool OnNewDocument() override;
  bool OnOpenDocument(const std::string& path) override;
  // Ignores `title`: during a session the chip's name, else unchanged.
  void SetTitle(const std::string& title) override;
  uint32_t GetDefaultMenu(bool mainFrameHasActiveFrame) const { return CpuDocDefaultMenu(mainFrameHasActiveFrame); }

 private:
  TDebugClass* Debugger() const { return debugger ? debugger() : nullptr; }
};

}  // namespace ide
