/*
 * Builds the on-screen slip as absolutely placed child widgets over a painted page, keeps them in
 * step with SlipDocument, and turns edits, keys, focus changes, clicks and file drops into
 * document calls or signals. Each field is registered by (field, index) in m_widgets and, if
 * editable, by widget in m_refs, and its events pass through eventFilter. Model changes arrive
 * through the document's signals and are written into the widgets under m_updating, so the
 * widgets' own change signals do not send them back. Positions are recorded in millimetres in
 * m_placements and turned into pixels with m_pxPerMm; applyLayout moves the parts below the lines
 * when the layout changes.
 */
#include "SlipPage.h"
#include "slip/SlipGlossary.h"

#include "platform/ui/PictureButton.h"
#include "platform/ui/ShrinkToFit.h"
#include "platform/Fonts.h"
#include "slip/EntryRules.h"
#include "slip/SlipSettings.h"

#include <QUrl>
#include <QMimeData>
#include <QDropEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QToolButton>

namespace ksrapo {

using F = SlipField;

// ---- Helpers without widgets --------------------------------------------------------------------

TypedText limitTypedText(const QString& before, const QString& after, int cursor, int maxLength)
{
    // Returns the edit unchanged when there is no limit, when it fits, or when it did not lengthen
    // the text, so a deletion that still leaves a long text is kept.
    if (maxLength <= 0 || after.size() <= maxLength || after.size() <= before.size())
        return {after, cursor};
    // A text that was already longer than the limit, for example one that was loaded, is not cut
    // further; only growth beyond its current length is refused.
    const int allowed = std::max<int>(maxLength, int(before.size()));
    const int excess = int(after.size()) - allowed;
    // The excess is taken from just before the caret, where the new characters went. Example:
    // limit 5, before "abcd", after "abXYZcd", cursor 5: allowed 5, excess 2, cut 2, giving "abX"
    // + "cd" = "abXcd" with the caret at 3.
    const int cut = std::min(excess, cursor);
    QString text = after.left(cursor - cut) + after.mid(cursor);
    // An edit that put its characters after the caret (rare): drop from the end.
    if (text.size() > allowed)
        text.truncate(allowed);
    // The caret is clamped because the truncation above may have cut below it.
    return {text, std::min<int>(cursor - cut, int(text.size()))};
}

QString messageToModel(const QString& widgetText)
{
    // Line breaks become CRLF in the model. CRLF is first reduced to LF so that the following CR
    // step does not double it. Example: "a\r\nb\rc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
    QString t = widgetText;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

// The reverse of messageToModel: the widget holds LF line breaks only, whatever mix the model text
// has.
QString messageToWidget(const QString& modelText)
{
    QString t = modelText;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

namespace {

// Vertical positions of the parts below the lines (28-line layout), millimetres.
using slippage::kMenzeiTop;
using slippage::kMessageTop;
using slippage::kRowCaptionTop;
using slippage::kRuleTop;
using slippage::kTotalsHeadTop;
// A reference to the array, so kRowTop[r] reads slippage::kTotalsRowTop directly. paintEvent and
// build index it 0 to 2, one entry per totals row.
constexpr const double (&kRowTop)[3] = slippage::kTotalsRowTop;

// Columns of the line table: left edges of the boxes and the ruled lines between them.
constexpr double kTableLeft = slippage::kBlockLeft;
using slippage::kTableRight;
// Millimetre x positions of the vertical rules between the five columns of the line table, drawn
// from the band's top down to the rule under the lines.
constexpr double kColumnRules[4] = {64.3, 83.35, 104.5, 129.9};
// Top of the heading band. The default cover of the continuous print ends half a millimetre above
// it.
constexpr double kBandTop = 37.3;

// Totals box.
constexpr double kTotalsLeft = 44.5;
constexpr double kTotalsRight = 137.3;
// Index 2 is the rule left of the grand-total column: paintEvent draws it even without the tax
// columns and starts the grand-total tint from it.
constexpr double kTotalsColumnRules[3] = {66.2, 91.6, 112.8};
// The tax-mode mark, on the total row just left of the totals box.
constexpr double kTaxModeMarkWidth = 9.5;
// The mark ends 1.5 mm left of the totals box: 44.5 - 1.5 - 9.5 = 33.5 mm for its left edge.
constexpr double kTaxModeMarkLeft = kTotalsLeft - 1.5 - kTaxModeMarkWidth;

// Fields whose whole text focusIn selects on entry, so that typing replaces the value.
bool selectsAllOnEntry(F f)
{
    return f == F::Text1 || f == F::TextSuu || f == F::TextTanka || f == F::TextKingaku || f == F::TextBikou
        || f == F::TextDay;
}

bool isUserFocusChange(Qt::FocusReason reason)
{
    // Switching to another window or opening a menu does not enter or leave a field.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// Set on the page, so it reaches every child field. Rules are picked by the properties totals and
// supplier and by the object names given in build. The combo's down arrow is removed here, which
// is why PageComboBox draws its own. TextDay gets an opaque background so that it stays readable
// over the seal.
const char* kPageStyle = R"(
QLineEdit { border: none; background: transparent; padding: 0px; selection-background-color: #9cc8f0; selection-color: black; }
QLineEdit:focus { background: #fff6cc; }
QLineEdit[totals="true"] { background: transparent; }
QLineEdit[totals="true"]:focus { background: #fff6cc; }
QPlainTextEdit { border: none; background: transparent; selection-background-color: #9cc8f0; selection-color: black; }
QPlainTextEdit:focus { background: #fff6cc; border: 1px solid #d9c98a; }
QComboBox { border: none; background: transparent; padding: 0px 0px 0px 1px; }
QComboBox:focus { background: #fff6cc; }
QComboBox::drop-down { border: none; width: 13px; }
QComboBox::down-arrow { image: none; width: 0px; height: 0px; }
QToolButton#productButton { border: none; color: #8a948e; font-size: 8px; padding: 0px; }
QToolButton#productButton:hover { color: #2f3b35; background: #e6efe8; }
QToolButton[supplier="true"] { border: 1px solid #b8c4bc; border-radius: 3px; background: #f4f8f5; color: #2f3b35; font-size: 10px; padding: 0px; }
QToolButton[supplier="true"]:hover { background: #e2efe6; }
QPushButton#CommanddZei { border: 1px solid #d64545; border-radius: 3px; background: #fff0f0; color: #b02020; font-size: 10px; padding: 0px 2px; }
QPushButton#CommanddZei:hover { background: #ffe0e0; }
QLineEdit#TextDay { background: white; }
QLineEdit#TextDay:focus { background: #fff6cc; }
QLabel#TaxModeMark { border: 1px solid #6f9a80; border-radius: 3px; background: #eef6f0; color: #24543a; font-size: 10px; }
QCheckBox { spacing: 0px; }
)";

// The drop-downs of the page (slip title, honorific): flat like the other fields, with the
// arrow drawn here, as the page's style sheet leaves the drop-down button without one. A
// click on the arrow opens the list.
class PageComboBox final : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    // Draws the stock combo first, then a filled triangle centred in the arrow sub-control. Its
    // width is at most 8 px and at most 4 px less than the rect, and its height is 0.6 of its
    // width. With the 13 px drop-down from the style sheet: w = min(8, 9) = 8 and h = 4.8.
    void paintEvent(QPaintEvent* e) override
    {
        QComboBox::paintEvent(e);
        QStyleOptionComboBox opt;
        initStyleOption(&opt);
        const QRectF r = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, this);
        // No arrow is drawn when the style reports no arrow area.
        if (r.isEmpty())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        // A lighter fill while the combo is disabled.
        p.setBrush(isEnabled() ? QColor(0x6f, 0x7a, 0x73) : QColor(0xc4, 0xca, 0xc6));
        const QPointF c = r.center();
        const double w = std::min(8.0, r.width() - 4);
        const double h = w * 0.6;
        p.drawPolygon(QPolygonF({QPointF(c.x() - w / 2, c.y() - h / 2), QPointF(c.x() + w / 2, c.y() - h / 2),
                                 QPointF(c.x(), c.y() + h / 2)}));
    }
};

} // namespace

// ---- Construction -------------------------------------------------------------------------------

SlipPage::SlipPage(SlipDocument& doc, QWidget* parent) : QWidget(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("Picture1"));
    fonts::installFontSubstitutions();
    // Pixels per millimetre from the vertical logical DPI, used for both axes by px(). Example: 96
    // dpi gives about 3.78 px/mm.
    m_pxPerMm = logicalDpiY() / 25.4;
    // paintEvent paints the whole page white first, so no background erase is needed.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setMouseTracking(true);
    // Lets drag-enter and drop events reach the page, where takeFileDrop handles them.
    setAcceptDrops(true);
    setStyleSheet(QString::fromLatin1(kPageStyle));
    build();

    // Connected after build, so every handler finds the widgets it looks up.
    connect(&m_doc, &SlipDocument::changed, this, &SlipPage::showModel);
    connect(&m_doc, &SlipDocument::visibilityChanged, this, &SlipPage::showVisibility);
    connect(&m_doc, &SlipDocument::colorChanged, this, &SlipPage::showColour);
    // Only a line edit can move its caret to the end; other field widgets ignore the request.
    connect(&m_doc, &SlipDocument::caretToEnd, this, [this](SlipField f, int i) {
        if (auto* e = qobject_cast<QLineEdit*>(fieldWidget(f, i)))
            e->end(false);
    });
    connect(&m_doc, &SlipDocument::layoutApplied, this, &SlipPage::applyLayout);
    // syncAll copies every value, visibility and caption colour into the widgets. applyLayout then
    // places the parts below the lines for the document's layout and sizes the page.
    syncAll();
    applyLayout(m_doc.layout());
}

int SlipPage::px(double mm) const
{
    // Rounds to the nearest pixel. Sizes are taken as px(x + w) - px(x), so boxes that share an
    // edge in millimetres also share it in pixels. Example at 3.78 px/mm: x 12.9 and w 42.2 give
    // 208 - 49 = 159 px.
    return int(std::lround(mm * m_pxPerMm));
}

QSize SlipPage::pageSizePixels() const
{
    // The width is fixed; the height follows the current layout through m_heightMm.
    return QSize(px(kWidthMm), px(m_heightMm));
}

QDate SlipPage::today() const
{
    // m_today, when set, replaces the system date, for example for date normalising and the
    // double-click on the date.
    return m_today ? m_today() : QDate::currentDate();
}

void SlipPage::place(QWidget* w, double x, double y, double width, double height)
{
    // belowLines marks each part whose top lies more than 1 mm below kRuleTop minus 1 mm, that is,
    // at or below the rule area. applyLayout moves only these, starting from the millimetre rect
    // recorded here.
    m_placements.append({w, QRectF(x, y, width, height), y > kRuleTop - 1.0});
    w->setGeometry(px(x), px(y), px(x + width) - px(x), px(y + height) - px(y));
}

// The widget's object name comes from the document's control name. textEdited fires on user edits
// only, not on setText, and carries the key so that onEdited can apply the length limit to the
// right field.
QLineEdit* SlipPage::makeEdit(F f, int index, const QFont& font, Qt::Alignment align)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(SlipDocument::controlName(f, index));
    e->setFont(font);
    e->setAlignment(align | Qt::AlignVCenter);
    e->setTextMargins(2, 0, 3, 0);
    e->setFrame(false);
    const Key key{f, index};
    connect(e, &QLineEdit::textEdited, this, [this, key, e](const QString& text) { onEdited(key, e, text); });
    bindWidget(f, index, e);
    return e;
}

// Editable, with insertion off, so typing never adds items to the list. Typed text goes through
// onEdited, like other fields, and is held to the length limit; picking an item writes the
// document directly.
QComboBox* SlipPage::makeCombo(F f, const QFont& font, const QStringList& items)
{
    auto* c = new PageComboBox(this);
    c->setObjectName(SlipDocument::controlName(f, 0));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    // The title and the honorific are what the user typed: no completion from the list
    // (typing 請 must not save 請求書).
    c->setCompleter(nullptr);
    c->setFont(font);
    c->lineEdit()->setFont(font);
    c->addItems(items);
    c->setFrame(false);
    c->lineEdit()->setFrame(false);
    const Key key{f, 0};
    connect(c->lineEdit(), &QLineEdit::textEdited, this,
            [this, key, c](const QString& text) { onEdited(key, c->lineEdit(), text); });
    // Skipped while the page itself is changing the combo, as in setSlipTitles, which clears and
    // refills the list.
    connect(c, &QComboBox::textActivated, this, [this, f](const QString& text) {
        if (!m_updating)
            m_doc.setText(f, 0, text);
    });
    bindWidget(f, 0, c);
    // The inner line edit is registered under the same field as the combo, so keys, focus and the
    // wheel reach eventFilter from whichever widget has them.
    m_refs.insert(c->lineEdit(), SlipFieldRef{f, 0});
    c->lineEdit()->installEventFilter(this);
    return c;
}

// Labels go into m_widgets only, so showModel, showVisibility and showColour find them. They are
// not in m_refs and get no event filter: eventFilter never sees them as fields.
QLabel* SlipPage::makeLabel(F f, int index, const QFont& font, Qt::Alignment align)
{
    auto* l = new QLabel(this);
    l->setObjectName(SlipDocument::controlName(f, index));
    l->setFont(font);
    l->setAlignment(align | Qt::AlignVCenter);
    l->setTextFormat(Qt::PlainText);
    m_widgets.insert(Key{f, index}, l);
    return l;
}

// Makes the widget reachable both by key (fieldWidget) and by widget (fieldOf) and routes its
// events through eventFilter. Each editable field needs all three.
void SlipPage::bindWidget(F f, int index, QWidget* w)
{
    m_widgets.insert(Key{f, index}, w);
    m_refs.insert(w, SlipFieldRef{f, index});
    w->installEventFilter(this);
}

// Children are made in stacking order: a later sibling lies over an earlier one. So the seal box
// lies over the supplier lines, and the cover lies over both, until something is raised.
void SlipPage::build()
{
    using namespace fonts;
    const QFont mincho9 = formFont(msMincho(), 9);
    const QFont pmincho9 = formFont(msPMincho(), 9);
    const QFont pmincho11 = formFont(msPMincho(), 11.25);
    const QFont gothic9 = formFont(msGothic(), 9);
    const QFont pgothic9 = formFont(msPGothic(), 9);
    const QFont pgothic11 = formFont(msPGothic(), 11.25);
    const QFont title = formFont(msGothic(), 14.25);
    QFont small = formFont(msPGothic(), 7.5);

    // Header: slip number with its button, title, date with its button.
    auto* userNo = makeEdit(F::TextUserNo, 0, mincho9, Qt::AlignLeft);
    userNo->setPlaceholderText(QStringLiteral("伝票No"));
    place(userNo, slippage::kUserNoLeft, slippage::kHeaderTop, 21.5, 4.763);
    // Made with an empty list; setSlipTitles fills it later.
    m_comboDenpyou = makeCombo(F::ComboDenpyou, title, {});
    place(m_comboDenpyou, slippage::kTitleLeft, 0.9, slippage::kTitleWidth, 7.2);
    auto* day = makeEdit(F::TextDay, 0, mincho9, Qt::AlignLeft);
    place(day, slippage::kDayLeft, slippage::kHeaderTop, 21.2, 4.763);

    // The index keys the button in m_buttons for pictureButton(), and the button's released and
    // hovered signals are passed on as the page's own signals.
    auto addButton = [this](int index, double x, double y, double w, double h) {
        auto* b = new PictureButton(index, false, this);
        place(b, x, y, w, h);
        connect(b, &PictureButton::released, this, &SlipPage::pictureButtonReleased);
        connect(b, &PictureButton::hovered, this, &SlipPage::pictureButtonHovered);
        m_buttons.insert(index, b);
        return b;
    };
    addButton(13, 45.0, 1.6, 6.0, 5.6);
    addButton(14, 146.3, 1.6, 5.6, 5.6);

    // Hidden captions that only the print shows.
    auto* q11 = makeLabel(F::LabelQ, caption::SlipNoHead, gothic9, Qt::AlignLeft);
    place(q11, slippage::kBlockLeft, slippage::kHeaderTop, 10.5, 4.233);
    auto* q10 = makeLabel(F::LabelQ, caption::PostalMark, gothic9, Qt::AlignLeft);
    place(q10, slippage::kBlockLeft, slippage::kCustomerTop[0], 4.0, 4.233);

    // Customer block.
    const double customerWidth = 80.0;
    auto* postal = makeEdit(F::Text1, 0, pmincho9, Qt::AlignLeft);
    postal->setPlaceholderText(QStringLiteral("〒"));
    place(postal, slippage::kPostalLeft, slippage::kCustomerTop[0], 21.0, 4.233);
    addButton(6, 38.4, 9.8, 5.4, 5.4);
    const char16_t* placeholders[5] = {u"", u"住所", u"", u"お名前", u"電話番号"};
    for (int k = 1; k <= 4; ++k) {
        auto* e = makeEdit(F::Text1, k, k == 3 ? pmincho11 : pmincho9, Qt::AlignLeft);
        e->setPlaceholderText(QString::fromUtf16(placeholders[k]));
        place(e, slippage::kBlockLeft, slippage::kCustomerTop[k], k == 3 ? 62.5 : customerWidth, k == 3 ? 5.8 : 4.233);
    }
    m_comboKeisyou = makeCombo(F::ComboKeisyou, pmincho11,
                               {QStringLiteral("様"), QStringLiteral("御中"), QStringLiteral("殿"), QStringLiteral("宛")});
    place(m_comboKeisyou, 75.6, slippage::kCustomerTop[3], 17.1, 5.8);
    // Tab walks the customer block as Enter does: the name, its honorific, then the phone line.
    setTabOrder(fieldWidget(F::Text1, 3), m_comboKeisyou);
    setTabOrder(m_comboKeisyou, fieldWidget(F::Text1, 4));

    // Supplier block; the name line in the larger face. The seal sits on these lines, so
    // their geometry is the one the seal placement (and the print) uses. Grey hints show a
    // new user where their own address and name go; they are never part of a value.
    const char16_t* supplierHints[6] = {u"納品元 〒・住所", u"住所", u"", u"会社名・お名前", u"電話番号", u""};
    for (int k = 5; k <= 10; ++k) {
        auto* e = makeEdit(F::Text1, k, k == 8 ? pgothic11 : pgothic9, Qt::AlignLeft);
        e->setPlaceholderText(QString::fromUtf16(supplierHints[k - 5]));
        place(e, kSlipPageSupplierLeft.value(), kSlipPageSupplierTops[k - 5].value(), kSupplierLineWidth.value(),
              kSlipPageSupplierHeights[k - 5].value());
        shrinkTextToFit(e);  // the print writes a long line whole, so the page shows it whole
    }
    // Two buttons: index 0 saves and index 1 recalls. They take no focus, so Tab skips them. The
    // event filter is only used to report hovering.
    for (int i = 0; i < 2; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("CommandS(%1)").arg(i));
        b->setProperty("supplier", true);
        b->setText(i == 0 ? QStringLiteral("保存") : QStringLiteral("呼出"));
        b->setToolTip(i == 0 ? QStringLiteral("納品元情報の保存") : QStringLiteral("納品元情報の呼出"));
        b->setFocusPolicy(Qt::NoFocus);
        b->setMouseTracking(true);
        b->installEventFilter(this);
        place(b, 152.2, 10.583 + i * 5.0, 11.5, 4.4);
        connect(b, &QToolButton::clicked, this, [this, i] { emit supplierProfileRequested(i); });
        m_commandS[i] = b;
    }
    // Hidden until placeSeal shows it. The event filter lets eventFilter take its press and turn
    // the release into sealReleased.
    m_sealBox = new QLabel(this);
    m_sealBox->setObjectName(QStringLiteral("PictureSTMP"));
    // The pixmap is stretched to the box, whose size placeSeal sets from the seal's natural size
    // in millimetres.
    m_sealBox->setScaledContents(true);
    m_sealBox->setCursor(Qt::PointingHandCursor);
    m_sealBox->installEventFilter(this);
    m_sealBox->hide();
    // A tall seal reaches up into the header (a 32 mm seal's top lies above the date): the
    // date box (white, so that the date stays readable) and its calendar button stay over
    // the seal and take their clicks.
    day->raise();
    m_buttons.value(14)->raise();

    // Column headings on the band.
    const double headWidth[5] = {47.366, 18.55, 20.667, 24.9, 24.0};
    const QFont headFont = formFont(msGothic(), 9, true);
    // The headings are LabelQ 0 to 4, which captionColour paints in the heading text colour
    // instead of the document's colour.
    for (int q = 0; q < 5; ++q) {
        auto* l = makeLabel(F::LabelQ, q, headFont, Qt::AlignHCenter);
        place(l, slippage::kColumnLeft[q], 38.45, headWidth[q], 4.5);
    }
    auto* q5 = makeLabel(F::LabelQ, caption::TableEnd, gothic9, Qt::AlignLeft);
    place(q5, kTableRight, slippage::kHeadingTop, 4.0, 4.233);

    // The 28 lines.
    for (int i = 0; i < SlipDocument::kLines; ++i) {
        // Each line is a row at the same top: number label, name, product arrow, reduced-rate box,
        // then quantity, unit price, amount and remarks in the table's columns.
        const double top = kLineTopMm + kLineStepMm * i;
        auto* no = makeLabel(F::LabelGNo, i, small, Qt::AlignRight);
        place(no, 5.9, top, 6.3, kLineHeightMm);
        auto* name = makeEdit(F::TextHinmei, i, mincho9, Qt::AlignLeft);
        place(name, 12.9, top, 42.2, kLineHeightMm);
        auto* arrow = new QToolButton(this);
        arrow->setObjectName(QStringLiteral("productButton"));
        arrow->setAccessibleName(QStringLiteral("CommandHinmei(%1)").arg(i));
        arrow->setText(QStringLiteral("▼"));
        arrow->setToolTip(QStringLiteral("登録商品から選ぶ"));
        arrow->setFocusPolicy(Qt::NoFocus);
        place(arrow, 55.2, top + 0.5, 3.6, 4.3);
        connect(arrow, &QToolButton::clicked, this, [this, i] { emit productListRequested(i); });
        m_commandHinmei[i] = arrow;
        // The document stores the box as "1" or "0". clicked fires only for user clicks, so
        // showModel's setChecked does not write back.
        auto* mark = new QCheckBox(this);
        mark->setObjectName(SlipDocument::controlName(F::CheckZei, i));
        mark->setToolTip(QStringLiteral("軽減税率適用"));
        place(mark, 60.2, top + 0.3, 3.8, 4.6);
        connect(mark, &QCheckBox::clicked, this, [this, i](bool on) {
            m_doc.setText(F::CheckZei, i, on ? QStringLiteral("1") : QStringLiteral("0"));
        });
        bindWidget(F::CheckZei, i, mark);
        // The fields are placed as they are made; their key comes from makeEdit.
        place(makeEdit(F::TextSuu, i, mincho9, Qt::AlignRight), slippage::kColumnLeft[1], top, 18.55, kLineHeightMm);
        place(makeEdit(F::TextTanka, i, mincho9, Qt::AlignRight), slippage::kColumnLeft[2], top, 20.667, kLineHeightMm);
        place(makeEdit(F::TextKingaku, i, mincho9, Qt::AlignRight), slippage::kColumnLeft[3], top, 24.9, kLineHeightMm);
        place(makeEdit(F::TextBikou, i, mincho9, Qt::AlignLeft), slippage::kColumnLeft[4], top, 24.1, kLineHeightMm);
    }

    // Totals block (28-line positions; the layout moves it).
    auto* q6 = makeLabel(F::LabelQ, caption::ReducedRateNote, gothic9, Qt::AlignLeft);
    place(q6, slippage::kBlockLeft, kTotalsHeadTop, 31.5, 4.233);
    // A 3 × 3 grid of edits: columns 本体, 消費税額 and 税込, rows r = 0 to 2, each field indexed by its
    // row.
    const double totalsLeft[3] = {slippage::kShoukeiLeft, slippage::kZeikinLeft, slippage::kGoukeiLeft};
    const double totalsWidth[3] = {24.9, 20.6, slippage::kGoukeiWidth};
    const int heads[3] = {caption::ShoukeiHead, caption::ZeikinHead, caption::GoukeiHead};
    // The headings fill the first row of the totals box, down to the first totals row.
    for (int c = 0; c < 3; ++c) {
        auto* l = makeLabel(F::LabelQ, heads[c], gothic9, Qt::AlignHCenter);
        // Each heading spans from kTotalsHeadTop down to the first totals row.
        place(l, totalsLeft[c], kTotalsHeadTop, totalsWidth[c], kRowTop[0] - kTotalsHeadTop);
    }
    const F totalsFields[3] = {F::LabelShoukei, F::LabelZeikin, F::LabelGoukei};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            auto* e = makeEdit(totalsFields[c], r, mincho9, Qt::AlignRight);
            // The property selects the totals rule of the page's style sheet.
            e->setProperty("totals", true);
            place(e, totalsLeft[c], kRowTop[r], totalsWidth[c], kLineHeightMm);
        }
        auto* rowCaption = makeLabel(F::LabelQ, caption::ofRateRow(r), gothic9, Qt::AlignLeft);
        place(rowCaption, slippage::kRowCaptionLeft, kRowCaptionTop[r], 20.6, 4.233);
    }
    // Not in m_widgets: showVisibility sets its visibility from the document's CommanddZei entry.
    // A click is passed to the document as it is.
    m_commanddZei = new QPushButton(QStringLiteral("既定の税率に戻す"), this);
    m_commanddZei->setObjectName(QStringLiteral("CommanddZei"));
    m_commanddZei->setToolTip(SlipDocument::commanddZeiToolTip());
    // No focus, so Tab skips it and a click does not take the focus from the field being typed in.
    m_commanddZei->setFocusPolicy(Qt::NoFocus);
    place(m_commanddZei, 12.7, kRowCaptionTop[0], 31.0, 4.6);
    connect(m_commanddZei, &QPushButton::clicked, this, [this] { m_doc.commanddZeiClicked(); });
    auto* q13 = makeLabel(F::LabelQ, caption::TaxNote, gothic9, Qt::AlignLeft);
    place(q13, slippage::kBlockLeft, kRowCaptionTop[2], 30.0, 4.233);
    // On screen only: whether the totals are 外税 or 内税, left of the total row. Opening a
    // slip takes its mode, which stays for the slips after it; the mark shows it at all times.
    m_taxModeMark = new QLabel(this);
    // Not bound to a field: showTaxModeMark sets its text, tooltip and visibility.
    m_taxModeMark->setObjectName(QStringLiteral("TaxModeMark"));
    m_taxModeMark->setAlignment(Qt::AlignCenter);
    // Clicks and moves fall through to the page under it.
    m_taxModeMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    place(m_taxModeMark, kTaxModeMarkLeft, kRowTop[2] + 0.3, kTaxModeMarkWidth, kLineHeightMm - 0.6);
    // Made after the mark, so this button lies over it where the two meet.
    addButton(26, 138.6, kRowCaptionTop[2], 5.6, 5.6);

    // Transitional measure.
    auto* m0 = makeLabel(F::LabelMenzeiKeika, 0, pmincho9, Qt::AlignLeft);
    // Four labels in a row: 1 and 3 are hidden below, and showVisibility leaves them alone, so
    // only 0 and 2 can appear.
    place(m0, slippage::kMenzeiCaptionLeft, kMenzeiTop, 72.0, 4.233);
    auto* m1 = makeLabel(F::LabelMenzeiKeika, 1, pmincho9, Qt::AlignLeft);
    place(m1, 89.0, kMenzeiTop, 3.0, 4.233);
    auto* m2 = makeLabel(F::LabelMenzeiKeika, 2, mincho9, Qt::AlignRight);
    place(m2, slippage::kZeikinLeft, kMenzeiTop, 20.6, 4.233);
    auto* m3 = makeLabel(F::LabelMenzeiKeika, 3, pmincho9, Qt::AlignLeft);
    place(m3, slippage::kGoukeiLeft, kMenzeiTop, 10.0, 4.233);

    // Message.
    m_label3 = new QLabel(QStringLiteral("メッセージ"), this);
    // A fixed caption, not bound to any field; like other parts below the lines, applyLayout moves
    // it.
    m_label3->setObjectName(QStringLiteral("Label3(0)"));
    m_label3->setFont(small);
    m_label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_label3->setStyleSheet(QStringLiteral("color: #8a948e;"));
    place(m_label3, 1.5, kMessageTop, 13.8, kMessageHeightMm);
    // Scroll bars are off, so a long message is scrolled only by the caret. Tab moves the focus
    // instead of inserting a tab.
    m_textMss = new QPlainTextEdit(this);
    m_textMss->setObjectName(QStringLiteral("TextMss"));
    m_textMss->setFont(pmincho9);
    m_textMss->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textMss->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textMss->setTabChangesFocus(true);
    m_textMss->document()->setDocumentMargin(1);
    place(m_textMss, 15.875, kMessageTop, kTableRight - 15.875, kMessageHeightMm);
    bindWidget(F::TextMss, 0, m_textMss);
    // textChanged also fires on setPlainText, hence the guard. The model gets CRLF line breaks.
    connect(m_textMss, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_updating)
            m_doc.setText(F::TextMss, messageToModel(m_textMss->toPlainText()));
    });

    // The hatched cover of the continuous print over the head of the slip.
    m_cover = new QWidget(this);
    // Hidden until showContinuousPrintCover, which resizes it to the customer block. applyLayout
    // sets it back to this full-width default.
    m_cover->setObjectName(QStringLiteral("PictureComR(1)"));
    m_cover->setAutoFillBackground(true);
    QPalette coverPalette = m_cover->palette();
    coverPalette.setBrush(QPalette::Window, QBrush(QColor(0x9a, 0xb8, 0xa4), Qt::BDiagPattern));
    m_cover->setPalette(coverPalette);
    m_cover->setGeometry(0, 0, px(kWidthMm), px(kBandTop - 0.5));
    m_cover->hide();

    m_mask = new HighlightMask(6, 0xC0FFFF, true, this);

    // Captions that the screen never shows (the print does).
    for (int q : {caption::TableEnd, caption::PostalMark, caption::SlipNoHead, caption::TaxNote})
        fieldWidget(F::LabelQ, q)->hide();
    // Hidden here only; showVisibility skips LabelMenzeiKeika 1 and 3, so nothing shows them
    // again.
    fieldWidget(F::LabelMenzeiKeika, 1)->hide();
    fieldWidget(F::LabelMenzeiKeika, 3)->hide();
    // These captions let mouse events through to the page, so moving over them still reports
    // backgroundHovered.
    for (int q : {caption::ReducedRateNote, caption::ZeikinHead, caption::ShoukeiHead, caption::GoukeiHead,
                  caption::StandardRow, caption::ReducedRow, caption::TotalRow})
        fieldWidget(F::LabelQ, q)->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// ---- Addressing -----------------------------------------------------------------------------------

void SlipPage::showContinuousPrintCover(const QString& note)
{
    QRect block;
    for (int k = 0; k <= 4; ++k) {
        QWidget* w = fieldWidget(F::Text1, k);
        block = block.united(w->geometry());
        w->hide();
    }
    if (PictureButton* postal = pictureButton(6)) {
        block = block.united(postal->geometry());
        postal->hide();
    }
    // The honorific comes with each addressee from the address book.
    if (QWidget* honorific = fieldWidget(F::ComboKeisyou)) {
        block = block.united(honorific->geometry());
        honorific->hide();
    }
    // The cover reaches 1.5 mm beyond the block on every side.
    m_cover->setGeometry(block.adjusted(-px(1.5), -px(1.5), px(1.5), px(1.5)));
    // The note label is made on the first call and found by its name on later calls.
    auto* label = m_cover->findChild<QLabel*>(QStringLiteral("LabelComR(0)"));
    if (!label) {
        label = new QLabel(m_cover);
        label->setObjectName(QStringLiteral("LabelComR(0)"));
        label->setAlignment(Qt::AlignCenter);
        label->setAutoFillBackground(true);
        label->setStyleSheet(QStringLiteral("QLabel { background: #f4fbf6; color: #204030; border: 1px solid #9ab8a4; padding: 4px; }"));
    }
    label->setText(note);
    label->adjustSize();
    // Centred in the cover after adjustSize has fitted it to the note.
    label->move((m_cover->width() - label->width()) / 2, (m_cover->height() - label->height()) / 2);
    label->show();
    m_cover->show();
    // Raised over the seal box and every other child made after the cover, such as the highlight
    // mask.
    m_cover->raise();
}

QWidget* SlipPage::fieldWidget(F f, int index) const
{
    // Returns nullptr for a key that build did not register.
    return m_widgets.value(Key{f, index}, nullptr);
}

std::optional<SlipFieldRef> SlipPage::fieldOf(const QObject* w) const
{
    // Empty for widgets that are not bound fields, such as labels, buttons and the seal box.
    auto it = m_refs.constFind(w);
    if (it == m_refs.constEnd())
        return std::nullopt;
    return *it;
}

void SlipPage::focusField(F f, int index)
{
    // OtherFocusReason passes isUserFocusChange, so focusIn still selects the text, grows the
    // message or reports the date entry.
    if (QWidget* w = fieldWidget(f, index))
        w->setFocus(Qt::OtherFocusReason);
}

QRectF SlipPage::fieldRectMm(F f, int index) const
{
    const QWidget* w = fieldWidget(f, index);
    if (!w)
        return {};
    // Read back from the current pixel geometry, so the result includes the layout shift and the
    // rounding of px().
    const QRect g = w->geometry();
    return QRectF(g.x() / m_pxPerMm, g.y() / m_pxPerMm, g.width() / m_pxPerMm, g.height() / m_pxPerMm);
}

PictureButton* SlipPage::pictureButton(int index) const
{
    return m_buttons.value(index, nullptr);
}

void SlipPage::setSlipTitles(const QStringList& titles)
{
    // Clearing and refilling the list changes the combo's text. The guard keeps that out of the
    // document, and the previous state is restored rather than false so that a nested call keeps
    // its guard.
    const bool was = m_updating;
    m_updating = true;
    const QString text = m_doc.text(F::ComboDenpyou);
    m_comboDenpyou->clear();
    m_comboDenpyou->addItems(titles);
    // The document's title is put back, whether or not it is one of the new items.
    m_comboDenpyou->setEditText(text);
    m_updating = was;
}

QStringList SlipPage::slipTitles() const
{
    // The items in list order, as setSlipTitles set them.
    QStringList items;
    for (int k = 0; k < m_comboDenpyou->count(); ++k)
        items << m_comboDenpyou->itemText(k);
    return items;
}

QStringList SlipPage::honorifics() const
{
    QStringList items;
    for (int k = 0; k < m_comboKeisyou->count(); ++k)
        items << m_comboKeisyou->itemText(k);
    return items;
}

void SlipPage::placeSeal(const QImage& picture, MmSize naturalSize, const SealPlacement& placement)
{
    for (int k = 0; k < 5; ++k) {
        QWidget* line = fieldWidget(F::Text1, 5 + k);
        const double left = kSlipPageSupplierLeft.value();
        // The width is the difference of the rounded edges, as in place(), so the left edge does
        // not move.
        line->resize(px(left + placement.lineWidth[k].value()) - px(left), line->height());
    }
    // A hidden placement or an empty picture clears the box and hides it.
    if (!placement.shown || picture.isNull()) {
        m_sealBox->clear();
        m_sealBox->hide();
        return;
    }
    // The picture at its natural size, scaled with the page like every field.
    const double x = placement.topLeft.x.value();
    const double y = placement.topLeft.y.value();
    m_sealBox->setPixmap(QPixmap::fromImage(picture));
    // The box's size is the picture's natural size in millimetres, converted with the same
    // rounding as the fields.
    m_sealBox->setGeometry(px(x), px(y), px(x + naturalSize.width.value()) - px(x),
                           px(y + naturalSize.height.value()) - px(y));
    // Made after the supplier lines, the box already lies over them (and under the cover of
    // the continuous print).
    m_sealBox->show();
}

void SlipPage::setRuledLineColours(int band, int rule, int line, int headingText)
{
    // band fills the heading band, rule is the line under the lines, line draws the boxes and
    // faint rules, and headingText colours captions 0 to 4.
    m_band = band;
    m_rule = rule;
    m_line = line;
    m_headingText = headingText;
    // All 17 captions are recoloured, since captionColour falls back to the line colour.
    for (int q = 0; q < 17; ++q)
        showColour(F::LabelQ, q);
    update();
}

void SlipPage::applyFontMarker()
{
    // The two families are read before any font changes: the supplier's first line for the
    // customer lines and the message, and the title for the line and totals fields.
    const QString supplierFace = fieldWidget(F::Text1, 5)->font().family();
    const QString titleFace = m_comboDenpyou->font().family();
    auto refamily = [](QWidget* w, const QString& family) {
        if (!w)
            return;
        QFont f = w->font();
        f.setFamily(family);
        w->setFont(f);
    };
    // Only the family changes; each widget keeps its own size and weight.
    for (int k = 0; k <= 4; ++k)
        refamily(fieldWidget(F::Text1, k), supplierFace);
    refamily(m_textMss, supplierFace);
    for (int i = 0; i < SlipDocument::kLines; ++i)
        for (F f : {F::TextHinmei, F::TextSuu, F::TextTanka, F::TextKingaku, F::TextBikou})
            refamily(fieldWidget(f, i), titleFace);
    for (int r = 0; r < 3; ++r)
        for (F f : {F::LabelShoukei, F::LabelZeikin, F::LabelGoukei})
            refamily(fieldWidget(f, r), titleFace);
}

// ---- Model to widgets ----------------------------------------------------------------------------

QString SlipPage::widgetText(QWidget* w) const
{
    // Returns the text in the model's form, so that showModel can compare it with the document's
    // value.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    // The message is compared with CRLF line breaks, as the model holds it.
    if (auto* t = qobject_cast<QPlainTextEdit*>(w))
        return messageToModel(t->toPlainText());
    return {};
}

double SlipPage::titleUnderlineRightMm() const
{
    using namespace slippage;
    // The underline runs from kTitleLeft for the width of the title text plus kTitleUnderlineRoom.
    // It is never shorter than the minimum width and never longer than the title box.
    double width = kTitleUnderlineMinWidth;
    if (m_comboDenpyou && m_comboDenpyou->lineEdit()) {
        const QLineEdit* e = m_comboDenpyou->lineEdit();
        // The text's advance in pixels is turned into millimetres with m_pxPerMm.
        width = std::max(width, e->fontMetrics().horizontalAdvance(e->text()) / m_pxPerMm + kTitleUnderlineRoom);
    }
    return kTitleLeft + std::min(width, kTitleWidth);
}

void SlipPage::showTaxModeMark()
{
    // Without the tax columns only the plain sum is shown: no mode to tell.
    const bool outer = m_doc.taxMode() == SlipDocument::OuterTax;
    // Any mode other than OuterTax shows 内税.
    m_taxModeMark->setText(outer ? QStringLiteral("外税") : QStringLiteral("内税"));
    m_taxModeMark->setToolTip(outer ? QStringLiteral("合計欄は外税（税抜きの金額に消費税を加える）で計算しています")
                                    : QStringLiteral("合計欄は内税（金額に消費税を含む）で計算しています"));
    // The mark is hidden while notZei is set.
    m_taxModeMark->setVisible(!m_doc.notZei());
}

void SlipPage::showModel(F f, int index)
{
    // OptionZ and CheckNotZei have no widget on the page; they change only the mark.
    if (f == F::OptionZ || f == F::CheckNotZei)
        showTaxModeMark();
    // The title's underline follows its text.
    if (f == F::ComboDenpyou)
        update();
    // Fields without a page widget stop here.
    QWidget* w = fieldWidget(f, index);
    if (!w)
        return;
    const QString value = m_doc.text(f, index);
    const bool was = m_updating;
    m_updating = true;
    // A check box is checked exactly when the value is "1".
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        box->setChecked(value == QLatin1String("1"));
    } else if (widgetText(w) != value) {
        // Text is written only when it differs, so an echo of the user's own edit leaves the caret
        // and selection alone.
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            const int caret = e->cursorPosition();
            e->setText(value);
            // A focused edit keeps its caret, clamped to the new length; an unfocused one is
            // scrolled back to its start.
            if (e->hasFocus())
                e->setCursorPosition(std::min<int>(caret, int(value.size())));
            else
                e->home(false);  // a long text shows its beginning
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            c->setEditText(value);
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            l->setText(value);
        } else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) {
            t->setPlainText(messageToWidget(value));
        }
    }
    // Restored, not cleared, so a call made during another update keeps the outer guard.
    m_updating = was;
}

