/*
 * Builds the modal receipt dialog, which shows a ReceiptForm at the millimetre positions of the
 * receipt layout and lets the user edit it. User edits go straight to the form's setters. The
 * form's changed() calls refresh, which writes every value back into the widgets under m_syncing
 * so that combo edit signals do not feed them back. Showing and hiding the dialog switch the
 * form's shown flag, which decides whether mark and zoom changes reach the settings file. The
 * print button runs the print command with qualified-invoice steps and returns the printer to
 * portrait afterwards.
 */
#include "receipt/ui/ReceiptWindow.h"

#include "platform/FormColour.h"
#include "platform/Prompter.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/ShrinkToFit.h"
#include "printing/ui/QualifiedInvoicePrint.h"
#include "receipt/ReceiptCompliance.h"
#include "receipt/ui/RevenueStampLabel.h"
#include "printing/ui/PrintDialog.h"
#include "receipt/ReceiptController.h"
#include "receipt/ReceiptForm.h"
#include "receipt/ReceiptGeometry.h"
#include "receipt/ReceiptPrint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QTimer>

#include <cmath>

namespace ksrapo {

using namespace receipt;

namespace {

// The window's client area and its parts, in millimetres.
constexpr double kWindowWidth = 200;
constexpr double kWindowHeight = 138;
constexpr double kTopBarHeight = 14;
// This is the white sheet inside the window; Shape1 runs along its top edge across its full 164 mm
// width.
constexpr double kSheetLeft = 18, kSheetTop = 20, kSheetRight = 182, kSheetBottom = 130;
// Shape1: the band in the receipt colour along the top of the sheet.
constexpr double kShapeHeight = 1.5;

// Heights of a one-line box at a font size.
double lineHeight(double points) { return points * 25.4 / 72.0 * 1.35; }

// The white sheet with the ruled lines of the receipt (Line1(0..10)) in the receipt colour.
class ReceiptSheet : public QWidget {
public:
    // Takes the pixels per millimetre so every layout value paints as mm × m_k; it keeps a
    // reference to the form, so the form must outlive the sheet.
    ReceiptSheet(const ReceiptForm& form, QWidget* parent, double pxPerMm)
        : QWidget(parent), m_form(form), m_k(pxPerMm)
    {
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.fillRect(QRectF(QPointF(kSheetLeft * m_k, kSheetTop * m_k), QPointF(kSheetRight * m_k, kSheetBottom * m_k)),
                   Qt::white);
        // The colour is read from the form on each paint, so refresh calls update() to show a
        // colour change.
        p.setPen(QPen(toQColor(m_form.colour()), 1));
        // All eleven rules are drawn here, Line1(0) included, whereas the print skips Line1(0).
        for (const Rule& r : kLine1)
            p.drawLine(QPointF(r.x1 * m_k, r.y1 * m_k), QPointF(r.x2 * m_k, r.y2 * m_k));
        // The totals frame as the print draws it.
        p.drawRect(QRectF(QPointF(kFrameLeft * m_k, kFrameTop * m_k), QPointF(kFrameRight * m_k, kFrameBottom * m_k)));
        // The row lines and heading rules repeat DrawReceiptFrames at screen scale.
        for (double top : kTotalsTop)
            p.drawLine(QPointF(kFrameLeft * m_k, top * m_k), QPointF(kFrameRight * m_k, top * m_k));
        for (int q : {kZeikinHead, kShoukeiHead, kGoukeiHead}) {
            const double x = (kLabelQ[q].at.left - 1) * m_k;
            p.drawLine(QPointF(x, (kLabelQ[q].at.top - 2) * m_k), QPointF(x, kFrameBottom * m_k));
        }
    }

private:
    const ReceiptForm& m_form;
    double m_k;
};

QFont screenFont(const PrintFont& f)
{
    // Converts a print font to a QFont with the same face, point size and weight.
    QFont font(f.face);
    font.setPointSizeF(f.points);
    font.setBold(f.bold);
    return font;
}

void setTextIfDifferent(QLineEdit* e, const QString& text)
{
    // An equal text is left alone, which keeps the user's cursor and selection; setText does not
    // emit textEdited, so the form is not told again.
    if (e->text() == text)
        return;
    e->setText(text);
    if (!e->hasFocus())
        e->setCursorPosition(0);  // a text wider than its box shows its beginning
}

void setComboTextIfDifferent(QComboBox* c, const QString& text)
{
    // setEditText emits editTextChanged, which is why refresh runs with m_syncing set.
    if (c->currentText() != text)
        c->setEditText(text);
}

} // namespace

QString ReceiptWindow::caption()
{
    return mainCaption() + QStringLiteral(" -領収証");
}

ReceiptWindow::ReceiptWindow(ReceiptForm& form, ReceiptWindowSettings settings, Prompter* prompter,
                             QWidget* parent)
    : FormWindow(parent), m_form(form), m_settings(settings), m_prompter(prompter)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(caption());
    build();
    setFormParts({m_paper, m_topBar}, m_mask);
    setFixedSize(px(kWindowWidth), px(kWindowHeight));
    setMouseTracking(true);

