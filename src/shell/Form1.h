#pragma once
// The main window: the toolbar strip PictureV(0), the slip page Picture1 on its desk with
// the scroll bar VScroll1, and the panels that lie over the page (open panel Picture2,
// settings panel PictureOption, closing-period panel PictureGD(0), supplier-profile panel
// PictureS, continuous-print bar PictureComR(0)).
//
// The window is a shell: the program makes it, then the features (Features) for it, which
// reach it through its face (WindowFace). The window's own code lies in three files: Form1.cpp
// (the dispatcher, the keys, the geometry), Form1Panels.cpp (the panels over the page) and
// Form1Session.cpp (its start-up and shutdown steps, the settings written when they change).
//
// Every picture-button release goes through dispatch(); every key of the window passes
// WindowKeys() first and then reaches the focused field as usual. The geometry follows
// LayoutForSlipSize (model side in SlipDocument, window side in SlipPage), ArrangeWindow,
// PlacePage and ArrangeSettingsPanel.
#include "platform/Commands.h"
#include "settings/SideFiles.h"
#include "startup/Startup.h"
#include "settings/ProgramSettings.h"
#include "shell/WindowFace.h"

#include <QDate>
#include <QHash>
#include <QMainWindow>
#include <functional>
#include <future>
#include <memory>
#include <vector>

class QLabel;
class QMenu;
class QShowEvent;
class QScrollBar;
class QTimer;
class QWidget;

namespace ksrapo {

class ClosingPeriodPanel;
class CompanionChannel;
class CustomerPickerList;
class CustomerSuggestions;
struct AddressGroup;
class ExchangeController;
class Features;
class FileDialogs;
class HighlightMask;
class Launcher;
class ProductsController;
class ProductPickerList;
class OpenPanel;
class PictureButton;
class Prompter;
class SealState;
class SettingsPanel;
class SlipDocument;
class SlipFiles;
class SlipPage;
class SupplierProfilePanel;
struct SettingsBinding;
struct SlipPrintOptions;
class TitledPanel;
class Toolbar;
class UnsavedSlip;

class Form1 : public QMainWindow, public WindowFace {
    Q_OBJECT
public:
    // The design size of the window and the height of the toolbar strip, in twips.
    static constexpr int kDesignWidthTwips = 14970;
    static constexpr int kDesignHeightTwips = 9720;
    static constexpr int kToolbarHeightTwips = 1455;
    // Below this size the window is not re-arranged.
    static constexpr int kMinArrangeWidthTwips = 10590;
    static constexpr int kMinArrangeHeightTwips = 6300;
    // The scroll bar starts this far down (millimetres); one wheel notch scrolls 30 mm.
    static constexpr double kScrollTopMm = 25.4;
    static constexpr int kWheelStepMm = 30;

    // The window binds to context.slip (made here when the context has none). It has no
    // features until they are made for it (Features).
    explicit Form1(StartupContext& context, QWidget* parent = nullptr);
    ~Form1() override;

    // Runs start-up with the window's and the features' steps, then places the window in the
    // middle of the screen. The caller shows the window afterwards (showAsSaved()).
    void runStartup();
    // Shows the window in the state the settings file kept (maximised or normal).
    void showAsSaved();
    // Starts the removal of interrupted writes that the shown window has queued, when it has not
    // started yet, and waits until it is done (at once when none is queued or under way).
    void waitForRemovalOfInterruptedWrites();
    // The steps of start-up and shutdown: the window's own, and those the features contribute.
    StartupStepList& startupSteps() override { return m_startupSteps; }
    ShutdownStepList& shutdownSteps() override { return m_shutdownSteps; }
    // The shutdown of closing (the settings file written), run once whatever asks for it:
    // closing the window, a termination signal, the end of the desktop session. A changed
    // slip's draft is written now and kept for the next start. Later calls do nothing.
    void shutDown();
    // A request to end from outside that nobody can answer (a termination signal): the window
    // closes without the question about unsaved work; the draft keeps the slip.
    void endFromOutside();
    // The end of the desktop session. With mayAsk the question about unsaved work is asked
    // first; false means the user chose to stay (the session manager is told to cancel).
    bool endSession(bool mayAsk);

    // ---- Unsaved work ---------------------------------------------------------------------
    // Whether the slip is changed, and its draft.
    UnsavedSlip& unsavedSlip() { return *m_unsaved; }
    // Before the slip is replaced or the program ends: asks about a changed slip (はい saves as
    // 保存 does, its question included; いいえ gives the changes up; キャンセル stays). True
    // when the caller may go on. The selected entry of the saved-slip list stays selected.
    bool mayLeaveSlip() override;

    // ---- Settings written when they change --------------------------------------------------
    // The settings file and its side files as shutdown writes them, now.
    void writeSettingsNow();
    // The timer that writes them after an option change (single shot), for checks.
    const QTimer* settingsTimer() const { return m_settingsTimer; }

