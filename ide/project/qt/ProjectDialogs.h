// The project commands' dialogs: "New Project" (3001) over CNewProjectModel
// and "Remove Files From Project" (3008). Control ids are the widgets'
// objectNames.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <string>
#include <vector>

#include "ide/project/WorkspaceTree.h"
#include "ide/shell/core/IFolderChooser.h"

namespace ide {

class CNewProjectDlg : public QDialog {
  Q_OBJECT
 public:
  CNewProjectDlg(IFolderChooser& chooser, QWidget* parent);
  const CNewProjectModel& Model() const { return model_; }
  void OnBrowse();

 private:
  void Show();
  IFolderChooser& chooser_;
  CNewProjectModel model_;
  QLineEdit *name_, *location_;
  QPushButton *create_, *browse_;
};

class CRemoveFilesDlg : public QDialog {
  Q_OBJECT
 public:
  // `offered`: the paths the list shows; after Remove, Chosen() holds the
  // selected ones from the first to the last.
  CRemoveFilesDlg(const std::vector<std::string>& offered, QWidget* parent);
  const std::vector<std::string>& Chosen() const { return chosen_; }
  QListWidget* List() const { return list_; }
  void accept() override;

 private:
  std::vector<std::string> chosen_;
  QListWidget* list_;
};

}  // namespace ide
