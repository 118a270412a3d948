/*
 * Shows the registration note that slipRegistrationNote makes from the slip, as a small label on
 * the slip page. It also sets that note as the tool tip of the supplier lines, Text1(5) to
 * Text1(10). A document change to any of those lines refreshes it, and an empty note hides the
 * label. Its place is worked out from page millimetres through the page's px.
 */
#include "shell/RegistrationNoteLabel.h"

#include "platform/Fonts.h"
#include "printing/Seal.h"
#include "shell/SlipPage.h"
#include "slip/QualifiedInvoice.h"
#include "slip/SlipDocument.h"

namespace ksrapo {

namespace {

constexpr int kFirstSupplierLine = 5;
constexpr int kLastSupplierLine = 10;
// Between the header (its texts end near 6.4 mm) and the first supplier line (10.583 mm).
constexpr double kNoteTopMm = 6.5;
constexpr double kNoteHeightMm = 3.9;
constexpr double kNoteWidthMm = 54.0;
constexpr double kNoteRightMarginMm = 3.0;

} // namespace

RegistrationNoteLabel::RegistrationNoteLabel(SlipDocument& doc, SlipPage* page)
    : QLabel(page), m_doc(doc), m_page(page)
{
    setObjectName(QStringLiteral("RegistrationNote"));
    setFont(fonts::formFont(fonts::msPGothic(), 7.5));
    setStyleSheet(QStringLiteral("QLabel#RegistrationNote { color: #8a4b00; background: #fff4d6; border: 1px solid #e8c77a; "
                                 "border-radius: 2px; padding: 0 3px; }"));
    setFocusPolicy(Qt::NoFocus);
    // The label takes mouse events, so its tool tip can show.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    hide();
    connect(&m_doc, &SlipDocument::changed, this, [this](SlipField field, int index) {
        if (field == SlipField::Text1 && index >= kFirstSupplierLine && index <= kLastSupplierLine)
            refresh();
    });
    // The first refresh shows the note for a slip that is already filled in.
    refresh();
}

void RegistrationNoteLabel::refresh()
{
    const QString note = slipRegistrationNote(m_doc);
    setText(note);
    setToolTip(note);
    // This runs before the empty check, so an empty note also clears the lines' old tool tips.
    for (int i = kFirstSupplierLine; i <= kLastSupplierLine; ++i)
        if (QWidget* line = m_page->fieldWidget(SlipField::Text1, i))
            line->setToolTip(note);
    if (note.isEmpty()) {
        hide();
        return;
    }
    // Under the supplier block's left edge when the words fit there, else moved left so that
    // they end inside the page.
    const int width = std::max(m_page->px(kNoteWidthMm), sizeHint().width());
    const int left = std::min(m_page->px(kSlipPageSupplierLeft.value()), m_page->width() - m_page->px(kNoteRightMarginMm) - width);
    setGeometry(std::max(0, left), m_page->px(kNoteTopMm), width, m_page->px(kNoteHeightMm));
    show();
    raise();
}

} // namespace ksrapo
