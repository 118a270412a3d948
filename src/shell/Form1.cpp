#include "Form1.h"

#include "platform/ui/PictureButton.h"
#include "SettingsPanel.h"
#include "SlipPage.h"
#include "TitledPanel.h"
#include "Toolbar.h"
#include "common/Folders.h"
#include "common/TextFile.h"
#include "exchange/ExchangeController.h"
#include "platform/CompanionChannel.h"
#include "platform/SingleInstance.h"
#include "invoice/InvoiceController.h"
#include "invoice/ui/ClosingPeriodPanel.h"
#include "invoice/ui/InvoiceWindow.h"
#include "products/ProductsController.h"
#include "shell/CustomerPickerList.h"
#include "shell/ProductPickerList.h"
#include "shell/ProductRegisterFrame.h"
#include "receipt/ReceiptController.h"
#include "receipt/ui/ReceiptWindow.h"
#include "common/Numeric.h"
#include "platform/Fonts.h"
#include "platform/ui/QtFileDialogs.h"
#include "platform/ui/QtPrompter.h"
#include "platform/Launcher.h"
#include "platform/Prompter.h"
#include "printing/ui/FormCol.h"
#include "printing/ui/FormPrt.h"
#include "printing/ui/PrintDialog.h"
#include "printing/RuledLineColour.h"
#include "printing/Seal.h"
#include "printing/ui/SupplierProfilePanel.h"
#include "startup/SettingsFile.h"
#include "shell/SlipPrintCommand.h"
#include "shell/QualifiedInvoiceOptions.h"
#include "shell/RegistrationNoteLabel.h"
#include "startup/ComplianceSettingsFile.h"
#include "slip/EntryRules.h"
#include "slip/SlipDocument.h"
#include "slip/SlipGlossary.h"
#include "slipfiles/ui/OpenPanel.h"
#include "slipfiles/SlipExportController.h"
#include "slipfiles/CustomerSuggestions.h"
#include "slipfiles/SlipFiles.h"
#include "slipfiles/UnsavedSlip.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

namespace ksrapo {

using F = SlipField;

namespace {

constexpr int kWindowBackground = 0xE0FFE0;
// An option change is written into the settings file at most this long afterwards.
constexpr int kSettingsWriteDelayMs = 1500;

// The fields of the slip that the settings file keeps (the customer block is written too but
// never read back: it is the slip's, not an option).
bool isSettingsField(SlipField f, int index)
{
    switch (f) {
    case F::Text1: return index >= 5;
    case F::ComboDenpyou:
    case F::TextMss:
    case F::OptionZ:
    case F::OptionEx:
    case F::ComboZHashiSuu:
    case F::TextdZei:
    case F::CheckNotRTax:
    case F::CheckNotZei:
    case F::CheckMenzeiKeika: return true;
    default: return false;
    }
}

// The client area of the window: the desk under the slip page, with the page's soft shadow.
class SlipDesk : public QWidget {
public:
    explicit SlipDesk(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("Form1Client"));
        setAttribute(Qt::WA_OpaquePaintEvent, true);
        setMouseTracking(true);
    }
    QWidget* page = nullptr;
    std::function<void(int)> wheel;
    std::function<void()> hovered;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), toQColor(kWindowBackground));
        if (!page || !page->isVisible())
            return;
        // A soft shadow: a few widening, fading rectangles offset a little downwards.
        p.setRenderHint(QPainter::Antialiasing, true);
        const QRectF r = QRectF(page->geometry());
        for (int k = 8; k >= 1; --k) {
            QColor c(0x30, 0x50, 0x38, 5 + (8 - k) * 3);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRoundedRect(r.adjusted(-k * 0.9, -k * 0.5, k * 0.9, k * 1.3 + 1), k, k);
        }
        p.setPen(QColor(0xb4, 0xc8, 0xb8));
        p.setBrush(Qt::NoBrush);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.drawRect(r.adjusted(-1, -1, 0, 0));
    }
    void wheelEvent(QWheelEvent* e) override
    {
        if (wheel && e->angleDelta().y() != 0)
            wheel(e->angleDelta().y());
        e->accept();
    }
    void mouseMoveEvent(QMouseEvent*) override
    {
        if (hovered)
            hovered();
    }
};

// The Windows key code of a Qt key (function keys, letters, digits and a few others).
int windowsKeyCode(int qtKey)
{
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Up: return 38;
    case Qt::Key_Down: return 40;
    case Qt::Key_Left: return 37;
    case Qt::Key_Right: return 39;
    default: return 0;
    }
}

} // namespace

