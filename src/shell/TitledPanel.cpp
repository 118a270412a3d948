/*
 * Builds a feature panel from a dark title band, a content widget and its picture buttons, then
 * lays them out by the chosen ButtonPlace on every resize. The constructor styles the frame and
 * band by their object names, creates one PictureButton per listed index and forwards each
 * button's released and hovered signals as the panel's own. The panel starts hidden. Mouse moves
 * over the frame itself, over the band or over the content all come out as backgroundHovered.
 */
#include "TitledPanel.h"

#include "platform/ui/PictureButton.h"
#include "platform/Fonts.h"

#include <QEvent>
#include <QLabel>

namespace ksrapo {

namespace {
// Pixel sizes of the layout: the band height, the square title-band buttons and the captioned
// buttons.
constexpr int kBandHeight = 28;
constexpr int kSmallButton = 24;
constexpr int kCaptionedWidth = 60;
constexpr int kCaptionedHeight = 62;
} // namespace

TitledPanel::TitledPanel(const QString& objectName, const QString& bandName, const QString& title, int maskK,
                         int maskColour, const QList<int>& buttons, ButtonPlace place, QWidget* parent)
    : QFrame(parent), m_place(place)
{
    setObjectName(objectName);
    setAttribute(Qt::WA_StyledBackground, true);
    setMouseTracking(true);
    // Both selectors use the names given, so the colours reach only this frame and the label named
    // bandName.
    setStyleSheet(QStringLiteral("#%1 { background-color: #f4faf5; border: 1px solid #7fa88a; }").arg(objectName)
                  + QStringLiteral("QLabel#%1 { background-color: #404040; color: #c0ffc0; }").arg(bandName));
    m_band = new QLabel(title, this);
    m_band->setObjectName(bandName);
    m_band->setFont(fonts::formFont(fonts::msPGothic(), 11.25, true));
    m_band->setTextFormat(Qt::PlainText);
    m_band->setMouseTracking(true);
    // Mouse tracking and the filter let moves over the band and the content be reported too (see
    // eventFilter).
    m_band->installEventFilter(this);
    m_content = new QWidget(this);
    m_content->setObjectName(objectName + QStringLiteral("Content"));
    m_content->setMouseTracking(true);
    m_content->installEventFilter(this);
    for (int index : buttons) {
        // The second argument is false only for the TitleBand placement.
        auto* b = new PictureButton(index, place != ButtonPlace::TitleBand, this);
        connect(b, &PictureButton::released, this, &TitledPanel::pictureButtonReleased);
        connect(b, &PictureButton::hovered, this, &TitledPanel::pictureButtonHovered);
        m_buttons.append(b);
    }
    m_mask = new HighlightMask(maskK, maskColour, false, this);
    // Hidden until the window shows it; the children get their geometry from arrange on the first
    // resize.
    hide();
}

void TitledPanel::setTitle(const QString& title)
{
    m_band->setText(title);
}

PictureButton* TitledPanel::button(int index) const
{
    // Linear search by button index; nullptr when the panel was built without that button.
    for (PictureButton* b : m_buttons)
        if (b->index() == index)
            return b;
    return nullptr;
}

void TitledPanel::arrange()
{
    const int w = width();
    const int h = height();
    switch (m_place) {
    case ButtonPlace::TitleBand: {
        m_band->setGeometry(0, 0, w, kBandHeight);
        // Buttons go from last to first, leftwards from 4 px before the right edge with 4 px
        // between them, centred in the band. Example: width 300 and two buttons put the last at x
        // 272 and the first at 244. raise keeps them above the band label, which spans the full
        // width.
        int x = w - 4;
        for (int k = int(m_buttons.size()) - 1; k >= 0; --k) {
            x -= kSmallButton;
            m_buttons[k]->setGeometry(x, (kBandHeight - kSmallButton) / 2, kSmallButton, kSmallButton);
            m_buttons[k]->raise();
            x -= 4;
        }
        // The content fills the rest with a 6 px margin on every side.
        m_content->setGeometry(6, kBandHeight + 6, w - 12, h - kBandHeight - 12);
        break;
    }
    case ButtonPlace::BottomRow: {
        m_band->setGeometry(0, 0, w, kBandHeight);
        // The row sits 6 px above the bottom, and the content ends 6 px above the row.
        const int rowTop = h - kCaptionedHeight - 6;
        int x = 8;
        for (PictureButton* b : m_buttons) {
            b->setGeometry(x, rowTop, kCaptionedWidth, kCaptionedHeight);
            x += kCaptionedWidth + 4;
        }
        m_content->setGeometry(6, kBandHeight + 6, w - 12, rowTop - kBandHeight - 12);
        break;
    }
    case ButtonPlace::Right: {
        // Each button as wide as its caption needs, at least the usual width.
        const auto widthOf = [](PictureButton* b) { return std::max(kCaptionedWidth + 10, b->sizeHint().width() + 8); };
        // Each button takes its width plus a 10 px gap, and the band and content keep what remains
        // on the left. Example: one button with a 50 px hint gets max(70, 58) = 70, so 80 px are
        // reserved.
        int buttonsWidth = 0;
        for (PictureButton* b : m_buttons)
            buttonsWidth += widthOf(b) + 10;
        m_band->setGeometry(0, 0, w - buttonsWidth, kBandHeight);
        int x = w - buttonsWidth;
        for (PictureButton* b : m_buttons) {
            // Centred vertically, and cut to the panel height when the panel is lower than a
            // captioned button.
            b->setGeometry(x, std::max(0, (h - kCaptionedHeight) / 2), widthOf(b), std::min(h, kCaptionedHeight));
            x += widthOf(b) + 10;
        }
        m_content->setGeometry(0, kBandHeight, w - buttonsWidth, h - kBandHeight);
        break;
    }
    }
}

void TitledPanel::resizeEvent(QResizeEvent*)
{
    arrange();
}

void TitledPanel::mouseMoveEvent(QMouseEvent*)
{
    emit backgroundHovered();
}

bool TitledPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only reported and is then handed on to the base filter, not consumed here.
    if (event->type() == QEvent::MouseMove && (watched == m_band || watched == m_content))
        emit backgroundHovered();
    return QFrame::eventFilter(watched, event);
}

} // namespace ksrapo
