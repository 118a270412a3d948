#pragma once
// The slip's exports and line imports of the main window, without widgets: the slip as text
// and as CSV on the desktop, and lines from the clipboard (Shift+F7) and from a dropped file.
// It registers its commands and window key with the window's registry.
#include "platform/Commands.h"

namespace ksrapo {

class SlipDocument;

class SlipExportController {
public:
    explicit SlipExportController(SlipDocument& slip) : m_slip(slip) {}

    void registerCommands(CommandRegistry& registry);

    void exportSlipText();
    void exportSlipCsv();
    void pasteLines();

private:
    SlipDocument& m_slip;
};

} // namespace ksrapo