Form1::Form1(StartupContext& context, QWidget* parent) : QMainWindow(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(mainCaption());
    fonts::installFontSubstitutions();

    if (!m_context.slip) {
        m_ownDoc = std::make_unique<SlipDocument>();
        m_context.slip = m_ownDoc.get();
    }
    m_doc = m_context.slip;
    m_prompter = m_doc->prompter();
    if (!m_prompter) {
        m_ownPrompter = std::make_unique<QtPrompter>();
        m_prompter = m_ownPrompter.get();
    }
    m_files = new SlipFiles(*m_doc, m_prompter, QString(), this);
    // After a save or an open the slip is no longer changed (and its draft goes).
    m_unsaved = new UnsavedSlip(*m_doc, this);
    m_unsaved->setPrompter(m_prompter);
    connect(m_files, &SlipFiles::slipSaved, m_unsaved, &UnsavedSlip::markClean);
    connect(m_files, &SlipFiles::slipOpened, m_unsaved, &UnsavedSlip::markClean);
    m_seal = new SealState(this);
    m_launcher = &applicationLauncher();

    // The features hand the window their commands.
    m_products = std::make_unique<ProductsController>(*m_doc);
    m_exports = std::make_unique<SlipExportController>(*m_doc);
    m_invoice = std::make_unique<InvoiceController>(*m_doc);
    m_receipt = std::make_unique<ReceiptController>(*m_doc);
    m_exchange = std::make_unique<ExchangeController>(*m_doc);
    m_products->setPrompter(m_prompter);
    m_products->registerCommands(m_commands);
    m_exports->registerCommands(m_commands);
    m_exports->setPrompter(m_prompter);
    m_exports->setLauncher(m_launcher);
    m_exports->setMayStartNewSlip([this] { return mayLeaveSlip(); });
    m_invoice->registerCommands(m_commands);
    m_receipt->registerCommands(m_commands);
    attachReceiptWindow(*m_receipt, m_settings, *m_seal, m_prompter, this);
    attachInvoiceWindow(*m_invoice, m_settings, *m_seal, m_receipt.get(), m_prompter, this);
    m_exchange->registerCommands(m_commands);
    m_exchange->setSources(m_context, m_settings, m_files);
    m_exchange->setPrompter(m_prompter);
    m_exchange->setLauncher(m_launcher);
    addStartupSteps([this](StartupSteps& steps) { m_exchange->registerStartupSteps(steps); });
    addStartupSteps([this](StartupSteps& steps) { plugComplianceSettingsRead(steps, m_settings.compliance()); });
    addShutdownSteps([this](ShutdownSteps& steps) { plugComplianceSettingsWrite(steps, m_settings.compliance(), m_prompter); });
    // Opening a slip brings the seal of its supplier.
    m_files->setLoadSeal([this] { loadSeal(); });

    auto* desk = new SlipDesk(this);
    m_desk = desk;
    setCentralWidget(desk);

    m_toolbar = new Toolbar(*m_doc, m_settings, desk);
    m_page = new SlipPage(*m_doc, desk);
    new RegistrationNoteLabel(*m_doc, m_page);
    desk->page = m_page;
    desk->wheel = [this](int d) { MouseWheel(d); };
    desk->hovered = [this] { hideHighlight(); };
    m_vscroll = new QScrollBar(Qt::Vertical, desk);
    m_vscroll->setObjectName(QStringLiteral("VScroll1"));
    m_vscroll->setPageStep(10);
    m_vscroll->setSingleStep(1);
    m_vscroll->hide();
    connect(m_vscroll, &QScrollBar::valueChanged, this, [this] { PlacePage(); });

    buildPanels();
    connectPage();
    connectExchange();
    // The page scrolls under the toolbar; the panels lie over both when shown.
    m_toolbar->raise();
    m_vscroll->raise();

    m_masks.insert(0, m_toolbar->mask());
    m_masks.insert(2, m_settingsPanel->mask());
    m_masks.insert(3, m_closingPanel->mask());
    m_masks.insert(4, m_continuousBar->mask());
    m_masks.insert(5, m_supplierPanel->mask());
    m_masks.insert(6, m_page->mask());
    for (int i = 0; i < 2; ++i)
        m_masks.insert(30 + i, new HighlightMask(30 + i, 0xC0FFFF, true, m_page));

    connect(m_toolbar, &Toolbar::pictureButtonReleased, this, &Form1::dispatch);
    connect(m_toolbar, &Toolbar::pictureButtonHovered, this, &Form1::HighlightButton);
    connect(m_toolbar, &Toolbar::backgroundHovered, this, &Form1::hideHighlight);
    connect(m_toolbar, &Toolbar::layoutClicked, this, &Form1::layoutOptionClicked);
    connect(m_toolbar, &Toolbar::layoutFocused, this, [this] { setScrollValue(0); });

    connect(m_doc, &SlipDocument::layoutApplied, this, [this] {
        PlacePage();
        ArrangeWindow();
    });
    connect(&m_settings, &SettingsPanelState::changed, this, &Form1::applyRuledLineColour);
    // Every change of the seal places the seal box and the supplier lines again.
    connect(m_seal, &SealState::changed, this, &Form1::placeSeal);
    placeSeal();
    applyRuledLineColour();
    // The settings reader and the closing of the settings panel rebuild the title list.
    m_context.slipTitlesChanged = [this](const QStringList& titles) { m_page->setSlipTitles(titles); };

    // Options are written into the settings file soon after they change, so that a crash keeps
    // them; the timer only starts on a change, the file is written when it runs out.
    m_settingsTimer = new QTimer(this);
    m_settingsTimer->setSingleShot(true);
    m_settingsTimer->setInterval(kSettingsWriteDelayMs);
    connect(m_settingsTimer, &QTimer::timeout, this, &Form1::writeSettingsNow);
    connect(&m_settings, &SettingsPanelState::changed, this, &Form1::settingsChangeSeen);
    connect(m_doc, &SlipDocument::changed, this, [this](SlipField f, int index) {
        if (isSettingsField(f, index))
            settingsChangeSeen();
    });

    // The window sees every key first (WindowKeys), then the focused field gets it.
    qApp->installEventFilter(this);

    resize(twipsToPixels(kDesignWidthTwips), twipsToPixels(kDesignHeightTwips));
}

Form1::~Form1()
{
    qApp->removeEventFilter(this);
}