void SlipPage::showVisibility(F f, int index)
{
    if (f == F::TextHinmei) {
        // For TextHinmei the index is a whole line: its five boxes, its number and its arrow
        // follow lineVisible. The reduced-rate box is not included.
        const bool on = m_doc.lineVisible(index);
        for (F box : {F::TextHinmei, F::TextSuu, F::TextTanka, F::TextKingaku, F::TextBikou, F::LabelGNo})
            fieldWidget(box, index)->setVisible(on);
        m_commandHinmei[index]->setVisible(on);
        update();
        return;
    }
    if (f == F::CommanddZei) {
        // The reset button is not in m_widgets, so its key is handled here.
        m_commanddZei->setVisible(m_doc.visible(F::CommanddZei));
        return;
    }
    if (f == F::Image1) {
        if (PictureButton* b = pictureButton(index))
            b->setVisible(m_doc.visible(F::Image1, index));
        return;
    }
    // These captions stay hidden whatever the document says.
    if (f == F::LabelQ && (index == 5 || index == 10 || index == 11 || index == 13))
        return;  // never on screen
    if (f == F::LabelMenzeiKeika && (index == 1 || index == 3))
        return;
    // Every other field follows the document's visibility for its own key.
    if (QWidget* w = fieldWidget(f, index)) {
        w->setVisible(m_doc.visible(f, index));
        // paintEvent draws the totals rows' rules from the first visible grand-total row, so the
        // page is repainted when the rows change.
        if (f == F::LabelGoukei || f == F::LabelShoukei || f == F::LabelZeikin)
            update();  // the totals box follows the rows shown
    }
}

