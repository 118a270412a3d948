#include "invoice/InvoiceController.h"

namespace ksrapo {

void InvoiceController::registerCommands(CommandRegistry& registry)
{
    registry.on(Command::GatherCustomerSlips, [this](const CommandEvent&) { gatherCustomerSlips(); });
    registry.on(Command::HandOverToInvoice, [this](const CommandEvent&) { handOverToInvoiceWindow(); });
    registry.on(Command::SelectAllClosingSlips, [this](const CommandEvent&) { selectAllClosingSlips(); });
    registry.on(Command::ResetCarriedOver, [this](const CommandEvent&) { resetCarriedOverAmount(); });
}

// The aggregation and the invoice window are not connected yet: the commands already reach
// these.
void InvoiceController::gatherCustomerSlips() {}
void InvoiceController::handOverToInvoiceWindow() {}
void InvoiceController::selectAllClosingSlips() {}
void InvoiceController::resetCarriedOverAmount() {}

} // namespace ksrapo
