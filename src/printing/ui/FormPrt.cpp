/*
 * Builds the modal print dialog around a PrintDialogModel, with a printer list, a copy count and
 * step buttons, a properties button, a preview button, and print and cancel buttons. User edits go
 * into the model. syncControls copies the model's entries, selection, copy text and result back
 * into the widgets under m_syncing, so the change signals that follow are ignored. run() rebuilds
 * the list, disables the copy count, warns about a remembered printer that is missing, centres and
 * executes the dialog, and returns the model's result. Every way out passes through
 * ClosePrintDialog, which hides the dialog rather than destroying it, so shared() can reuse one
 * instance.
 */
#include "printing/ui/FormPrt.h"

#include "common/Folders.h"
#include "common/Numeric.h"
#include "platform/ui/QtPrompter.h"
#include "printing/FormFonts.h"
#include "printing/PrintableArea.h"
#include "printing/QtPrintSurface.h"
#include "printing/ui/PrinterOptionsDialog.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace ksrapo {

FormPrt::FormPrt(CurrentPrinter& printer, const QString& choiceFilePath, QWidget* parent,
                 PrintDialogModel::PrinterLister listPrinters)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_model(printer, choiceFilePath, std::move(listPrinters)),
      m_printer(printer)
{
    setWindowTitle(PrintDialogModel::dialogTitle());
    setModal(true);

    const QFont listFont = qFontFor({kFacePGothic, 14.25, false});

    auto* labelPrt0 = new QLabel(QStringLiteral("プリンタ名"), this);
    m_comboPrt = new QComboBox(this);
    m_comboPrt->setEditable(false);
    m_comboPrt->setFont(listFont);
    m_comboPrt->setMinimumWidth(420);

    auto* labelF1 = new QLabel(
        QStringLiteral("フチなし印刷機能・フィットページ印刷機能はOFFにしておいて下さい（標準印刷にする）→"), this);
    labelF1->setStyleSheet(QStringLiteral("color: #ff0000;"));
    labelF1->setWordWrap(true);
    m_command2 = new QPushButton(QStringLiteral("プロパティ"), this);

    auto* labelPrt1 = new QLabel(QStringLiteral("印刷部数"), this);
    m_textPrt = new QLineEdit(QStringLiteral("1"), this);
    // Three characters keep a typed count at or below 999, the same upper bound stepCopies clamps
    // to.
    m_textPrt->setMaxLength(3);
    m_textPrt->setFont(listFont);
    m_textPrt->setFixedWidth(64);
    m_textPrt->setAlignment(Qt::AlignRight);
    m_commandC[0] = new QPushButton(QStringLiteral("▲"), this);
    m_commandC[1] = new QPushButton(QStringLiteral("▼"), this);
    for (QPushButton* b : m_commandC) {
        b->setFixedSize(26, 18);
        b->setAutoDefault(false);
    }

    m_preview = new QPushButton(QStringLiteral("印刷プレビュー"), this);
    m_preview->setAutoDefault(false);
    // The button stays disabled until setPreviewRenderer supplies a renderer.
    m_preview->setEnabled(false);
    m_commandPrt[0] = new QPushButton(QStringLiteral("印刷開始"), this);
    m_commandPrt[0]->setDefault(true);
    m_commandPrt[1] = new QPushButton(QStringLiteral("キャンセル"), this);
    m_commandPrt[1]->setAutoDefault(false);
    m_command2->setAutoDefault(false);

    // The label holds the model's result text for the tests and is never shown.
    m_labelBool = new QLabel(QStringLiteral("*"), this);
    m_labelBool->setVisible(false);

    auto* adviceRow = new QHBoxLayout;
    adviceRow->addWidget(labelF1, 1);
    adviceRow->addWidget(m_command2);

    auto* steps = new QVBoxLayout;
    steps->setSpacing(0);
    steps->addWidget(m_commandC[0]);
    steps->addWidget(m_commandC[1]);
    auto* copiesRow = new QHBoxLayout;
    copiesRow->addWidget(labelPrt1);
    copiesRow->addWidget(m_textPrt);
    copiesRow->addLayout(steps);
    copiesRow->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_preview);
    buttons->addStretch(1);
    buttons->addWidget(m_commandPrt[0]);
    buttons->addWidget(m_commandPrt[1]);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labelPrt0);
    layout->addWidget(m_comboPrt);
    layout->addLayout(adviceRow);
    layout->addLayout(copiesRow);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_comboPrt, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_syncing)
            return;
        m_model.select(index);
        // Printing needs a selection, and properties are also disabled for the PDF entry;
        // syncControls applies the same rule.
        m_commandPrt[0]->setEnabled(m_model.selectedIndex() >= 0);
        m_command2->setEnabled(m_model.selectedIndex() >= 0 && m_model.selectedName() != kPdfPrinterEntry);
    });
    connect(m_commandPrt[0], &QPushButton::clicked, this, [this] { ClosePrintDialog(0); });
    connect(m_commandPrt[1], &QPushButton::clicked, this, [this] { ClosePrintDialog(1); });
    connect(m_command2, &QPushButton::clicked, this, &FormPrt::showProperties);
    connect(m_preview, &QPushButton::clicked, this, &FormPrt::showPreview);
    connect(m_commandC[0], &QPushButton::clicked, this, [this] { stepCopies(1); });
    connect(m_commandC[1], &QPushButton::clicked, this, [this] { stepCopies(-1); });
    connect(m_textPrt, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!m_syncing)
            m_model.setCopyCountText(t);
    });
}