void Form1::buildPanels()
{
    m_openPanel = new OpenPanel(*m_files, m_desk);
    m_openPanel->setObjectName(QStringLiteral("Picture2"));
    m_openPanel->hide();
    connect(m_openPanel, &OpenPanel::pictureButtonReleased, this, &Form1::dispatch);
    connect(m_openPanel, &OpenPanel::pictureButtonHovered, this, [this](int) {
        if (m_highlight != 1)
            hideHighlight();
        m_highlight = 1;
    });
    connect(m_openPanel, &OpenPanel::backgroundHovered, this, &Form1::hideHighlight);
    connect(m_openPanel, &OpenPanel::openRequested, this, [this] { dispatch(OpenPanel::kOpenButton, 1, 0); });
    connect(m_openPanel, &OpenPanel::copyAsNewRequested, this, [this] {
        if (m_files->list().hasSelection() && !mayLeaveSlip())
            return;
        if (m_files->copyAsNew(today()) == OpenOutcome::NoSelection)
            return;
        hideOpenPanel();
        m_page->focusField(F::TextDay);
    });

    m_settingsPanel = new SettingsPanel(*m_doc, m_settings, m_desk);
    m_settingsPanel->hide();
    connect(m_settingsPanel, &SettingsPanel::pictureButtonReleased, this, &Form1::dispatch);
    connect(m_settingsPanel, &SettingsPanel::pictureButtonHovered, this, &Form1::HighlightButton);
    connect(m_settingsPanel, &SettingsPanel::backgroundHovered, this, &Form1::hideHighlight);
    connect(m_settingsPanel, &SettingsPanel::chooseRuledLineColourRequested, this, &Form1::chooseRuledLineColour);
    m_settingsPanel->qualifiedInvoiceOptions()->setFolderChooser(
        [this](const QString& current) { return fileDialogs().folderName(QStringLiteral("PDFを保存するフォルダ"), current); });
    m_registerFrame = new ProductRegisterFrame(m_products->form(), m_settings);
    m_settingsPanel->setProductRegister(m_registerFrame);
    connect(m_registerFrame, &ProductRegisterFrame::printRequested, this, &Form1::printProductList);
    connect(m_registerFrame, &ProductRegisterFrame::csvExportRequested, this,
            [this] { m_products->form().ExportProductCsv(m_doc->text(F::TextDay), m_launcher); });
    // Check1 is read by the picker whenever it picks.
    connect(&m_settings, &SettingsPanelState::changed, this,
            [this] { m_products->setOmitNumber(m_settings.products().check1() == 1); });

    m_closingPanel = new TitledPanel(QStringLiteral("PictureGD0"), QStringLiteral("LabelVVer3"), QStringLiteral("　合計　計算"), 3,
                                     0x80FFFF, {22, 23, 24, 25}, TitledPanel::ButtonPlace::BottomRow, m_desk);
    m_supplierPanel = new TitledPanel(QStringLiteral("PictureS"), QStringLiteral("LabelVVer5"), QStringLiteral("　納品元情報"), 5,
                                      0x80FFFF, {31}, TitledPanel::ButtonPlace::TitleBand, m_desk);
    m_continuousBar = new TitledPanel(QStringLiteral("PictureComR0"), QStringLiteral("LabelVVer4"),
                                      QStringLiteral("　連続印刷（伝票内容同一）"), 4, 0x80FFFF, {30},
                                      TitledPanel::ButtonPlace::Right, m_desk);
    m_continuousBar->hide();
    m_continuousNote = new QLabel(m_continuousBar->content());
    m_continuousNote->setObjectName(QStringLiteral("LabelComR(1)"));
    auto* noteLayout = new QVBoxLayout(m_continuousBar->content());
    noteLayout->setContentsMargins(12, 0, 0, 0);
    noteLayout->addWidget(m_continuousNote);
    for (TitledPanel* panel : {m_closingPanel, m_supplierPanel, m_continuousBar}) {
        connect(panel, &TitledPanel::pictureButtonReleased, this, &Form1::dispatch);
        connect(panel, &TitledPanel::pictureButtonHovered, this, &Form1::HighlightButton);
        connect(panel, &TitledPanel::backgroundHovered, this, &Form1::hideHighlight);
    }
    m_closingPanel->resize(520, 430);
    m_periodPanel = new ClosingPeriodPanel(*m_invoice, m_settings, m_closingPanel->content());
    auto* periodLayout = new QVBoxLayout(m_closingPanel->content());
    periodLayout->setContentsMargins(0, 0, 0, 0);
    periodLayout->addWidget(m_periodPanel);
    m_invoice->setSlipList(&m_files->list());
    m_invoice->setPrompter(m_prompter);
    m_invoice->setChanged([this] { m_periodPanel->refresh(); });
    m_invoice->setHidePanel([this] { m_closingPanel->hide(); });
    m_invoice->setShowPanel([this] {
        for (int r = 0; r < 2; ++r)
            m_periodPanel->setRowCaption(r, m_doc->text(F::LabelQ, caption::ofRateRow(r)));
        m_closingPanel->show();
        m_closingPanel->raise();
        m_periodPanel->listGD()->setFocus();
    });

    // The supplier-profile panel fills the frame PictureS, whose title band and close
    // button (picture button 31) it uses instead of its own.
    m_profilePanel = new SupplierProfilePanel(*m_doc, *m_seal, m_prompter, QString(), m_supplierPanel->content());
    m_profilePanel->setObjectName(QStringLiteral("PictureSBody"));
    m_profilePanel->setTitleBandShown(false);
    auto* profileLayout = new QVBoxLayout(m_supplierPanel->content());
    profileLayout->setContentsMargins(0, 0, 0, 0);
    profileLayout->addWidget(m_profilePanel);
    connect(m_profilePanel, &SupplierProfilePanel::closed, m_supplierPanel, &QWidget::hide);
    m_supplierPanel->resize(320, 350);

    m_sealMenu = new QMenu(hankoMenuTitle(), this);
    m_sealMenu->setObjectName(QStringLiteral("hankoMenu"));
    for (int i = 0; i < 2; ++i) {
        QAction* op = m_sealMenu->addAction(hankoOpCaption(i));
        op->setObjectName(QStringLiteral("hankoOp%1").arg(i));
        connect(op, &QAction::triggered, this, [this, i] { hankoOp(i, *m_seal, dataRoot(), m_prompter); });
    }
}

