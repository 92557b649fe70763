// The application's dialogs and the frame's creation.
#include "ide/frame/qt/IdeUi.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "ide/res/ResourceAccess.h"
#include "ide/shell/core/CommandIds.h"

namespace ide {

namespace {

// The folder a file dialog opens in: the open project's folder, else the
// process's current folder (which the IDE never changes).
QString StartFolder(IProjectHost& project) {
  // An open project may still have an empty folder; that case also falls through to the current
  // folder.
  if (project.IsProjectOpen() && !project.ProjectFolder().empty())
    return QString::fromStdString(project.ProjectFolder());
  return QDir::currentPath();
}

// A save dialog over a filter text "label|pattern|...||": each label (which
// ends in its pattern in parentheses) is one type of the list. A proposed
// name with a folder opens in that folder, a bare one in `folder`.
std::optional<CDocTemplate::FileDialogAnswer> AskFileWithTypes(QWidget* parent,
                                                               const CDocTemplate::FileDialogRequest& request,
                                                               const QString& folder) {
  // "C (*.c)|*.c|All (*.*)|*.*||" splits into six parts: two labels with their patterns and two
  // empty ends. The loop takes parts 0 and 2 and drops the empty part 4. The patterns themselves
  // are not used, since Qt reads them from the parentheses in the label.
  const QStringList parts = QString::fromStdString(request.filter).split('|');
  QStringList types;
  for (int i = 0; i + 1 < parts.size(); i += 2)
    if (!parts[i].isEmpty()) types << parts[i];
  QFileDialog dialog(parent, QString::fromStdString(request.title), folder);
  dialog.setObjectName(QStringLiteral("SaveAsDialog"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(types);
  // The request counts types from 1. A number outside the list, such as 0, leaves the dialog's own
  // first choice.
  if (request.type >= 1 && request.type <= types.size()) dialog.selectNameFilter(types[request.type - 1]);
  dialog.selectFile(QString::fromStdString(request.proposed));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // Back to counting from 1: the second filter has index 1 and is returned as 2. A filter not
  // found in the list has index -1 and so gives 0.
  return CDocTemplate::FileDialogAnswer{dialog.selectedFiles().first().toStdString(),
                                        static_cast<int>(types.indexOf(dialog.selectedNameFilter())) + 1};
}

}  // namespace

// The frame is destroyed along with frame_. It holds a reference to the application object, which
// therefore has to outlive this one.
CIdeUi::~CIdeUi() = default;

bool CIdeUi::CreateMainFrame() {
  frame_ = std::make_unique<CMainFrame>(app_, IdeResources());
  CDocTemplate* source = app_.DocManager().FindTemplate(IDR_SOURCETYPE);
  if (source) {
    CMainFrame* frame = frame_.get();
    // In order: create, activate and destroy the window of a document. The creating hook returns
    // false for a document that is not a CSampleDoc.
    source->SetFrames({[frame](CDocument& d) { return frame->CreateDocumentWindow(d); },
                       [frame](CDocument& d) { frame->ActivateDocumentWindow(d); },
                       [frame](CDocument& d) { frame->DestroyDocumentWindow(d); }});
    IProjectHost& project = app_.Project();
    // The project is captured by reference and StartFolder runs at each call, so the dialog opens
    // in the folder of whichever project is open by then.
    source->SetSavePathChooser([frame, &project](const std::string& title) -> std::optional<std::string> {
      QFileDialog dialog(frame, "Save As", StartFolder(project));
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.selectFile(QString::fromStdString(title));
      if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
      return dialog.selectedFiles().first().toStdString();
    });
    source->SetFileDialog([frame, &project](const CDocTemplate::FileDialogRequest& request) {
      return AskFileWithTypes(frame, request, StartFolder(project));
    });
    source->SetPathChanged([frame](CDocument& d, const std::string& oldPath) { frame->DocumentPathChanged(d, oldPath); });
  }
  // Does nothing when no placement is stored; Create then sizes the frame to 1200 by 800 itself.
  frame_->ApplyStoredPlacement();
  // Create fails when one of the four toolbars is missing from the resources. Dropping the frame
  // makes Frame() return null again.
  if (!frame_->Create()) {
    frame_.reset();
    return false;
  }
  frame_->setAcceptDrops(true);
  return true;
}

// Needs a CreateMainFrame that returned true, as frame_ is null before that and after a failure.
void CIdeUi::ShowMainFrame() { frame_->ShowFrame(); }

void CIdeUi::ShowSplash() {
  auto* splash = new CSplashDlg(frame_.get());
  splash->setAttribute(Qt::WA_DeleteOnClose);
  splash->show();
  CMainFrame* frame = frame_.get();
  // The splash is also the timer's context object: if it is closed within the two seconds, it is
  // deleted and the call is dropped, so the lambda never touches a dead window.
  QTimer::singleShot(2000, splash, [splash, frame] {
    splash->close();
    frame->update();
  });
}

void CIdeUi::ShowAbout() {
  // Lives on the stack, and its child widgets go with it once exec returns.
  QDialog about(frame_.get());
  about.setObjectName("3000");
  about.setWindowTitle("About Wrenfield");
  auto* layout = new QVBoxLayout(&about);
  auto* icon = new QLabel(&about);
  icon->setPixmap(GlyphFor(kTreeRootGlyph).pixmap(32, 32));
  layout->addWidget(icon);
  for (const char* line : {"Wrenfield", "Version 3.XX"}) {
    auto* label = new QLabel(line, &about);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &about);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &about, &QDialog::accept);
  layout->addWidget(buttons);
  about.exec();
}

// The filter goes to Qt unchanged, so it needs Qt's own form with ";;" between types, not the
// "label|pattern" form that AskFileWithTypes splits. The dialog starts in the current folder even
// when a project is open.
std::optional<std::string> CIdeUi::ChooseFileToOpen(const std::string& filter) {
  QFileDialog dialog(frame_.get(), "Open", QDir::currentPath(), QString::fromStdString(filter));
  dialog.setFileMode(QFileDialog::ExistingFile);
  // Keeps the dialog from renaming, deleting or creating anything in the folders it shows.
  dialog.setOption(QFileDialog::ReadOnly, true);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first().toStdString();
}

bool CIdeUi::OpenHelpFile(const std::string& path) {
  // True means that the desktop took the request, not that a viewer has shown the file.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

bool CIdeUi::OpenHelpTopic(const std::string& path, uint32_t contextId, bool contextMenu) {
  // The desktop viewer gets the topic as the address's fragment.
  QUrl url = QUrl::fromLocalFile(QString::fromStdString(path));
  // The id is written in lower-case hex without padding: topic 500 from a context menu gives
  // "contextmenu-0x1f4".
  url.setFragment(QString("%1-0x%2").arg(contextMenu ? "contextmenu" : "contextpopup").arg(contextId, 0, 16));
  return QDesktopServices::openUrl(url);
}

void CIdeUi::PrintSetup() {
  QPrinter printer;
  QPageSetupDialog dialog(&printer, frame_.get());
  dialog.exec();
}

}  // namespace ide