    // Load: the marks and the reduction come from the receipt settings file.
    m_form.loadSettings();
    // This is connected after loadSettings, so that call's changed() reaches no slot; the refresh
    // below shows the loaded marks and reduction once.
    connect(&m_form, &ReceiptForm::changed, this, &ReceiptWindow::refresh);
    connect(&m_form, &ReceiptForm::settingsWriteFailed, this, &ReceiptWindow::reportSettingsWrite);
    refresh();
}

ReceiptWindow::~ReceiptWindow() = default;

QLineEdit* ReceiptWindow::makeEdit(const QString& name, double points, const QString& face, Qt::Alignment align)
{
    // Each edit is a child of the sheet, so its position is in sheet coordinates, and the window
    // filters its events.
    auto* e = new QLineEdit(m_paper);
    e->setObjectName(name);
    e->setFont(screenFont({face, points, false}));
    e->setAlignment(align | Qt::AlignVCenter);
    e->setFrame(false);
    e->installEventFilter(this);
    return e;
}

QComboBox* ReceiptWindow::makeCombo(const QString& name, const QStringList& items, double points, const QString& face)
{
    auto* c = new QComboBox(m_paper);
    c->setObjectName(name);
    // The combo is editable with NoInsert, so any typed text becomes the value without being added
    // to the list.
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    c->setFont(screenFont({face, points, false}));
    c->installEventFilter(this);
    return c;
}

