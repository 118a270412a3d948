#pragma once
// The consolidated invoice of the main window, without widgets: the closing-period panel
// (gathering the customer's saved slips, the closing day, selecting all, the carried-over
// amount) and the hand-over to the invoice window. It registers its commands with the
// window's registry; the window shows the panel and follows `changed`.
#include "invoice/ClosingPeriod.h"
#include "invoice/InvoiceForm.h"
#include "platform/Commands.h"

#include <functional>

namespace ksrapo {

class SlipDocument;
class SlipList;

class InvoiceController {
public:
    explicit InvoiceController(SlipDocument& slip) : m_slip(slip) {}

    void registerCommands(CommandRegistry& registry);

    // The saved slips the candidates come from (the open panel's list, its selection the
    // chosen slip), the prompter, and the window's ways to show the panel and to follow a
    // change of its contents.
    void setSlipList(const SlipList* list) { m_list = list; }
    void setPrompter(Prompter* prompter) { m_period.setPrompter(prompter); }
    void setShowPanel(std::function<void()> show) { m_showPanel = std::move(show); }
    void setChanged(std::function<void()> changed) { m_changed = std::move(changed); }

    ClosingPeriod& period() { return m_period; }
    InvoiceForm& form() { return m_form; }
    // TextGD(3): the carried-over amount as typed ("0" at first).
    QString carriedOver() const { return m_carriedOver; }
    void setCarriedOver(const QString& text) { m_carriedOver = text; }

    void gatherCustomerSlips();
    void selectClosingDay(int entry);
    void handOverToInvoiceWindow();
    void selectAllClosingSlips();
    void resetCarriedOverAmount();

private:
    void changed();

    SlipDocument& m_slip;
    const SlipList* m_list = nullptr;
    ClosingPeriod m_period;
    InvoiceForm m_form;
    QString m_carriedOver = QStringLiteral("0");
    std::function<void()> m_showPanel;
    std::function<void()> m_changed;
};

} // namespace ksrapo
