// Printing of the text view and Page Setup. The print font is the screen
// font at half its size relative to the printer's resolution, so that 120
// columns fit a page; lines are word-wrapped into the print area.
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <climits>

#include "ide/editor/LucidTextView.h"

namespace ide {
namespace {

// Prints the text in pages and keeps the page margins in the profile. PrintTo sets up the font
// first, then the print area from its line height and the margins, then the page breaks, and at
// last draws page by page; each step needs the one before. The header and footer methods read
// m_printArea and m_nPrintLineHeight, which PrintTo has to set beforehand. Page Setup edits the
// same margins that PrintTo loads, so a change shows in the next printout.
const char kPageSetup[] = "LucidEdit\\PageSetup";
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

}  // namespace

void CLucidTextView::PrintHeader(QPainter& painter, int page) {
  const std::string text = GetPrintHeaderText(page);
  if (text.empty()) return;
  // The band lies just above the print area, one and a half lines high: with lines of 40 units it
  // covers the 60 units over m_printArea.top. ComputePrintArea gets the header switch and the line
  // height, so change both places together.
  const QRect band(m_printArea.left, m_printArea.top - m_nPrintLineHeight * 3 / 2,
                   m_printArea.right - m_printArea.left, m_nPrintLineHeight * 3 / 2);
  painter.drawText(band, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, QString::fromStdString(text));
}

void CLucidTextView::PrintFooter(QPainter& painter, int page) {
  const std::string text = GetPrintFooterText(page);
  if (text.empty()) return;
  const QRect band(m_printArea.left, m_printArea.bottom, m_printArea.right - m_printArea.left,
                   m_nPrintLineHeight * 3 / 2);
  painter.drawText(band, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, QString::fromStdString(text));
}

SPrintMargins CLucidTextView::LoadPageMargins() {
  SPrintMargins margins;
  if (m_pProfile == nullptr) return margins;
  // 1000 stands for 10 mm and is used for an entry the profile lacks.
  margins.left = m_pProfile->GetProfileInt(kPageSetup, "LeftMargin", 1000);
  margins.right = m_pProfile->GetProfileInt(kPageSetup, "RightMargin", 1000);
  margins.top = m_pProfile->GetProfileInt(kPageSetup, "TopMargin", 1000);
  margins.bottom = m_pProfile->GetProfileInt(kPageSetup, "BottomMargin", 1000);
  return margins;
}

void CLucidTextView::SavePageMargins(const SPrintMargins& margins) {
  if (m_pProfile == nullptr) return;
  m_pProfile->WriteProfileInt(kPageSetup, "LeftMargin", margins.left);
  m_pProfile->WriteProfileInt(kPageSetup, "RightMargin", margins.right);
  m_pProfile->WriteProfileInt(kPageSetup, "TopMargin", margins.top);
  m_pProfile->WriteProfileInt(kPageSetup, "BottomMargin", margins.bottom);
}

bool CLucidTextView::PrintTo(QPrinter& printer) {
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  // Begin: the screen font scaled to the printer, at half size.
  QFont font = GetFont(false, false);
  const int screenDpi = std::max(logicalDpiY(), 1);
  // The height may be negative in a LOGFONT, hence abs. A height of 16 on a 96 dpi screen and a
  // 600 dpi printer gives 16 * 600 / 192 = 50 pixels, a twelfth of an inch against a sixth on the
  // screen. The font is a copy, so the view's cached one keeps its size.
  font.setPixelSize(std::max(std::abs(m_lfBaseFont.lfHeight) * printer.resolution() / (2 * screenDpi), 1));
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0);  // the screen's cell spacing is in screen pixels
  painter.setFont(font);
  m_nPrintLineHeight = std::max(painter.fontMetrics().boundingRect(QLatin1Char('X')).height(),
                                painter.fontMetrics().height());
  // Layout.
  const QRect page(0, 0, printer.width(), printer.height());
  // QRect's right() and bottom() are the last pixel inside, so 1 is added to get the open end: a
  // page 4960 wide has right() 4959 and is passed as 4960.
  m_printArea = ComputePrintArea({page.left(), page.top(), page.right() + 1, page.bottom() + 1}, LoadPageMargins(),
                                 printer.logicalDpiX(), printer.logicalDpiY(), m_nPrintLineHeight, m_bPrintHeader,
                                 m_bPrintFooter);
  const int width = std::max(m_printArea.right - m_printArea.left, 1);
  const int tab = GetTabSize();
  auto lineText = [&](int line) {
    const std::string text = DisplayText(Line(line), 0, GetLineLength(line), tab);
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
  };
  // Page breaking and drawing both measure through this, so the drawn heights agree with those
  // BreakPages was given. INT_MAX / 4 leaves the height practically unlimited without bringing the
  // rectangle's arithmetic near overflow.
  auto lineHeight = [&](int line) {
    if (GetLineLength(line) == 0) return m_nPrintLineHeight;
    return std::max(painter.boundingRect(QRect(0, 0, width, INT_MAX / 4), kTextFlags, lineText(line)).height(),
                    m_nPrintLineHeight);
  };
  const int count = GetLineCount();
  const std::vector<int> pages = BreakPages(count, lineHeight, m_printArea);
  m_nPrintPages = static_cast<int>(pages.size());
  for (int p = 0; p < m_nPrintPages; ++p) {
    if (p > 0 && !printer.newPage()) break;
    if (m_bPrintHeader) PrintHeader(painter, p + 1);
    if (m_bPrintFooter) PrintFooter(painter, p + 1);
    const int end = p + 1 < m_nPrintPages ? pages[static_cast<size_t>(p + 1)] : count;
    int y = m_printArea.top;
    for (int line = pages[static_cast<size_t>(p)]; line < end; ++line) {
      const int height = lineHeight(line);
      if (GetLineLength(line) > 0)
        painter.drawText(QRect(m_printArea.left, y, width, std::max(m_printArea.bottom - y, height)), kTextFlags,
                         lineText(line));
      y += height;
    }
  }
  painter.end();
  m_nPrintPages = 0;
  m_nPrintLineHeight = 0;
  return true;
}

void CLucidTextView::OnFilePrint() {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  if (!PrintTo(printer)) ShowMessage("The document could not be printed.");
}

void CLucidTextView::OnFilePageSetup() {
  // Margins in hundredths of a millimetre; paper and orientation stay the
  // printer's.
  QDialog dialog(this);
  dialog.setWindowTitle("Page Setup");
  auto* form = new QFormLayout(&dialog);
  SPrintMargins margins = LoadPageMargins();
  struct SField {
    const char* label;
    int* value;
  } fields[] = {{"&Left:", &margins.left}, {"&Right:", &margins.right}, {"&Top:", &margins.top},
                {"&Bottom:", &margins.bottom}};
  std::vector<QSpinBox*> boxes;
  for (const SField& f : fields) {
    auto* box = new QSpinBox(&dialog);
    box->setRange(0, 100000);
    box->setValue(*f.value);
    box->setSuffix(" (1/100 mm)");
    form->addRow(f.label, box);
    boxes.push_back(box);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (dialog.exec() != QDialog::Accepted) return;
  // The fields point into margins, in the order the boxes were made. Cancel has returned by now,
  // so margins and profile change on OK alone.
  for (size_t i = 0; i < boxes.size(); ++i) *fields[i].value = boxes[i]->value();
  SavePageMargins(margins);
}

}  // namespace ide
