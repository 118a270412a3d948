/*
 * Builds and wires every main-window feature, in an order the constructor fixes. makeControllers
 * creates the seal and the widget-free controllers first, because each join step after it
 * dereferences them. The join steps then put the controllers' widgets on the window and connect
 * them through the WindowFace. addSteps last plugs their start-up and shutdown work into the
 * window's step lists. The window learns of the features only once all of this is done. The seal
 * state and the window face are shared by most paths, and every print path takes its seal and
 * fonts from slipPrintOptions.
 */
#include "shell/Features.h"

#include "common/Numeric.h"
#include "exchange/ExchangeController.h"
#include "exchange/ui/ExchangeOptions.h"
#include "exchange/ui/ExchangeWindowParts.h"
#include "invoice/InvoiceController.h"
#include "invoice/ui/ClosingPeriodPanel.h"
#include "invoice/ui/InvoiceStart.h"
#include "invoice/ui/InvoiceWindow.h"
#include "platform/FileDialogs.h"
#include "platform/Launcher.h"
#include "platform/Prompter.h"
#include "pint/PintExport.h"
#include "pint/ui/PeppolAddressDialog.h"
#include "printing/Seal.h"
#include "printing/ui/FormPrt.h"
#include "printing/ui/PrintDialog.h"
#include "printing/ui/QualifiedInvoiceOptions.h"
#include "printing/ui/RegistrationNoteLabel.h"
#include "printing/ui/SlipSeal.h"
#include "printing/ui/SlipPrintCommand.h"
#include "printing/ui/SupplierProfilePanel.h"
#include "products/ProductsController.h"
#include "products/ui/ProductPickerList.h"
#include "products/ui/ProductRegisterFrame.h"
#include "printing/SlipPrint.h"
#include "receipt/ReceiptController.h"
#include "receipt/ui/ReceiptOptions.h"
#include "receipt/ui/ReceiptWindow.h"
#include "shell/CustomerPickerList.h"
#include "shell/WindowFace.h"
#include "shell/SettingsPanel.h"
#include "shell/SlipPage.h"
#include "shell/TitledPanel.h"
#include "slip/SlipDocument.h"
#include "slip/SlipGlossary.h"
#include "slipfiles/CustomerSuggestions.h"
#include "slipfiles/SlipExportController.h"
#include "slipfiles/SlipFiles.h"
#include "settings/ComplianceSettingsFile.h"
#include "settings/ProgramSettings.h"

#include <QApplication>
#include <QDate>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace ksrapo {

using F = SlipField;

// Order matters. joinSettingsPanel creates m_registerFrame, which the RefreshProductLists step
// from addSteps and the OpenProductRegister handler both call. joinSlipPage, joinClosingPanel and
// joinSupplierPanel use the products, invoice and seal objects made by makeControllers.
Features::Features(WindowFace& window) : m_window(window)
{
    makeControllers();
    joinSlipPage();
    joinSettingsPanel();
    joinClosingPanel();
    joinSupplierPanel();
    joinExchange();
    joinSeal();
    addSteps();
    // Handed over only after every join and step is in place, so the window never sees half-joined
    // features.
    m_window.featuresJoined(this);
}

Features::~Features()
{
    // Withdraws this object from the window, so the window stops calling into features that are
    // being destroyed.
    m_window.featuresJoined(nullptr);
}

