/*
 * Proposes the next slip number from the saved file names alone, reading the number and customer
 * from fixed character positions. For one customer the sorted list is scanned from its end, so the
 * latest-dated matching name decides; for "-" every name's number is compared. NextSlipNo first
 * turns full-width commas in the customer field into "," and stores that, then derives the
 * customer key and writes the proposal.
 */
#include "slipfiles/SlipNumbering.h"

#include "common/Formats.h"
#include "common/FullWidth.h"
#include "common/Numeric.h"
#include "slip/SlipDocument.h"

namespace ksrapo {

namespace {

// Zero-based: in "250101_00000012_ABC" the number is "00000012" (indices 7–14) and the customer
// "ABC" starts at index 16.
constexpr qsizetype kNumberStart = 7;  // character 8
constexpr qsizetype kNumberLength = 8;
constexpr qsizetype kCustomerStart = 16;  // character 17

const QString kAllSlips = QStringLiteral("-");

} // namespace

QStringView slipNameCustomerPart(const QString& fileName)
{
    return QStringView(fileName).mid(kCustomerStart);
}

QStringView slipNameNumberPart(const QString& fileName)
{
    return QStringView(fileName).mid(kNumberStart, kNumberLength);
}

QString nextSlipNumber(const QStringList& sortedNames, const QString& customerPart)
{
    if (sortedNames.isEmpty())
        return formatSlipNumber(qint64(1));
    if (customerPart != kAllSlips) {
        // The first match from the end wins even when an older slip of that customer carries a
        // higher number.
        for (qsizetype i = sortedNames.size() - 1; i >= 0; --i) {
            const QString& name = sortedNames.at(i);
            if (slipNameCustomerPart(name) == customerPart)
                return formatSlipNumber(exactValue(slipNameNumberPart(name)) + ExactNumber(1));
        }
        return formatSlipNumber(qint64(1));
    }
    // Starting at zero makes a list whose numbers are all unreadable or zero propose 1.
    ExactNumber highest(0);
    for (const QString& name : sortedNames) {
        const ExactNumber n = exactValue(slipNameNumberPart(name));
        if (highest < n)
            highest = n;
    }
    return formatSlipNumber(highest + ExactNumber(1));
}

void NextSlipNo(SlipDocument& doc, const QStringList& sortedNames, int shift)
{
    QString customer = doc.text(SlipField::Text1, 3);
    // Rewritten before the safe name is taken, so the key matches file names saved with ",".
    if (customer.contains(QChar(u'，'))) {
        customer.replace(QChar(u'，'), QLatin1Char(','));
        doc.setText(SlipField::Text1, 3, customer);
    }
    const QString c = shift == 1 ? kAllSlips : safeCustomerName(customer);
    doc.setText(SlipField::TextUserNo, nextSlipNumber(sortedNames, c));
}

} // namespace ksrapo
