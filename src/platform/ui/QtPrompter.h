#pragma once
#include "platform/Prompter.h"

namespace ksrapo {

// Shows QMessageBox (the only place in the program that does); its buttons speak the
// language of the installed Qt translation.
class QtPrompter : public Prompter {
public:
    PromptAnswer ask(const Prompt& prompt) override;
};

} // namespace ksrapo