// The controllers hand the window their commands.
void Features::makeControllers()
{
    SlipDocument& doc = m_window.document();
    ProgramSettings& settings = m_window.settings();
    Prompter* prompter = m_window.prompter();
    CommandRegistry& commands = m_window.commands();
    // The lambda reads the data root at each call rather than now, so the seal follows the root
    // that start-up finds later.
    m_seal = new SlipSeal([this] { return m_window.dataRoot(); }, prompter, m_window.widget());
    m_products = std::make_unique<ProductsController>(doc);
    m_exports = std::make_unique<SlipExportController>(doc);
    m_invoice = std::make_unique<InvoiceController>(doc);
    m_receipt = std::make_unique<ReceiptController>(doc);
    m_exchange = std::make_unique<ExchangeController>(doc);
    m_products->setPrompter(prompter);
    m_products->registerCommands(commands);
    m_exports->registerCommands(commands);
    m_exports->setPrompter(prompter);
    m_exports->setLauncher(m_window.launcher());
    m_exports->setMayStartNewSlip([this] { return m_window.mayLeaveSlip(); });
    m_invoice->registerCommands(commands);
    m_receipt->registerCommands(commands);
    // The receipt controller is attached first because the invoice window below is given a pointer
    // to it.
    attachReceiptWindow(*m_receipt, {settings.slip(), settings.receipt(), settings.compliance()}, m_seal->state(),
                        prompter, m_window.widget());
    attachInvoiceWindow(*m_invoice, {settings.slip(), settings.invoice(), settings.compliance()}, m_seal->state(),
                        m_receipt.get(), prompter, m_window.widget());
    // 計算 of the open panel opens the selected slip for calculation before the gathering.
    commands.on(Command::GatherCustomerSlips, [this](const CommandEvent&) {
        // The hooks are built afresh on each command. Each one asks the window at the moment it
        // runs.
        InvoiceStartHooks hooks;
        hooks.mayLeaveSlip = [this] { return m_window.mayLeaveSlip(); };
        hooks.hideOpenPanel = [this] { m_window.hideOpenPanel(); };
        // The closing panel is re-centred, then hidden if it is showing, before the gathering
        // starts.
        hooks.placeClosingPanel = [this] {
            m_window.centreClosingPanel();
            if (m_window.closingPanel()->isVisible())
                m_window.closingPanel()->hide();
        };
        startConsolidatedInvoice(m_window.slipFiles(), *m_invoice, hooks);
    });
    m_exchange->registerCommands(commands);
    // The exchange reads from the start-up context, its own and the compliance settings, and the
    // slip file list.
    m_exchange->setSources(m_window.context(), settings.exchange(), settings.compliance(), &m_window.slipFiles());
    m_exchange->setPrompter(prompter);
    m_exchange->setLauncher(m_window.launcher());
    commands.on(Command::PrintSlip, [this](const CommandEvent&) { printSlip(); });
    // Created with an empty data root. exportDigitalInvoice sets the real root before each export.
    m_pintExporter = std::make_unique<pint::PintExporter>(QString(), prompter);
    m_pint = std::make_unique<pint::PintCommand>(*m_pintExporter, prompter, nullptr,
                                                 [](const pint::AddressQuestion& question) {
                                                     // The address dialog is parented to whichever window
                                                     // is active when the question comes up, not when
                                                     // this is built.
                                                     return pint::askPeppolAddresses(question, QApplication::activeWindow());
                                                 });
    commands.on(Command::ExportDigitalInvoice, [this](const CommandEvent&) { exportDigitalInvoice(false); });
    // The invoice window's 電子インボイス takes the same path as the toolbar's, with invoice set to true.
    m_invoice->setDigitalInvoice([this] { exportDigitalInvoice(true); });
}

// The root, prompter and file dialogs are set again before every export, so later replacements on
// the window take effect.
void Features::exportDigitalInvoice(bool invoice)
{
    // The addresses live in the data root that start-up found.
    m_pintExporter->setDataRoot(m_window.dataRoot());
    m_pintExporter->setPrompter(m_window.prompter());
    m_pint->setPrompter(m_window.prompter());
    m_pint->setFileDialogs(&m_window.fileDialogs());
    // The invoice path exports the invoice window's form and period together with the slip
    // document. Both paths date the file today.
    if (invoice)
        m_pint->exportInvoice(m_invoice->form(), m_invoice->period(), m_window.document(), QDate::currentDate());
    else
        m_pint->exportSlip(m_window.document(), QDate::currentDate());
}

void Features::joinSlipPage()
{
    SlipPage* page = m_window.page();
    // Each closure asks the page at call time, so the note follows the page's current scale and
    // layout.
    RegistrationNotePage notePage;
    notePage.page = page;
    notePage.pixelsPerMm = [page] { return page->pixelsPerMm(); };
    notePage.px = [page](double mm) { return page->px(mm); };
    notePage.titleUnderlineRightMm = [page] { return page->titleUnderlineRightMm(); };
    notePage.supplierLine = [page](int index) { return page->fieldWidget(F::Text1, index); };
    // Not kept in a member. Features never refers to the label again.
    new RegistrationNoteLabel(m_window.document(), std::move(notePage));

    PickerListPage listPage;
    listPage.page = page;
    listPage.px = [page](double mm) { return page->px(mm); };
    listPage.productButton = [page](int line) -> const QWidget* { return page->productButton(line); };
    listPage.nameField = [page](int line) -> const QWidget* { return page->fieldWidget(F::TextHinmei, line); };
    listPage.focusField = [page](SlipField field, int line) { page->focusField(field, line); };
    m_productList = new ProductPickerList(m_products->picker(), std::move(listPage));
    // Suggestions are drawn from the in-memory list of saved slips.
    m_customers = new CustomerSuggestions(m_window.slipFiles().list(), m_window.widget());
    m_customerList = new CustomerPickerList(*m_customers, *page, m_window.prompter());
    connect(page, &SlipPage::productListRequested, this, [this](int line) {
        // The ▼ of another line while the list is open moves the list there; the same ▼ closes it.
        ProductPicker& picker = m_products->picker();
        // When the list is open on a different line, it is hidden first so that openProductList
        // treats the request as a fresh open there.
        if (picker.listVisible() && picker.targetLine() != line)
            picker.setListVisible(false);
        m_products->openProductList(line);
    });
    connect(page, &SlipPage::productSearchRequested, this, [this](int line) { m_products->searchProduct(line); });
    connect(page, &SlipPage::productNameLeft, this, [this](int line) { m_products->productNameLeft(line); });
    // A lines file dropped on the page is loaded through the export controller.
    connect(page, &SlipPage::linesFileDropped, this, [this](const QString& path) { m_exports->loadLinesFromFile(path); });
}

