// The Find dialog (3002), the Replace dialog (3003) and their "Fi&nd what:"
// and "Re&place with:" boxes (CRegExpComboBox, with the pattern menus of
// menu 4006). The dialogs are thin: they move their controls' values into
// the settings and the plain steps of FindReplace.h and back. Each control
// has its resource id as object name ("2022", "1" for IDOK, "2" for
// IDCANCEL) so that tests and scripts can find it.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <memory>

#include "ide/editor/core/FindReplace.h"

class QAbstractButton;
class QCheckBox;
class QMenu;
class QPushButton;
class QRadioButton;

namespace ide {

class CLucidEditView;
class CLucidTextView;
class IPrompt;

// An editable history box whose pattern commands insert a text at the
// caret, replacing the selection.
class CRegExpComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit CRegExpComboBox(QWidget* parent = nullptr);
  std::string Text() const;
  void SetText(const std::string& text);
  // Empties the list and fills it with the history, keeping the edit text.
  void Fill(const CSearchHistory& history);
  // A pattern command of menu 4006; false for another id.
  bool OnPatternCommand(uint32_t command);
  // Submenu 0 (find patterns) or 1 (replace templates) of menu 4006, its
  // actions carrying their ids and inserting into this box.
  QMenu* PatternMenu(int submenu, QWidget* parent);
};

class CFindDlg : public QDialog {
  Q_OBJECT
 public:
  CFindDlg(CLucidTextView& view, CSearchHistory& history, IPrompt* prompt, QWidget* parent = nullptr);
  ~CFindDlg() override;
  // The values the dialog opens with and where its search starts.
  void Open(const SFindSettings& settings, CTextPos current);
  // The controls' values now.
  SFindSettings Read() const;
  CRegExpComboBox* FindBox() const { return m_pFindBox; }

 private:
  void UpdateEnabling();
  void OnFindNext();
  void OnMarkAll();

  CLucidTextView& m_view;
  CSearchHistory& m_history;
  IPrompt* m_pPrompt;
  CTextPos m_ptCurrent;
  CRegExpComboBox* m_pFindBox;
  QCheckBox *m_pWholeWord, *m_pMatchCase, *m_pRegExp, *m_pAllDocuments;
  QRadioButton *m_pUp, *m_pDown;
  QPushButton *m_pFindNext, *m_pMarkAll;
};

class CReplaceDlg : public QDialog {
  Q_OBJECT
 public:
  CReplaceDlg(CLucidEditView& view, CSearchHistory& findHistory, CSearchHistory& replaceHistory, IPrompt* prompt,
              QWidget* parent = nullptr);
  ~CReplaceDlg() override;
  // The values the dialog opens with (the regular-expression box cleared);
  // the histories take both texts.
  void Open(const SReplaceSettings& settings);
  // Reads the controls into the steps and records both texts.
  void ReadControls();
  // The settings now (block and position as the steps left them).
  const SReplaceSettings& Settings() const { return m_run.settings; }
  CRegExpComboBox* FindBox() const { return m_pFindBox; }
  CRegExpComboBox* ReplaceBox() const { return m_pReplaceBox; }

 private:
  void UpdateEnabling();

  CSearchHistory& m_findHistory;
  CSearchHistory& m_replaceHistory;
  CReplaceRun m_run;
  CRegExpComboBox *m_pFindBox, *m_pReplaceBox;
  QCheckBox *m_pWholeWord, *m_pMatchCase, *m_pRegExp;
  QRadioButton *m_pSelection, *m_pWholeFile;
  QPushButton *m_pFindNext, *m_pReplace, *m_pReplaceAll;
};

// Gives a view its Find dialog (onFind) and "Goto line" dialog
// (onGoToLineDialog), an edit view its Replace dialog (onReplace) as well,
// with the process-wide histories; messages go to the prompt.
void InstallFindDialogs(CLucidTextView& view, IPrompt* prompt);
void InstallFindDialogs(CLucidEditView& view, IPrompt* prompt);

}  // namespace ide