void Form1::connectExchange()
{
    ExchangeController::WindowHooks hooks;
    hooks.focusField = [this](SlipFieldRef r) {
        m_page->focusField(r);
        if (auto* edit = qobject_cast<QLineEdit*>(m_page->fieldWidget(r)))
            edit->end(false);
    };
    hooks.enterContinuousPrintMode = [this](const AddressGroup& group) { enterContinuousPrintMode(group); };
    // The address book of another version: the program ends the way closing its window ends
    // it, so the settings and side files are written (once) as at every other end. Queued, so
    // that the import's own handler (and a start-up step) runs to its end first.
    hooks.endProgram = [this] { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); };
    // A gift order replaces the slip: unsaved work is asked about first.
    hooks.mayStartNewSlip = [this] { return mayLeaveSlip(); };
    hooks.printSlip = [this](PrintSurface& surface) { PrintSlip(surface, *m_doc, m_settings, slipPrintOptions()); };
    hooks.runPrintJob = [this](const ExchangeController::SlipRenderer& print, const ExchangeController::SlipRenderer& preview,
                               const QString& pdfName) {
        PrintCommandHooks printHooks = windowPrintHooks(FormPrt::shared(), fileDialogs());
        printHooks.showPrintDialog = [dialog = printHooks.showPrintDialog, preview](const PrintRenderer&) {
            return dialog(preview);
        };
        return runPrintCommand(applicationPrinter(), print, pdfName, printHooks, m_prompter) ==
               PrintCommandOutcome::Printed;
    };
    m_exchange->setWindowHooks(std::move(hooks));
}

void Form1::enterContinuousPrintMode(const AddressGroup& group)
{
    m_continuousMode = true;
    hideSettingsPanel();
    hideOpenPanel();
    const qsizetype marked = group.entries.size();
    m_continuousNote->setText(QStringLiteral("宛先: モルカのグループ %1 の ■ 登録 %2 件（%3）")
                                  .arg(QFileInfo(group.folder).fileName())
                                  .arg(marked)
                                  .arg(group.mode == 1 ? QStringLiteral("グループの順") : QStringLiteral("モルカの並び順")));
    m_page->showContinuousPrintCover(QStringLiteral("連続印刷（宛先はモルカのグループから）\n■ の登録 %1 件").arg(marked));
    m_continuousBar->setGeometry(0, 0, m_desk->width(), m_toolbar->height());
    m_continuousBar->show();
    m_continuousBar->raise();
}

void Form1::ReceiveCompanionText(const QString& text)
{
    // A second copy of the program, started by a user who did not see this one, asks for the
    // window and ends.
    if (text.left(text.indexOf(QChar(0))) == SingleInstance::showWindowRequest()) {
        bringForward();
        return;
    }
    const std::optional<CompanionKey> key = parseCompanionText(text);
    if (!key)
        return;
    // A companion's request comes while this window may lie behind others: bring it up.
    bringForward();
    WindowKeys(key->keyCode, key->shift);
}

