#include "shell/Form1.h"

#include "common/Folders.h"
#include "platform/CompanionChannel.h"
#include "platform/Prompter.h"
#include "printing/ui/SlipSeal.h"
#include "shell/Features.h"
#include "shell/SettingsPanel.h"
#include "shell/SlipPage.h"
#include "shell/TitledPanel.h"
#include "slip/SlipDocument.h"
#include "slip/SlipGlossary.h"
#include "slipfiles/SlipFiles.h"
#include "slipfiles/UnsavedSlip.h"
#include "slipfiles/ui/OpenPanel.h"
#include "settings/SettingsFile.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

// The window's session: its start-up and shutdown steps, the settings written when they
// change, the question before unsaved work is left, and the ends of the program.

namespace ksrapo {

using F = SlipField;

namespace {

// An option change is written into the settings file at most this long afterwards.
constexpr int kSettingsWriteDelayMs = 1500;
// The removal of interrupted writes starts this long after the window shows.
constexpr int kInterruptedWritesDelayMs = 3000;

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

} // namespace

void Form1::watchSettingChanges()
{
    // Options are written into the settings file soon after they change, so that a crash keeps
    // them; the timer only starts on a change, the file is written when it runs out.
    m_settingsTimer = new QTimer(this);
    m_settingsTimer->setSingleShot(true);
    m_settingsTimer->setInterval(kSettingsWriteDelayMs);
    connect(m_settingsTimer, &QTimer::timeout, this, &Form1::writeSettingsNow);
    connect(&m_settings, &ProgramSettings::changed, this, &Form1::settingsChangeSeen);
    connect(m_doc, &SlipDocument::changed, this, [this](SlipField f, int index) {
        if (isSettingsField(f, index))
            settingsChangeSeen();
    });
}

// ---- Start-up and shutdown ------------------------------------------------------------------------

void Form1::contributeWindowSteps()
{
    StartupStepList& steps = m_startupSteps;
    // Companion texts reach the window from here on until shutdown.
    steps.add(StartupStep::InstallMessageHook, [this](StartupContext&) {
        if (m_channel) {
            m_channel->setHandler([this](const QString& text) { ReceiveCompanionText(text); });
            m_channel->setReadyCheck([this](const QString& text) { return mayReceiveCompanionText(text); });
        }
    });
    steps.add(StartupStep::ApplyDateAndRates, [this](StartupContext&) {
        m_page->commanddZei()->setToolTip(SlipDocument::commanddZeiToolTip());
    });
    steps.add(StartupStep::PreparePanelsAndLists, [this](StartupContext&) {
        m_settingsPanel->move(0, 0);
        m_openPanel->move(0, 0);
        m_continuousBar->move(0, 0);
        m_page->continuousPrintCover()->move(0, 0);
    });
    steps.add(StartupStep::PointFileLists,
              [this](StartupContext& ctx) { m_files->pointAtFolder(slipFilesFolder(ctx.dataRoot)); });
    steps.add(StartupStep::FillSlipTitles, [this](StartupContext& ctx) {
        m_page->setSlipTitles(ctx.slipTitles);
        if (!ctx.slipTitles.isEmpty())
            m_doc->setText(F::ComboDenpyou, ctx.slipTitles.first());
    });
    steps.add(StartupStep::ApplyRuledLineColour, [this](StartupContext&) { applyRuledLineColour(); });
    steps.add(StartupStep::SlipDefaults, [this](StartupContext&) { m_doc->setRoundingMode(tax::Rounding::Down); });
    steps.add(StartupStep::SelectDefaultLayout,
              [this](StartupContext&) { layoutOptionClicked(SlipDocument::HalfSheet7); });
    steps.add(StartupStep::ShowVersion, [this](StartupContext& ctx) { versionLabel()->setText(ctx.versionLabel); });
    // The settings file, the label file and the font marker.
    plugSettingsSteps(steps, settingsBinding(), &m_screenFonts);
    steps.add(StartupStep::PlaceSlipPage, [this](StartupContext&) { PlacePage(); });
    // The slip as start-up made it is the clean state, before any companion's take-over; a
    // draft that a run left behind is offered here, so that a take-over after it asks about it.
    steps.add(StartupStep::OfferLeftDraft, [this](StartupContext& ctx) {
        m_unsaved->setDraftPath(UnsavedSlip::draftPathIn(ctx.dataFolder));
        m_unsaved->markClean();
        offerLeftDraft();
    });

    m_shutdownSteps.add(ShutdownStep::RemoveMessageHook, [this](StartupContext&) {
        if (m_channel) {
            m_channel->setHandler({});
            m_channel->setReadyCheck({});
        }
    });
    plugSettingsShutdown(m_shutdownSteps, settingsBinding());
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
        return !m_features || m_features->seal().load(m_doc->text(F::Text1, 8));
    };
    return binding;
}

void Form1::runStartup()
{
    m_context.run(m_startupSteps);
    if (m_screenFonts.switched())
        m_page->applyFontMarker();
    // The focus starts in the slip date, with the page at its top.
    m_page->focusField(F::TextDay);
    ArrangeWindow();
    centreOnScreen();
    // What start-up itself set is no change to write back.
    m_settingsTimer->stop();
    m_watchSettings = true;
    if (isVisible())
        queueRemovalOfInterruptedWrites();
}

void Form1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_watchSettings)
        queueRemovalOfInterruptedWrites();
}

void Form1::queueRemovalOfInterruptedWrites()
{
    // Not on the way to the window's start: a few seconds after it shows, once per run, when
    // the slip list's own reading of the folder is long done (on 2 cores the two would share
    // them). The files it takes are an hour old at least; a window closed before goes without.
    if (m_sweepQueued)
        return;
    m_sweepQueued = true;
    m_sweepTimer = new QTimer(this);
    m_sweepTimer->setSingleShot(true);
    connect(m_sweepTimer, &QTimer::timeout, this, &Form1::removeInterruptedWrites);
    m_sweepTimer->start(kInterruptedWritesDelayMs);
}

void Form1::removeInterruptedWrites()
{
    // Temporary files of a write that a kill or a power cut interrupted would stay for good:
    // this PC's own go, from every folder the program writes into, the folder of the PDF
    // archive (known once the settings are read) included.
    QStringList folders = foldersWrittenInto(m_context.programFolder, m_context.dataFolder, m_context.dataRoot,
                                             desktopFolder());
    folders.append(m_settings.compliance().archiveFolder());
    // On a thread of its own: the slip folder of ten years' slips on a network share takes a
    // listing of many round trips, which the window's thread does not wait for. A write going
    // on meanwhile is safe: its temporary file is new and locked.
    m_sweep = std::async(std::launch::async, [folders] { ksrapo::removeInterruptedWrites(folders); });
}

void Form1::waitForRemovalOfInterruptedWrites()
{
    if (m_sweepTimer && m_sweepTimer->isActive()) {
        m_sweepTimer->stop();
        removeInterruptedWrites();
    }
    if (m_sweep.valid())
        m_sweep.wait();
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
    m_context.shutdown(m_shutdownSteps, kFirstOptionWrite);
}

void Form1::showAsSaved()
{
    if (windowStateToRestore(m_settings.slip().windowState()) == Qt::WindowMaximized)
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
    m_settings.slip().setWindowState(windowStateSetting(windowState()));
    m_context.shutdown(m_shutdownSteps);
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

} // namespace ksrapo