void Features::joinSettingsPanel()
{
    // Each feature hands the panel its own options, bound to its own group.
    SettingsPanel* panel = m_window.settingsPanel();
    ProgramSettings& settings = m_window.settings();
    ProductSettings& products = settings.products();
    // The qualified-invoice options go in frame 0. Receipt and exchange options share frame 1 as
    // appended rows.
    auto* qualifiedInvoice = new QualifiedInvoiceOptions(settings.compliance(), panel->frame(0));
    qualifiedInvoice->setFolderChooser([this](const QString& current) {
        return m_window.fileDialogs().folderName(QStringLiteral("PDFを保存するフォルダ"), current);
    });
    panel->setQualifiedInvoiceOptions(qualifiedInvoice);
    auto* receiptOptions = new ReceiptOptions(settings.receipt(), panel->frame(1));
    // Rows appear in the order added: receipt caption, then the send-data check with no caption,
    // then Add4.
    panel->addSlipOptionRow(receiptOptions->caption(), receiptOptions->comboTadashi());
    auto* exchangeOptions = new ExchangeOptions(settings.exchange(), panel->frame(1));
    panel->addSlipOptionRow(nullptr, exchangeOptions->checkSendData());
    panel->addSlipOptionRow(exchangeOptions->comboAdd4Caption(), exchangeOptions->comboAdd4());
    m_registerFrame = new ProductRegisterFrame(m_products->form(), products);
    panel->setProductRegister(m_registerFrame);
    connect(m_registerFrame, &ProductRegisterFrame::printRequested, this, &Features::printProductList);
    connect(m_registerFrame, &ProductRegisterFrame::csvExportRequested, this, [this] {
        // The CSV export is given the slip's current TextDay text.
        m_products->form().ExportProductCsv(m_window.document().text(F::TextDay), m_window.launcher());
    });
    // Check1 is read by the picker whenever it picks.
    connect(&products, &ProductSettings::changed, this,
            [this] { m_products->setOmitNumber(m_window.settings().products().check1() == 1); });
    // Opening the register shows its entries as the register holds them now.
    m_window.commands().then(Command::OpenProductRegister, [this](const CommandEvent&) { m_registerFrame->showEntries(); });
}

void Features::joinClosingPanel()
{
    TitledPanel* frame = m_window.closingPanel();
    m_periodPanel = new ClosingPeriodPanel(*m_invoice, m_window.settings().invoice(), frame->content());
    // A zero-margin layout lets the period panel fill the frame's content area.
    auto* periodLayout = new QVBoxLayout(frame->content());
    periodLayout->setContentsMargins(0, 0, 0, 0);
    periodLayout->addWidget(m_periodPanel);
    m_invoice->setSlipList(&m_window.slipFiles().list());
    m_invoice->setPrompter(m_window.prompter());
    // Every change in the invoice controller redraws the period panel.
    m_invoice->setChanged([this] { m_periodPanel->refresh(); });
    m_invoice->setHidePanel([frame] { frame->hide(); });
    // The captions of the two rate rows are copied from the slip's LabelQ at each show, so
    // captions changed since then are picked up. Focus then goes to the panel's list.
    m_invoice->setShowPanel([this, frame] {
        for (int r = 0; r < 2; ++r)
            m_periodPanel->setRowCaption(r, m_window.document().text(F::LabelQ, caption::ofRateRow(r)));
        frame->show();
        frame->raise();
        m_periodPanel->listGD()->setFocus();
    });
}