FormPrt& FormPrt::shared()
{
    // The QPointer becomes null if the dialog is deleted, so a later call builds a fresh dialog.
    static QPointer<FormPrt> dialog;
    if (!dialog) {
        // The dialog is created without a parent; its deletion is tied to aboutToQuit instead.
        dialog = new FormPrt(applicationPrinter(),
                             printerChoiceFilePath(locateDataFolder(), runningProgramBaseName()));
        // The dialog lives for the run; it goes with the application.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { delete dialog.data(); });
    }
    return *dialog;
}

Prompter* FormPrt::prompter()
{
    // An injected prompter takes priority; otherwise a QtPrompter is created once, on first need,
    // and owned by the dialog.
    if (m_prompter)
        return m_prompter;
    if (!m_ownPrompter)
        m_ownPrompter = std::make_unique<QtPrompter>();
    return m_ownPrompter.get();
}

void FormPrt::prepare()
{
    // Here the list is built only once, whereas run() rebuilds it every time.
    if (!m_model.built())
        m_model.build();
    syncControls();
}

void FormPrt::syncControls()
{
    m_syncing = true;
    QStringList shown;
    for (int i = 0; i < m_comboPrt->count(); ++i)
        shown << m_comboPrt->itemText(i);
    // The list is refilled only when its texts differ. A selected index of -1 leaves nothing
    // selected.
    if (shown != m_model.entries()) {
        m_comboPrt->clear();
        m_comboPrt->addItems(m_model.entries());
    }
    m_comboPrt->setCurrentIndex(m_model.selectedIndex());
    m_textPrt->setText(m_model.copyCountText());
    m_textPrt->setEnabled(m_model.copyCountEnabled());
    m_labelBool->setText(m_model.result());
    m_commandPrt[0]->setEnabled(m_model.selectedIndex() >= 0);
    m_command2->setEnabled(m_model.selectedIndex() >= 0 && m_model.selectedName() != kPdfPrinterEntry);
    m_syncing = false;
    // This is called after m_syncing is cleared; it only makes the step buttons match the copy
    // box.
    followCopyBoxState();
}

void FormPrt::followCopyBoxState()
{
    for (QPushButton* b : m_commandC)
        b->setEnabled(m_textPrt->isEnabled());
}

