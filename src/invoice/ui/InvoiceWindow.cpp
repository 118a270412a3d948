/*
 * Builds the invoice window, a fixed-size dialog whose widgets sit at millimetre positions on a
 * drawn paper sheet, and keeps them in step with the controller's InvoiceForm. Each edit writes
 * straight into the form, and refresh copies the whole form back. m_syncing is held during refresh
 * so that combo and message signals raised by its own changes are not written back; line edits use
 * textEdited, which setText does not emit. The top-bar buttons print and export, the band button
 * hands the form to the receipt, and attachInvoiceWindow lets the controller create the window
 * once and show it modally with the main window's seal.
 */
#include "invoice/ui/InvoiceWindow.h"

#include "invoice/InvoiceController.h"
#include "invoice/InvoiceForm.h"
#include "invoice/InvoiceGeometry.h"
#include "invoice/InvoicePrint.h"
#include "platform/FormColour.h"
#include "platform/Prompter.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/ShrinkToFit.h"
#include "printing/ui/QualifiedInvoicePrint.h"
#include "invoice/InvoiceCompliance.h"
#include "receipt/ReceiptController.h"
#include "invoice/InvoiceSettings.h"
#include "printing/ComplianceSettings.h"
#include "slip/SlipSettings.h"

#include <QComboBox>
#include <QDate>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>

#include <cmath>

namespace ksrapo {

using namespace invoice;

namespace {

constexpr ColorValue kWindowColour = 0xE0FFE0;
constexpr ColorValue kShadowColour = 0x808000;
constexpr ColorValue kTopBarColour = 0x404040;
constexpr ColorValue kTopBarCaptionColour = 0xC0FFC0;  // as the main window's version band
constexpr ColorValue kFieldColour = 0xC0FFFF;
// Widths in millimetres of the eight detail-grid columns, converted with px when the grid is
// built; together they take 142 mm.
constexpr std::array<double, 8> kGridColumnWidths = {20, 18, 33, 4, 13, 17, 18, 19};

double lineHeight(double points) { return points * 25.4 / 72.0 * 1.35; }

// Gives the screen font the print font's face, point size and weight; its pixel width can still
// differ from the printed width, which is why showPeriod measures the text.
QFont screenFont(const PrintFont& f)
{
    QFont font(f.face);
    font.setPointSizeF(f.points);
    font.setBold(f.bold);
    return font;
}

// The closing period beside 締分, whole on the paper: in its own size, or smaller where the
// screen's font runs wider than the print's.
void showPeriod(QLabel* label, const QString& text)
{
    QFont font = screenFont(periodFont());
    const int needed = QFontMetrics(font).horizontalAdvance(text);
    // Two pixels of the label's contents width are held back as a margin.
    const int room = label->contentsRect().width() - 2;
    // Scales the point size by room/needed: text needing 300 px in a 240 px label drops from 12 pt
    // to 9.6 pt. A label with no width yet (room ≤ 0) keeps the full size.
    if (needed > room && room > 0)
        font.setPointSizeF(font.pointSizeF() * room / needed);
    label->setFont(font);
    label->setText(text);
}

void setBackground(QWidget* w, ColorValue colour, QPalette::ColorRole role = QPalette::Window)
{
    QPalette pal = w->palette();
    pal.setColor(role, toQColor(colour));
    w->setPalette(pal);
    // Without auto-fill the widget does not paint its Window-role colour; for edits the Base role
    // set by the caller colours the typing area.
    w->setAutoFillBackground(true);
}

void setForeground(QWidget* w, ColorValue colour, QPalette::ColorRole role)
{
    QPalette pal = w->palette();
    pal.setColor(role, toQColor(colour));
    w->setPalette(pal);
}

void setTextIfDifferent(QLineEdit* e, const QString& text)
{
    // Equal text is skipped because refresh runs while the user types into an amount, and setting
    // the same text again would move the cursor.
    if (e->text() == text)
        return;
    e->setText(text);
    // An unfocused field shows the start of a long text; the focused one keeps the cursor where
    // setText left it.
    if (!e->hasFocus())
        e->setCursorPosition(0);
}

void setComboTextIfDifferent(QComboBox* c, const QString& text)
{
    // setEditText emits editTextChanged, but refresh calls this with m_syncing set, so the month
    // and honorific handlers ignore it.
    if (c->currentText() != text)
        c->setEditText(text);
}


// The window's background: the shadow and the white paper area with its border.
class InvoiceSheet : public QWidget {
public:
    // m_k is pixels per millimetre and scales the paper rectangle.
    InvoiceSheet(QWidget* parent, double pxPerMm) : QWidget(parent), m_k(pxPerMm) { setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), toQColor(kWindowColour));
        const QRectF paper(kPaper.left * m_k, kPaper.top * m_k, kPaperWidth * m_k, kPaperHeight * m_k);
        // The shadow is drawn offset by kShadowOffset and then covered by the white paper, so only
        // the strips beyond the paper's edges stay visible.
        p.fillRect(paper.translated(kShadowOffset * m_k, kShadowOffset * m_k), toQColor(kShadowColour));
        p.fillRect(paper, Qt::white);
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(paper);
    }

private:
    double m_k;
};

} // namespace

