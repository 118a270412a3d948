#include "invoice/InvoiceCompliance.h"

#include "common/Formats.h"
#include "invoice/InvoiceForm.h"
#include "invoice/InvoiceGeometry.h"
#include "slip/SlipGlossary.h"

namespace ksrapo {

namespace {

// Columns of a detail row.
constexpr int kDateColumn = 0;
constexpr int kMarkColumn = 3;

// Reduced-rate amounts are billed when the reduced-rate row of the totals holds any amount
// (before tax, tax or with tax) or a detail row carries the ※ mark. A simplified invoice lists
// one row per slip without marks: its totals alone tell.
bool reducedRateBilled(const InvoiceForm& form)
{
    for (const ExactNumber& amount : form.totals[rate_row::Reduced])
        if (!amount.isZero())
            return true;
    for (qsizetype r = 1; r < form.rows.size(); ++r)
        if (form.rows.at(r)[kMarkColumn].contains(u'※'))
            return true;
    return false;
}

} // namespace

QList<ComplianceGap> invoiceComplianceGaps(const InvoiceForm& form)
{
    QList<ComplianceGap> gaps =
        compliance::registrationGaps(supplierTextsOf([&form](int i) { return form.text1[size_t(i)]; }));
    if (form.captions[invoice::kZeikinHead].isEmpty())
        gaps << compliance::taxColumnsOff(QStringLiteral("LabelQ(7)"));
    if (reducedRateBilled(form) && !form.captions[invoice::kNoteCaption].contains(u'※'))
        gaps << compliance::reducedRateLegendMissing(QStringLiteral("LabelQ(10)"));
    bool dated = false;
    for (qsizetype r = 1; r < form.rows.size() && !dated; ++r)
        dated = parseDateText(form.rows.at(r)[kDateColumn]).isValid();
    if (!dated)
        gaps << compliance::dateMissing(QStringLiteral("MSFlexGrid1"));
    if (form.text1[3].trimmed().isEmpty())
        gaps << compliance::customerMissing();
    return gaps;
}

ArchiveFacts invoiceArchiveFacts(const InvoiceForm& form)
{
    return ArchiveFacts{QString(), form.totals[rate_row::Total][2].toPlainText(), form.text1[3],
                        form.title.trimmed().isEmpty() ? QStringLiteral("請求書") : form.title};
}

} // namespace ksrapo