void Features::joinSupplierPanel()
{
    // The supplier-profile panel fills the frame PictureS, whose title band and close
    // button (picture button 31) it uses instead of its own.
    TitledPanel* frame = m_window.supplierPanel();
    m_profilePanel = new SupplierProfilePanel(m_window.document(), m_seal->state(), m_window.prompter(), QString(),
                                              frame->content());
    m_profilePanel->setObjectName(QStringLiteral("PictureSBody"));
    // The frame's own title band and close button are used instead of the panel's.
    m_profilePanel->setTitleBandShown(false);
    auto* profileLayout = new QVBoxLayout(frame->content());
    profileLayout->setContentsMargins(0, 0, 0, 0);
    profileLayout->addWidget(m_profilePanel);
    // The panel's closed signal hides the whole frame.
    connect(m_profilePanel, &SupplierProfilePanel::closed, frame, &QWidget::hide);
}

void Features::joinExchange()
{
    ExchangeController::WindowHooks hooks;
    // The field is focused, and for a line edit the cursor goes to the end without selecting.
    hooks.focusField = [this](SlipFieldRef r) {
        SlipPage* page = m_window.page();
        page->focusField(r);
        if (auto* edit = qobject_cast<QLineEdit*>(page->fieldWidget(r)))
            edit->end(false);
    };
    m_continuousNote = new ContinuousPrintNote(m_window.continuousPrintBar()->content());
    hooks.enterContinuousPrintMode = [this](const AddressGroup& group) {
        m_continuousNote->show(group);
        // The note shows the group, and the window enters continuous-print mode with the group's
        // cover text.
        m_window.enterContinuousPrintMode(ContinuousPrintNote::coverText(group));
    };
    // The address book of another version: the program ends the way closing its window ends
    // it, so the settings and side files are written (once) as at every other end. Queued, so
    // that the import's own handler (and a start-up step) runs to its end first.
    hooks.endProgram = [this] { QMetaObject::invokeMethod(m_window.widget(), &QWidget::close, Qt::QueuedConnection); };
    // A gift order replaces the slip: unsaved work is asked about first.
    hooks.mayStartNewSlip = [this] { return m_window.mayLeaveSlip(); };
    hooks.printSlip = [this](PrintSurface& surface) {
        // Uses the same seal and fonts as the toolbar's print.
        PrintSlip(surface, m_window.document(), m_window.settings().slip(), slipPrintOptions());
    };
    hooks.runPrintJob = [this](const ExchangeController::SlipRenderer& print, const ExchangeController::SlipRenderer& preview,
                               const QString& pdfName) {
        PrintCommandHooks printHooks = windowPrintHooks(FormPrt::shared(), m_window.fileDialogs());
        // The wrapped dialog is always shown the exchange's preview renderer, whatever renderer
        // the pipeline passes in.
        printHooks.showPrintDialog = [dialog = printHooks.showPrintDialog, preview](const PrintRenderer&) {
            return dialog(preview);
        };
        // Only a Printed outcome counts as success for the exchange. Any other outcome gives
        // false.
        return runPrintCommand(applicationPrinter(), print, pdfName, printHooks, m_window.prompter()) ==
               PrintCommandOutcome::Printed;
    };
    m_exchange->setWindowHooks(std::move(hooks));
    // A gift order's announced total is checked when the window is next activated.
    m_giftCheck = new GiftTotalCheck(m_window.widget(), *m_exchange, m_window.document(), m_window.prompter(), this);
}

void Features::joinSeal()
{
    // Every change of the seal places the seal box and the supplier lines again.
    SlipPage* page = m_window.page();
    // Each placement reads the seal state afresh: picture, natural size and the slip-page
    // position.
    const auto place = [this, page] {
        const SealState& state = m_seal->state();
        page->placeSeal(state.picture(), state.naturalSize(), placeSlipPageSeal(state));
    };
    // Uses the page as context object, so the connection ends when the page is destroyed.
    connect(&m_seal->state(), &SealState::changed, page, place);
    // Called once now, so the page starts with the current seal before any change arrives.
    place();
    connect(page, &SlipPage::sealReleased, this, [this](const QPoint& globalPos) {
        // A release over the page opens the seal menu only while a seal is shown.
        if (!m_seal->state().shown())
            return;
        m_window.hideHighlight();
        m_seal->openMenu(globalPos);
    });
    // Opening a slip brings the seal of its supplier.
    m_window.slipFiles().setLoadSeal([this] { loadSeal(); });
}

void Features::loadSeal()
{
    // The seal is looked up by the supplier name in Text1 index 8.
    m_seal->load(m_window.document().text(F::Text1, 8));
}

SlipPrintOptions Features::slipPrintOptions() const
{
    SlipPrintOptions options;
    options.seal = m_seal->stamp();
    // The font switch applies only while the font marker has switched the screen fonts. Otherwise
    // the print fonts stay as they are.
    if (m_window.screenFontsSwitched())
        options.fonts.applyFontMarker();
    return options;
}