QString InvoiceWindow::caption() { return mainCaption() + QStringLiteral(" -合計請求書"); }

InvoiceWindow::InvoiceWindow(InvoiceController& controller, InvoiceWindowSettings settings,
                             ReceiptController* receipt, Prompter* prompter, QWidget* parent)
    : FormWindow(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_controller(controller), m_form(controller.form()), m_settings(settings), m_receipt(receipt),
      m_prompter(prompter)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(caption());
    build();
    setFormParts({m_sheet, m_topBar}, m_mask);
    setFixedSize(px(kWindowWidth), px(kWindowHeight));
    setMouseTracking(true);
    // Fills every widget from the form the controller already holds.
    refresh();
}

InvoiceWindow::~InvoiceWindow() = default;

QLineEdit* InvoiceWindow::makeEdit(const QString& name, const PrintFont& font, Qt::Alignment align)
{
    auto* e = new QLineEdit(m_sheet);
    e->setObjectName(name);
    e->setFont(screenFont(font));
    e->setAlignment(align | Qt::AlignVCenter);
    e->setFrame(false);
    setBackground(e, kFieldColour, QPalette::Base);
    // Each edit reports its events to the window's event filter, as the sheet and top bar do.
    e->installEventFilter(this);
    return e;
}

QComboBox* InvoiceWindow::makeCombo(const QString& name, const QStringList& items, const PrintFont& font)
{
    auto* c = new QComboBox(m_sheet);
    c->setObjectName(name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    c->setFont(screenFont(font));
    c->installEventFilter(this);
    return c;
}

PictureButton* InvoiceWindow::makeButton(int index, const QString& tip, QWidget* parent, double left, double top)
{
    auto* b = new PictureButton(index, true, parent);
    b->setObjectName(QStringLiteral("Image1_%1").arg(index));
    b->setToolTip(tip);
    b->setGeometry(px(left), px(top), px(14), px(10));
    // Hovering a button lays the highlight mask over it; every command handler hides the mask
    // again before it does anything else.
    connect(b, &PictureButton::hovered, this, [this, b] { m_mask->cover(b); });
    return b;
}

void InvoiceWindow::build()
{
    m_sheet = new InvoiceSheet(this, pixelsPerMm());
    m_sheet->setGeometry(0, 0, px(kWindowWidth), px(kWindowHeight));
    m_sheet->installEventFilter(this);

    // The top bar with 印刷 and CSV（エクセル）出力.
    m_topBar = new QWidget(this);
    m_topBar->setObjectName(QStringLiteral("TopBar"));
    m_topBar->setMouseTracking(true);
    m_topBar->installEventFilter(this);
    setBackground(m_topBar, kTopBarColour);
    m_topBar->setGeometry(0, 0, px(kWindowWidth), px(kTopBarHeight));
    m_mask = new HighlightMask(0, 0x80FFFF, false, this);
    m_mask->hide();
    // Icons with their captions, as in the main window's toolbar, light on the dark bar.
    m_printButton = makeButton(11, QStringLiteral("印刷"), m_topBar, kPaper.left, 0.5);
    m_csvButton = makeButton(17, QStringLiteral("CSV（エクセル）出力"), m_topBar, kPaper.left + 16, 0.5);
    m_pintButton = makeButton(33, QStringLiteral("電子インボイス（JP PINT）出力"), m_topBar, kPaper.left + 32, 0.5);
    for (PictureButton* b : {m_printButton, m_csvButton, m_pintButton}) {
        // The top-bar buttons stretch to the bar's height less 1 mm, replacing the 10 mm set in
        // makeButton.
        b->resize(px(14), px(kTopBarHeight - 1));
        b->setCaptionColour(toQColor(kTopBarCaptionColour));
    }
    // The JP PINT button shows only when the controller offers a digital invoice; this visibility
    // is set once here, not in refresh.
    m_pintButton->setVisible(m_controller.hasDigitalInvoice());
    connect(m_pintButton, &PictureButton::released, this, [this](int, int button, int) {
        // Only a release reported with button value 1 runs the command; every button of the window
        // uses the same test.
        if (button == 1)
            digitalInvoiceCommand();
    });
    connect(m_printButton, &PictureButton::released, this, [this](int, int button, int) {
        if (button == 1)
            printInvoiceCommand();
    });
    connect(m_csvButton, &PictureButton::released, this, [this](int, int button, int) {
        if (button == 1)
            exportCsvCommand();
    });

    // The band behind the summary heads, then the captions.
    m_band = new QLabel(m_sheet);
    m_band->setObjectName(QStringLiteral("Label5"));
    place(m_band, kBand.left, kBand.top, kBandWidth, kBandHeight);
    for (int i = 0; i < kCaptions; ++i) {
        // Captions without a position, and caption 4, get no label here; refresh and
        // updateReducedRateNote skip slots without a label.
        if (!kLabelQ[i].exists || i == 4)
            continue;
        auto* l = new QLabel(m_sheet);
        l->setObjectName(QStringLiteral("LabelQ_%1").arg(i));
        PrintFont font = captionFont();
        font.bold = i <= 3;
        l->setFont(screenFont(font));
        // Captions 0 to 3 are the bold summary heads, 34 mm wide; the note caption gets 70 mm and
        // every other caption 20 mm.
        const double width = i <= 3 ? 34 : i == kNoteCaption ? 70 : 20;
        place(l, kLabelQ[i].at.left, kLabelQ[i].at.top, width, lineHeight(font.points));
        m_labelQ[size_t(i)] = l;
    }
    m_receiptButton = makeButton(26, QStringLiteral("領収証"), m_sheet, kReceiptButton.left, kReceiptButton.top);
    // The receipt button is shrunk to 12 × 5 mm from the 14 × 10 mm that makeButton gave it.
    m_receiptButton->resize(px(12), px(5));
    connect(m_receiptButton, &PictureButton::released, this, [this](int, int button, int) {
        if (button == 1)
            handToReceipt();
    });

    m_title = makeEdit(QStringLiteral("TextDenpyou"), titleFont(), Qt::AlignLeft);
    place(m_title, kTitle.left, kTitle.top, 50, lineHeight(titleFont().points));
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& t) { m_form.title = t; });
    m_period = new QLabel(m_sheet);
    m_period->setObjectName(QStringLiteral("LabelPeriod"));
    m_period->setFont(screenFont(periodFont()));
    // The period label runs from its left edge to the paper's right edge, which is the room
    // showPeriod fits the text into.
    place(m_period, kPeriod.left, kPeriod.top, kPaper.left + kPaperWidth - kPeriod.left, lineHeight(periodFont().points));
    m_month = makeCombo(QStringLiteral("Combo1_0"), InvoiceForm::monthEntries(), monthFont());
    place(m_month, kMonth.left, kMonth.top, 22, lineHeight(monthFont().points) + 0.5);
    connect(m_month, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (m_syncing)
            return;
        // The month entry is resolved against today's date; only the note caption and the period
        // are redrawn, not the whole window.
        m_controller.chooseInvoiceMonth(t, QDate::currentDate());
        updateReducedRateNote();
        showPeriod(m_period, m_form.periodText());
    });

    // Widths in millimetres of Text1_0 to Text1_4; Text1_5 to Text1_10 use the supplier line
    // width, which placeSeal later resizes line by line.
    const double customerWidth[5] = {22, 70, 70, 52.5, 70};
    for (int i = 0; i < 11; ++i) {
        const PrintFont f = text1Font(i);
        m_text1[size_t(i)] = makeEdit(QStringLiteral("Text1_%1").arg(i), f, Qt::AlignLeft);
        const double width = i <= 4 ? customerWidth[i] : kSupplierLineWidth.value();
        place(m_text1[size_t(i)], kText1[i].left, kText1[i].top, width, lineHeight(f.points));
        if (i >= 5)
            shrinkTextToFit(m_text1[size_t(i)]);  // the print writes a long supplier line whole
        connect(m_text1[size_t(i)], &QLineEdit::textEdited, this, [this, i](const QString& t) { m_form.text1[size_t(i)] = t; });
    }
    m_keisyou = makeCombo(QStringLiteral("ComboKeisyou"),
                          {QStringLiteral("様"), QStringLiteral("御中"), QStringLiteral("殿"), QStringLiteral("宛")},
                          text1Font(3));
    // The honorific combo is sized for an 11.25 pt line plus 0.5 mm, the same extra half
    // millimetre the month combo gets.
    place(m_keisyou, kKeisyou.left, kKeisyou.top, 16, lineHeight(11.25) + 0.5);
    connect(m_keisyou, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (!m_syncing)
            m_form.honorific = t;
    });

    for (int i = 0; i < 4; ++i) {
        m_text2[size_t(i)] = makeEdit(QStringLiteral("Text2_%1").arg(i), amountFont(), Qt::AlignRight);
        place(m_text2[size_t(i)], kText2Left[size_t(i)], kText2Top, 31, 5.5);
        connect(m_text2[size_t(i)], &QLineEdit::textEdited, this, [this, i](const QString& t) {
            m_form.setText2(i, t);
            // refresh redraws every widget from the form, so whatever setText2 changed there shows
            // at once; the edit being typed in keeps its cursor when its text is unchanged.
            refresh();
        });
    }

    const QFont totals = screenFont(totalsFont());
    static const char* names[3] = {"LabelShoukei", "LabelZeikin", "LabelGoukei"};
    // Here m_totals is indexed [column][row], with names such as LabelZeikin_2 for column 1, row
    // 2; the form's totals are [row][column], so refresh swaps the indices.
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            auto* l = new QLabel(m_sheet);
            l->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(names[c])).arg(r));
            l->setFont(totals);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            l->setFrameShape(QFrame::Box);
            place(l, kTotalsLeft[size_t(c)], kTotalsTop[size_t(r)], kTotalsWidth[size_t(c)], kTotalsHeight);
            m_totals[size_t(c)][size_t(r)] = l;
        }
    }
    auto* rule = new QFrame(m_sheet);
    rule->setObjectName(QStringLiteral("Line1"));
    rule->setFrameShape(QFrame::HLine);
    place(rule, kRuleLeft, kRuleTop, kRuleRight - kRuleLeft, 0.3);

    m_grid = new QTableWidget(m_sheet);
    m_grid->setObjectName(QStringLiteral("MSFlexGrid1"));
    m_grid->setColumnCount(8);
    m_grid->verticalHeader()->hide();
    m_grid->setFont(screenFont(amountFont()));
    // Grid rows are 4 mm high, the same pitch as the printed detail rows.
    m_grid->verticalHeader()->setDefaultSectionSize(px(4));
    for (int c = 0; c < 8; ++c)
        m_grid->setColumnWidth(c, px(kGridColumnWidths[size_t(c)]));
    place(m_grid, kGrid.left, kGrid.top, kGridWidth, kGridHeight);

    auto* messageLabel = new QLabel(QStringLiteral("メッセージ"), m_sheet);
    messageLabel->setObjectName(QStringLiteral("Label3"));
    messageLabel->setFont(screenFont(messageFont()));
    place(messageLabel, kMessageLabel.left, kMessageLabel.top, 15, lineHeight(9));
    m_message = new QPlainTextEdit(m_sheet);
    m_message->setObjectName(QStringLiteral("TextMss"));
    m_message->setFont(screenFont(messageFont()));
    setBackground(m_message, kFieldColour, QPalette::Base);
    // The message box reaches the grid's right edge and is 10 mm high.
    place(m_message, kMessage.left, kMessage.top, kGrid.left + kGridWidth - kMessage.left, 10);
    // The form keeps the message with CRLF line breaks; refresh turns them back into LF before
    // comparing it with the box.
    connect(m_message, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_syncing)
            m_form.message = m_message->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    });

    m_sealLabel = new QLabel(m_sheet);
    m_sealLabel->setObjectName(QStringLiteral("PictureSTMP"));
    m_sealLabel->setScaledContents(true);
    // The seal stays hidden until placeSeal has a picture to show; scaled contents let the picture
    // take the seal's natural size in millimetres.
    m_sealLabel->hide();
    // The top bar and then the mask are raised over the sheet's children, so the bar stays visible
    // and the hover highlight lies above everything.
    m_topBar->raise();
    m_mask->raise();
}

