#pragma once
#include "platform/Prompter.h"

#include <QPointer>
#include <QWidget>

class QMessageBox;

namespace ksrapo {

// Sizes a message box so that its lines break where its text breaks them and its title is
// not cut (called once its text, title, icon and buttons are set).
void fitMessageBoxToItsLines(QMessageBox& box);

// Shows QMessageBox (the only place in the program that does); its buttons speak the
// language of the installed Qt translation.
class QtPrompter : public Prompter {
public:
    PromptAnswer ask(const Prompt& prompt) override;
    // The window the boxes belong to and are centred over. Without one, a box belongs to the
    // active window; when no window is active at that moment (the focus is still on its way
    // back from a closed box) it would open in the middle of the screen, over other programs.
    void setOwner(QWidget* owner) { m_owner = owner; }

private:
    QPointer<QWidget> m_owner;
};

} // namespace ksrapo
