#pragma once
// The start of the consolidated invoice from the open panel (計算): the selected slip is opened
// for calculation, after the question about unsaved work, then the closing-period panel is
// filled for its customer.
#include <functional>

namespace ksrapo {

class InvoiceController;
class SlipFiles;

struct InvoiceStartHooks {
    // The window's question about unsaved work; false keeps the slip and starts nothing.
    std::function<bool()> mayLeaveSlip;
    std::function<void()> hideOpenPanel;
    // The closing-period panel's frame in the middle of the window, hidden until it is filled.
    std::function<void()> placeClosingPanel;
};

void startConsolidatedInvoice(SlipFiles& files, InvoiceController& invoice, const InvoiceStartHooks& hooks);

} // namespace ksrapo