void InvoiceWindow::refresh()
{
    // m_syncing marks the widget writes below as the window's own, so the combo and message
    // handlers do not copy them back into the form.
    m_syncing = true;
    setTextIfDifferent(m_title, m_form.title);
    setComboTextIfDifferent(m_month, m_form.month);
    showPeriod(m_period, m_form.periodText());
    for (int i = 0; i < 11; ++i)
        setTextIfDifferent(m_text1[size_t(i)], m_form.text1[size_t(i)]);
    setComboTextIfDifferent(m_keisyou, m_form.honorific);
    for (int i = 0; i < 4; ++i)
        setTextIfDifferent(m_text2[size_t(i)], m_form.text2[size_t(i)]);
    // The indices are swapped here: the form's totals are [rate row][column], while m_totals is
    // [column][row].
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m_totals[size_t(c)][size_t(r)]->setText(m_form.totals[r][c].toPlainText());

    // Colours: the band and the grid's heading in the ruled-line colour, captions and the
    // supplier block in the line colour, the summary heads white on the band.
    const ColorValue band = m_settings.slip.bandColour();
    const ColorValue line = m_settings.slip.lineColour();
    setBackground(m_band, band);
    for (int i = 0; i < kCaptions; ++i) {
        QLabel* l = m_labelQ[size_t(i)];
        if (!l)
            continue;
        l->setText(m_form.captions[size_t(i)]);
        // Heads 0 to 3 sit on the band in the heading text colour and are raised so the band never
        // covers them; other captions take the line colour.
        setForeground(l, i <= 3 ? m_settings.slip.headingTextColour() : line, QPalette::WindowText);
        if (i <= 3)
            l->raise();
    }
    for (int i = 5; i <= 10; ++i)
        setForeground(m_text1[size_t(i)], line, QPalette::Text);

    // The grid: row 0 is the heading.
    const DetailRow heading = m_form.rows.value(0);
    QStringList heads;
    for (const QString& h : heading)
        heads << h;
    m_grid->setHorizontalHeaderLabels(heads);
    m_grid->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: %1; color: %2; }")
                                                  .arg(toQColor(band).name(), toQColor(m_settings.slip.headingTextColour()).name()));
    // The detail rows are all rows after the heading. With no rows at all the count is −1, and
    // qMax keeps the grid at zero rows.
    const int rows = int(m_form.rows.size()) - 1;
    m_grid->setRowCount(qMax(0, rows));
    for (int r = 0; r < rows; ++r) {
        const DetailRow& row = m_form.rows.at(r + 1);
        for (int c = 0; c < 8; ++c) {
            // Each refresh creates a new item for every cell, and the table takes ownership of it;
            // columns 4 to 7 are right-aligned.
            auto* item = new QTableWidgetItem(row[size_t(c)]);
            if (c >= 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, c, item);
        }
    }
    const QString message = QString(m_form.message).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The box is rewritten only when its text differs, because setPlainText would reset the cursor
    // and the undo history during typing.
    if (m_message->toPlainText() != message)
        m_message->setPlainText(message);
    placeSeal();
    // The summary heads and the seal are raised above the band; the receipt button, which
    // shares the band with 今回ご請求額, stays above them so that a click reaches it.
    m_receiptButton->raise();
    m_sheet->update();
    m_syncing = false;
}

