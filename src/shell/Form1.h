#pragma once
// The main window. For now it carries the toolbar strip with the version label; the slip
// page, the toolbar buttons and the panels are built into it by their own parts.
#include "shell/Startup.h"

#include <QMainWindow>

class QLabel;
class QWidget;

namespace ksrapo {

class Form1 : public QMainWindow {
    Q_OBJECT
public:
    // The design size of the window and the height of the toolbar strip, in twips.
    static constexpr int kDesignWidthTwips = 14970;
    static constexpr int kDesignHeightTwips = 9720;
    static constexpr int kToolbarHeightTwips = 1455;

    explicit Form1(StartupContext& context, QWidget* parent = nullptr);

    // Runs start-up with the window's own steps, then places the window in the middle of
    // the screen. The caller shows the window afterwards.
    void runStartup();

    StartupContext& context() { return m_context; }
    QLabel* versionLabel() const { return m_labelVVer0; }
    QWidget* toolbarStrip() const { return m_pictureV0; }

    // Colours as the forms give them: red in the lowest byte, then green, then blue.
    static QColor colourFromRgbLowRed(int value);

protected:
    // Closing runs the shutdown whatever the reason, is never cancelled and ends the program.
    void closeEvent(QCloseEvent* event) override;

private:
    StartupSteps windowSteps();
    ShutdownSteps windowShutdownSteps();
    void centreOnScreen();

    StartupContext& m_context;
    QWidget* m_pictureV0 = nullptr;  // toolbar strip
    QLabel* m_labelVVer0 = nullptr;  // version label on the dark band
    bool m_shutDown = false;
};

} // namespace ksrapo
