/*
 * Stops if the user declines to leave a selected slip or nothing is selected for calculation;
 * otherwise the panel hooks run before the customer's slips are gathered.
 */
#include "invoice/ui/InvoiceStart.h"

#include "invoice/InvoiceController.h"
#include "slipfiles/SlipFiles.h"

namespace ksrapo {

void startConsolidatedInvoice(SlipFiles& files, InvoiceController& invoice, const InvoiceStartHooks& hooks)
{
    if (files.list().hasSelection() && hooks.mayLeaveSlip && !hooks.mayLeaveSlip())
        return;
    if (files.openForCalculation() == OpenOutcome::NoSelection)
        return;
    if (hooks.hideOpenPanel)
        hooks.hideOpenPanel();
    if (hooks.placeClosingPanel)
        hooks.placeClosingPanel();
    invoice.gatherCustomerSlips();
}

} // namespace ksrapo