QColor SlipPage::captionColour(int q) const
{
    // The five column headings use the heading text colour.
    if (q >= 0 && q <= 4)
        return toQColor(m_headingText);
    const int c = m_doc.color(F::LabelQ, q);
    // Other captions use the document's colour, unless it is kBlack.
    if (c != SlipDocument::kBlack)
        return toQColor(c);
    // A caption left black takes the line colour, so it matches the ruled lines.
    return toQColor(m_line);
}

void SlipPage::showColour(F f, int index)
{
    // Only LabelQ captions are recoloured here.
    if (f != F::LabelQ)
        return;
    auto* l = qobject_cast<QLabel*>(fieldWidget(F::LabelQ, index));
    if (!l)
        return;
    // The colour goes into the palette's WindowText role, which a QLabel uses for its text.
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, captionColour(index));
    l->setPalette(pal);
}

void SlipPage::syncAll()
{
    // Each registered key gets its value and visibility.
    for (auto it = m_widgets.constBegin(); it != m_widgets.constEnd(); ++it) {
        showModel(it.key().field, it.key().index);
        showVisibility(it.key().field, it.key().index);
    }
    // Then the keys that need their own pass: whole lines, the reset button and the receipt
    // button, which is not keyed in m_widgets, followed by the tax-mode mark.
    for (int i = 0; i < SlipDocument::kLines; ++i)
        showVisibility(F::TextHinmei, i);
    // The tax-mode mark and the caption colours are set after all fields.
    showVisibility(F::CommanddZei, 0);
    showVisibility(F::Image1, SlipDocument::kReceiptButton);
    showTaxModeMark();
    for (int q = 0; q < 17; ++q)
        showColour(F::LabelQ, q);
}

