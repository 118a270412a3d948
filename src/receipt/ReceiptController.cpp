/*
 * Fills the receipt form from the slip or from a consolidated invoice and hands it to the window's
 * show function. setSources must run before a hand-over: until then both hand-overs do nothing.
 * The stored pointers must stay valid for the controller's lifetime.
 */
#include "receipt/ReceiptController.h"

#include "printing/Seal.h"
#include "slip/SlipSettings.h"

#include <QDate>

namespace ksrapo {

void ReceiptController::registerCommands(CommandRegistry& registry)
{
    // The registered command triggers the hand-over from the slip; the event's contents are not
    // read.
    registry.on(Command::HandOverToReceipt, [this](const CommandEvent&) { handOverToReceiptWindow(); });
}

void ReceiptController::setSources(const SlipSettings& settings, const ReceiptSettings& receiptSettings,
                                   const SealState& seal)
{
    m_settings = &settings;
    m_receiptSettings = &receiptSettings;
    m_seal = &seal;
}

void ReceiptController::handOverToReceiptWindow()
{
    if (!m_settings || !m_seal)
        return;
    m_form.fillFromSlip(m_slip, *m_settings, *m_receiptSettings, *m_seal);
    if (m_show)
        m_show(m_form);
}

void ReceiptController::handOverFromInvoice(const InvoiceReceiptSource& source)
{
    if (!m_settings || !m_seal)
        return;
    // The invoice hand-over dates the receipt with today's date.
    m_form.fillFromInvoice(source, *m_settings, *m_seal, QDate::currentDate());
    if (m_show)
        m_show(m_form);
}

} // namespace ksrapo
