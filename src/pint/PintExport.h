#pragma once
// The 電子インボイス commands without widgets: the slip of the main window, or the consolidated
// invoice of the invoice window, written as a JP PINT file. The window and ksrapo-cli run the
// same code; the window hands a Prompter (refusals), a FileDialogs (the save dialog) and the
// question for the customer's Peppol address.
//
// Addresses. The customer's address is the one given (the dialog or --buyer), else the one
// remembered for the customer's name in the data root. The supplier's is the one given, else
// the one remembered for the supplier's name, else 0221 with the registration number.
#include "pint/PeppolAddressBook.h"
#include "pint/PintDocument.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace ksrapo {

class ClosingPeriod;
class FileDialogs;
class InvoiceForm;
class Prompter;
class SlipDocument;

namespace pint {

struct ExportRequest {
    std::optional<Endpoint> seller;  // given for this export (not remembered)
    std::optional<Endpoint> buyer;   // given: remembered for the customer after a good export
    QDate dueDate;
};

struct ExportOutcome {
    bool ok = false;
    QString path;
    Profile profile = Profile::Billing;
    QString rule;     // the rule of a refusal
    QString message;  // the refusal or the failed write, as shown
};

// What the address question shows and what it answers.
struct AddressQuestion {
    QString customerName;
    Endpoint buyer;   // prefilled: the remembered address, else scheme 0188 and no number
    Endpoint seller;  // prefilled: the supplier's address as it would be used
    QString supplierName;
};

class PintExporter {
public:
    explicit PintExporter(QString dataRoot, Prompter* prompter = nullptr)
        : m_dataRoot(std::move(dataRoot)), m_prompter(prompter)
    {
    }
    void setPrompter(Prompter* prompter) { m_prompter = prompter; }
    void setDataRoot(const QString& dataRoot) { m_dataRoot = dataRoot; }
    QString dataRoot() const { return m_dataRoot; }

    // Writes the file; a refusal or a failed write is shown through the prompter (title
    // "電子インボイス") and nothing is written.
    ExportOutcome exportSlip(const SlipDocument& slip, const QString& path, const ExportRequest& request);
    ExportOutcome exportInvoice(const InvoiceForm& form, const ClosingPeriod& period, const SlipDocument& slip,
                                const QString& path, const ExportRequest& request, const QDate& issueDate);

    // The addresses an export would use now (empty where there is none).
    Addresses resolve(const QString& customerName, const QStringList& supplierLines, const ExportRequest& request) const;

    // The question's prefilled values for a customer and a supplier block.
    AddressQuestion question(const QString& customerName, const QStringList& supplierLines) const;

private:
    ExportOutcome finish(const Built& built, const QString& path, const ExportRequest& request, const QString& customerName);
    ExportOutcome refuse(const QString& rule, const QString& message);

    QString m_dataRoot;
    Prompter* m_prompter = nullptr;
};

// The window's command: asks the address (always, prefilled, so that it can be changed), then
// the file in the save dialog, then writes. The answers given in the question are remembered
// for the customer's and the supplier's names.
class PintCommand {
public:
    using AskAddresses = std::function<std::optional<AddressQuestion>(const AddressQuestion&)>;

    PintCommand(PintExporter& exporter, Prompter* prompter, FileDialogs* dialogs, AskAddresses ask)
        : m_exporter(exporter), m_prompter(prompter), m_dialogs(dialogs), m_ask(std::move(ask))
    {
    }
    void setFileDialogs(FileDialogs* dialogs) { m_dialogs = dialogs; }
    void setPrompter(Prompter* prompter) { m_prompter = prompter; }
    // The question for the addresses (the window's dialog; a script in tests).
    void setAsk(AskAddresses ask) { m_ask = std::move(ask); }

    // 電子インボイス of the slip page. Returns the outcome (not ok and empty message when the
    // user cancelled).
    ExportOutcome exportSlip(const SlipDocument& slip, const QDate& today);
    // 電子インボイス of the invoice window.
    ExportOutcome exportInvoice(const InvoiceForm& form, const ClosingPeriod& period, const SlipDocument& slip,
                                const QDate& today);

    // The folder the save dialog proposed last (the desktop at first).
    QString lastFolder() const { return m_lastFolder; }

private:
    // Asks the addresses and the file; false when cancelled.
    bool ask(const QString& customer, const QStringList& supplierLines, const QString& proposedName,
             ExportRequest& request, QString& path);

    PintExporter& m_exporter;
    Prompter* m_prompter = nullptr;
    FileDialogs* m_dialogs = nullptr;
    AskAddresses m_ask;
    QString m_lastFolder;
};

// The proposed file name: the archive's date_amount_customer_title with ".xml".
QString slipFileName(const SlipDocument& slip, const QDate& today);
QString invoiceFileName(const InvoiceForm& form, const QDate& today);

} // namespace pint
} // namespace ksrapo
