#pragma once
// The receipt of the main window, without widgets: the hand-over from the slip to the
// receipt window (the receipt button beside the grand total). It registers its command with
// the window's registry; the window that shows the receipt is given by the main window.
#include "platform/Commands.h"
#include "receipt/ReceiptForm.h"

#include <functional>

namespace ksrapo {

class SealState;
class ReceiptSettings;
class SlipSettings;
class SlipDocument;

class ReceiptController {
public:
    explicit ReceiptController(SlipDocument& slip) : m_slip(slip) {}

    void registerCommands(CommandRegistry& registry);

    // The settings (但し書き choice, colours) and the seal the hand-over reads, and the
    // window that shows the filled receipt modally. Without a window the receipt is filled
    // and not shown.
    void setSources(const SlipSettings& settings, const ReceiptSettings& receiptSettings, const SealState& seal);
    void setShowWindow(std::function<void(ReceiptForm&)> show) { m_show = std::move(show); }

    ReceiptForm& form() { return m_form; }

    // Fills the receipt from the slip and shows it.
    void handOverToReceiptWindow();
    // Fills the receipt from the consolidated invoice and shows it.
    void handOverFromInvoice(const InvoiceReceiptSource& source);

private:
    SlipDocument& m_slip;
    const SlipSettings* m_settings = nullptr;
    const ReceiptSettings* m_receiptSettings = nullptr;
    const SealState* m_seal = nullptr;
    std::function<void(ReceiptForm&)> m_show;
    ReceiptForm m_form;
};

} // namespace ksrapo
