#include "shell/Form1.h"

#include "common/Folders.h"
#include "platform/CompanionChannel.h"
#include "platform/Fonts.h"
#include "platform/Launcher.h"
#include "platform/Prompter.h"
#include "platform/SingleInstance.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/QtFileDialogs.h"
#include "platform/ui/QtPrompter.h"
#include "printing/RuledLineColour.h"
#include "printing/Seal.h"
#include "printing/ui/SlipSeal.h"
#include "exchange/ui/ExchangeWindowParts.h"
#include "printing/SlipPrint.h"
#include "printing/ui/FormCol.h"
#include "shell/Features.h"
#include "shell/KeyCodes.h"
#include "shell/SettingsPanel.h"
#include "shell/SlipDesk.h"
#include "shell/SlipPage.h"
#include "shell/TitledPanel.h"
#include "shell/Toolbar.h"
#include "slip/EntryRules.h"
#include "slip/SlipDocument.h"
#include "slip/SlipGlossary.h"
#include "slipfiles/SlipFiles.h"
#include "slipfiles/UnsavedSlip.h"
#include "slipfiles/ui/OpenPanel.h"
#include "settings/SettingsFile.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>
#include <QScrollBar>
#include <cmath>

namespace ksrapo {

using F = SlipField;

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
    m_launcher = &applicationLauncher();

    auto* desk = new SlipDesk(this);
    m_desk = desk;
    setCentralWidget(desk);

    m_toolbar = new Toolbar(*m_doc, m_settings.slip(), desk);
    m_page = new SlipPage(*m_doc, desk);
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
    connect(&m_settings, &ProgramSettings::changed, this, &Form1::applyRuledLineColour);
    applyRuledLineColour();
    // The settings reader and the closing of the settings panel rebuild the title list.
    m_context.slipTitlesChanged = [this](const QStringList& titles) { m_page->setSlipTitles(titles); };

    watchSettingChanges();
    contributeWindowSteps();

    // The window sees every key first (WindowKeys), then the focused field gets it.
    qApp->installEventFilter(this);

    resize(twipsToPixels(kDesignWidthTwips), twipsToPixels(kDesignHeightTwips));
}

Form1::~Form1()
{
    qApp->removeEventFilter(this);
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

bool Form1::mayReceiveCompanionText(const QString& text) const
{
    // A request for the window only raises it (and the question in front of it).
    if (text.left(text.indexOf(QChar(0))) == SingleInstance::showWindowRequest())
        return true;
    // A companion's command may ask questions of its own: while one is open (a message, the
    // print dialog, a file dialog) it waits, so that questions never pile up over each other.
    return QApplication::activeModalWidget() == nullptr;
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

ProductsController& Form1::products()
{
    return m_features->products();
}

ProductPickerList* Form1::productList() const
{
    return m_features->productList();
}

CustomerPickerList* Form1::customerList() const
{
    return m_features->customerList();
}

CustomerSuggestions& Form1::customerSuggestions()
{
    return m_features->customerSuggestions();
}

ClosingPeriodPanel* Form1::closingPeriodPanel() const
{
    return m_features->closingPeriodPanel();
}

SupplierProfilePanel* Form1::supplierProfilePanel() const
{
    return m_features->supplierProfilePanel();
}

ExchangeController& Form1::exchange()
{
    return m_features->exchange();
}

SealState& Form1::seal()
{
    return m_features->seal().state();
}

QMenu* Form1::sealMenu() const
{
    return m_features->seal().menu();
}

QLabel* Form1::continuousPrintNote() const
{
    return m_features->continuousPrintNote()->label();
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
    const RuledLineScreenColours colours = ApplyRuledLineColour(m_settings.slip());
    m_page->setRuledLineColours(colours.band, colours.rule, m_settings.slip().lineColour(), colours.headingText);
}

void Form1::rebuildSlipTitleList()
{
    RebuildSlipTitleList(m_context, m_settings.slip());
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
        showSettingsPanel();
        focusProductRegisterList();
        return;
    case Command::CloseSettingsPanel:
        m_commands.run(command, event);
        // Empty lines leave the extra titles, then the title list is built again.
        settingsPanelClosedTitles(m_context, m_settings.slip());
        hideSettingsPanel();
        // What was set on the panel is kept at once.
        writeSettingsNow();
        return;
    case Command::ShowOpenPanel:
        m_files->readListForOpening();
        showOpenPanel();
        m_files->addSearchNamesWhenRead();
        break;
    case Command::HideOpenPanel:
        hideOpenPanel();
        break;
    case Command::DeleteSlip:
        m_files->deleteSelected();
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
    case Command::HideClosingPanel:
        m_closingPanel->hide();
        break;
    case Command::HideSupplierPanel:
        m_supplierPanel->hide();
        break;
    case Command::PrintSlip:
        m_commands.run(command, event);
        // The print's dialogs (the printer, the PDF file and the question whether to replace
        // it) can close without handing the activation back: the keys (Ctrl+O …) must reach
        // this window at once, not after a click.
        takeActivationBack();
        return;
    default:
        break;
    }
    m_commands.run(command, event);
}

void Form1::takeActivationBack()
{
    if (m_shutDown || !isVisible() || QApplication::activeModalWidget() || QApplication::activeWindow() == this)
        return;
    raise();
    activateWindow();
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
    m_features->supplierProfileClicked(i);
}

// ---- Seal ----------------------------------------------------------------------------------------

void Form1::loadSeal()
{
    if (m_features)
        m_features->loadSeal();
}

// ---- Keys of the window ----------------------------------------------------------------------------

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // Only the first delivery of a key (to the focused widget of this window) counts;
        // the key then goes on to that widget whatever happens here. A key that no widget
        // took goes up to the window: the same key, not one pressed without a focus widget,
        // even when a message in between left the window without one (Shift+F12's message
        // would come twice).
        auto* w = qobject_cast<QWidget*>(watched);
        auto* k = static_cast<QKeyEvent*>(event);
        bool goingUp = false;
        if (w && w->window() == this) {
            goingUp = w == this && m_keyOnItsWay.event == event && m_keyOnItsWay.timestamp == k->timestamp();
            m_keyOnItsWay = w == this ? KeyOnItsWay{} : KeyOnItsWay{event, k->timestamp()};
        }
        QWidget* focus = QApplication::focusWidget();
        if (w && w->window() == this && (w == focus || (!focus && w == this && !goingUp))) {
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
    return m_features ? m_features->slipPrintOptions() : SlipPrintOptions{};
}

void Form1::setLauncher(Launcher* launcher)
{
    m_launcher = launcher;
    if (m_features)
        m_features->setLauncher(launcher);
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
    if (ChooseRuledLineColour(m_settings.slip(), FormCol::runner(this)))
        applyRuledLineColour();
}


} // namespace ksrapo