void ReceiptWindow::build()
{
    // The sheet covers the whole client area and parents the edits, labels and seal; the top bar
    // is raised above it at the end of build.
    m_paper = new ReceiptSheet(m_form, this, pixelsPerMm());
    m_paper->setGeometry(0, 0, px(kWindowWidth), px(kWindowHeight));
    m_paper->installEventFilter(this);

    m_shape = new QWidget(m_paper);
    m_shape->setObjectName(QStringLiteral("Shape1"));
    m_shape->setAutoFillBackground(true);
    place(m_shape, kSheetLeft, kSheetTop, kSheetRight - kSheetLeft, kShapeHeight);

    // Top bar: CheckZOOM and the print button Image1(11).
    m_topBar = new QWidget(this);
    m_topBar->setObjectName(QStringLiteral("TopBar"));
    m_topBar->setMouseTracking(true);
    m_topBar->installEventFilter(this);
    m_topBar->setGeometry(0, 0, px(kWindowWidth), px(kTopBarHeight));
    m_printButton = new PictureButton(11, true, m_topBar);
    m_printButton->setObjectName(QStringLiteral("Image1_11"));
    m_printButton->setToolTip(QStringLiteral("印刷"));
    m_printButton->setGeometry(px(kSheetLeft), px(1), px(14), px(12));
    m_zoom = new QCheckBox(QStringLiteral("縮小して印刷する"), m_topBar);
    m_zoom->setObjectName(QStringLiteral("CheckZOOM"));
    m_zoom->setGeometry(px(kSheetLeft + 18), px(4), px(60), px(6));
    // This highlight covers the print button on hover, and it is hidden again when printing
    // starts.
    m_mask = new HighlightMask(0, 0x80FFFF, false, m_topBar);
    m_mask->hide();
    (new RevenueStampLabel(m_form, m_topBar))->setGeometry(px(kSheetLeft + 80), px(3), px(72), px(7));
    connect(m_printButton, &PictureButton::hovered, this, [this] { m_mask->cover(m_printButton); });
    // Only a release reported with button 1 prints.
    connect(m_printButton, &PictureButton::released, this, [this](int, int button, int) {
        if (button == 1)
            printReceiptCommand();
    });
    // clicked comes only from the user, so refresh's setChecked does not call setZoom again.
    connect(m_zoom, &QCheckBox::clicked, this, [this](bool on) { m_form.setZoom(on); });

    // Captions in the receipt colour.
    for (int i = 0; i < kCaptions; ++i) {
        if (!kLabelQ[i].exists)
            continue;
        auto* l = new QLabel(m_paper);
        l->setObjectName(QStringLiteral("LabelQ_%1").arg(i));
        l->setFont(screenFont(captionFont(i)));
        const double h = lineHeight(kLabelQ[i].points);
        // Caption 4 is 60 mm wide, the title 50 mm and all others 25 mm; heights are points × 25.4
        // / 72 × 1.35, so 9 pt gives about 4.29 mm.
        place(l, kLabelQ[i].at.left, kLabelQ[i].at.top, i == 4 ? 60 : i == kTitleCaption ? 50 : 25, h);
        m_labelQ[i] = l;
    }
    m_labelQ[kAmountLineCaption]->hide();  // holds the composed amount line for the print

    // Customer block.
    const double customerWidth[5] = {22, 70, 70, 52.5, 70};
    for (int i = 0; i < 11; ++i) {
        const PrintFont f = text1Font(i);
        m_text1[i] = makeEdit(QStringLiteral("Text1_%1").arg(i), f.points, f.face, Qt::AlignLeft);
        // Supplier lines start at kSupplierLineWidth; placeSeal later narrows Text1(5..9) to the
        // widths the seal placement leaves.
        const double width = i <= 4 ? customerWidth[i] : kSupplierLineWidth.value();
        place(m_text1[i], kText1[i].left, kText1[i].top, width, lineHeight(f.points));
        if (i >= 5)
            shrinkTextToFit(m_text1[i]);  // the print writes a long supplier line whole
        // textEdited fires only for user typing, so refresh's setText does not loop back.
        connect(m_text1[i], &QLineEdit::textEdited, this, [this, i](const QString& t) { m_form.setText1(i, t); });
    }
    m_keisyou = makeCombo(QStringLiteral("ComboKeisyou"), ReceiptForm::keisyouChoices(), 11.25, kFacePMincho);
    place(m_keisyou, kComboKeisyou.left, kComboKeisyou.top, 16, lineHeight(11.25) + 0.5);
    connect(m_keisyou, &QComboBox::editTextChanged, this, [this](const QString& t) {
        // The guard stops refresh's setEditText from writing the same honorific back into the
        // form.
        if (!m_syncing)
            m_form.setKeisyou(t);
    });

    const PrintFont date = dateFont();
    m_date = makeEdit(QStringLiteral("Text2_5"), date.points, date.face, Qt::AlignLeft);
    place(m_date, kDate.left, kDate.top, 27, lineHeight(date.points));
    const PrintFont amount = amountFont();
    m_amount = makeEdit(QStringLiteral("Text2_0"), amount.points, amount.face, Qt::AlignRight);
    // The amount box runs from its own left to the end mark's left, 133.35 − 67.733 = 65.617 mm.
    place(m_amount, kAmount.left, kAmount.top, kEndMark.left - kAmount.left, 12.2);
    const PrintFont note = noteFont();
    m_note = makeEdit(QStringLiteral("Text2_1"), note.points, note.face, Qt::AlignLeft);
    place(m_note, kNote.left, kNote.top, 66, lineHeight(note.points));
    for (int i : {0, 1, 5}) {
        connect(text2(i), &QLineEdit::textEdited, this, [this, i](const QString& t) { m_form.setText2(i, t); });
    }

    m_marks[0] = makeCombo(QStringLiteral("Combo1_0"), ReceiptForm::amountMarkChoices(), amount.points, amount.face);
    place(m_marks[0], kAmountMark.left, kAmountMark.top, kAmount.left - kAmountMark.left, 12.2);
    m_marks[1] = makeCombo(QStringLiteral("Combo1_1"), ReceiptForm::endMarkChoices(), amount.points, amount.face);
    place(m_marks[1], kEndMark.left, kEndMark.top, kEndMarkWidth, 12.2);
    for (int i = 0; i < 2; ++i) {
        // A mark typed here goes to setMark, which rewrites the settings file while the window is
        // shown.
        connect(m_marks[i], &QComboBox::editTextChanged, this, [this, i](const QString& t) {
            if (!m_syncing)
                m_form.setMark(i, t);
        });
    }
    // The star stands behind the amount mark box, as on the receipt.
    m_labelQ[kStarCaption]->lower();

    // Totals.
    const QFont totals = screenFont(totalsFont());
    // Three columns by three rows of right-aligned labels, named LabelShoukei_r, LabelZeikin_r and
    // LabelGoukei_r.
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            auto* l = new QLabel(m_paper);
            static const char* names[3] = {"LabelShoukei", "LabelZeikin", "LabelGoukei"};
            l->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(names[c])).arg(r));
            l->setFont(totals);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            place(l, kTotalsLeft[c], kTotalsTop[r], kTotalsWidth[c], kTotalsHeight);
            m_totals[c][r] = l;
        }
    }

    m_seal = new QLabel(m_paper);
    m_seal->setObjectName(QStringLiteral("PictureSTMP"));
    m_seal->setScaledContents(true);
    // The seal label stays hidden until placeSeal finds a shown seal with a picture.
    m_seal->hide();
    // Keeps the top bar above the sheet, which was created first and covers the same area.
    m_topBar->raise();
}

