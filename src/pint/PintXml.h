#pragma once
// The JP PINT invoice as UBL 2.1 XML (UTF-8), and the check of such XML against the rules of
// the Japanese Peppol profiles that this program can know: the mandatory elements, the sums,
// the tax of each rate, the code values it writes, the registration number and whole yen.
// A file is written only when the check finds nothing.
#include "pint/PintDocument.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace ksrapo::pint {

// The invoice as XML, elements in the order of the UBL schema.
QByteArray invoiceXml(const Document& doc);

// One broken rule: its name (as the official rules name it, e.g. "ibr-co-15",
// "aligned-ibrp-051-jp") and what is wrong, in Japanese.
struct RuleFailure {
    QString rule;
    QString message;
};

// Checks the XML of an invoice; empty when it holds.
QList<RuleFailure> checkInvoiceXml(const QByteArray& xml);

// The refusal shown to the user for a failure (what is wrong, and the rule's name).
QString refusalText(const QString& rule, const QString& message);
QString refusalTitle();  // "電子インボイス"

// Writes the document to path: the XML is made, checked, and written through the atomic
// writer only when the check holds. Returns nothing on success, else the refusal (rule and
// message; rule empty for a failed write, whose message says why and keeps the old file).
std::optional<RuleFailure> writeInvoiceFile(const QString& path, const Document& doc);

} // namespace ksrapo::pint
