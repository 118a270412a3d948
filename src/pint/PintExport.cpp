/*
 * Writes a slip or a consolidated invoice as a JP PINT file, in two layers. PintExporter works
 * from given paths and requests: resolve picks the addresses, fromSlip or fromInvoice builds the
 * Document, and finish writes it through writeInvoiceFile. After a good write, finish remembers a
 * buyer address that was given. PintCommand wraps this for the window: ask shows the address
 * question and the save dialog and fills the ExportRequest and path, and only then does it call
 * the exporter. Refusals and failures to remember go through the optional Prompter; without one
 * they only appear in the returned outcome.
 */
#include "pint/PintExport.h"

#include "common/Folders.h"
#include "invoice/InvoiceCompliance.h"
#include "invoice/InvoiceForm.h"
#include "pint/PintXml.h"
#include "platform/FileDialogs.h"
#include "platform/Prompter.h"
#include "printing/PdfArchive.h"
#include "slip/QualifiedInvoice.h"
#include "slip/SlipDocument.h"

#include <QFileInfo>

namespace ksrapo::pint {

namespace {

QStringList invoiceSupplierLines(const InvoiceForm& form)
{
    // The invoice's text1 array is handed to supplierTextsOf as an index accessor, so the supplier
    // lines come from the invoice form rather than from a slip.
    return supplierTextsOf([&](int i) { return form.text1[size_t(i)]; });
}

} // namespace

Addresses PintExporter::resolve(const QString& customerName, const QStringList& supplierLines,
                                const ExportRequest& request) const
{
    Addresses a;
    // The book is read from the data root on each call, so addresses remembered by an earlier
    // export are seen at once.
    const PeppolAddressBook book = PeppolAddressBook::read(m_dataRoot);
    if (request.buyer)
        a.buyer = *request.buyer;
    else if (const auto remembered = book.find(PeppolAddressBook::Kind::Customer, customerName))
        a.buyer = *remembered;
    // The supplier's name is the fourth supplier line (index 3); with three lines or fewer it is
    // an empty name.
    const QString supplierName = supplierLines.size() > 3 ? supplierLines.at(3) : QString();
    // The seller has three steps, the buyer only two: with nothing given or remembered, the seller
    // still gets the 0221 registration-number address when the supplier lines yield one.
    if (request.seller)
        a.seller = *request.seller;
    else if (const auto remembered = book.find(PeppolAddressBook::Kind::Supplier, supplierName))
        a.seller = *remembered;
    else if (const auto fallback = defaultSellerEndpoint(supplierLines))
        a.seller = *fallback;
    return a;
}

AddressQuestion PintExporter::question(const QString& customerName, const QStringList& supplierLines) const
{
    AddressQuestion q;
    // Names are shown as the book keys them, which are also the keys keep later compares against.
    q.customerName = PeppolAddressBook::key(customerName);
    q.supplierName = supplierLines.size() > 3 ? PeppolAddressBook::key(supplierLines.at(3)) : QString();
    // An empty request means only remembered and default addresses count, which is what an export
    // would use if the user changed nothing.
    const Addresses a = resolve(customerName, supplierLines, {});
    // With no address known for the customer, the buyer is prefilled as scheme 0188 with no
    // number, so only the corporate number is left to type.
    q.buyer = a.buyer.isEmpty() ? Endpoint{kCorporateNumberScheme, {}} : a.buyer;
    q.seller = a.seller;
    return q;
}

ExportOutcome PintExporter::refuse(const QString& rule, const QString& message)
{
    ExportOutcome o;
    o.rule = rule;
    // A failure without a rule, such as a failed file write, gets the plain "could not write"
    // heading; one with a rule is worded by refusalText, which appends the rule. The outcome stays
    // not ok in both cases.
    o.message = rule.isEmpty() ? QStringLiteral("電子インボイスを書き込めませんでした。\n") + message : refusalText(rule, message);
    if (m_prompter)
        m_prompter->warn(o.message, refusalTitle());
    return o;
}

ExportOutcome PintExporter::finish(const Built& built, const QString& path, const ExportRequest& request,
                                   const QString& customerName)
{
    // The order matters: a document that could not be built is refused before anything is written,
    // and writeInvoiceFile checks the XML before it touches the file.
    if (!built.ok)
        return refuse(built.rule, built.message);
    if (const auto failure = writeInvoiceFile(path, built.doc))
        return refuse(failure->rule, failure->message);
    ExportOutcome o;
    o.ok = true;
    o.path = path;
    o.profile = built.doc.profile;
    // Only a buyer address given in the request is remembered, and only after a successful write.
    // It is skipped when the book already holds the same address. A failure to remember only
    // warns; the outcome stays ok. The seller given in the request is never stored here.
    if (request.buyer) {
        const auto known = PeppolAddressBook::read(m_dataRoot).find(PeppolAddressBook::Kind::Customer, customerName);
        if (!known || !(*known == *request.buyer)) {
            const QString error = PeppolAddressBook::remember(m_dataRoot, PeppolAddressBook::Kind::Customer, customerName,
                                                              *request.buyer);
            if (!error.isEmpty() && m_prompter)
                m_prompter->warn(QStringLiteral("取引先のアドレスを覚えられませんでした。\n") + error, refusalTitle());
        }
    }
    return o;
}

ExportOutcome PintExporter::exportSlip(const SlipDocument& slip, const QString& path, const ExportRequest& request)
{
    // The slip's Text1 field 3 is the customer name, used both for the lookup and for remembering
    // the buyer.
    const Addresses a = resolve(slip.text(SlipField::Text1, 3), slipSupplierLines(slip), request);
    return finish(fromSlip(slip, a, request.dueDate), path, request, slip.text(SlipField::Text1, 3));
}

ExportOutcome PintExporter::exportInvoice(const InvoiceForm& form, const ClosingPeriod& period, const SlipDocument& slip,
                                          const QString& path, const ExportRequest& request, const QDate& issueDate)
{
    // The invoice's text1[3] is the customer name, just as Text1 field 3 is for a slip.
    const Addresses a = resolve(form.text1[3], invoiceSupplierLines(form), request);
    return finish(fromInvoice(form, period, slip, a, issueDate, request.dueDate), path, request, form.text1[3]);
}

QString slipFileName(const SlipDocument& slip, const QDate& today)
{
    return archiveBaseName(slipArchiveFacts(slip), today) + QStringLiteral(".xml");
}

QString invoiceFileName(const InvoiceForm& form, const QDate& today)
{
    return archiveBaseName(invoiceArchiveFacts(form), today) + QStringLiteral(".xml");
}

bool PintCommand::ask(const QString& customer, const QStringList& supplierLines, const QString& proposedName,
                      ExportRequest& request, QString& path)
{
    // Without a question callback or a save dialog the command cannot ask, so it behaves as
    // cancelled.
    if (!m_ask || !m_dialogs)
        return false;
    const AddressQuestion prefilled = m_exporter.question(customer, supplierLines);
    std::optional<AddressQuestion> answer;
    for (;;) {
        // The first round shows the prefilled values; after a rejected answer the user's own
        // answer is shown again, so their typing is kept.
        answer = m_ask(answer ? *answer : prefilled);
        if (!answer)
            return false;
        QString problem;
        // Buyer is checked before seller, and only the first problem found is reported.
        for (const auto& [who, e] : {std::pair{QStringLiteral("取引先"), answer->buyer}, std::pair{QStringLiteral("納品元"), answer->seller}}) {
            const QString p = endpointProblem(e);
            if (!p.isEmpty() && problem.isEmpty())
                problem = who + QStringLiteral("のアドレス「") + e.text() + QStringLiteral("」: ") + p;
        }
        if (problem.isEmpty())
            break;
        // Without a prompter the problem cannot be shown, so the command gives up instead of
        // asking again with no explanation.
        if (m_prompter)
            m_prompter->warn(problem, refusalTitle());
        else
            return false;
    }
    // The addresses the user confirmed are remembered for the names at once.
    const QString root = m_exporter.dataRoot();
    const PeppolAddressBook book = PeppolAddressBook::read(root);
    // An address is stored only when the name has a key and the book holds a different address for
    // it. A supplier with nothing remembered whose answer equals the registration-number default
    // is not stored, since resolve derives that default anyway.
    const auto keep = [&](PeppolAddressBook::Kind kind, const QString& name, const Endpoint& e, bool isDefault) {
        const auto known = book.find(kind, name);
        if (PeppolAddressBook::key(name).isEmpty() || (known && *known == e) || (!known && isDefault))
            return;
        const QString error = PeppolAddressBook::remember(root, kind, name, e);
        if (!error.isEmpty() && m_prompter)
            m_prompter->warn(QStringLiteral("アドレスを覚えられませんでした。\n") + error, refusalTitle());
    };
    const auto fallback = defaultSellerEndpoint(supplierLines);
    // Remembering happens before the save dialog, so confirmed addresses stay remembered even when
    // the dialog is then cancelled.
    keep(PeppolAddressBook::Kind::Customer, customer, answer->buyer, false);
    keep(PeppolAddressBook::Kind::Supplier, supplierLines.size() > 3 ? supplierLines.at(3) : QString(), answer->seller,
         fallback && *fallback == answer->seller);
    request.buyer = answer->buyer;
    request.seller = answer->seller;

    // The last folder is reused only while it still exists as a directory; otherwise the desktop
    // is proposed.
    const QString folder = !m_lastFolder.isEmpty() && QFileInfo(m_lastFolder).isDir() ? m_lastFolder : desktopFolder();
    path = m_dialogs->saveFileName(QStringLiteral("電子インボイスの保存先"), joinPath(folder, proposedName),
                                   QStringLiteral("電子インボイス (*.xml)"));
    if (path.isEmpty())
        return false;
    // The chosen file's folder becomes the next proposal.
    m_lastFolder = QFileInfo(path).absolutePath();
    return true;
}

ExportOutcome PintCommand::exportSlip(const SlipDocument& slip, const QDate& today)
{
    ExportRequest request;
    QString path;
    // Cancelling returns a default outcome: not ok, with an empty message.
    if (!ask(slip.text(SlipField::Text1, 3), slipSupplierLines(slip), slipFileName(slip, today), request, path))
        return {};
    return m_exporter.exportSlip(slip, path, request);
}

ExportOutcome PintCommand::exportInvoice(const InvoiceForm& form, const ClosingPeriod& period, const SlipDocument& slip,
                                         const QDate& today)
{
    ExportRequest request;
    QString path;
    if (!ask(form.text1[3], invoiceSupplierLines(form), invoiceFileName(form, today), request, path))
        return {};
    // For the consolidated invoice, today is also the issue date.
    return m_exporter.exportInvoice(form, period, slip, path, request, today);
}

} // namespace ksrapo::pint