// ---- Widgets to model ----------------------------------------------------------------------------

void SlipPage::onEdited(const Key& key, QLineEdit* edit, const QString& text)
{
    // Edits made by the page itself are ignored.
    if (m_updating)
        return;
    // The limit is measured against the document's current text, which is the value before this
    // edit.
    const TypedText kept =
        limitTypedText(m_doc.text(key.field, key.index), text, edit->cursorPosition(), SlipDocument::maxTypedLength(key.field));
    // A cut edit is written back into the widget, with the caret where limitTypedText put it.
    if (kept.text != text) {
        const bool was = m_updating;
        m_updating = true;
        edit->setText(kept.text);
        edit->setCursorPosition(kept.cursor);
        m_updating = was;
    }
    // The document always receives the kept text, cut or not.
    m_doc.setText(key.field, key.index, kept.text);
}

// ---- Layout --------------------------------------------------------------------------------------

void SlipPage::applyLayout(int layout)
{
    // FullSheet28 keeps the recorded positions; any other layout moves the parts below the lines
    // down by kSevenLineShiftMm.
    const bool full = layout == SlipDocument::FullSheet28;
    m_shiftMm = full ? 0.0 : kSevenLineShiftMm;
    // Each move starts from the recorded millimetre rect, so repeated calls do not add up.
    for (const Placement& p : m_placements) {
        if (!p.belowLines || !p.widget)
            continue;
        QRectF r = p.mm.translated(0, m_shiftMm);
        // A grown message keeps its grown size: its top rises by kMessageGrowMm and its height
        // grows by the same amount.
        if (p.widget == m_textMss && m_messageGrown)
            r = QRectF(r.x(), r.y() - kMessageGrowMm, r.width(), r.height() + kMessageGrowMm);
        p.widget->setGeometry(px(r.x()), px(r.y()), px(r.right()) - px(r.x()), px(r.bottom()) - px(r.y()));
    }
    // The page height follows the layout. Listeners of pageHeightChanged can then fit the page to
    // its new size.
    m_heightMm = full ? kHeight28Mm : kHeight7Mm;
    resize(pageSizePixels());
    // The cover returns to its full-width default.
    m_cover->setGeometry(0, 0, px(kWidthMm), px(kBandTop - 0.5));
    update();
    emit pageHeightChanged();
}