QString FormPrt::run()
{
    // The printer's own options of an earlier print are gone; the list is read anew.
    m_printer.clearPrintOptions();
    // Rebuilding on every run picks up printers added or removed since the last print, and the
    // copy box starts disabled each time.
    m_model.build();
    m_model.setCopyCountEnabled(false);
    syncControls();
    if (!m_model.missingPrinter().isEmpty())
        prompter()->warn(PrintDialogModel::missingPrinterText(m_model.missingPrinter()), PrintDialogModel::dialogTitle());
    // The dialog is centred on the primary screen's available area after adjustSize gives its
    // fixed size; with no screen the position is left as it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }
    exec();
    return m_model.result();
}

void FormPrt::ClosePrintDialog(int result)
{
    m_model.close(result);
    syncControls();
    done(result == 0 ? QDialog::Accepted : QDialog::Rejected);
    // done ends exec, and hide keeps the object alive for the next run.
    hide();
}

void FormPrt::reject()
{
    ClosePrintDialog(1);
}

void FormPrt::closeEvent(QCloseEvent* event)
{
    // The close box never destroys the dialog: it is a キャンセル.
    event->ignore();
    // The event is ignored so Qt's own close handling does not run; ClosePrintDialog ends the
    // dialog as a cancel.
    ClosePrintDialog(1);
}

void FormPrt::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The step buttons are matched to the copy box again whenever the dialog is shown or resized.
    followCopyBoxState();
}

void FormPrt::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    followCopyBoxState();
}

void FormPrt::setPreviewRenderer(Renderer renderer)
{
    m_renderer = std::move(renderer);
    // An empty function disables the button, and showPreview checks it again.
    m_preview->setEnabled(bool(m_renderer));
}

void FormPrt::stepCopies(int delta)
{
    if (!m_textPrt->isEnabled())
        return;
    // The text is read as a number, truncated, stepped and clamped to 1 to 999. For example, "5"
    // plus 1 gives 6, "999" plus 1 stays 999, and "1" minus 1 stays 1.
    const qint64 n = std::clamp<qint64>(qint64(doubleValue(m_textPrt->text())) + delta, 1, 999);
    m_textPrt->setText(QString::number(n));
}

void FormPrt::showProperties()
{
    // The options of the queue's driver, for this print (or saved as the queue's defaults).
    const QString queue = m_model.selectedName();
    // With no selection or the PDF entry there are no driver options to open.
    if (m_model.selectedIndex() < 0 || queue == kPdfPrinterEntry)
        return;
    // An injected runner replaces the real options dialog.
    if (m_optionsRunner) {
        m_optionsRunner(*this, queue);
        return;
    }
    PrinterOptionsDialog dialog(spooler(), m_printer, queue, prompter(), this);
    dialog.exec();
}

void FormPrt::showPreview()
{
    if (!m_renderer)
        return;
    const QString queue = m_model.selectedName();
    QPrinter* printer = m_printer.printerFor(queue);
    // The page as it lies on the paper, with the part the printer cannot reach marked.
    PrinterMargins margins;
    // For no selection or the PDF entry the default-constructed margins are kept, and the overlay
    // is drawn only when margins.known is true.
    if (m_model.selectedIndex() >= 0 && queue != kPdfPrinterEntry)
        margins = spooler().margins(queue, m_printer.jobOptionsFor(queue));
    QPrintPreviewDialog preview(printer, this);
    preview.setWindowTitle(QStringLiteral("印刷プレビュー"));
    // This runs whenever the preview needs its pages. The margins are captured by value, so the
    // figures taken before the preview opened are used.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this, margins](QPrinter* p) {
        QtPrintSurface surface(p);
        if (margins.known)
            surface.setPageOverlay([margins, p](PrintSurface& s) {
                // Orientation is read from the preview's printer at drawing time, so switching to
                // landscape in the preview redraws the printable area in landscape form.
                drawPrintableArea(s, margins, p->pageLayout().orientation() == QPageLayout::Landscape);
            });
        m_renderer(surface);
        surface.finish();
    });
    preview.exec();
}

} // namespace ksrapo
