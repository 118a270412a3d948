#pragma once
// The receipt as a qualified (simplified) invoice: what it lacks before a print, what names
// its archived PDF, and the revenue stamp (収入印紙) it needs.
#include "common/Numeric.h"
#include "printing/PdfArchive.h"
#include "slip/QualifiedInvoice.h"

#include <QList>
#include <QString>

namespace ksrapo {

class ReceiptForm;

// What the receipt lacks as it would print now: registration number, tax per rate (the 消費税額
// cells empty, as a slip with 消費税欄を印刷しない gives them, or their heading empty), the
// date Text2(5), the customer's name. A receipt has no lines, so no ※ legend is asked for.
QList<ComplianceGap> receiptComplianceGaps(const ReceiptForm& form);

// The date Text2(5), the amount Text2(0), the customer Text1(3), the title 領収証.
ArchiveFacts receiptArchiveFacts(const ReceiptForm& form);

// The stamp duty of a receipt of sales proceeds (売上代金に係る金銭の受取書) for the amount
// subject to the duty: none below 50,000 yen, then 200 up to 1,000,000, 400 up to 2,000,000,
// 600 up to 3,000,000, 1,000 up to 5,000,000, 2,000 up to 10,000,000, 4,000 up to 20,000,000,
// 6,000 up to 30,000,000, 10,000 up to 50,000,000, 20,000 up to 100,000,000, 40,000 up to
// 200,000,000, 60,000 up to 300,000,000, 100,000 up to 500,000,000, 150,000 up to
// 1,000,000,000 and 200,000 above.
qint64 receiptStampDuty(const ExactNumber& amount);

// The amount subject to the duty: the receipt's amount less the tax when the receipt shows
// the tax (its total 消費税額 cell prints), else the whole amount.
ExactNumber receiptStampBase(const ReceiptForm& form);

// The note of the receipt window: "収入印紙が必要です（¥200）" with the duty, or an empty text
// when no stamp is needed. It is never printed.
QString revenueStampNote(const ReceiptForm& form);

} // namespace ksrapo
