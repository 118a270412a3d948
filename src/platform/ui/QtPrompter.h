#pragma once
#include "platform/Prompter.h"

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
};

} // namespace ksrapo