void Features::addSteps()
{
    StartupStepList& steps = m_window.startupSteps();
    // At each start the receipt's ComboTadashi is reset to index 0.
    steps.add(StartupStep::ReceiptDefaults, [this](StartupContext&) { m_window.settings().receipt().setComboTadashi(0); });
    m_exchange->contributeStartupSteps(steps);
    plugComplianceSettingsRead(steps, m_window.settings().compliance());
    // The register list and the picker list read the register once start-up prepared it.
    steps.add(StartupStep::RefreshProductLists, [this](StartupContext& ctx) {
        // The register folder comes from the data root start-up found. Check1 equal to 1 turns on
        // omit-number, the same rule as the settings handler.
        m_products->setRegisterFolder(productRegisterFolder(ctx.dataRoot));
        m_products->setOmitNumber(m_window.settings().products().check1() == 1);
        m_registerFrame->showEntries();
    });
    ShutdownStepList& shutdown = m_window.shutdownSteps();
    // At shutdown the default seal is written back.
    shutdown.add(ShutdownStep::SaveDefaultSeal, [this](StartupContext&) { m_seal->writeBackDefault(); });
    plugComplianceSettingsWrite(shutdown, m_window.settings().compliance(), m_window.prompter());
}

void Features::setLauncher(Launcher* launcher)
{
    m_exports->setLauncher(launcher);
    m_exchange->setLauncher(launcher);
}

void Features::supplierProfileClicked(int i)
{
    const QString root = m_window.dataRoot();
    // If the profile panel is unavailable for the program folder and data root, the user is asked.
    // Yes opens the maker's home page, and the panel stays closed either way.
    if (!SupplierProfilePanel::profilePanelAvailable(m_window.programFolderPath(), root)) {
        if (m_window.prompter()->ask(SupplierProfilePanel::refusalPrompt()) == PromptAnswer::Yes)
            m_window.launcher()->openWithAssociatedProgram(makerHomePage());
        return;
    }
    TitledPanel* frame = m_window.supplierPanel();
    frame->setTitle(supplierPanelTitle());
    m_profilePanel->setDataRoot(root);
    // Right edge at CommandS(1)'s right edge, top at its top.
    const QWidget* anchor = m_window.page()->commandS(1);
    const QPoint topRight = anchor->mapTo(m_window.desk(), QPoint(anchor->width(), 0));
    // Puts the frame's right edge on the anchor's. For example, an anchor right edge at x 500 and
    // a frame 300 wide move the frame to x 200.
    frame->move(topRight.x() - frame->width(), topRight.y());
    frame->show();
    frame->raise();
    // The frame is shown and positioned before open(i), so the panel opens in place with the root
    // set just above.
    m_profilePanel->open(i);
}

void Features::printProductList(int firstVisible)
{
    ProductRegisterForm& form = m_products->form();
    const std::optional<ProductListScope> scope = form.askPrintScope(firstVisible);
    if (!scope)
        return;
    // The list goes to the current printer without the print dialog.
    PrintCommandHooks hooks = windowPrintHooks(FormPrt::shared(), m_window.fileDialogs());
    hooks.showPrintDialog = [](const PrintRenderer&) { return QStringLiteral("0"); };
    runPrintCommand(applicationPrinter(),
                    form.listPrintRenderer(*scope, slipPrintOptions().fonts.comboDenpyou.face),
                    QStringLiteral("登録商品リスト"), hooks, m_window.prompter());
}

QString Features::missingSlipNumberQuestion()
{
    return QStringLiteral("伝票番号がありません。このまま印刷しますか？");
}

void Features::printSlip()
{
    // A slip without a number prints as 00000000 and is filed under it: said before the print
    // dialog. いいえ goes back to the number box.
    if (doubleValue(m_window.document().text(F::TextUserNo)) < 1 && m_window.prompter()) {
        const Prompt question{missingSlipNumberQuestion(), mainCaption(), PromptButtons::YesNo, PromptIcon::Question,
                              PromptAnswer::Yes};
        if (m_window.prompter()->ask(question) != PromptAnswer::Yes) {
            m_window.page()->focusField(F::TextUserNo);
            return;
        }
    }
    // The options are taken once here, so the seal and fonts are fixed for the whole print run.
    const SlipPrintOptions options = slipPrintOptions();
    runSlipPrintCommand(applicationPrinter(), m_window.slipFiles(), m_window.settings().slip(),
                        m_window.settings().compliance(), options,
                        windowPrintHooks(FormPrt::shared(), m_window.fileDialogs()), m_window.prompter());
}

} // namespace ksrapo
