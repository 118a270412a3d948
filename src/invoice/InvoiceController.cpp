#include "invoice/InvoiceController.h"

#include "slipfiles/SlipList.h"

namespace ksrapo {

void InvoiceController::registerCommands(CommandRegistry& registry)
{
    registry.on(Command::GatherCustomerSlips, [this](const CommandEvent&) { gatherCustomerSlips(); });
    registry.on(Command::HandOverToInvoice, [this](const CommandEvent&) { handOverToInvoiceWindow(); });
    registry.on(Command::SelectAllClosingSlips, [this](const CommandEvent&) { selectAllClosingSlips(); });
    registry.on(Command::ResetCarriedOver, [this](const CommandEvent&) { resetCarriedOverAmount(); });
}

void InvoiceController::changed()
{
    if (m_changed)
        m_changed();
}

void InvoiceController::gatherCustomerSlips()
{
    if (!m_list || !m_period.gather(m_list->folder(), m_list->names(), m_list->selectedName()))
        return;
    changed();
    if (m_showPanel)
        m_showPanel();
}

void InvoiceController::selectClosingDay(int entry)
{
    m_period.selectClosingDay(entry);
    changed();
}

void InvoiceController::selectAllClosingSlips()
{
    m_period.selectAll();
    changed();
}

// The hidden boxes TextGD(0) and TextGD(1) always hold "0": copying them into the visible
// ones puts the carried-over amount back to 0.
void InvoiceController::resetCarriedOverAmount()
{
    m_carriedOver = QStringLiteral("0");
    changed();
}

// The invoice window is not connected yet: the command already reaches this.
void InvoiceController::handOverToInvoiceWindow() {}

} // namespace ksrapo