void Form1::bringForward()
{
    if (m_shutDown)
        return;
    if (isHidden())
        show();
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
    // A dialog the user left open (the invoice, the print dialog) stays in front of the window.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
        if (modal->isMinimized())
            modal->setWindowState((modal->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        modal->raise();
        modal->activateWindow();
    }
}

void Form1::connectPage()
{
    connect(m_page, &SlipPage::pictureButtonReleased, this, &Form1::dispatch);
    connect(m_page, &SlipPage::pictureButtonHovered, this, &Form1::HighlightButton);
    connect(m_page, &SlipPage::backgroundHovered, this, &Form1::hideHighlight);
    connect(m_page, &SlipPage::nextSlipNoRequested, this, &Form1::nextSlipNo);
    m_productList = new ProductPickerList(m_products->picker(), *m_page);
    m_customers = new CustomerSuggestions(m_files->list(), this);
    m_customerList = new CustomerPickerList(*m_customers, *m_page, m_prompter);
    connect(m_page, &SlipPage::productListRequested, this, [this](int line) {
        // The ▼ of another line while the list is open moves the list there; the same ▼ closes it.
        ProductPicker& picker = m_products->picker();
        if (picker.listVisible() && picker.targetLine() != line)
            picker.setListVisible(false);
        m_products->openProductList(line);
    });
    connect(m_page, &SlipPage::productSearchRequested, this, [this](int line) { m_products->searchProduct(line); });
    connect(m_page, &SlipPage::productNameLeft, this, [this](int line) { m_products->productNameLeft(line); });
    connect(m_page, &SlipPage::linesFileDropped, this, [this](const QString& path) { m_exports->loadLinesFromFile(path); });
    connect(m_page, &SlipPage::dateEntered, this, &Form1::hideSettingsPanel);
    connect(m_page, &SlipPage::supplierProfileRequested, this, &Form1::supplierProfileClicked);
    connect(m_page, &SlipPage::supplierProfileHovered, this, &Form1::highlightSupplierButton);
    connect(m_page, &SlipPage::wheelTurned, this, &Form1::MouseWheel);
    connect(m_page, &SlipPage::fieldFocused, this, &Form1::ensureFieldVisible);
    connect(m_page, &SlipPage::sealReleased, this, &Form1::openSealMenu);
}

// ---- Accessors and units --------------------------------------------------------------------------

QLabel* Form1::versionLabel() const
{
    return m_toolbar->versionLabel();
}

QWidget* Form1::toolbarStrip() const
{
    return m_toolbar;
}

int Form1::twipsToPixels(int twips) const
{
    return int(std::lround(twips * logicalDpiY() / 1440.0));
}

int Form1::mmToPixels(double mm) const
{
    return m_page->px(mm);
}

void Form1::setToday(std::function<QDate()> today)
{
    m_today = today;
    m_page->setToday(std::move(today));
}

QDate Form1::today() const
{
    return m_today ? m_today() : QDate::currentDate();
}

PictureButton* Form1::pictureButton(int index) const
{
    if (PictureButton* b = m_toolbar->button(index))
        return b;
    if (PictureButton* b = m_page->pictureButton(index))
        return b;
    if (index == 5)
        return m_settingsPanel->closeButton();
    for (TitledPanel* panel : {m_closingPanel, m_supplierPanel, m_continuousBar})
        if (PictureButton* b = panel->button(index))
            return b;
    return nullptr;
}

QString Form1::homePageAddress()
{
    return makerHomePage();
}

QString Form1::manualPath() const
{
    return joinPath(programFolderPath(), QStringLiteral("ksrapo.htm"));
}

QString Form1::programFolderPath() const
{
    return m_context.programFolder.isEmpty() ? programFolder() : m_context.programFolder;
}

QString Form1::dataRoot() const
{
    return m_context.dataRoot.isEmpty() ? locateDataRoot() : m_context.dataRoot;
}

// ---- Start-up and shutdown ------------------------------------------------------------------------

StartupSteps Form1::windowSteps()
{
    StartupSteps steps;
    // Companion texts reach the window from here on until shutdown.
    steps.installMessageHook = [this](StartupContext&) {
        if (m_channel)
            m_channel->setHandler([this](const QString& text) { ReceiveCompanionText(text); });
    };
    steps.applyDateAndRates = [this](StartupContext&) {
        m_page->commanddZei()->setToolTip(SlipDocument::commanddZeiToolTip());
    };
    steps.preparePanelsAndLists = [this](StartupContext&) {
        m_settingsPanel->move(0, 0);
        m_openPanel->move(0, 0);
        m_continuousBar->move(0, 0);
        m_page->continuousPrintCover()->move(0, 0);
    };
    steps.pointFileLists = [this](StartupContext& ctx) { m_files->pointAtFolder(slipFilesFolder(ctx.dataRoot)); };
    steps.fillSlipTitles = [this](StartupContext& ctx) {
        m_page->setSlipTitles(ctx.slipTitles);
        if (!ctx.slipTitles.isEmpty())
            m_doc->setText(F::ComboDenpyou, ctx.slipTitles.first());
    };
    steps.applyRuledLineColour = [this](StartupContext&) { applyRuledLineColour(); };
    steps.fillChoiceLists = [this](StartupContext&) {
        m_settings.receipt().setComboTadashi(0);
        m_doc->setRoundingMode(tax::Rounding::Down);
        m_settings.exchange().setComboAdd4Items({QStringLiteral("なし")});
        m_settings.exchange().setComboAdd4(0);
    };
    steps.selectDefaultLayout = [this](StartupContext&) { layoutOptionClicked(SlipDocument::HalfSheet7); };
    // The register list and the picker list read the register once start-up prepared it.
    steps.refreshProductLists = [this](StartupContext& ctx) {
        m_products->setRegisterFolder(productRegisterFolder(ctx.dataRoot));
        m_products->setOmitNumber(m_settings.products().check1() == 1);
        m_registerFrame->showEntries();
    };
    steps.showVersion = [this](StartupContext& ctx) { versionLabel()->setText(ctx.versionLabel); };
    // The settings file, the label file and the font marker.
    plugSettingsSteps(steps, settingsBinding(), &m_screenFonts);
    steps.placeSlipPage = [this](StartupContext&) { PlacePage(); };
    for (const auto& contribute : m_startupContributors)
        contribute(steps);
    // The slip as start-up made it is the clean state, before any companion's take-over; a
    // draft that a run left behind is offered here, so that a take-over after it asks about it.
    steps.placeSlipPage = [this, place = steps.placeSlipPage](StartupContext& ctx) {
        if (place)
            place(ctx);
        m_unsaved->setDraftPath(UnsavedSlip::draftPathIn(ctx.dataFolder));
        m_unsaved->markClean();
        offerLeftDraft();
    };
    return steps;
}

SettingsBinding Form1::settingsBinding()
{
    SettingsBinding binding;
    binding.slip = m_doc;
    binding.panel = &m_settings;
    binding.context = &m_context;
    binding.prompter = m_prompter;
    binding.applyRuledLineColour = [this] { applyRuledLineColour(); };
    binding.windowState = [this] { return windowStateSetting(windowState()); };
    // The seal at the end of reading; a seal file that is no picture ends reading like any
    // other error (the search still went on to the next seal).
    binding.loadSealPicture = [this] {
        QString unreadable;
        LoadSeal(*m_seal, dataRoot(), m_doc->text(F::Text1, 8), &unreadable);
        return unreadable.isEmpty();
    };
    binding.saveSealPicture = [this] {
        const SealWriteBack written = writeBackDefaultSeal(*m_seal, dataRoot());
        if (!written.error.isEmpty())
            m_prompter->warn(written.error);
    };
    return binding;
}

ShutdownSteps Form1::windowShutdownSteps()
{
    ShutdownSteps steps;
    steps.removeMessageHook = [this](StartupContext&) {
        if (m_channel)
            m_channel->setHandler({});
    };
    plugSettingsShutdown(steps, settingsBinding());
    for (const auto& contribute : m_shutdownContributors)
        contribute(steps);
    return steps;
}

void Form1::runStartup()
{
    m_context.run(windowSteps());
    // The folder of the PDF archive, known once the settings are read, is one the program
    // writes into as well (see the start-up's removal of interrupted writes).
    removeStaleTemporaries(m_settings.compliance().archiveFolder());
    if (m_screenFonts.switched())
        m_page->applyFontMarker();
    // The focus starts in the slip date, with the page at its top.
    m_page->focusField(F::TextDay);
    ArrangeWindow();
    centreOnScreen();
    // What start-up itself set is no change to write back.
    m_settingsTimer->stop();
    m_watchSettings = true;
}

void Form1::offerLeftDraft()
{
    m_unsaved->offerLeftDraft(m_prompter, [this] { loadSeal(); });
}

bool Form1::mayLeaveSlip()
{
    SlipList& list = m_files->list();
    const QString selected = list.selectedName();
    const bool go = m_unsaved->mayLeave(m_prompter, [this] { return m_files->SaveSlip(true).saved(); });
    // A save selects the saved file; the entry the user chose stays the one to open.
    if (!selected.isEmpty() && list.selectedName() != selected)
        list.selectName(selected);
    return go;
}

void Form1::settingsChangeSeen()
{
    if (m_watchSettings && !m_shutDown && !m_settingsTimer->isActive())
        m_settingsTimer->start();
}

void Form1::writeSettingsNow()
{
    m_settingsTimer->stop();
    if (m_shutDown || m_context.settingsPath.isEmpty())
        return;
    const ShutdownSteps steps = windowShutdownSteps();
    if (steps.writeSettings)
        steps.writeSettings(m_context, m_context.settingsPath);
}

void Form1::showAsSaved()
{
    if (windowStateToRestore(m_settings.windowState()) == Qt::WindowMaximized)
        showMaximized();
    else
        show();
}

void Form1::centreOnScreen()
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(s->availableGeometry().center());
    move(frame.topLeft());
}