QLineEdit* ReceiptWindow::text2(int i) const
{
    switch (i) {
    case 0: return m_amount;
    case 1: return m_note;
    case 5: return m_date;
    default: return nullptr;
    }
}

void ReceiptWindow::refresh()
{
    // The flag is held for the whole refresh, so combo editTextChanged signals raised here do not
    // call the form's setters.
    m_syncing = true;
    for (int i = 0; i < 11; ++i)
        setTextIfDifferent(m_text1[i], m_form.text1(i));
    for (int i : {0, 1, 5})
        setTextIfDifferent(text2(i), m_form.text2(i));
    setComboTextIfDifferent(m_keisyou, m_form.keisyou());
    for (int i = 0; i < 2; ++i)
        setComboTextIfDifferent(m_marks[i], m_form.mark(i));
    m_zoom->setChecked(m_form.zoom());

    const QColor colour = toQColor(m_form.colour());
    // Caption 0 also gets the amount line, though its label stays hidden.
    for (int i = 0; i < kCaptions; ++i) {
        if (!m_labelQ[i])
            continue;
        m_labelQ[i]->setText(m_form.caption(i));
        QPalette pal = m_labelQ[i]->palette();
        pal.setColor(QPalette::WindowText, colour);
        m_labelQ[i]->setPalette(pal);
    }
    // Only the supplier lines take the receipt colour; the customer lines keep the default text
    // colour.
    for (int i = 5; i <= 10; ++i) {
        QPalette pal = m_text1[i]->palette();
        pal.setColor(QPalette::Text, colour);
        m_text1[i]->setPalette(pal);
    }
    QPalette shape = m_shape->palette();
    shape.setColor(QPalette::Window, colour);
    m_shape->setPalette(shape);

    for (int r = 0; r < 3; ++r) {
        m_totals[0][r]->setText(m_form.shoukei(r));
        m_totals[1][r]->setText(m_form.zeikin(r));
        m_totals[2][r]->setText(m_form.goukei(r));
    }
    placeSeal();
    // Repaints the ruled lines in the possibly changed colour.
    m_paper->update();
    m_syncing = false;
}

void ReceiptWindow::placeSeal()
{
    const SealPlacement p = m_form.sealPlacement();
    // Resizes Text1(5) to Text1(9) to the widths from the placement; Text1(10) keeps its width.
    for (int k = 0; k < 5; ++k) {
        QLineEdit* e = m_text1[5 + k];
        e->resize(px(p.lineWidth[k].value()), e->height());
    }
    // With no shown seal, or no picture, the label is hidden.
    if (!p.shown || !m_form.seal().hasPicture()) {
        m_seal->hide();
        return;
    }
    const MmSize size = m_form.seal().naturalSize();
    m_seal->setPixmap(QPixmap::fromImage(m_form.seal().picture()));
    // The seal is placed at its natural size in millimetres and raised above the edits it may
    // overlap.
    place(m_seal, p.topLeft.x.value(), p.topLeft.y.value(), size.width.value(), size.height.value());
    m_seal->show();
    m_seal->raise();
}

