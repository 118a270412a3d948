#pragma once
// The consolidated invoice of the main window, without widgets: the closing-period panel
// (gathering the customer's saved slips, the closing day, selecting all, the carried-over
// amount) and the hand-over to the invoice window. It registers its commands with the
// window's registry; the window shows the panel and follows `changed`.
#include "invoice/ClosingPeriod.h"
#include "invoice/InvoiceForm.h"
#include "platform/Commands.h"

#include <QDate>
#include <functional>

namespace ksrapo {

class Launcher;
class SealState;
class InvoiceSettings;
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
    void setPrompter(Prompter* prompter)
    {
        m_prompter = prompter;
        m_period.setPrompter(prompter);
    }
    // The settings (明細を簡略化, title, message) and the seal the hand-over reads, and the
    // window that shows the filled invoice modally (without one the invoice is filled and not
    // shown). The hand-over hides the closing-period panel through hidePanel.
    void setSources(const InvoiceSettings& settings, const SealState& seal)
    {
        m_settings = &settings;
        m_seal = &seal;
    }
    void setShowWindow(std::function<void(InvoiceForm&)> show) { m_showWindow = std::move(show); }
    void setHidePanel(std::function<void()> hide) { m_hidePanel = std::move(hide); }
    const SealState* seal() const { return m_seal; }
    // The program that opens the CSV file (the desktop's unless set).
    void setLauncher(Launcher* launcher) { m_launcher = launcher; }
    void setShowPanel(std::function<void()> show) { m_showPanel = std::move(show); }
    void setChanged(std::function<void()> changed) { m_changed = std::move(changed); }
    // 電子インボイス of the invoice window: the invoice as a digital invoice, run by the
    // feature that writes it (the window shows the button only when there is one).
    void setDigitalInvoice(std::function<void()> run) { m_digitalInvoice = std::move(run); }
    bool hasDigitalInvoice() const { return bool(m_digitalInvoice); }
    void exportDigitalInvoice()
    {
        if (m_digitalInvoice)
            m_digitalInvoice();
    }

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
    // A month chosen or typed in the invoice's month list; the reduced-rate note follows.
    void chooseInvoiceMonth(const QString& month, const QDate& today);

    // CSV（エクセル）出力 of the invoice window: asks before writing the invoice's CSV file on
    // the desktop, writes it and opens it with the program for .csv files. Returns the path
    // written, or nothing when the user said No or the write failed (which is reported).
    QString exportInvoiceCsv(const QDate& today);

private:
    void changed();

    SlipDocument& m_slip;
    const SlipList* m_list = nullptr;
    ClosingPeriod m_period;
    InvoiceForm m_form;
    QString m_carriedOver = QStringLiteral("0");
    Prompter* m_prompter = nullptr;
    Launcher* m_launcher = nullptr;
    const InvoiceSettings* m_settings = nullptr;
    const SealState* m_seal = nullptr;
    std::function<void(InvoiceForm&)> m_showWindow;
    std::function<void()> m_hidePanel;
    std::function<void()> m_showPanel;
    std::function<void()> m_changed;
    std::function<void()> m_digitalInvoice;
};

} // namespace ksrapo
