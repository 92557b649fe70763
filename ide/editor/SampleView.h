// The Qt view of a source document until the editor's own view is built: a
// plain-text edit that hands each change to the document.
#pragma once

#include <QPlainTextEdit>

#include "ide/editor/SampleDoc.h"

namespace ide {

class CSampleView : public QPlainTextEdit, public IDocView {
  Q_OBJECT
 public:
  CSampleView(CSampleDoc& document, QWidget* parent = nullptr);
  ~CSampleView() override;
  CSampleDoc& GetDocument() { return document_; }
  void OnUpdate(IDocView* sender, uint32_t hint) override;

 private:
  CSampleDoc& document_;
  bool updating_ = false;
};

}  // namespace ide
