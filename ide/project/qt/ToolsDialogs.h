// The user tools' dialogs: "Tools" (3042) over CToolsListModel and "Edit
// Tools" (3041) over CEditToolModel. Control ids are the widgets' objectNames.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ide/project/Tools.h"
#include "ide/shell/core/IPrompt.h"

namespace ide {

class CEditToolDlg : public QDialog {
  Q_OBJECT
 public:
  // The model holds the values an edit opens with; the caption decides
  // whether they are kept ("Edit Tools") or emptied ("New Tool").
  CEditToolDlg(const QString& caption, CEditToolModel& model, IPrompt& prompt, QWidget* parent);
  void accept() override;
  void OnKillFocusExecutable();
  void OnBrowse();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Read();
  void Show();
  CEditToolModel& model_;
  IPrompt& prompt_;
  QLineEdit *name_, *executable_;
  QPushButton* browse_;
  QCheckBox* background_;
  QPlainTextEdit *parameters_, *commandLine_;
  bool showing_ = false;
};

class CToolsDlg : public QDialog {
  Q_OBJECT
 public:
  CToolsDlg(CTools& tools, IPrompt& prompt, QWidget* parent);
  QListWidget* List() const { return list_; }
  void OnNew();
  void OnEdit();
  void OnDelete();
  void OnRemoveAll();
  // The open Edit Tools dialog (script verbs), or null.
  CEditToolDlg* EditDialog() const { return edit_; }

 private:
  void Show();
  // The Edit Tools dialog on `tool`; true on OK.
  bool RunEditDialog(const QString& caption, CEditToolModel& tool);
  CToolsListModel model_;
  IPrompt& prompt_;
  QListWidget* list_;
  CEditToolDlg* edit_ = nullptr;
};

}  // namespace ide
