#pragma once
// The main window as the features see it: what they are handed (the slip, the options, the
// prompter, the command registry, the lists of start-up and shutdown steps, the page and the
// frames of the panels they fill) and the few things they ask of it. Form1 is this face; the
// features never see more of the window, so that they sit below it.
#include "startup/Startup.h"

#include <QString>

class QWidget;

namespace ksrapo {

class CommandRegistry;
class Features;
class FileDialogs;
class Launcher;
class ProgramSettings;
class Prompter;
class SettingsPanel;
class SlipDocument;
class SlipFiles;
class SlipPage;
class TitledPanel;

class WindowFace {
public:
    virtual ~WindowFace() = default;

    // The window itself: the parent of the features' own windows and menus.
    virtual QWidget* widget() = 0;
    virtual StartupContext& context() = 0;
    virtual SlipDocument& document() = 0;
    virtual ProgramSettings& settings() = 0;
    virtual Prompter* prompter() const = 0;
    virtual FileDialogs& fileDialogs() = 0;
    virtual Launcher* launcher() const = 0;
    virtual CommandRegistry& commands() = 0;
    virtual SlipFiles& slipFiles() = 0;
    // The steps the features contribute, each at its place in kStartupOrder / kShutdownOrder.
    virtual StartupStepList& startupSteps() = 0;
    virtual ShutdownStepList& shutdownSteps() = 0;
    virtual QString dataRoot() const = 0;
    virtual QString programFolderPath() const = 0;
    // The question about unsaved work before the slip is replaced; true when the caller may go on.
    virtual bool mayLeaveSlip() = 0;
    // Whether the font marker switched the screen fonts (the print follows them).
    virtual bool screenFontsSwitched() const = 0;

    // The page, the desk and the frames of the panels the features fill.
    virtual SlipPage* page() const = 0;
    virtual QWidget* desk() const = 0;
    virtual SettingsPanel* settingsPanel() const = 0;
    virtual TitledPanel* closingPanel() const = 0;
    virtual TitledPanel* supplierPanel() const = 0;
    virtual TitledPanel* continuousPrintBar() const = 0;

    virtual void hideHighlight() = 0;
    virtual void hideOpenPanel() = 0;
    virtual void centreClosingPanel() = 0;
    // Continuous-print mode for the rest of the run: the settings and open panels go, the
    // customer block lies under a cover with coverText, the bar shows over the toolbar.
    virtual void enterContinuousPrintMode(const QString& coverText) = 0;

    // The features made for this window (nullptr once they are gone); its accessors hand out
    // what they show.
    virtual void featuresJoined(Features* features) = 0;
};

} // namespace ksrapo