    QWidget* widget() override { return this; }
    StartupContext& context() override { return m_context; }
    SlipDocument& document() override { return *m_doc; }
    ProgramSettings& settings() override { return m_settings; }
    Prompter* prompter() const override { return m_prompter; }
    // The file dialogs of the window's commands (Qt's own unless a test or script set others).
    FileDialogs& fileDialogs() override;
    void setFileDialogs(FileDialogs* dialogs) { m_fileDialogs = dialogs; }
    SlipFiles& slipFiles() override { return *m_files; }
    // The seal of the supplier block (the features').
    SealState& seal();
    // The data root of the run (found by start-up; located on demand before it ran).
    QString dataRoot() const override;
    bool screenFontsSwitched() const override { return m_screenFonts.switched(); }

    // Widgets.
    QLabel* versionLabel() const;
    QWidget* toolbarStrip() const;
    Toolbar* toolbar() const { return m_toolbar; }
    SlipPage* page() const override { return m_page; }
    QScrollBar* vscroll() const { return m_vscroll; }
    QWidget* desk() const override { return m_desk; }
    OpenPanel* openPanel() const { return m_openPanel; }
    SettingsPanel* settingsPanel() const override { return m_settingsPanel; }
    // The features joined to the window, and what of them the window shows.
    Features& features() { return *m_features; }
    ProductsController& products();
    ProductPickerList* productList() const;  // File2 on the slip page
    // The known customers offered under Text1(3) while it is typed in.
    CustomerPickerList* customerList() const;
    CustomerSuggestions& customerSuggestions();
    TitledPanel* closingPanel() const override { return m_closingPanel; }
    ClosingPeriodPanel* closingPeriodPanel() const;
    TitledPanel* supplierPanel() const override { return m_supplierPanel; }  // PictureS, the frame
    SupplierProfilePanel* supplierProfilePanel() const;            // its list, name and buttons
    QMenu* sealMenu() const;  // "はんこメニュー"
    TitledPanel* continuousPrintBar() const override { return m_continuousBar; }
    // The picture button Image1(index) wherever it lies (nullptr for the open panel's,
    // which that panel draws itself, and for indexes that do not exist).
    PictureButton* pictureButton(int index) const;

    // Pixels for twips and millimetres on this window's screen.
    int twipsToPixels(int twips) const;
    int mmToPixels(double mm) const;

    // Today's date for the date commands (tests fix it; the window uses the clock).
    void setToday(std::function<QDate()> today);
    QDate today() const;

    // ---- Commands ------------------------------------------------------------------------
    // The dispatcher: the release of picture button `index` with mouse button code b (1 left,
    // 2 right, 4 middle) and shift state s (1 Shift, 2 Ctrl, 4 Alt) runs its command.
    void dispatch(int index, int mouseButton, int shift);
    // A command: the window's own part, then what a feature registered for it.
    void run(Command command, const CommandEvent& event = {});
    // What the features registered (their commands and window keys).
    CommandRegistry& commands() override { return m_commands; }
    // Programs and associated files are started through this (the application's launcher
    // unless a test set another).
    void setLauncher(Launcher* launcher);
    Launcher* launcher() const override { return m_launcher; }
    // Keys of the window (Windows key codes; only the plain Shift state 1 counts):
    // Shift+F12, Shift+F11, Shift+F9, Shift+F7. (Ctrl+N, Ctrl+O, Ctrl+S and Ctrl+P run their
    // toolbar command through dispatch() before any field sees them; see Toolbar.)
    void WindowKeys(int keyCode, int shift);
    // A companion text received over the window's channel ("123_1"): the key it names, as if
    // pressed in this window. The request of a second copy of the program
    // (SingleInstance::showWindowRequest) brings the window forward. Anything else does nothing.
    void ReceiveCompanionText(const QString& text);
    // Whether a companion text may run now: not while a question (a modal dialog) is open,
    // except the request of a second copy to show the window.
    bool mayReceiveCompanionText(const QString& text) const;
    // Shows the window when hidden, restores it when minimised, raises and activates it (and
    // the dialog open over it).
    void bringForward();
    // Activates the window again when a command's dialogs left no window of the program active.
    void takeActivationBack();
    // The channel whose companion texts this window handles, from start-up (the message
    // hook step) until shutdown.
    void connectCompanionChannel(CompanionChannel* channel) { m_channel = channel; }
    ExchangeController& exchange();
    // Continuous-print mode: the bar over the toolbar with 連続印刷開始, the customer block
    // hidden under its cover; it lasts for the rest of the run.
    void enterContinuousPrintMode(const QString& coverText) override;
    bool inContinuousPrintMode() const { return m_continuousMode; }
    QLabel* continuousPrintNote() const;  // the exchange's note on the bar
    // A wheel turn with distance d (positive away from the user): 30 mm per turn, only in the
    // 28-line layout.
    void MouseWheel(int delta);
    // A click on OptionEx(i): the layout, then the focus goes to TextDay.
    void layoutOptionClicked(int layout);
    // A click on CommandS(i): the supplier-profile panel (i = 0 save, 1 recall).
    void supplierProfileClicked(int i);
    // LoadSeal for the supplier name Text1(8) (the features' seal).
    void loadSeal();
    // What the print command prints with: the seal as the slip page shows it, the fonts.
    SlipPrintOptions slipPrintOptions() const;

