#include "platform/ui/QtPrompter.h"

#include <QApplication>
#include <QMessageBox>

namespace ksrapo {

PromptAnswer QtPrompter::ask(const Prompt& p)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(p.title);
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
