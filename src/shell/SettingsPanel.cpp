/*
 * Builds the settings panel: a title band, a close band and four group frames laid out two by two.
 * Print and slip-name controls write into SlipSettings, and the tax controls write into
 * SlipDocument. The changed signals of both come back through showSettings and showSlipOption,
 * which fill the widgets with m_updating set so the filling is not written back. Features hand in
 * their controls later through setProductRegister, setQualifiedInvoiceOptions and
 * addSlipOptionRow, and each is chained into the tab order. Mouse moves over the bare areas emit
 * backgroundHovered, and clicks on the close caption are forwarded to the close button.
 */
#include "SettingsPanel.h"

#include "platform/ui/PictureButton.h"
#include "SlipPage.h"
#include "products/ui/ProductRegisterFrame.h"
#include "printing/ui/QualifiedInvoiceOptions.h"
#include "platform/Fonts.h"
#include "slip/SlipSettings.h"
#include "slip/SlipDocument.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ksrapo {

using F = SlipField;

namespace {

// A check box showing 0 (unchecked), 1 (checked) or 2 (greyed, which only a settings file
// can set: a click turns it into a plain check box again).
// An option that the slip's other options hide keeps its place in the frame, so that the
// options below it stay under the mouse (a second click on 消費税欄を印刷しない must not tick
// the option that moved up into its place).
void keepPlaceWhenHidden(QWidget* w)
{
    // With this policy the layout keeps the hidden widget's space instead of closing the gap.
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
}

// Tristate is on only for 2, so after the user's first click a greyed box cycles between checked
// and unchecked only. Any value other than 1 or 2 shows as unchecked.
void showCheckValue(QCheckBox* box, int value)
{
    box->setTristate(value == 2);
    box->setCheckState(value == 2 ? Qt::PartiallyChecked : value == 1 ? Qt::Checked : Qt::Unchecked);
}

// The band height and close-band width are shared by build and arrange. The close button sits at x
// 46 of the 76-pixel band, and its caption ends at x 44.
constexpr int kTitleBandHeight = 30;
constexpr int kCloseBandWidth = 76;

// These rules match the object names that the constructor and build give the bands and frames.
const char* kStyle = R"(
#PictureOption { background-color: #eef7ef; }
#PictureV2 { background-color: #404040; }
#PictureV1 { background-color: #404040; }
#PictureOptionTitle { color: #c0ffc0; }
#PictureV5 { background-color: #eef7ef; }
QGroupBox { background: #ffffff; border: 1px solid #b9d3bf; border-radius: 6px; margin-top: 14px; padding: 8px 8px 6px 8px; }
QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; color: #245c36; font-weight: bold; }
QLabel[note="true"] { color: #5b6b61; }
)";

} // namespace

SettingsPanel::SettingsPanel(SlipDocument& doc, SlipSettings& settings, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_settings(settings)
{
    setObjectName(QStringLiteral("PictureOption"));
    // A plain QWidget paints its style-sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    // Tracking makes mouseMoveEvent fire without a pressed button, so a plain hover clears the
    // highlight.
    setMouseTracking(true);
    setStyleSheet(QString::fromLatin1(kStyle));
    setFont(fonts::formFont(fonts::msPGothic(), 9));
    build();
    connect(&m_settings, &SlipSettings::changed, this, &SettingsPanel::showSettings);
    connect(&m_doc, &SlipDocument::changed, this, [this](F f, int i) { showSlipOption(int(f), i); });
    connect(&m_doc, &SlipDocument::visibilityChanged, this, [this](F f, int i) { showSlipOption(int(f), i); });
    // The settings are shown once at start, because changed only fires on later edits.
    showSettings();
    // Every index of each tax field is shown once at start, up to SlipDocument::count.
    for (F f : {F::OptionZ, F::ComboZHashiSuu, F::CheckMenzeiKeika, F::CheckNotZei, F::CheckNotRTax, F::TextdZei})
        for (int i = 0; i < SlipDocument::count(f); ++i)
            showSlipOption(int(f), i);
}

void SettingsPanel::build()
{
    m_titleBand = new QWidget(this);
    m_titleBand->setObjectName(QStringLiteral("PictureV2"));
    m_titleBand->setAttribute(Qt::WA_StyledBackground, true);
    m_titleBand->setMouseTracking(true);
    // The filter sees mouse moves on the bands, which would otherwise stay with them and not reach
    // the panel's mouseMoveEvent.
    m_titleBand->installEventFilter(this);
    m_title = new QLabel(QStringLiteral("　設　定"), m_titleBand);
    m_title->setObjectName(QStringLiteral("PictureOptionTitle"));
    m_title->setFont(fonts::formFont(fonts::msPGothic(), 11.25, true));
    m_title->move(8, 5);
    m_title->adjustSize();

    m_closeBand = new QWidget(this);
    m_closeBand->setObjectName(QStringLiteral("PictureV1"));
    m_closeBand->setAttribute(Qt::WA_StyledBackground, true);
    m_closeBand->setMouseTracking(true);
    m_closeBand->installEventFilter(this);
    m_close = new PictureButton(5, false, m_closeBand);
    m_close->setGeometry(kCloseBandWidth - 30, 3, 24, 24);
    // The caption beside the button is part of it: a click on either closes the panel.
    m_closeCaption = new QLabel(QStringLiteral("閉じる"), m_closeBand);
    m_closeCaption->setObjectName(QStringLiteral("PictureV1Caption"));
    m_closeCaption->setStyleSheet(QStringLiteral("color: #c0ffc0;"));
    m_closeCaption->setGeometry(6, 0, kCloseBandWidth - 38, kTitleBandHeight);
    m_closeCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_closeCaption->setCursor(Qt::PointingHandCursor);
    m_closeCaption->setMouseTracking(true);
    m_closeCaption->installEventFilter(this);
    connect(m_close, &PictureButton::released, this, &SettingsPanel::pictureButtonReleased);
    connect(m_close, &PictureButton::hovered, this, &SettingsPanel::pictureButtonHovered);
    m_mask = new HighlightMask(2, 0x80FFFF, false, m_closeBand);

    m_frameArea = new QWidget(this);
    m_frameArea->setObjectName(QStringLiteral("PictureV5"));
    m_frameArea->setAttribute(Qt::WA_StyledBackground, true);
    m_frameArea->setMouseTracking(true);
    m_frameArea->installEventFilter(this);
    auto* grid = new QGridLayout(m_frameArea);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);
    // Each frame's object name carries its index, Frame1(0) to Frame1(3).
    const char16_t* captions[4] = {u"印刷設定", u"伝票設定", u"登録商品設定", u"消費税設定"};
    for (int k = 0; k < 4; ++k) {
        m_frames[k] = new QGroupBox(QString::fromUtf16(captions[k]), m_frameArea);
        m_frames[k]->setObjectName(QStringLiteral("Frame1(%1)").arg(k));
        m_frames[k]->setMouseTracking(true);
        m_frames[k]->installEventFilter(this);
    }
    grid->addWidget(m_frames[0], 0, 0);
    grid->addWidget(m_frames[1], 0, 1);
    grid->addWidget(m_frames[2], 1, 0);
    grid->addWidget(m_frames[3], 1, 1);

    // The note property is what the style rule QLabel[note="true"] matches.
    auto note = [](const QString& text, QWidget* parent) {
        auto* l = new QLabel(text, parent);
        l->setProperty("note", true);
        l->setWordWrap(true);
        return l;
    };

    // 印刷設定
    {
        auto* g = new QGridLayout(m_frames[0]);
        g->addWidget(new QLabel(QStringLiteral("印刷位置調節(mm)"), m_frames[0]), 0, 0, 1, 4);
        const char16_t* ichi[2] = {u"上(-)下(+)", u"左(-)右(+)"};
        for (int i = 0; i < 2; ++i) {
            g->addWidget(new QLabel(QString::fromUtf16(ichi[i]), m_frames[0]), 1, i * 2);
            m_textIchi[i] = new QLineEdit(m_frames[0]);
            m_textIchi[i]->setObjectName(QStringLiteral("TextIchi(%1)").arg(i));
            m_textIchi[i]->setFixedWidth(56);
            m_textIchi[i]->setAlignment(Qt::AlignRight);
            g->addWidget(m_textIchi[i], 1, i * 2 + 1);
            connect(m_textIchi[i], &QLineEdit::textEdited, this, [this, i](const QString& t) {
                if (!m_updating)
                    m_settings.setTextIchi(i, t);
            });
        }
        for (int i = 0; i < 3; ++i) {
            // 0xFF11 is the full-width digit one, so the three boxes read 控１, 控２ and 控３.
            m_checkHikae[i] = new QCheckBox(QStringLiteral("控%1を印刷する").arg(QChar(0xFF11 + i)), m_frames[0]);
            m_checkHikae[i]->setObjectName(QStringLiteral("CheckHikae(%1)").arg(i));
            g->addWidget(m_checkHikae[i], 2 + i, 0, 1, 2);
            // This uses clicked, which setChecked in showSettings does not emit, so filling the
            // box never counts as a click.
            connect(m_checkHikae[i], &QCheckBox::clicked, this, [this, i](bool on) { m_settings.clickCopy(i, on); });
            m_textHikae[i] = new QLineEdit(m_frames[0]);
            m_textHikae[i]->setObjectName(QStringLiteral("TextHikae(%1)").arg(i));
            m_textHikae[i]->setPlaceholderText(QStringLiteral("控えの伝票名"));
            g->addWidget(m_textHikae[i], 2 + i, 2, 1, 2);
            connect(m_textHikae[i], &QLineEdit::textEdited, this, [this, i](const QString& t) {
                if (!m_updating)
                    m_settings.setTextHikae(i, t);
            });
        }
        g->addWidget(note(QStringLiteral("※空白の場合は　　○○○（控）"), m_frames[0]), 5, 0, 1, 4);
        m_checkGNo = new QCheckBox(QStringLiteral("行番号を印刷する"), m_frames[0]);
        m_checkGNo->setObjectName(QStringLiteral("CheckGNo"));
        g->addWidget(m_checkGNo, 6, 0, 1, 4);
        connect(m_checkGNo, &QCheckBox::clicked, this, [this](bool on) { m_settings.setCheckGNo(on); });
        // Row 7: the qualified-invoice options, handed in by their feature.
        m_printGrid = g;
        // The stretch in row 8 keeps rows 0 to 7 packed at the top.
        g->setRowStretch(8, 1);
    }

    // 伝票設定
    {
        auto* g = new QGridLayout(m_frames[1]);
        g->addWidget(new QLabel(QStringLiteral("伝票名登録※改行で複数登録可能"), m_frames[1]), 0, 0, 1, 2);
        m_textDenName = new QPlainTextEdit(m_frames[1]);
        m_textDenName->setObjectName(QStringLiteral("TextDenName"));
        m_textDenName->setFixedHeight(70);
        m_textDenName->setTabChangesFocus(true);
        g->addWidget(m_textDenName, 1, 0, 1, 2);
        // textChanged also fires on setPlainText, so m_updating keeps showSettings' own fill from
        // being written back.
        connect(m_textDenName, &QPlainTextEdit::textChanged, this, [this] {
            if (!m_updating)
                m_settings.setTextDenName(m_textDenName->toPlainText());
        });
        m_commandCol = new QPushButton(QStringLiteral("罫線の色"), m_frames[1]);
        m_commandCol->setObjectName(QStringLiteral("CommandCol"));
        m_commandCol->setToolTip(QStringLiteral("罫線の色（白はECOプリント）"));
        g->addWidget(m_commandCol, 2, 0);
        // The panel only passes the click on; the window chooses the colour.
        connect(m_commandCol, &QPushButton::clicked, this, &SettingsPanel::chooseRuledLineColourRequested);
        // Rows 3 on: the features' options, handed in by them.
        m_slipGrid = g;
        // Features' rows start at 3. The stretch row always sits just below the last row, and
        // m_lastSlipControl is where the tab chain continues.
        m_nextSlipRow = 3;
        m_lastSlipControl = m_commandCol;
        g->setRowStretch(m_nextSlipRow, 1);
    }

    // 登録商品設定: filled by the product register.
    {
        auto* v = new QVBoxLayout(m_frames[2]);
        m_productArea = new QWidget(m_frames[2]);
        m_productArea->setObjectName(QStringLiteral("ProductRegisterArea"));
        m_productArea->setMinimumSize(300, 120);
        // 設定 puts the focus here; the register list becomes the area's focus proxy.
        m_productArea->setFocusPolicy(Qt::StrongFocus);
        v->addWidget(m_productArea, 1);
    }

    // 消費税設定
    {
        auto* g = new QGridLayout(m_frames[3]);
        for (int i = 0; i < 2; ++i) {
            m_optionZ[i] = new QRadioButton(m_frames[3]);
            m_optionZ[i]->setObjectName(QStringLiteral("OptionZ(%1)").arg(i));
            keepPlaceWhenHidden(m_optionZ[i]);
            g->addWidget(m_optionZ[i], 0, i);
            // The radio button's index is the tax mode's value.
            connect(m_optionZ[i], &QRadioButton::clicked, this, [this, i] { m_doc.setTaxMode(SlipDocument::TaxMode(i)); });
        }
        g->addWidget(new QLabel(QStringLiteral("端数処理"), m_frames[3]), 1, 0);
        m_comboZHashiSuu = new QComboBox(m_frames[3]);
        m_comboZHashiSuu->setObjectName(QStringLiteral("ComboZHashiSuu"));
        m_comboZHashiSuu->addItems({QStringLiteral("切り捨て"), QStringLiteral("四捨五入"), QStringLiteral("切り上げ")});
        g->addWidget(m_comboZHashiSuu, 1, 1);
        // activated fires only on a user's choice. The three items are in the order of
        // tax::Rounding, so the index converts directly.
        connect(m_comboZHashiSuu, &QComboBox::activated, this, [this](int i) { m_doc.setRoundingMode(tax::Rounding(i)); });

        const char16_t* rates[2] = {u"消費税率　標準税率", u"軽減税率"};
        for (int i = 0; i < 2; ++i) {
            g->addWidget(new QLabel(QString::fromUtf16(rates[i]), m_frames[3]), 2 + i, 0);
            auto* row = new QHBoxLayout;
            m_textdZei[i] = new QLineEdit(m_frames[3]);
            m_textdZei[i]->setObjectName(QStringLiteral("TextdZei(%1)").arg(i));
            m_textdZei[i]->setFixedWidth(44);
            m_textdZei[i]->setAlignment(Qt::AlignRight);
            row->addWidget(m_textdZei[i]);
            row->addWidget(new QLabel(QStringLiteral("%"), m_frames[3]));
            row->addStretch(1);
            g->addLayout(row, 2 + i, 1);
            connect(m_textdZei[i], &QLineEdit::textEdited, this, [this, i](const QString& t) {
                if (m_updating)
                    return;
                QLineEdit* e = m_textdZei[i];
                // limitTypedText gets the document's current rate text, the typed text and the
                // cursor, and returns what may stay within the field's maximum typed length.
                const TypedText kept = limitTypedText(m_doc.textdZei(i), t, e->cursorPosition(),
                                                      SlipDocument::maxTypedLength(F::TextdZei));
                // The widget is rewritten only when text was cut, and the cursor is put back where
                // limitTypedText placed it.
                if (kept.text != t) {
                    m_updating = true;
                    e->setText(kept.text);
                    e->setCursorPosition(kept.cursor);
                    m_updating = false;
                }
                m_doc.setText(F::TextdZei, i, kept.text);
            });
        }
        m_checkNotRTax = new QCheckBox(QStringLiteral("軽減税率を扱わない"), m_frames[3]);
        m_checkNotRTax->setObjectName(QStringLiteral("CheckNotRTax"));
        g->addWidget(m_checkNotRTax, 4, 0, 1, 2);
        connect(m_checkNotRTax, &QCheckBox::clicked, this, [this](bool on) { m_doc.setNotRTax(on); });
        m_checkNotZei = new QCheckBox(QStringLiteral("消費税欄を印刷しない"), m_frames[3]);
        m_checkNotZei->setObjectName(QStringLiteral("CheckNotZei"));
        g->addWidget(m_checkNotZei, 5, 0, 1, 2);
        connect(m_checkNotZei, &QCheckBox::clicked, this, [this](bool on) { m_doc.setNotZei(on); });
        // The long caption wraps beside its box; a click on it toggles the box.
        auto* menzeiRow = new QHBoxLayout;
        m_checkMenzeiKeika = new QCheckBox(m_frames[3]);
        m_checkMenzeiKeika->setObjectName(QStringLiteral("CheckMenzeiKeika"));
        auto* menzeiText = new QLabel(
            QStringLiteral("免税事業者で、経過措置による額を合計欄下に印刷する（令和5年10月1日～13年9月30日）"), m_frames[3]);
        menzeiText->setObjectName(QStringLiteral("CheckMenzeiKeikaCaption"));
        menzeiText->setWordWrap(true);
        menzeiText->setMaximumWidth(300);
        // A release on the caption is turned into a click on the box in eventFilter.
        menzeiText->installEventFilter(this);
        m_checkMenzeiKeika->setAccessibleName(menzeiText->text());
        keepPlaceWhenHidden(m_checkMenzeiKeika);
        keepPlaceWhenHidden(menzeiText);
        menzeiRow->addWidget(m_checkMenzeiKeika, 0, Qt::AlignTop);
        menzeiRow->addWidget(menzeiText, 1);
        g->addLayout(menzeiRow, 6, 0, 1, 2);
        connect(m_checkMenzeiKeika, &QCheckBox::clicked, this, [this](bool on) { m_doc.setMenzeiKeika(on); });
        g->setRowStretch(7, 1);
    }
}

void SettingsPanel::setProductRegister(ProductRegisterFrame* frame)
{
    m_productRegister = frame;
    auto* v = new QVBoxLayout(m_productArea);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(frame);
    // A focus request on the area passes to the register's list.
    m_productArea->setFocusProxy(frame->file1());
}

void SettingsPanel::setQualifiedInvoiceOptions(QualifiedInvoiceOptions* options)
{
    m_qualifiedInvoice = options;
    // Row 7 of the print frame was left free for these options in build.
    m_printGrid->addWidget(options, 7, 0, 1, 4);
    // The options follow the line-number box in the tab order.
    chainTabOrder(m_checkGNo, options);
}

void SettingsPanel::addSlipOptionRow(QWidget* caption, QWidget* control)
{
    // On the first call the control goes into row 3 and the stretch moves to row 4, so each new
    // row lands above the stretch.
    m_slipGrid->setRowStretch(m_nextSlipRow, 0);
    if (caption) {
        m_slipGrid->addWidget(caption, m_nextSlipRow, 0);
        m_slipGrid->addWidget(control, m_nextSlipRow, 1);
    } else {
        m_slipGrid->addWidget(control, m_nextSlipRow, 0, 1, 2);
    }
    ++m_nextSlipRow;
    m_slipGrid->setRowStretch(m_nextSlipRow, 1);
    // The last focusable widget of the new control becomes the start for the next call's chain.
    m_lastSlipControl = chainTabOrder(m_lastSlipControl, control);
}

QWidget* SettingsPanel::chainTabOrder(QWidget* after, QWidget* hosted)
{
    // A hosted control takes its place in the keyboard's order as if the panel had made it
    // there, not after every control of the panel.
    QList<QWidget*> chain{hosted};
    // findChildren searches all descendants, so nested controls of the hosted widget join the
    // chain after it.
    chain += hosted->findChildren<QWidget*>();
    for (QWidget* w : chain) {
        // Widgets that Tab cannot reach are skipped. If none can take focus, the start is returned
        // unchanged.
        if (!(w->focusPolicy() & Qt::TabFocus))
            continue;
        QWidget::setTabOrder(after, w);
        after = w;
    }
    // The caller keeps this widget so that the next hosted control chains after it.
    return after;
}

QComboBox* SettingsPanel::comboTadashi() const
{
    // This finds the control by name among all descendants, so it is null until a feature has
    // added a control of that name.
    return findChild<QComboBox*>(QStringLiteral("ComboTadashi"));
}

QCheckBox* SettingsPanel::checkSendData() const
{
    return findChild<QCheckBox*>(QStringLiteral("CheckSendData"));
}

QComboBox* SettingsPanel::comboAdd4() const
{
    return findChild<QComboBox*>(QStringLiteral("ComboAdd4"));
}

void SettingsPanel::showSettings()
{
    // m_updating stays set for the whole fill, so that the editors' change handlers write nothing
    // back.
    m_updating = true;
    for (int i = 0; i < 2; ++i)
        if (m_textIchi[i]->text() != m_settings.textIchi(i))
            m_textIchi[i]->setText(m_settings.textIchi(i));
    for (int i = 0; i < 3; ++i) {
        m_checkHikae[i]->setChecked(m_settings.copy(i));
        if (m_textHikae[i]->text() != m_settings.textHikae(i))
            m_textHikae[i]->setText(m_settings.textHikae(i));
    }
    showCheckValue(m_checkGNo, m_settings.checkGNoValue());
    if (m_textDenName->toPlainText() != messageToWidget(m_settings.textDenName()))
        m_textDenName->setPlainText(messageToWidget(m_settings.textDenName()));
    const QColor colour = toQColor(m_settings.ruledLineColour());
    // Light colours get black text and dark ones white. Black, with lightness 0, gets white text;
    // white, with lightness 255, gets black.
    const QColor text = colour.lightness() < 140 ? Qt::white : Qt::black;
    m_commandCol->setStyleSheet(QStringLiteral("QPushButton#CommandCol { background-color: %1; color: %2; border: 1px solid #7a8a80; border-radius: 3px; padding: 3px 10px; }")
                                    .arg(colour.name(), text.name()));
    for (int i = 0; i < 2; ++i)
        m_optionZ[i]->setText(m_settings.optionZCaption(i));
    m_updating = false;
}

void SettingsPanel::showSlipOption(int field, int index)
{
    const F f = F(field);
    m_updating = true;
    switch (f) {
    case F::OptionZ:
        // Only the text "1" shows the radio button as checked.
        m_optionZ[index]->setChecked(m_doc.text(F::OptionZ, index) == QLatin1String("1"));
        m_optionZ[index]->setVisible(m_doc.visible(F::OptionZ, index));
        break;
    case F::ComboZHashiSuu:
        // The rounding mode's value is used as the combo index, in the same order as the items.
        m_comboZHashiSuu->setCurrentIndex(int(m_doc.roundingMode()));
        break;
    case F::CheckMenzeiKeika: {
        showCheckValue(m_checkMenzeiKeika, m_doc.optionBoxValue(F::CheckMenzeiKeika));
        const bool on = m_doc.visible(F::CheckMenzeiKeika);
        m_checkMenzeiKeika->setVisible(on);
        // The caption is found by name because build keeps no member for it.
        if (auto* caption = findChild<QLabel*>(QStringLiteral("CheckMenzeiKeikaCaption")))
            caption->setVisible(on);
        break;
    }
    case F::CheckNotZei:
        showCheckValue(m_checkNotZei, m_doc.optionBoxValue(F::CheckNotZei));
        break;
    case F::CheckNotRTax:
        showCheckValue(m_checkNotRTax, m_doc.optionBoxValue(F::CheckNotRTax));
        break;
    case F::TextdZei:
        if (m_textdZei[index]->text() != m_doc.textdZei(index))
            m_textdZei[index]->setText(m_doc.textdZei(index));
        break;
    default:
        break;
    }
    m_updating = false;
}

void SettingsPanel::arrange()
{
    const int w = width();
    const int h = height();
    // The close band keeps its 76 pixels at the right, and the title band takes the rest of the
    // top 30.
    m_closeBand->setGeometry(w - kCloseBandWidth, 0, kCloseBandWidth, kTitleBandHeight);
    m_titleBand->setGeometry(0, 0, w - kCloseBandWidth, kTitleBandHeight);
    const QSize area = m_frameArea->sizeHint().expandedTo(m_frameArea->minimumSizeHint());
    const int areaW = std::min(area.width(), w - 16);
    const int areaH = std::min(area.height(), h - kTitleBandHeight - 16);
    // For a panel of 800×600 and a frame area whose hint is 700×500, areaW is 700 and areaH is
    // min(500, 554), which is 500. The area is then placed at (50, 57), centred below the title
    // band.
    m_frameArea->setGeometry((w - areaW) / 2, kTitleBandHeight + (h - kTitleBandHeight - areaH) / 2, areaW, areaH);
}

void SettingsPanel::resizeEvent(QResizeEvent*)
{
    arrange();
}

void SettingsPanel::mouseMoveEvent(QMouseEvent*)
{
    // This fires for moves over the panel itself; moves over the bands and frames come through
    // eventFilter.
    emit backgroundHovered();
}

bool SettingsPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_closeCaption) {
        const QEvent::Type t = event->type();
        if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseMove
            || t == QEvent::MouseButtonDblClick) {
            // The press and the release go to the button as if made on it.
            const auto* m = static_cast<QMouseEvent*>(event);
            // A double click is sent as a press, so a quick second click on the caption still
            // presses and releases the button.
            const QEvent::Type forwarded = t == QEvent::MouseButtonDblClick ? QEvent::MouseButtonPress : t;
            // The event is placed at the button's centre so that the button takes it as its own
            // press or release. It returns true, so the caption itself keeps nothing.
            QMouseEvent copy(forwarded, QPointF(m_close->width() / 2.0, m_close->height() / 2.0),
                             m->globalPosition(), m->button(), m->buttons(), m->modifiers());
            QCoreApplication::sendEvent(m_close, &copy);
            return true;
        }
    }
    // A move over a band, the frame area or a frame is reported but not consumed.
    if (event->type() == QEvent::MouseMove
        && (watched == m_titleBand || watched == m_closeBand || watched == m_frameArea || qobject_cast<QGroupBox*>(watched)))
        emit backgroundHovered();
    // A release on the long tax caption clicks its check box, which emits clicked and reaches
    // setMenzeiKeika.
    if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == QLatin1String("CheckMenzeiKeikaCaption")) {
        m_checkMenzeiKeika->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ksrapo