    // Highlight masks.
    void HighlightButton(int index);
    void highlightSupplierButton(int i);
    void hideHighlight() override;
    int highlightIndex() const { return m_highlight; }
    HighlightMask* mask(int k) const { return m_masks.value(k, nullptr); }

    // Geometry.
    void ArrangeWindow();
    void PlacePage();
    void ArrangeSettingsPanel();
    void showSettingsPanel();
    void hideSettingsPanel();
    // ApplyRuledLineColour on the slip page, from the settings.
    void applyRuledLineColour();
    // ComboDenpyou's list from the fixed titles and TextDenName (the text stays).
    void rebuildSlipTitleList();

    // The manual and the maker's home page.
    static QString homePageAddress();
    QString manualPath() const;
    // The program folder of the run (start-up's, or the running program's).
    QString programFolderPath() const override;

    void hideOpenPanel() override;
    void centreClosingPanel() override;
    void featuresJoined(Features* features) override { m_features = features; }

protected:
    // Closing asks about a changed slip (キャンセル keeps the window open), then runs the
    // shutdown and ends the program.
    void closeEvent(QCloseEvent* event) override;
    // A change of the window state (maximised, normal) is an option of the settings file.
    void changeEvent(QEvent* event) override;
    // Once shown after start-up, the window removes what interrupted writes left behind.
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window's own steps of start-up and shutdown.
    void contributeWindowSteps();
    SettingsBinding settingsBinding();
    // This PC's own temporary files of interrupted writes, from every folder the program
    // writes into (removeInterruptedWrites), once the window shows.
    void removeInterruptedWrites();
    void queueRemovalOfInterruptedWrites();
    void centreOnScreen();
    void buildPanels();
    void connectPage();
    void showOpenPanel();
    void ensureFieldVisible(QWidget* field);
    // The register list File1 of the settings panel (its area until the register fills it).
    void focusProductRegisterList();
    void setScrollValue(int value);
    void nextSlipNo(int shift);
    void openSelectedSlip();

    // Options written soon after they change (the timer and what starts it).
    void watchSettingChanges();
    // An option kept in the settings file changed: the file is written within the timer's
    // interval (the first change starts the timer; nothing is written on the keystroke).
    void settingsChangeSeen();
    void offerLeftDraft();
    void chooseRuledLineColour();  // CommandCol

    StartupContext& m_context;
    std::unique_ptr<SlipDocument> m_ownDoc;
    SlipDocument* m_doc = nullptr;
    ProgramSettings m_settings;
    // The key press last seen on a widget inside the window, on its way up to the window.
    struct KeyOnItsWay {
        const QEvent* event = nullptr;
        quint64 timestamp = 0;
    };
    KeyOnItsWay m_keyOnItsWay;
    std::unique_ptr<Prompter> m_ownPrompter;
    Prompter* m_prompter = nullptr;
    std::unique_ptr<FileDialogs> m_ownFileDialogs;
    FileDialogs* m_fileDialogs = nullptr;
    SlipFiles* m_files = nullptr;
    Launcher* m_launcher = nullptr;
    CommandRegistry m_commands;
    Features* m_features = nullptr;
    std::function<QDate()> m_today;
    StartupStepList m_startupSteps;
    ShutdownStepList m_shutdownSteps;

    QWidget* m_desk = nullptr;  // the window's client area
    Toolbar* m_toolbar = nullptr;
    SlipPage* m_page = nullptr;
    QScrollBar* m_vscroll = nullptr;
    OpenPanel* m_openPanel = nullptr;
    SettingsPanel* m_settingsPanel = nullptr;
    TitledPanel* m_closingPanel = nullptr;
    TitledPanel* m_supplierPanel = nullptr;
    TitledPanel* m_continuousBar = nullptr;
    bool m_continuousMode = false;
    CompanionChannel* m_channel = nullptr;
    QHash<int, HighlightMask*> m_masks;
    int m_highlight = 0;
    bool m_shutDown = false;
    UnsavedSlip* m_unsaved = nullptr;
    bool m_endWithoutAsking = false;  // the end was asked about already, or nobody can answer
    QTimer* m_settingsTimer = nullptr;
    bool m_watchSettings = false;     // from the end of start-up on
    bool m_sweepQueued = false;       // the removal of interrupted writes, once
    std::future<void> m_sweep;        // that removal, on a thread of its own (waited for at the end)
    QTimer* m_sweepTimer = nullptr;   // starts that removal a few seconds after the window shows
    ScreenFonts m_screenFonts;
};

} // namespace ksrapo