void Form1::shutDown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_settingsTimer->stop();
    // A changed slip stays as the draft for the next start; an unchanged one leaves none.
    m_unsaved->writeDraftNow();
    // The window's state as it is now, for the settings file.
    m_settings.setWindowState(windowStateSetting(windowState()));
    m_context.shutdown(windowShutdownSteps());
}

void Form1::endFromOutside()
{
    m_endWithoutAsking = true;
    close();
}

bool Form1::endSession(bool mayAsk)
{
    if (mayAsk && !mayLeaveSlip())
        return false;
    m_endWithoutAsking = true;
    close();
    return true;
}

void Form1::closeEvent(QCloseEvent* event)
{
    if (!m_shutDown && !m_endWithoutAsking && !mayLeaveSlip()) {
        event->ignore();
        return;
    }
    shutDown();
    event->accept();
    // Every window of the program closes with the main window, hidden ones included.
    QCoreApplication::quit();
}

void Form1::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange)
        settingsChangeSeen();
    QMainWindow::changeEvent(event);
}

bool Form1::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        activationCheck();
    return QMainWindow::event(event);
}

void Form1::activationCheck()
{
    // Cleared before the message: its closing activates the window again.
    const QString mismatch = m_context.takeGiftTotalMismatch(m_doc->text(F::LabelGoukei, 2));
    if (!mismatch.isEmpty())
        m_prompter->warn(mismatch);
}

// ---- Geometry -------------------------------------------------------------------------------------

void Form1::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    ArrangeWindow();
}

void Form1::ArrangeWindow()
{
    const int w = m_desk->width();
    const int h = m_desk->height();
    if (w < twipsToPixels(kMinArrangeWidthTwips) || h < twipsToPixels(kMinArrangeHeightTwips))
        return;
    m_toolbar->setGeometry(0, 0, w, m_toolbar->height());
    const int toolbarHeight = m_toolbar->height();
    const QSize page = m_page->pageSizePixels();
    m_page->resize(page);
    const int scrollWidth = m_vscroll->sizeHint().width();
    const int left = (w - page.width() - scrollWidth) / 2;
    if (page.height() > h - toolbarHeight) {
        const int top = mmToPixels(kScrollTopMm);
        m_vscroll->setGeometry(w - scrollWidth, top, scrollWidth, h - top);
        const double barMm = (h - top) / m_page->pixelsPerMm();
        const int maximum = int(std::lround(m_page->heightMm() - barMm + 5));
        m_vscroll->setMaximum(std::max(0, maximum));
        m_page->move(left, m_page->y());
        m_vscroll->show();
        m_vscroll->setValue(0);
        PlacePage();
    } else {
        m_vscroll->hide();
        m_page->move(left, (h - toolbarHeight - page.height()) / 2 + toolbarHeight);
    }
    m_continuousBar->setGeometry(0, 0, w, toolbarHeight);
    if (m_settingsPanel->isVisible())
        ArrangeSettingsPanel();
    if (m_openPanel->isVisible())
        m_openPanel->resize(m_openPanel->width(), h);
    m_desk->update();
}

void Form1::PlacePage()
{
    // The page follows the scroll bar while the bar is shown; otherwise ArrangeWindow has
    // centred it.
    if (m_vscroll->isHidden())
        return;
    m_page->move(m_page->x(), m_vscroll->y() - mmToPixels(m_vscroll->value()));
    m_desk->update();
}

void Form1::setScrollValue(int value)
{
    if (m_vscroll->isHidden())
        return;
    m_vscroll->setValue(std::clamp(value, 0, m_vscroll->maximum()));
}

void Form1::MouseWheel(int delta)
{
    if (delta == 0 || m_doc->layout() != SlipDocument::FullSheet28)
        return;
    const int value = m_vscroll->value() + (delta > 0 ? -kWheelStepMm : kWheelStepMm);
    if (m_vscroll->isEnabled())
        m_vscroll->setValue(std::clamp(value, 0, m_vscroll->maximum()));
}