void SlipPage::placeMessage()
{
    // Growing keeps the bottom edge: the top rises by kMessageGrowMm and the height grows by the
    // same amount.
    const double top = kMessageTop + m_shiftMm - (m_messageGrown ? kMessageGrowMm : 0.0);
    const double height = kMessageHeightMm + (m_messageGrown ? kMessageGrowMm : 0.0);
    m_textMss->setGeometry(px(15.875), px(top), px(kTableRight) - px(15.875), px(top + height) - px(top));
    // While grown, the box is raised over the parts it now covers.
    if (m_messageGrown)
        m_textMss->raise();
}

// ---- Keys, focus and mouse ------------------------------------------------------------------------

bool SlipPage::eventFilter(QObject* watched, QEvent* event)
{
    // A file dropped on a field fills the slip's lines as one dropped on the page does; the
    // field would otherwise take the file's address as text.
    if (takeFileDrop(event))
        return true;
    // The order of checks is: file drops on any watched widget, the seal box, the supplier
    // buttons, then bound fields.
    if (watched == m_sealBox) {
        // The seal box takes the press, so that its release comes back here: the release
        // opens the seal menu.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            return true;
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* m = static_cast<QMouseEvent*>(event);
            // A release outside the box, after the pointer was dragged away, opens nothing; the
            // release is consumed either way.
            if (m_sealBox->rect().contains(m->position().toPoint()))
                emit sealReleased(m->globalPosition().toPoint());
            return true;
        }
        return false;
    }
    // Both supplier buttons report hovering and let the event go on.
    if (watched == m_commandS[0] || watched == m_commandS[1]) {
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
            emit supplierProfileHovered(watched == m_commandS[0] ? 0 : 1);
        return false;
    }
    const std::optional<SlipFieldRef> ref = fieldOf(watched);
    // Widgets that are not bound fields get the default handling.
    if (!ref)
        return QWidget::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::KeyPress:
        return handleKey(*ref, static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(event);
        // Auto-repeat releases are skipped, so a held key reports once, on its last release.
        if (ref->field == F::TextKingaku && !k->isAutoRepeat())
            m_doc.kingakuKeyReleased(ref->index);
        return false;
    }
    case QEvent::InputMethod: {
        // A commit through an input method ends typing in the amount like a key release.
        auto* im = static_cast<QInputMethodEvent*>(event);
        // Only a commit into an amount field counts; composition alone does not.
        if (ref->field == F::TextKingaku && !im->commitString().isEmpty()) {
            const int i = ref->index;
            // Queued, so that the line edit has applied the committed text, and textEdited has
            // reached the document, before the release handler runs.
            QMetaObject::invokeMethod(this, [this, i] { m_doc.kingakuKeyReleased(i); }, Qt::QueuedConnection);
        }
        return false;
    }
    case QEvent::FocusIn:
        focusIn(*ref, w, static_cast<QFocusEvent*>(event)->reason());
        return false;
    case QEvent::FocusOut:
        focusOut(*ref, w, static_cast<QFocusEvent*>(event)->reason());
        return false;
    // On the slip number the double-click still reaches the edit; on the date it is consumed after
    // today's date is set.
    case QEvent::MouseButtonDblClick:
        if (ref->field == F::TextUserNo) {
            emit nextSlipNoRequested(0);
        } else if (ref->field == F::TextDay) {
            m_doc.setText(F::TextDay, entry::formatSlipDate(today()));
            return true;
        }
        return false;
    // The wheel is passed on as wheelTurned for the page to scroll, whether it lands on the combo
    // or on its inner line edit.
    case QEvent::Wheel:
        // The drop-downs do not turn their selection under the wheel: it scrolls the page.
        if (qobject_cast<QComboBox*>(watched) || (qobject_cast<QLineEdit*>(watched) && qobject_cast<QComboBox*>(w->parentWidget()))) {
            const QPoint d = static_cast<QWheelEvent*>(event)->angleDelta();
            if (d.y() != 0)
                emit wheelTurned(d.y());
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool SlipPage::handleKey(const SlipFieldRef& ref, QKeyEvent* e)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    // Enter moves to the field that entry::nextOnEnter gives for the current layout.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // With no next field the key is not consumed and the widget handles Enter itself.
        const std::optional<SlipFieldRef> next = entry::nextOnEnter(ref, m_doc.layout());
        if (!next)
            return false;  // the message box takes Enter as a new line
        focusField(*next);
        return true;
    }
    switch (ref.field) {
    case F::TextUserNo:
        // Down counts the slip number up by one and Up counts it down by one.
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            m_doc.setText(F::TextUserNo, entry::stepSlipNumber(m_doc.text(F::TextUserNo), key == Qt::Key_Down ? 1 : -1));
            return true;
        }
        // F5 passes the modifier code on and returns false, so the edit still sees the key.
        if (key == Qt::Key_F5)
            emit nextSlipNoRequested(shiftStateCode(mods));
        return false;
    case F::Text1:
        // Only the customer's name line reacts to F5.
        if (ref.index == 3 && key == Qt::Key_F5)
            emit nextSlipNoRequested(shiftStateCode(mods));
        return false;
    case F::TextDay:
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            const int step = key == Qt::Key_Down ? 1 : -1;
            // Any of Shift, Ctrl or Alt steps by month; with none, the date steps by day.
            const bool month = mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            const QString current = m_doc.text(F::TextDay);
            const std::optional<QString> next = month ? entry::stepMonth(current, step) : entry::stepDay(current, step);
            if (next)
                m_doc.setText(F::TextDay, *next);
            // Up and Down are consumed even when stepping gives no date, leaving the text
            // unchanged.
            return true;
        }
        return false;
    case F::TextHinmei:
        // Up and Down on a name open the product list for that line instead of moving the caret.
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            emit productListRequested(ref.index);
            return true;
        }
        // F3 searches only when the line has a name.
        if (key == Qt::Key_F3 && !m_doc.text(F::TextHinmei, ref.index).isEmpty()) {
            emit productSearchRequested(ref.index);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void SlipPage::focusIn(const SlipFieldRef& ref, QWidget* w, Qt::FocusReason reason)
{
    // A focus change made by the window or a menu runs none of the entry actions.
    if (!isUserFocusChange(reason))
        return;
    if (selectsAllOnEntry(ref.field)) {
        // After the mouse press that gave the focus has placed the caret.
        if (auto* e = qobject_cast<QLineEdit*>(w))
            QTimer::singleShot(0, e, [e] {
                // The single shot is tied to the edit, so it is dropped if the edit is destroyed,
                // and it selects nothing if the focus has already moved on.
                if (e->hasFocus())
                    e->selectAll();
            });
    }
    if (ref.field == F::TextDay)
        emit dateEntered();
    // The message box grows upwards while it has the focus; focusOut shrinks it.
    if (ref.field == F::TextMss && !m_messageGrown) {
        m_messageGrown = true;
        placeMessage();
    }
    // Reported for every field entered by the user, after the entry actions.
    emit fieldFocused(w);
}

void SlipPage::focusOut(const SlipFieldRef& ref, QWidget*, Qt::FocusReason reason)
{
    if (!isUserFocusChange(reason))
        return;
    switch (ref.field) {
    case F::TextDay:
        // Leaving the date hands its text to entry::normaliseDateOnLeave, with today's date.
        m_doc.setText(F::TextDay, entry::normaliseDateOnLeave(m_doc.text(F::TextDay), today()));
        break;
    case F::TextMss:
        if (m_messageGrown) {
            m_messageGrown = false;
            placeMessage();
        }
        break;
    case F::TextHinmei:
        // Line breaks are taken out of the name before productNameLeft is reported.
        m_doc.setText(F::TextHinmei, ref.index, entry::removeLineBreaks(m_doc.text(F::TextHinmei, ref.index)));
        emit productNameLeft(ref.index);
        break;
    default:
        break;
    }
}

void SlipPage::mouseMoveEvent(QMouseEvent*)
{
    // Reaches the page only where no child takes the move, such as the bare page or the
    // mouse-transparent captions.
    emit backgroundHovered();
}

// ---- Painting ------------------------------------------------------------------------------------

void SlipPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // Antialiasing stays off so that each rule fills whole pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    const double k = m_pxPerMm;
    // X converts millimetres to pixels without rounding; the rules below round it through at().
    auto X = [k](double mm) { return mm * k; };
    const QColor line = toQColor(m_line);
    QColor faint = line;
    // faint draws the rules between lines and rows; soft draws the column rules and underlines.
    faint.setAlpha(70);
    QColor soft = line;
    soft.setAlpha(150);
    const QColor guide(0xd4, 0xdc, 0xd6);

    // Title underline and the guide lines of the customer block.
    p.setPen(QPen(soft, 1));
    p.drawLine(QPointF(X(slippage::kTitleLeft), X(slippage::kTitleUnderlineTop)),
               QPointF(X(titleUnderlineRightMm()), X(slippage::kTitleUnderlineTop)));
    p.setPen(QPen(guide, 1, Qt::DotLine));
    // Dotted guides under the customer lines, half a pixel above their millimetre positions.
    for (double y : {14.817, 19.05, 23.283, 33.602})
        p.drawLine(QPointF(X(12.7), X(y) - 0.5), QPointF(X(92.7), X(y) - 0.5));
    p.setPen(QPen(soft, 1));
    p.drawLine(QPointF(X(12.7), X(29.083)), QPointF(X(92.7), X(29.083)));
    p.setPen(QPen(guide, 1, Qt::DotLine));
    p.drawLine(QPointF(X(23.283), X(6.88)), QPointF(X(44.783), X(6.88)));
    p.drawLine(QPointF(X(124.883), X(6.88)), QPointF(X(146.083), X(6.88)));

    // Every rule is one pixel row (or column): a position in millimetres becomes the centre
    // of the pixel it falls in, so rules that meet share their pixels and none pokes out.
    auto at = [&X](double mm) { return std::round(X(mm)) + 0.5; };

    // The band behind the column headings and the line table. The table ends at the rule
    // Line1 under the lines, which is its bottom edge in every layout.
    const int lines = SlipDocument::linesOf(m_doc.layout());
    // at() rounds to a pixel and adds 0.5 for its centre. Example at 3.78 px/mm: 37.3 mm becomes
    // 141.5, the middle of pixel row 141.
    const double top = at(kBandTop);
    const double bottom = at(kRuleTop + m_shiftMm);
    const double left = at(kTableLeft);
    // One pixel less, so the right rule lies in the table's last pixel column.
    const double right = at(kTableRight) - 1;
    // The band reaches from the top rule to the first line's top and half a pixel beyond each
    // edge, so it covers the rules' own pixels.
    p.fillRect(QRectF(QPointF(left - 0.5, top - 0.5), QPointF(right + 0.5, at(kLineTopMm) - 0.5)), toQColor(m_band));
    p.setPen(QPen(faint, 1));
    // A rule sits one pixel above the top of each line after the first; rows past the layout's
    // line count get none.
    for (int i = 1; i < lines; ++i) {
        // Line rules do not follow each line's visibility; a hidden line keeps its rule.
        const double y = at(kLineTopMm + kLineStepMm * i) - 1;
        p.drawLine(QPointF(left, y), QPointF(right, y));
    }
    p.setPen(QPen(soft, 1));
    for (double x : kColumnRules)
        p.drawLine(QPointF(at(x), top), QPointF(at(x), bottom));
    p.setPen(QPen(line, 1));
    p.drawLine(QPointF(left, top), QPointF(right, top));
    p.drawLine(QPointF(left, top), QPointF(left, bottom));
    p.drawLine(QPointF(right, top), QPointF(right, bottom));
    // Only the rule under the lines uses the rule colour.
    p.setPen(QPen(toQColor(m_rule), 1));
    p.drawLine(QPointF(left, bottom), QPointF(right, bottom));

    // Totals box: it hangs from the rule and holds the headings 本体, 消費税額, 税込 in its
    // first row, above the rows shown.
    int firstRow = 2;
    // The first visible grand-total row; it stays 2 when none is shown. Example: only row 2
    // visible, so one row rule is drawn, at row 2's top.
    for (int r = 0; r < 3; ++r)
        if (m_doc.visible(F::LabelGoukei, r)) {
            firstRow = r;
            break;
        }
    // The box hangs from the rule under the lines and ends 0.3 mm below the last row.
    const double boxTop = bottom;
    const double boxBottom = at(kRowTop[2] + kLineHeightMm + m_shiftMm + 0.3);
    const double boxLeft = at(kTotalsLeft);
    const double boxRight = at(kTotalsRight) - 1;
    p.setPen(QPen(faint, 1));
    // Rows above firstRow are hidden and get no rule.
    for (int r = firstRow; r < 3; ++r) {
        const double y = at(kRowTop[r] + m_shiftMm) - 1;
        p.drawLine(QPointF(boxLeft, y), QPointF(boxRight, y));
    }
    p.setPen(QPen(soft, 1));
    const bool taxColumns = !m_doc.notZei();
    for (int c = 0; c < 3; ++c) {
        // Without the tax columns only the rule before the grand total is drawn.
        if (!taxColumns && c != 2)
            continue;
        const double x = at(kTotalsColumnRules[c]);
        p.drawLine(QPointF(x, boxTop), QPointF(x, boxBottom));
    }
    p.setPen(QPen(line, 1));
    p.drawRect(QRectF(QPointF(boxLeft, boxTop), QPointF(boxRight, boxBottom)));
    // The grand total stands out.
    QColor totalTint = line;
    totalTint.setAlpha(22);
    // The tint fills the grand-total cell, right of its column rule and from row 2 to the box
    // bottom, inset half a pixel so that it does not cover the rules.
    p.fillRect(QRectF(QPointF(at(kTotalsColumnRules[2]) + 0.5, at(kRowTop[2] + m_shiftMm) - 0.5),
                      QPointF(boxRight - 0.5, boxBottom - 0.5)),
               totalTint);
}

