// The project settings sheet: a tab per page of the chosen tool set, OK
// and Cancel (no Apply). A page opens the first time its tab shows; OK
// reads every opened page and lets the model write them, or shows the page
// whose value cannot be stored.
#include "ide/project/qt/ProjectSheet.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QVBoxLayout>

#include "ide/res/ResourceAccess.h"
#include "platform/Resources.h"

namespace ide {

// Connects the pages' controls to the sheet model and decides which pages have tabs. All pages are
// created with the sheet, but a page's controls are read or shown only once the model counts it as
// opened, which happens when its tab becomes current. A change on a page goes through Handle,
// which reads that page, runs the handler and shows all opened pages again. Two flags, arranging_
// and showing_, stop the signals raised by the sheet's own updates from being taken for user
// actions.
CSheetPage::CSheetPage(CProjectPropertiesSheet& sheet, CProjectSheetModel::Page page, int dialogId)
    : QWidget(&sheet), sheet_(sheet), page_(page) {
  setObjectName(QString::number(dialogId));
  // The page is a child of the sheet before it has a tab; left visible, it would be drawn over the
  // sheet's other contents.
  hide();
}

CProjectSheetModel& CSheetPage::Model() { return sheet_.Model(); }

// Filling controls raises their change signals, which end here while the sheet is showing pages. A
// page not yet opened is skipped too, since its controls do not hold the model's values and
// reading them would overwrite the model. Read comes first so that the handler works on what the
// user sees.
void CSheetPage::Handle(const std::function<void()>& handler) {
  if (sheet_.Showing() || !Model().Opened(page_)) return;
  Read();
  handler();
  sheet_.ShowPages();
}

namespace {

// A filter of the pages' form ("Name (*.x)|*.x||") as Qt reads it.
QString QtFilter(const std::string& filter) {
  QStringList parts = QString::fromStdString(filter).split('|', Qt::SkipEmptyParts);
  QStringList out;
  // Parts are taken in pairs and a last one without a partner is dropped. "C (*.c;*.h)|*.c;*.h||"
  // becomes "C (*.c;*.h) (*.c *.h)", because Qt separates patterns with spaces and whole filters
  // with ";;".
  for (int i = 0; i + 1 < parts.size(); i += 2) out << parts[i] + " (" + parts[i + 1].replace(';', ' ') + ")";
  return out.join(";;");
}

}  // namespace

std::optional<std::string> CQtLinkerFileDialogs::ChooseSaveFile(const std::string& title,
                                                                const std::string& filter) {
  QString path = QFileDialog::getSaveFileName(parent_, QString::fromStdString(title), {}, QtFilter(filter));
  // Qt returns an empty path when the user cancels.
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

std::optional<std::string> CQtLinkerFileDialogs::ChooseOpenFile(const std::string& title,
                                                                const std::string& filter) {
  QString path = QFileDialog::getOpenFileName(parent_, QString::fromStdString(title), {}, QtFilter(filter));
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

CProjectPropertiesSheet::CProjectPropertiesSheet(const ProjectSheetContext& context, QWidget* parent)
    : QDialog(parent), context_(context), model_(*context.project, context.consent) {
  setObjectName("CProjectPropertiesSheet");
  setWindowTitle(QString::fromStdString(platform::LoadString(IdeStringTable(), 32931)));
  tabs_ = new QTabWidget(this);
  tabs_->setUsesScrollButtons(false);  // every caption shows: the sheet widens to hold them
  using P = CProjectSheetModel;
  // The array is indexed by the model's page numbers, and its entries are used without a null
  // check, so a page the model can list or open needs an entry here.
  pages_[P::kTarget] = new TargetPropertyPage(*this);
  pages_[P::kOutput] = new OutputPropertyPage(*this);
  pages_[P::kListing] = new ListingPropertyPage(*this);
  pages_[P::kC51] = new CC51PropertyPage(*this);
  pages_[P::kA51] = new A51PropertyPage(*this);
  pages_[P::kBL51Locate] = new BL51_locPropertyPage(*this);
  pages_[P::kBL51Misc] = new BL51_miscPropertyPage(*this);
  pages_[P::kMake] = new CMakeRulesPage(*this);
  pages_[P::kCompiler] = new CCompilerSettingsPage(*this);
  pages_[P::kLinker] = new CLinkerSettingsPage(*this);
  pages_[P::kAssembler] = new CAssemblySettingsPage(*this);
  pages_[P::kOptimization] = new COptimaSettingsPage(*this);
  pages_[P::kMiscellaneous] = new CMiscSettingsPage(*this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &CProjectPropertiesSheet::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(buttons);
  connect(tabs_, &QTabWidget::currentChanged, this, &CProjectPropertiesSheet::OnCurrentChanged);
  ArrangePages();
}

void CProjectPropertiesSheet::OnCurrentChanged(int index) {
  // Qt reports index -1 when the last tab goes.
  if (arranging_ || index < 0) return;
  for (int p = 0; p < CProjectSheetModel::kPageCount; ++p) {
    if (tabs_->widget(index) != pages_[p]) continue;
    // Asked before Activate, so that a first visit can be told from a later one. Only the first
    // has to fill the controls; after that Handle keeps them current.
    bool first = !model_.Opened(CProjectSheetModel::Page(p));
    model_.Activate(CProjectSheetModel::Page(p));
    if (first) ShowPages();
  }
}

void CProjectPropertiesSheet::ArrangePages() {
  QWidget* current = tabs_->currentWidget();
  // Removing and adding tabs changes the current one several times; the flag keeps those passing
  // states from opening pages.
  arranging_ = true;
  // The pages leave the tab widget without being deleted.
  while (tabs_->count() > 0) {
    QWidget* w = tabs_->widget(0);
    tabs_->removeTab(0);
    w->setParent(this);
    w->hide();
  }
  for (CProjectSheetModel::Page p : model_.Pages())
    tabs_->addTab(pages_[p], CProjectSheetModel::Caption(p));
  // The page that was current stays so if the new set has it; otherwise, and on the first call,
  // the first tab is chosen.
  int keep = current ? tabs_->indexOf(current) : -1;
  tabs_->setCurrentIndex(keep >= 0 ? keep : 0);
  arranging_ = false;
  // The signals were ignored during the rebuild, so the page now current is opened by this direct
  // call.
  OnCurrentChanged(tabs_->currentIndex());
}

void CProjectPropertiesSheet::ShowPages() {
  showing_ = true;
  // Goes over opened pages whether or not they have a tab at the moment.
  for (int p = 0; p < CProjectSheetModel::kPageCount; ++p)
    if (model_.Opened(CProjectSheetModel::Page(p))) pages_[p]->Show();
  showing_ = false;
}

bool CProjectPropertiesSheet::SelectPage(const QString& caption) {
  for (int i = 0; i < tabs_->count(); ++i) {
    // Strips the shortcut mark from a copy of the caption, so "&Output" is found as "Output".
    if (tabs_->tabText(i).remove('&') == caption) {
      tabs_->setCurrentIndex(i);
      return true;
    }
  }
  return false;
}

// Every opened page is read before the model runs, so it checks and stores one complete set of
// values. When OnOK returns false it must have set the failed page, because the starting value
// lies just past the end of the array. The sheet then stays open, and switches tabs only if that
// page has one.
void CProjectPropertiesSheet::accept() {
  for (int p = 0; p < CProjectSheetModel::kPageCount; ++p)
    if (model_.Opened(CProjectSheetModel::Page(p))) pages_[p]->Read();
  CProjectSheetModel::Page failed = CProjectSheetModel::kPageCount;
  if (!model_.OnOK(*context_.prompt, &failed)) {
    int index = tabs_->indexOf(pages_[failed]);
    if (index >= 0) tabs_->setCurrentIndex(index);
    return;
  }
  QDialog::accept();
}

}  // namespace ide