void Form1::ensureFieldVisible(QWidget* field)
{
    // A field reached by the keyboard is scrolled into view, a few millimetres clear of the
    // edges.
    if (m_vscroll->isHidden() || !field)
        return;
    const QRect r(field->mapTo(m_page, QPoint(0, 0)), field->size());
    const double k = m_page->pixelsPerMm();
    const double topMm = r.top() / k;
    const double bottomMm = r.bottom() / k;
    const double visibleTop = (m_vscroll->y() - m_page->y()) / k;
    const double visibleBottom = (m_desk->height() - m_page->y()) / k;
    if (topMm < visibleTop)
        setScrollValue(int(std::floor(m_vscroll->value() - (visibleTop - topMm) - 3)));
    else if (bottomMm > visibleBottom)
        setScrollValue(int(std::ceil(m_vscroll->value() + (bottomMm - visibleBottom) + 3)));
}

void Form1::ArrangeSettingsPanel()
{
    m_settingsPanel->setGeometry(m_desk->rect());
    m_settingsPanel->arrange();
}

void Form1::showSettingsPanel()
{
    ArrangeSettingsPanel();
    m_settingsPanel->show();
    m_settingsPanel->raise();
}

void Form1::focusProductRegisterList()
{
    // Into the panel in any case: a slip field hidden under it must not keep the keys.
    m_settingsPanel->productRegisterArea()->setFocus(Qt::OtherFocusReason);
}

void Form1::hideSettingsPanel()
{
    m_settingsPanel->hide();
}

void Form1::showOpenPanel()
{
    m_openPanel->setGeometry(0, 0, std::min(380, m_desk->width()), m_desk->height());
    m_openPanel->show();
    m_openPanel->raise();
}

void Form1::hideOpenPanel()
{
    m_openPanel->hide();
}

void Form1::centreClosingPanel()
{
    const QSize s = m_closingPanel->size();
    m_closingPanel->move((m_desk->width() - s.width()) / 2, (m_desk->height() - s.height()) / 2);
}

void Form1::layoutOptionClicked(int layout)
{
    // A 7-line layout empties lines 8 to 28: text there is not given up without a word.
    if (layout != SlipDocument::FullSheet28 && linesBeyondSevenHoldText(*m_doc) && m_prompter &&
        !m_prompter->askYesNo(layoutSwitchQuestionText(), {}, PromptIcon::Exclamation, PromptAnswer::No)) {
        m_toolbar->showLayout();
        return;
    }
    if (m_doc->layout() == layout)
        m_doc->LayoutForSlipSize(layout);
    else
        m_doc->setLayout(layout);
    m_page->focusField(F::TextDay);
}

void Form1::applyRuledLineColour()
{
    const RuledLineScreenColours colours = ApplyRuledLineColour(m_settings);
    m_page->setRuledLineColours(colours.band, colours.rule, m_settings.lineColour(), colours.headingText);
}

void Form1::rebuildSlipTitleList()
{
    RebuildSlipTitleList(m_context, m_settings);
}

// ---- Highlight -----------------------------------------------------------------------------------

void Form1::HighlightButton(int index)
{
    const int k = highlightMaskFor(index);
    if (k < 0)
        return;
    if (k != m_highlight)
        hideHighlight();
    m_highlight = k;
    if (HighlightMask* m = mask(k))
        m->cover(pictureButton(index));
}

void Form1::highlightSupplierButton(int i)
{
    hideHighlight();
    m_highlight = 30 + i;
    if (HighlightMask* m = mask(30 + i))
        m->cover(m_page->commandS(i));
}

void Form1::hideHighlight()
{
    if (m_highlight == 1) {
        m_openPanel->hideHighlight();
        return;
    }
    if (HighlightMask* m = mask(m_highlight))
        m->hide();
}

// ---- Dispatcher ----------------------------------------------------------------------------------

void Form1::dispatch(int index, int mouseButton, int shift)
{
    hideHighlight();
    const std::optional<Command> command = commandOfButton(index);
    if (!command)
        return;
    run(*command, CommandEvent{mouseButton, shift});
}

void Form1::run(Command command, const CommandEvent& event)
{
    hideHighlight();
    // The companion programs are looked up from the program folder.
    if (!m_context.programFolder.isEmpty())
        QDir::setCurrent(m_context.programFolder);

    // The window's own part of a command; what a feature registered runs after it (or, for
    // the panels that a feature's closing step precedes, before it).
    switch (command) {
    case Command::NewSlip:
        if (!mayLeaveSlip())
            return;
        m_doc->NewSlip();
        m_unsaved->markClean();
        break;
    case Command::OpenProductRegister:
        m_commands.run(command, event);
        m_registerFrame->showEntries();
        showSettingsPanel();
        focusProductRegisterList();
        return;
    case Command::CloseSettingsPanel:
        m_commands.run(command, event);
        // Empty lines leave the extra titles, then the title list is built again.
        settingsPanelClosedTitles(m_context, m_settings);
        hideSettingsPanel();
        // What was set on the panel is kept at once.
        writeSettingsNow();
        return;
    case Command::ShowOpenPanel:
        showOpenPanel();
        m_files->addSearchNames();
        break;
    case Command::HideOpenPanel:
        hideOpenPanel();
        break;
    case Command::DeleteSlip:
        m_files->deleteSelected();
        break;
    case Command::PrintSlip:
        printSlipCommand();
        break;
    case Command::OpenSelectedSlip:
        openSelectedSlip();
        break;
    case Command::NextSlipNo:
        nextSlipNo(event.shift);
        m_page->focusField(F::TextUserNo);
        break;
    case Command::Today:
        m_doc->setText(F::TextDay, entry::formatSlipDate(today()));
        m_page->focusField(F::TextDay);
        break;
    case Command::Manual:
        m_launcher->openWithAssociatedProgram(manualPath());
        break;
    case Command::HomePage:
        m_launcher->openWithAssociatedProgram(homePageAddress());
        break;
    case Command::SaveSlip:
        m_files->SaveSlip(true);
        break;
    case Command::GatherCustomerSlips:
        startConsolidatedInvoice();
        return;
    case Command::HideClosingPanel:
        m_closingPanel->hide();
        break;
    case Command::HideSupplierPanel:
        m_supplierPanel->hide();
        break;
    default:
        break;
    }
    m_commands.run(command, event);
}