void ReceiptWindow::focusNext(QWidget* from)
{
    QWidget* next = nullptr;
    // Focus moves Text1(3), honorific, Text1(4), date, amount mark, amount, end mark, 但し書き,
    // Text1(5); Text1(10) wraps to Text1(0).
    if (from == m_text1[3])
        next = m_keisyou;
    else if (from == m_keisyou)
        next = m_text1[4];
    else if (from == m_text1[4])
        next = m_date;
    else if (from == m_date)
        next = m_marks[0];
    else if (from == m_marks[0])
        next = m_amount;
    else if (from == m_amount)
        next = m_marks[1];
    else if (from == m_marks[1])
        next = m_note;
    else if (from == m_note)
        next = m_text1[5];
    else if (from == m_text1[10])
        next = m_text1[0];
    else {
        // The remaining Text1 boxes move to the next index; a widget that matches none of these
        // cases leaves focus where it is.
        for (int i = 0; i < 10; ++i)
            if (from == m_text1[i])
                next = m_text1[i + 1];
    }
    if (next)
        next->setFocus(Qt::TabFocusReason);
}

void ReceiptWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each opening may report one settings write failure again.
    m_writeReported = false;
    // From here on, mark and zoom changes write the settings file.
    m_form.setShown(true);
}

void ReceiptWindow::hideEvent(QHideEvent* event)
{
    // The flag is cleared first, so later mark or zoom changes stay in memory only.
    m_form.setShown(false);
    FormWindow::hideEvent(event);
}

void ReceiptWindow::showModal()
{
    // Refreshes before exec so the dialog opens with the form's current values; exec returns when
    // the dialog closes.
    refresh();
    exec();
}

void ReceiptWindow::reportSettingsWrite(const QString& error)
{
    // Once per opening: the marks are typed into, and one message is enough.
    if (m_writeReported || !m_prompter)
        return;
    m_writeReported = true;
    m_prompter->warn(QStringLiteral("領収証の設定を保存できませんでした。\n") + error);
}

PrintCommandOutcome ReceiptWindow::printReceiptCommand()
{
    // The hover highlight is hidden before any print dialog appears.
    m_mask->hide();
    CurrentPrinter& printer = m_printing.printer();
    PrintCommandHooks hooks = m_printing.hooks();
    // The compliance checks get lambdas that read the form when the steps run, not at this point.
    addQualifiedInvoiceSteps(hooks, m_settings.compliance,
                             {[this] { return receiptComplianceGaps(m_form); }, [this] { return receiptArchiveFacts(m_form); }},
                             m_prompter);
    // The options are read from the slip settings at the time of the click.
    const ReceiptPrintOptions options = receiptPrintOptions(m_settings.slip);
    // The renderer captures the window and a copy of the options; PrintReceipt runs only when
    // runPrintCommand calls it.
    const PrintRenderer renderer = [this, options](PrintSurface& surface) { PrintReceipt(surface, m_form, options); };
    const PrintCommandOutcome outcome =
        runPrintCommand(printer, renderer, receiptDocumentName(m_form), hooks, m_prompter);
    // The next print of any document starts from portrait paper, also after a cancelled or
    // failed receipt print.
    if (QPrinter* device = printer.printer())
        device->setPageOrientation(QPageLayout::Portrait);
    return outcome;
}

void attachReceiptWindow(ReceiptController& controller, ReceiptWindowSettings settings, const SealState& seal,
                         Prompter* prompter, QWidget* parent)
{
    // The controller receives the sources its fills read from.
    controller.setSources(settings.slip, settings.receipt, seal);
    // The window is created on the first show and reused after that; the QPointer turns null if
    // the window is deleted, and the next show then creates a new one.
    controller.setShowWindow([settings, prompter, parent, window = QPointer<ReceiptWindow>()](ReceiptForm& form) mutable {
        if (!window)
            window = new ReceiptWindow(form, settings, prompter, parent);
        window->showModal();
    });
}

} // namespace ksrapo
