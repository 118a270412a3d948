#pragma once
// The consolidated invoice as a qualified invoice: what it lacks before a print and what
// names its archived PDF.
#include "printing/PdfArchive.h"
#include "slip/QualifiedInvoice.h"

#include <QList>

namespace ksrapo {

class InvoiceForm;

// What the invoice lacks as it would print now: registration number, tax per rate (the
// heading 消費税額 of the totals empty), the ※ legend LabelQ(10) while reduced-rate amounts
// are billed, a transaction date (no detail row carries one), the customer's name.
QList<ComplianceGap> invoiceComplianceGaps(const InvoiceForm& form);

// The invoice has no date of its own: the archive takes the day of the print. The amount is
// the grand total with tax of its totals, the title its TextDenpyou.
ArchiveFacts invoiceArchiveFacts(const InvoiceForm& form);

} // namespace ksrapo