void InvoiceWindow::updateReducedRateNote()
{
    if (QLabel* note = m_labelQ[kNoteCaption])
        note->setText(m_form.captions[kNoteCaption]);
}

void InvoiceWindow::placeSeal()
{
    // A seal size is passed only when the seal is switched on and has a picture; otherwise
    // PlaceSeal gets none.
    std::optional<MmSize> size;
    if (m_seal.shown() && m_seal.hasPicture())
        size = m_seal.naturalSize();
    const SealPlacement p = PlaceSeal(invoiceSupplierLines(), size);
    // The five widths PlaceSeal returns go to Text1_5 to Text1_9 in order, even when the seal is
    // not shown; Text1_10 keeps its width.
    for (int k = 0; k < 5; ++k) {
        QLineEdit* e = m_text1[size_t(5 + k)];
        e->resize(px(p.lineWidth[size_t(k)].value()), e->height());
    }
    if (!p.shown) {
        m_sealLabel->hide();
        return;
    }
    m_sealLabel->setPixmap(QPixmap::fromImage(m_seal.picture()));
    // The seal takes its natural size in millimetres at the position PlaceSeal chose.
    place(m_sealLabel, p.topLeft.x.value(), p.topLeft.y.value(), size->width.value(), size->height.value());
    m_sealLabel->show();
    m_sealLabel->raise();
}