// ---- Dropped files ----------------------------------------------------------------------------------

bool SlipPage::takeFileDrop(QEvent* event)
{
    // Used both by eventFilter for child fields and by the page's own drag handlers. Only
    // drag-enter, drag-move and drop events are considered.
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    QString path;
    if (drop->mimeData()) {
        // The first local file among the dropped URLs is used; any others are ignored.
        for (const QUrl& url : drop->mimeData()->urls()) {
            if (url.isLocalFile()) {
                path = url.toLocalFile();
                break;
            }
        }
    }
    // Without a local file the event is left to the widget.
    if (path.isEmpty())
        return false;  // text and everything else go their usual way
    // Accepted on enter and move too, so that the drop is offered over any field.
    drop->acceptProposedAction();
    // Only the drop itself reports the file.
    if (type == QEvent::Drop)
        emit linesFileDropped(path);
    return true;
}

void SlipPage::dragEnterEvent(QDragEnterEvent* event)
{
    // Drags without a local file get the default handling.
    if (!takeFileDrop(event))
        QWidget::dragEnterEvent(event);
}

void SlipPage::dropEvent(QDropEvent* event)
{
    // Drops without a local file get the default handling.
    if (!takeFileDrop(event))
        QWidget::dropEvent(event);
}

} // namespace ksrapo
