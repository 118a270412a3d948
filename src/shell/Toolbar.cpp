/*
 * Builds the toolbar strip: a version label on the top band, one PictureButton per entry of
 * buttonOrder in separated groups, three layout radio buttons and three copy check boxes. User
 * clicks go out as layoutClicked or straight to SlipSettings::clickCopy. The widgets are set back
 * from the model by showLayout when the document's OptionEx field changes, and by showCopies when
 * the settings change. arrange places everything left to right and records the separator x
 * positions that paintEvent draws.
 */
#include "Toolbar.h"

#include "platform/ui/PictureButton.h"
#include "platform/Fonts.h"
#include "slip/SlipSettings.h"
#include "slip/SlipDocument.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>

namespace ksrapo {

namespace {

// Pixel sizes of the strip's layout.
constexpr int kBandHeight = 20;
constexpr int kButtonWidth = 54;
constexpr int kButtonHeight = 70;
constexpr int kGroupGap = 14;
constexpr int kLeftMargin = 8;

const char* kStyle = R"(
#PictureV0 { background-color: #c0ffc0; }
#LabelVVer0 { background-color: #404040; color: #c0ffc0; padding-right: 2px; }
QRadioButton, QCheckBox { color: #2f3b35; spacing: 4px; }
)";

} // namespace

const QList<int>& Toolbar::buttonOrder()
{
    // The -1 entries are group gaps. The constructor makes buttons only for the 13 other entries,
    // in this order, and arrange relies on that order when it walks m_buttons with its own
    // counter.
    static const QList<int> order = {0, 8, 20, 11, -1, 7, 17, 33, -1, 3, 2, 1, -1, 16, 15, 4};
    return order;
}

namespace {

struct Shortcut {
    int button;
    int key;
};
// Ctrl-letter shortcuts. The first matching row decides both lookups below.
constexpr Shortcut kShortcuts[] = {
    {0, Qt::Key_N},   // 新規
    {8, Qt::Key_O},   // 開く
    {20, Qt::Key_S},  // 保存
    {11, Qt::Key_P},  // 印刷
};

} // namespace

std::optional<int> Toolbar::shortcutButton(int qtKey)
{
    // Returns the button for a Qt key code, or nullopt for a key not in the table.
    for (const Shortcut& s : kShortcuts)
        if (s.key == qtKey)
            return s.button;
    return std::nullopt;
}

QString Toolbar::shortcutText(int index)
{
    for (const Shortcut& s : kShortcuts)
        if (s.button == index)
            return QKeySequence(Qt::CTRL | Qt::Key(s.key)).toString(QKeySequence::NativeText);
    return {};
}

Toolbar::Toolbar(SlipDocument& doc, SlipSettings& settings, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_settings(settings)
{
    setObjectName(QStringLiteral("PictureV0"));
    setAttribute(Qt::WA_StyledBackground, true);
    setMouseTracking(true);
    setStyleSheet(QString::fromLatin1(kStyle));

    m_version = new QLabel(this);
    m_version->setObjectName(QStringLiteral("LabelVVer0"));
    m_version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_version->setTextFormat(Qt::PlainText);
    m_version->setFont(fonts::formFont(fonts::msPGothic(), 9));
    m_version->setMouseTracking(true);
    m_version->installEventFilter(this);

    for (int index : buttonOrder()) {
        if (index < 0)
            continue;
        auto* b = new PictureButton(index, true, this);
        // Only buttons with a shortcut get this tooltip, with their keys appended in parentheses.
        if (const QString keys = shortcutText(index); !keys.isEmpty())
            b->setToolTip(pictureButtonToolTip(index) + QStringLiteral(" (") + keys + QLatin1Char(')'));
        connect(b, &PictureButton::released, this, &Toolbar::pictureButtonReleased);
        connect(b, &PictureButton::hovered, this, &Toolbar::pictureButtonHovered);
        m_buttons.append(b);
    }

    const QFont optionFont = fonts::formFont(fonts::msPGothic(), 9);
    const char16_t* layouts[3] = {u"7行（A4紙半面）", u"28行（A4紙全面）", u"7行（A4紙1/3）"};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(QString::fromUtf16(layouts[i]), this);
        r->setObjectName(QStringLiteral("OptionEx(%1)").arg(i));
        r->setFont(optionFont);
        r->installEventFilter(this);
        // clicked comes only from the user, not from setChecked in showLayout, so showing the
        // model never emits layoutClicked. The option itself does not switch the layout here.
        connect(r, &QRadioButton::clicked, this, [this, i] { emit layoutClicked(i); });
        m_optionEx[i] = r;
    }
    const char16_t* copies[3] = {u"控１", u"控２", u"控３"};
    for (int i = 0; i < 3; ++i) {
        auto* c = new QCheckBox(QString::fromUtf16(copies[i]), this);
        c->setObjectName(QStringLiteral("CheckOHikae(%1)").arg(i));
        c->setFont(optionFont);
        c->setToolTip(QStringLiteral("控%1を印刷する").arg(i + 1));
        // As with the options, setChecked in showCopies does not emit clicked, so the settings are
        // not written back.
        connect(c, &QCheckBox::clicked, this, [this, i](bool on) { m_settings.clickCopy(i, on); });
        m_checkOHikae[i] = c;
    }
    m_mask = new HighlightMask(0, 0x80FFFF, false, this);

    // Only a change of the OptionEx field refreshes the radio buttons; changes to other fields are
    // ignored.
    connect(&m_doc, &SlipDocument::changed, this, [this](SlipDocument::Field f, int) {
        if (f == SlipDocument::Field::OptionEx)
            showLayout();
    });
    connect(&m_settings, &SlipSettings::changed, this, &Toolbar::showCopies);
    showLayout();
    showCopies();
    // The height is 1455/1440 inch in logical pixels: 1455 * 96 / 1440 = 97 px at 96 dpi.
    setFixedHeight(1455 * logicalDpiY() / 1440);
    arrange();
}

PictureButton* Toolbar::button(int index) const
{
    for (PictureButton* b : m_buttons)
        if (b->index() == index)
            return b;
    return nullptr;
}

int Toolbar::bandHeight() const
{
    return kBandHeight;
}

void Toolbar::showLayout()
{
    const int layout = m_doc.layout();
    // Exactly one option is checked, or none when the layout is outside 0..2.
    for (int i = 0; i < 3; ++i)
        m_optionEx[i]->setChecked(i == layout);
}

void Toolbar::showCopies()
{
    for (int i = 0; i < 3; ++i)
        m_checkOHikae[i]->setChecked(m_settings.copy(i));
}

void Toolbar::arrange()
{
    m_version->setGeometry(0, 0, width(), kBandHeight);
    // The buttons are centred vertically in the area under the band.
    const int top = kBandHeight + (height() - kBandHeight - kButtonHeight) / 2;
    int x = kLeftMargin;
    int k = 0;
    m_separators.clear();
    for (int index : buttonOrder()) {
        if (index < 0) {
            // A separator lies in the middle of each gap.
            m_separators.append(x + kGroupGap / 2);
            x += kGroupGap;
            continue;
        }
        m_buttons[k++]->setGeometry(x, top, kButtonWidth, kButtonHeight);
        x += kButtonWidth;
    }
    // A trailing gap and separator close the last button group before the options.
    x += kGroupGap;
    m_separators.append(x - kGroupGap / 2);
    const int rowHeight = 21;
    // Three 21 px rows centred under the band hold the options and, beside them, the copy boxes.
    const int optionsTop = kBandHeight + (height() - kBandHeight - 3 * rowHeight) / 2;
    for (int i = 0; i < 3; ++i)
        m_optionEx[i]->setGeometry(x, optionsTop + i * rowHeight, 132, rowHeight);
    // The copy boxes start 136 px right of the options, which are 132 px wide, leaving a 4 px gap.
    x += 136;
    for (int i = 0; i < 3; ++i)
        m_checkOHikae[i]->setGeometry(x, optionsTop + i * rowHeight, 62, rowHeight);
}

void Toolbar::resizeEvent(QResizeEvent*)
{
    arrange();
}

void Toolbar::paintEvent(QPaintEvent* e)
{
    // The base paint draws the styled background first. The separators then run from 10 px under
    // the band to 10 px above the bottom, and a line is drawn along the bottom edge.
    QWidget::paintEvent(e);
    QPainter p(this);
    p.setPen(QColor(0x8c, 0xc8, 0x8c));
    for (int x : m_separators)
        p.drawLine(x, kBandHeight + 10, x, height() - 10);
    p.setPen(QColor(0x9a, 0xd0, 0x9a));
    p.drawLine(0, height() - 1, width(), height() - 1);
}

void Toolbar::mouseMoveEvent(QMouseEvent*)
{
    emit backgroundHovered();
}

bool Toolbar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_version && event->type() == QEvent::MouseMove)
        emit backgroundHovered();
    // Focus on any OptionEx reports layoutFocused, and the event still goes on.
    if (event->type() == QEvent::FocusIn)
        for (QRadioButton* r : m_optionEx)
            if (watched == r)
                emit layoutFocused();
    return QWidget::eventFilter(watched, event);
}

} // namespace ksrapo