void InvoiceWindow::focusNext(QWidget* from)
{
    // The customer block and the amounts form one ring; the supplier block runs down and
    // returns to the title.
    const std::array<QWidget*, 13> ring = {m_title,     m_month,     m_text1[0],  m_text1[1],  m_text1[2],
                                           m_text1[3],  m_keisyou,   m_text1[4],  m_text2[0],  m_text2[1],
                                           m_text2[2],  m_text2[3],  m_title};
    QWidget* next = nullptr;
    // The last m_title in the ring is never matched as a source, so focus moves from m_title to
    // m_month and from m_text2[3] back to m_title; from m_text1[3] it goes to the honorific combo.
    for (size_t i = 0; i + 1 < ring.size() && !next; ++i)
        if (ring[i] == from)
            next = ring[i + 1];
    // The supplier lines run from Text1_5 to Text1_10 and then back to the title; a widget in
    // neither list leaves the focus where it is.
    for (int i = 5; i <= 10 && !next; ++i)
        if (from == m_text1[size_t(i)])
            next = i < 10 ? m_text1[size_t(i + 1)] : static_cast<QWidget*>(m_title);
    if (next)
        next->setFocus(Qt::TabFocusReason);
}

void InvoiceWindow::showModal(const SealState& mainSeal)
{
    // The seal is copied before refresh so that placeSeal sizes the supplier lines for the main
    // window's current seal; exec then blocks until the dialog closes.
    m_seal.copyFrom(mainSeal);
    refresh();
    exec();
}

