#include "slipfiles/SlipExportController.h"

namespace ksrapo {

void SlipExportController::registerCommands(CommandRegistry& registry)
{
    registry.on(Command::ExportSlipText, [this](const CommandEvent&) { exportSlipText(); });
    registry.on(Command::ExportSlipCsv, [this](const CommandEvent&) { exportSlipCsv(); });
    registry.onKey(WindowKey::F7, [this] { pasteLines(); });
}

// The exports and the line import are not connected yet: the commands already reach these.
void SlipExportController::exportSlipText() {}
void SlipExportController::exportSlipCsv() {}
void SlipExportController::pasteLines() {}

} // namespace ksrapo
