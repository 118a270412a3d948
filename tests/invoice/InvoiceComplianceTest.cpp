// The consolidated invoice as a qualified invoice: what it lacks and its archive name.
#include "invoice/InvoiceCompliance.h"
#include "invoice/InvoiceForm.h"

#include <functional>
#include <gtest/gtest.h>

using namespace ksrapo;

namespace {

// The baseline form with no gaps: a customer in text1[3], a registration number in text1[10], a
// reduced-rate tax of 1080 in totals[1][2], the legend in captions[10] and a dated row whose
// fourth cell carries the ※ mark. Each case below breaks one item of it.
InvoiceForm completeInvoice()
{
    InvoiceForm form;
    form.text1[3] = QStringLiteral("山田商店");
    form.text1[10] = QStringLiteral("登録番号 T7000012050002");
    form.totals[1][2] = ExactNumber(1080);
    form.totals[2][2] = ExactNumber(12080);
    form.captions[10] = QStringLiteral("※軽減税率適用商品");
    form.rows = {DetailRow{QStringLiteral("日付")}, DetailRow{QStringLiteral("2024/01/15"), QStringLiteral("00000012"),
                                                              QStringLiteral("りんご"), QStringLiteral("※")}};
    return form;
}

// Keeps only each gap's field name, in the order invoiceComplianceGaps returns them, so a case
// compares against a plain list of names.
QStringList fields(const InvoiceForm& form)
{
    QStringList f;
    for (const ComplianceGap& gap : invoiceComplianceGaps(form))
        f << gap.field;
    return f;
}

TEST(InvoiceCompliance, EachMissingItemIsListedAlone)
{
    // The untouched form must show no gap, or every case below would list extra fields besides its
    // own.
    EXPECT_EQ(fields(completeInvoice()), QStringList());
    const struct {
        const char* name;
        std::function<void(InvoiceForm&)> breakIt;
        QString field;
    } cases[] = {
        {"no registration number", [](InvoiceForm& f) { f.text1[10].clear(); }, compliance::kSupplierField},
        {"no tax column", [](InvoiceForm& f) { f.captions[7].clear(); }, QStringLiteral("LabelQ(7)")},
        {"reduced rate billed without the legend", [](InvoiceForm& f) { f.captions[10].clear(); }, QStringLiteral("LabelQ(10)")},
        // Simplified detail: one row a slip, no marks; the reduced-rate total alone tells.
        {"simplified, reduced rate billed without the legend",
         [](InvoiceForm& f) {
             // A simplified row has the date, the number and only the amount in the seventh cell,
             // with no ※ mark; the 1080 left in totals[1][2] is what still calls for the legend.
             f.rows[1] = DetailRow{QStringLiteral("2024/01/15"), QStringLiteral("12"), {}, {}, {}, {}, QStringLiteral("12080")};
             f.captions[10].clear();
         },
         QStringLiteral("LabelQ(10)")},
        {"simplified, reduced-rate amount before tax only",
         [](InvoiceForm& f) {
             f.rows[1] = DetailRow{QStringLiteral("2024/01/15"), QStringLiteral("12"), {}, {}, {}, {}, QStringLiteral("11000")};
             // Reduced-rate totals of 1000 before tax, 0 tax and 0 in all: the amount before tax
             // alone still calls for the legend.
             f.totals[1] = {ExactNumber(1000), ExactNumber(0), ExactNumber(0)};
             f.captions[10].clear();
         },
         QStringLiteral("LabelQ(10)")},
        {"no dated row", [](InvoiceForm& f) { f.rows.removeLast(); }, QStringLiteral("MSFlexGrid1")},
        {"no customer", [](InvoiceForm& f) { f.text1[3].clear(); }, QStringLiteral("Text1(3)")},
    };
    for (const auto& c : cases) {
        // A fresh copy per case, so exactly one item is broken and exactly one field is expected.
        InvoiceForm form = completeInvoice();
        c.breakIt(form);
        EXPECT_EQ(fields(form), QStringList{c.field}) << c.name;
    }
    // Without reduced-rate amounts no legend is needed.
    InvoiceForm standardOnly = completeInvoice();
    // Zeroing the reduced-rate tax and clearing the row's ※ mark leaves nothing at the reduced
    // rate, so clearing the legend as well adds no gap.
    standardOnly.totals[1][2] = ExactNumber(0);
    standardOnly.rows[1][3].clear();
    standardOnly.captions[10].clear();
    EXPECT_EQ(fields(standardOnly), QStringList());
}

TEST(InvoiceCompliance, TheArchiveNameTakesTheDayOfThePrintAndTheGrandTotal)
{
    const struct {
        QString title;
        QString name;
    } cases[] = {
        {QStringLiteral("ご請求書"), QStringLiteral("20240205_12080_山田商店_ご請求書")},
        // An invoice without a title is still named a 請求書, not "-".
        {QString(), QStringLiteral("20240205_12080_山田商店_請求書")},
        {QStringLiteral("　 "), QStringLiteral("20240205_12080_山田商店_請求書")},
    };
    for (const auto& c : cases) {
        InvoiceForm form = completeInvoice();
        form.title = c.title;
        // For a print on 2024-02-05 the name is the day as yyyyMMdd, then the grand total 12080
        // from totals[2][2], the customer and the title. An empty title, or one of only a
        // full-width and a half-width space, falls back to 請求書.
        EXPECT_EQ(archiveBaseName(invoiceArchiveFacts(form), QDate(2024, 2, 5)), c.name);
    }
}

} // namespace
