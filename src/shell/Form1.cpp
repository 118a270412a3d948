#include "Form1.h"

#include "platform/Prompter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace ksrapo {

namespace {

constexpr int kWindowBackground = 0xE0FFE0;
constexpr int kToolbarBackground = 0xC0FFC0;
constexpr int kBandBackground = 0x404040;
constexpr int kVersionText = 0xC0FFC0;

// Twips to device-independent pixels (1440 twips and 96 pixels per inch).
int twipsToPixels(int twips)
{
    return twips / 15;
}

QString styleColour(int value)
{
    return Form1::colourFromRgbLowRed(value).name();
}

} // namespace

QColor Form1::colourFromRgbLowRed(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

Form1::Form1(StartupContext& context, QWidget* parent) : QMainWindow(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(mainCaption());

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Form1Client"));
    central->setAutoFillBackground(true);
    QPalette pal = central->palette();
    pal.setColor(QPalette::Window, colourFromRgbLowRed(kWindowBackground));
    central->setPalette(pal);

    // Toolbar strip: full width, a dark band across its top carrying the version label.
    m_pictureV0 = new QWidget(central);
    m_pictureV0->setObjectName(QStringLiteral("PictureV0"));
    m_pictureV0->setFixedHeight(twipsToPixels(kToolbarHeightTwips));
    m_pictureV0->setAttribute(Qt::WA_StyledBackground, true);
    m_pictureV0->setStyleSheet(QStringLiteral("#PictureV0 { background-color: %1; }").arg(styleColour(kToolbarBackground)));

    m_labelVVer0 = new QLabel(m_pictureV0);
    m_labelVVer0->setObjectName(QStringLiteral("LabelVVer0"));
    m_labelVVer0->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_labelVVer0->setStyleSheet(QStringLiteral("#LabelVVer0 { background-color: %1; color: %2; }")
                                    .arg(styleColour(kBandBackground), styleColour(kVersionText)));
    // The label's trailing blanks keep the text off the window's edge.
    m_labelVVer0->setTextFormat(Qt::PlainText);

    auto* stripLayout = new QVBoxLayout(m_pictureV0);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(0);
    stripLayout->addWidget(m_labelVVer0);
    stripLayout->addStretch(1);

    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pictureV0);
    layout->addStretch(1);  // the slip page goes here
    setCentralWidget(central);

    resize(twipsToPixels(kDesignWidthTwips), twipsToPixels(kDesignHeightTwips));
}

StartupSteps Form1::windowSteps()
{
    StartupSteps steps;
    // Window message hook, the slip document's date and rates, panels, lists, settings file,
    // label file, font marker and the companions' imports join here as they are built.
    steps.showVersion = [this](StartupContext& ctx) { m_labelVVer0->setText(ctx.versionLabel); };
    return steps;
}

ShutdownSteps Form1::windowShutdownSteps()
{
    // Removing the message hook and writing the settings file join here.
    return {};
}

void Form1::runStartup()
{
    m_context.run(windowSteps());
    centreOnScreen();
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

void Form1::closeEvent(QCloseEvent* event)
{
    if (!m_shutDown) {
        m_shutDown = true;
        m_context.shutdown(windowShutdownSteps());
    }
    event->accept();
    // Every window of the program closes with the main window, hidden ones included.
    QCoreApplication::quit();
}

} // namespace ksrapo
