/*
 * Checks a receipt form against the qualified-invoice rules and works out its revenue stamp.
 * receiptComplianceGaps collects the missing supplier registration, tax, date and customer, in
 * that order. receiptStampBase subtracts the printed total tax from the amount when a tax is
 * shown. receiptStampDuty maps that base through a step table, and revenueStampNote turns a
 * non-zero duty into the window's note.
 */
#include "receipt/ReceiptCompliance.h"

#include "common/Formats.h"
#include "receipt/ReceiptForm.h"
#include "slip/SlipGlossary.h"

namespace ksrapo {

namespace {

// The receipt's amount box holds thousands separators.
ExactNumber amountOf(QString text)
{
    // Both ASCII and full-width commas are removed before parsing, since either may separate
    // thousands.
    text.remove(QLatin1Char(',')).remove(QChar(u'，'));
    return exactValue(text);
}

// The receipt's heading 消費税額 is fixed; the tax is shown when the total row holds one.
bool taxShown(const ReceiptForm& form)
{
    return !form.zeikin(rate_row::Total).trimmed().isEmpty();
}

} // namespace

QList<ComplianceGap> receiptComplianceGaps(const ReceiptForm& form)
{
    // The supplier's texts come from the receipt's text1 cells, looked up by index.
    QList<ComplianceGap> gaps = compliance::registrationGaps(supplierTextsOf([&form](int i) { return form.text1(i); }));
    if (!taxShown(form))
        gaps << compliance::taxColumnsOff(QStringLiteral("LabelZeikin(2)"));
    if (!parseDateText(form.text2(5)).isValid())
        gaps << compliance::dateMissing(QStringLiteral("Text2(5)"));
    if (form.text1(3).trimmed().isEmpty())
        gaps << compliance::customerMissing();
    return gaps;
}

ArchiveFacts receiptArchiveFacts(const ReceiptForm& form)
{
    return ArchiveFacts{form.text2(5), form.text2(0), form.text1(3), QStringLiteral("領収証")};
}

qint64 receiptStampDuty(const ExactNumber& amount)
{
    if (amount < ExactNumber(50'000))
        return 0;
    struct Step {
        qint64 upTo;
        qint64 duty;
    };
    static constexpr Step kTable[] = {
        {1'000'000, 200},          {2'000'000, 400},           {3'000'000, 600},           {5'000'000, 1'000},
        {10'000'000, 2'000},       {20'000'000, 4'000},        {30'000'000, 6'000},        {50'000'000, 10'000},
        {100'000'000, 20'000},     {200'000'000, 40'000},      {300'000'000, 60'000},      {500'000'000, 100'000},
        {1'000'000'000, 150'000},
    };
    // The first step whose limit is not below the amount gives the duty: 1,500,000 passes
    // 1,000,000 and stops at 2,000,000, giving 400; exactly 1,000,000 gives 200.
    for (const Step& step : kTable)
        if (!(ExactNumber(step.upTo) < amount))
            return step.duty;
    return 200'000;
}

ExactNumber receiptStampBase(const ReceiptForm& form)
{
    const ExactNumber amount = amountOf(form.text2(0));
    // Example: an amount "110,000" with a total tax "10,000" gives a base of 100,000 and a duty of
    // 200.
    return taxShown(form) ? amount - amountOf(form.zeikin(rate_row::Total)) : amount;
}

QString revenueStampNote(const ReceiptForm& form)
{
    const qint64 duty = receiptStampDuty(receiptStampBase(form));
    if (duty == 0)
        return {};
    return QStringLiteral("収入印紙が必要です（¥%1）").arg(formatThousands(duty));
}

} // namespace ksrapo
