#include "printing/ui/RegistrationNoteLabel.h"

#include "platform/Fonts.h"
#include "printing/Seal.h"
#include "printing/SlipPageGeometry.h"
#include "slip/QualifiedInvoice.h"
#include "slip/SlipDocument.h"

#include <QPainter>
#include <QStyleOption>

namespace ksrapo {

namespace {

constexpr int kFirstSupplierLine = 5;
constexpr int kLastSupplierLine = 10;
constexpr double kNotePoints = 7.5;
constexpr double kSmallestNotePoints = 6.0;
// The border and the padding on either side of the words.
constexpr int kTextInset = 4;

} // namespace

RegistrationNoteLabel::RegistrationNoteLabel(SlipDocument& doc, RegistrationNotePage page)
    : QLabel(page.page), m_doc(doc), m_page(std::move(page))
{
    setObjectName(QStringLiteral("RegistrationNote"));
    setFont(fonts::formFont(fonts::msPGothic(), 7.5));
    setStyleSheet(QStringLiteral("QLabel#RegistrationNote { color: #8a4b00; background: #fff4d6; border: 1px solid #e8c77a; "
                                 "border-radius: 2px; padding: 0 3px; }"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    hide();
    connect(&m_doc, &SlipDocument::changed, this, [this](SlipField field, int index) {
        if ((field == SlipField::Text1 && index >= kFirstSupplierLine && index <= kLastSupplierLine)
            || field == SlipField::ComboDenpyou)
            refresh();
    });
    refresh();
}

void RegistrationNoteLabel::refresh()
{
    const QString note = slipRegistrationNote(m_doc);
    setText(note);
    setToolTip(note);
    for (int i = kFirstSupplierLine; i <= kLastSupplierLine; ++i)
        if (QWidget* line = m_page.supplierLine(i))
            line->setToolTip(note);
    if (note.isEmpty()) {
        hide();
        return;
    }
    // Under the supplier block's left edge when the words fit there, else moved left so that
    // they end inside the page, but never onto the title's underline; what still does not fit
    // is drawn a little smaller.
    using namespace slippage;
    const double leftmost = m_page.titleUnderlineRightMm() + kRegistrationNoteGap;
    const double right = m_page.page->width() / m_page.pixelsPerMm() - kRegistrationNoteRightMargin;
    QFont f = font();
    f.setPointSizeF(kNotePoints);
    setFont(f);
    auto wordsWidth = [this] { return fontMetrics().horizontalAdvance(text()) + 2 * kTextInset + 2; };
    int width = std::max(m_page.px(kRegistrationNoteMinWidth), wordsWidth());
    const int room = m_page.px(right - leftmost);
    if (width > room) {
        f.setPointSizeF(std::max(kSmallestNotePoints, kNotePoints * room / width));
        setFont(f);
        width = std::min(room, wordsWidth());
    }
    const double leftMm = std::max(leftmost, std::min(kSlipPageSupplierLeft.value(), right - width / m_page.pixelsPerMm()));
    setGeometry(m_page.px(leftMm), m_page.px(kRegistrationNoteTop), width, m_page.px(kRegistrationNoteHeight));
    show();
    raise();
}

void RegistrationNoteLabel::paintEvent(QPaintEvent*)
{
    // The frame as the style sheet draws it; words that do not fit end in "…".
    QPainter p(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &p, this);
    const QRect area = rect().adjusted(kTextInset, 0, -kTextInset, 0);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

} // namespace ksrapo