void Form1::nextSlipNo(int shift)
{
    m_files->NextSlipNo(shift);
}

void Form1::openSelectedSlip()
{
    if (m_files->list().hasSelection() && !mayLeaveSlip())
        return;
    if (m_files->openSelected() != OpenOutcome::NoSelection)
        hideOpenPanel();
}

void Form1::startConsolidatedInvoice()
{
    if (m_files->list().hasSelection() && !mayLeaveSlip())
        return;
    if (m_files->openForCalculation() == OpenOutcome::NoSelection)
        return;
    hideOpenPanel();
    centreClosingPanel();
    if (m_closingPanel->isVisible())
        m_closingPanel->hide();
    m_commands.run(Command::GatherCustomerSlips);
}

void Form1::WindowKeys(int keyCode, int shift)
{
    const std::optional<WindowKey> key = windowKeyOf(keyCode);
    if (shift != 1 || !key)
        return;
    // The imports fill the slip: the settings panel must not hide it, and the date is where
    // the user goes on.
    const bool fillsTheSlip = *key == WindowKey::F12 || *key == WindowKey::F11;
    if (fillsTheSlip)
        hideSettingsPanel();
    m_commands.runKey(*key);
    if (fillsTheSlip)
        m_page->focusField(F::TextDay);
}

void Form1::supplierProfileClicked(int i)
{
    const QString root = dataRoot();
    if (!SupplierProfilePanel::profilePanelAvailable(programFolderPath(), root)) {
        if (m_prompter->ask(SupplierProfilePanel::refusalPrompt()) == PromptAnswer::Yes)
            m_launcher->openWithAssociatedProgram(homePageAddress());
        return;
    }
    m_supplierPanel->setTitle(supplierPanelTitle());
    m_profilePanel->setDataRoot(root);
    // Right edge at CommandS(1)'s right edge, top at its top.
    const QWidget* anchor = m_page->commandS(1);
    const QPoint topRight = anchor->mapTo(m_desk, QPoint(anchor->width(), 0));
    m_supplierPanel->move(topRight.x() - m_supplierPanel->width(), topRight.y());
    m_supplierPanel->show();
    m_supplierPanel->raise();
    m_profilePanel->open(i);
}

// ---- Seal ----------------------------------------------------------------------------------------

void Form1::loadSeal()
{
    LoadSeal(*m_seal, dataRoot(), m_doc->text(F::Text1, 8));
}

void Form1::placeSeal()
{
    m_page->placeSeal(m_seal->picture(), m_seal->naturalSize(), placeSlipPageSeal(*m_seal));
}

void Form1::openSealMenu(const QPoint& globalPos)
{
    if (!m_seal->shown())
        return;
    hideHighlight();
    m_sealMenu->popup(globalPos);
}

// ---- Keys of the window ----------------------------------------------------------------------------

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // Only the first delivery of a key (to the focused widget of this window) counts;
        // the key then goes on to that widget whatever happens here.
        auto* w = qobject_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        if (w && w->window() == this && (w == focus || (!focus && w == this))) {
            auto* k = static_cast<QKeyEvent*>(event);
            // Ctrl+N, Ctrl+O, Ctrl+S, Ctrl+P run their toolbar command, the very path of a
            // click on the button, and go no further (a field has no use for them). A held
            // key does not repeat the command.
            if (k->modifiers() == Qt::ControlModifier) {
                if (const std::optional<int> button = Toolbar::shortcutButton(k->key())) {
                    if (!k->isAutoRepeat())
                        dispatch(*button, 1, 0);
                    return true;
                }
            }
            const int code = windowsKeyCode(k->key());
            if (code != 0)
                WindowKeys(code, shiftStateCode(k->modifiers()));
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Print and colour ------------------------------------------------------------------------------

SlipPrintOptions Form1::slipPrintOptions() const
{
    SlipPrintOptions options;
    options.seal = slipSealStamp(*m_seal);
    if (m_screenFonts.switched())
        options.fonts.applyFontMarker();
    return options;
}

void Form1::printProductList(int firstVisible)
{
    ProductRegisterForm& form = m_products->form();
    const std::optional<ProductListScope> scope = form.askPrintScope(firstVisible);
    if (!scope)
        return;
    // The list goes to the current printer without the print dialog.
    PrintCommandHooks hooks = windowPrintHooks(FormPrt::shared(), fileDialogs());
    hooks.showPrintDialog = [](const PrintRenderer&) { return QStringLiteral("0"); };
    runPrintCommand(applicationPrinter(), form.listPrintRenderer(*scope, slipPrintOptions().fonts.comboDenpyou.face),
                    QStringLiteral("登録商品リスト"), hooks, m_prompter);
}

void Form1::printSlipCommand()
{
    const SlipPrintOptions options = slipPrintOptions();
    runSlipPrintCommand(applicationPrinter(), *m_files, m_settings, options,
                        windowPrintHooks(FormPrt::shared(), fileDialogs()), m_prompter);
}

void Form1::setLauncher(Launcher* launcher)
{
    m_launcher = launcher;
    m_exports->setLauncher(launcher);
    m_exchange->setLauncher(launcher);
}

FileDialogs& Form1::fileDialogs()
{
    if (!m_fileDialogs) {
        m_ownFileDialogs = std::make_unique<QtFileDialogs>(this);
        m_fileDialogs = m_ownFileDialogs.get();
    }
    return *m_fileDialogs;
}

void Form1::chooseRuledLineColour()
{
    if (ChooseRuledLineColour(m_settings, FormCol::runner(this)))
        applyRuledLineColour();
}


} // namespace ksrapo
