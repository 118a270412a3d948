#pragma once
// A picture button of the main window released by its command's name, the way a click on it
// reaches the window's dispatcher.
#include "platform/Commands.h"
#include "shell/Form1.h"

namespace ksrapo {

// mouseButton: 1 left, 2 right, 4 middle; shift: 1 Shift, 2 Ctrl, 4 Alt. Found through the
// arguments' namespace, so a test calls it as pressButton(form, Command::SaveSlip).
inline void pressButton(Form1& form, Command command, int mouseButton = 1, int shift = 0)
{
    form.dispatch(int(command), mouseButton, shift);
}

} // namespace ksrapo
