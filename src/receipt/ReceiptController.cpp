#include "receipt/ReceiptController.h"

namespace ksrapo {

void ReceiptController::registerCommands(CommandRegistry& registry)
{
    registry.on(Command::HandOverToReceipt, [this](const CommandEvent&) { handOverToReceiptWindow(); });
}

// The receipt window is not connected yet: the command already reaches this.
void ReceiptController::handOverToReceiptWindow() {}

} // namespace ksrapo