PrintCommandOutcome InvoiceWindow::printInvoiceCommand()
{
    m_mask->hide();
    CurrentPrinter& printer = m_printing.printer();
    PrintCommandHooks hooks = m_printing.hooks();
    // The compliance steps get callbacks rather than results, so the gaps and archive facts are
    // computed from the form whenever the steps call them.
    addQualifiedInvoiceSteps(hooks, m_settings.compliance,
                             {[this] { return invoiceComplianceGaps(m_form); }, [this] { return invoiceArchiveFacts(m_form); }},
                             m_prompter);
    // The options point at this window's own seal copy, the one placeSeal shows.
    const InvoicePrintOptions options = invoicePrintOptions(m_settings.slip, &m_seal);
    // The renderer keeps its own options and reads the form through this, so it prints the form as
    // it stands when rendering runs.
    const PrintRenderer renderer = [this, options](PrintSurface& surface) { PrintInvoice(surface, m_form, options); };
    return runPrintCommand(printer, renderer, invoiceDocumentName(m_form), hooks, m_prompter);
}

QString InvoiceWindow::exportCsvCommand()
{
    m_mask->hide();
    // The export is stamped with today's date, and the returned path is passed on to the caller.
    const QString path = m_controller.exportInvoiceCsv(QDate::currentDate());
    refresh();  // the customer's name may have changed its commas
    return path;
}

void InvoiceWindow::digitalInvoiceCommand()
{
    m_mask->hide();
    m_controller.exportDigitalInvoice();
}

void InvoiceWindow::handToReceipt()
{
    m_mask->hide();
    // Without a receipt controller the button only hides the mask.
    if (m_receipt)
        m_receipt->handOverFromInvoice(m_form.receiptSource());
}

void attachInvoiceWindow(InvoiceController& controller, InvoiceWindowSettings settings, const SealState& seal,
                         ReceiptController* receipt, Prompter* prompter, QWidget* parent)
{
    // The sources are set before any window exists; the callback holds the controller and the seal
    // by reference, so both must outlive it.
    controller.setSources(settings.invoice, seal);
    controller.setShowWindow([&controller, settings, &seal, receipt, prompter, parent,
                              window = QPointer<InvoiceWindow>()](InvoiceForm&) mutable {
        // The QPointer turns null if the window is destroyed; a later hand-over then builds a new
        // window and resets the title and message from the settings again.
        if (!window) {
            // The title and the message start from the settings; later hand-overs keep what
            // was typed into them.
            controller.form().title = settings.invoice.title();
            controller.form().message = settings.invoice.message();
            window = new InvoiceWindow(controller, settings, receipt, prompter, parent);
        }
        window->showModal(seal);
    });
}

} // namespace ksrapo
