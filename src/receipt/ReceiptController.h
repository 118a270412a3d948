#pragma once
// The receipt of the main window, without widgets: the hand-over from the slip to the
// receipt window. It registers its command with the window's registry.
#include "platform/Commands.h"

namespace ksrapo {

class SlipDocument;

class ReceiptController {
public:
    explicit ReceiptController(SlipDocument& slip) : m_slip(slip) {}

    void registerCommands(CommandRegistry& registry);

    void handOverToReceiptWindow();

private:
    SlipDocument& m_slip;
};

} // namespace ksrapo
