#pragma once
// The consolidated invoice of the main window, without widgets: the closing-period panel
// (gathering the customer's saved slips, selecting all, the carried-over amount) and the
// hand-over to the invoice window. It registers its commands with the window's registry.
#include "platform/Commands.h"

namespace ksrapo {

class SlipDocument;

class InvoiceController {
public:
    explicit InvoiceController(SlipDocument& slip) : m_slip(slip) {}

    void registerCommands(CommandRegistry& registry);

    void gatherCustomerSlips();
    void handOverToInvoiceWindow();
    void selectAllClosingSlips();
    void resetCarriedOverAmount();

private:
    SlipDocument& m_slip;
};

} // namespace ksrapo
