#include "platform/ui/QtPrompter.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>

namespace ksrapo {

namespace {

// The room a window manager's title bar takes besides the title: its icon and buttons.
constexpr int kTitleBarChrome = 170;

} // namespace

void fitMessageBoxToItsLines(QMessageBox& box)
{
    // Qt wraps a message wider than a fixed limit wherever it likes, and in Japanese that is
    // in the middle of a word (印刷されませ／ん). The texts break their own lines: the text's
    // label is made as wide as its widest line, and the box wide enough for its title, as far
    // as the screen allows (a longer line still wraps).
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    // The widest box Qt allows before it breaks lines anywhere.
    const int hardLimit = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
    if (label) {
        const QFontMetrics metrics(label->font());
        int widest = 0;
        for (const QString& line : box.text().split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        // The icon's column and the margins take the rest of the box.
        const auto* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
        const int iconWidth = icon && !icon->pixmap().isNull() ? icon->sizeHint().width() : 0;
        const int room = hardLimit - iconWidth - 60;
        label->setMinimumWidth(std::min(widest + 4, std::max(room, 0)));
    }
    if (auto* buttons = box.findChild<QDialogButtonBox*>()) {
        const int title = QFontMetrics(QApplication::font()).horizontalAdvance(box.windowTitle()) + kTitleBarChrome;
        buttons->setMinimumWidth(std::min(title, hardLimit - 40));
    }
}

PromptAnswer QtPrompter::ask(const Prompt& p)
{
    QMessageBox box(m_owner ? m_owner.data() : QApplication::activeWindow());
    box.setWindowTitle(p.title);
    // Every message is plain text: a file name with "<" is not markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(p.text);
    switch (p.icon) {
    case PromptIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case PromptIcon::Information: box.setIcon(QMessageBox::Information); break;
    case PromptIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case PromptIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case PromptIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    QMessageBox::StandardButtons buttons;
    switch (p.buttons) {
    case PromptButtons::Ok: buttons = QMessageBox::Ok; break;
    case PromptButtons::OkCancel: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    case PromptButtons::YesNo: buttons = QMessageBox::Yes | QMessageBox::No; break;
    case PromptButtons::YesNoCancel: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    }
    box.setStandardButtons(buttons);
    auto toButton = [](PromptAnswer a) {
        switch (a) {
        case PromptAnswer::Ok: return QMessageBox::Ok;
        case PromptAnswer::Cancel: return QMessageBox::Cancel;
        case PromptAnswer::Yes: return QMessageBox::Yes;
        case PromptAnswer::No: return QMessageBox::No;
        }
        return QMessageBox::Ok;
    };
    if (buttons.testFlag(toButton(p.defaultAnswer)))
        box.setDefaultButton(toButton(p.defaultAnswer));
    fitMessageBoxToItsLines(box);
    switch (box.exec()) {
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    case QMessageBox::Cancel: return PromptAnswer::Cancel;
    case QMessageBox::Ok: return PromptAnswer::Ok;
    default:
        // Closing the box with Escape or the window button counts as its cancelling answer.
        if (p.buttons == PromptButtons::YesNo)
            return PromptAnswer::No;
        return p.buttons == PromptButtons::Ok ? PromptAnswer::Ok : PromptAnswer::Cancel;
    }
}

} // namespace ksrapo
