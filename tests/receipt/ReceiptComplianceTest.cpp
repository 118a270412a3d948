// The receipt's revenue stamp and what it lacks as a qualified invoice.
#include "printing/Seal.h"
#include "receipt/ReceiptCompliance.h"
#include "receipt/ReceiptForm.h"
#include "slip/SlipSettings.h"

#include <gtest/gtest.h>

using namespace ksrapo;

namespace {

// Each row goes through receiptStampDuty as a whole-yen ExactNumber, with pairs on both sides of a
// step. For example, 49,999 gives 0 and 50,000 gives 200. Likewise, 1,000,000 still gives 200 and
// 1,000,001 gives 400. The top row, 1,000,000,001, gives 200,000, and a negative amount owes
// nothing.
TEST(StampDuty, FollowsTheTableForReceiptsOfSalesProceeds)
{
    const struct {
        qint64 amount;
        qint64 duty;
    } cases[] = {
        {0, 0},
        {49'999, 0},
        {50'000, 200},
        {1'000'000, 200},
        {1'000'001, 400},
        {2'000'000, 400},
        {2'000'001, 600},
        {3'000'001, 1'000},
        {5'000'001, 2'000},
        {10'000'001, 4'000},
        {20'000'001, 6'000},
        {30'000'001, 10'000},
        {50'000'001, 20'000},
        {100'000'001, 40'000},
        {200'000'001, 60'000},
        {300'000'001, 100'000},
        {500'000'001, 150'000},
        {1'000'000'000, 150'000},
        {1'000'000'001, 200'000},
        {-60'000, 0},
    };
    // The row's amount is streamed on failure so the failing row is named. The check after the
    // loop uses (2,000,000 × 2 + 1) / 2 = 2,000,000.5, which lies above the 2,000,000 limit and so
    // gets the 600 of the next step rather than 400.
    for (const auto& c : cases)
        EXPECT_EQ(receiptStampDuty(ExactNumber(c.amount)), c.duty) << c.amount;
    // A fraction of a yen above a limit is above it.
    EXPECT_EQ(receiptStampDuty(ExactNumber::fraction(2'000'000 * 2 + 1, 2)), 600);
}

// A receipt filled as the invoice fills it: amount with tax, and the tax shown or not.
struct ReceiptFixture {
    ReceiptForm form;
    SlipSettings settings;
    SealState seal;

    // Only the third cell (index 2) of the subtotal, tax and total rows is filled. The customer
    // goes in text1[3] and a supplier value in text1[10]. The date given to fillFromInvoice,
    // 2026/12/01, becomes the receipt's date.
    void fill(const QString& beforeTax, const QString& tax, const QString& withTax)
    {
        InvoiceReceiptSource source;
        source.text1[3] = QStringLiteral("山田商店");
        source.text1[10] = QStringLiteral("T7000012050002");
        source.grandTotal = withTax;
        source.shoukei = {QString(), QString(), beforeTax};
        source.zeikin = {QString(), QString(), tax};
        source.goukei = {QString(), QString(), withTax};
        form.fillFromInvoice(source, settings, seal, QDate(2026, 12, 1));
    }
};

// When the tax cell is filled, the amount before tax decides. So 49,999 + 4,999 = 54,998 needs no
// stamp, although the total is above 50,000. With empty tax cells the total with tax is used
// instead.
TEST(RevenueStampNote, TheAmountBeforeTaxCountsWhenTheTaxIsShown)
{
    const struct {
        const char* beforeTax;
        const char* tax;
        const char* withTax;
        const char* note;
    } cases[] = {
        {"49999", "4999", "54998", ""},
        {"50000", "5000", "55000", "収入印紙が必要です（¥200）"},
        {"1000001", "100000", "1100001", "収入印紙が必要です（¥400）"},
        {"3000001", "300000", "3300001", "収入印紙が必要です（¥1,000）"},
        // Without the tax (消費税欄を印刷しない leaves the cells empty) the whole amount counts.
        {"", "", "49999", ""},
        {"", "", "50000", "収入印紙が必要です（¥200）"},
        {"", "", "1000001", "収入印紙が必要です（¥400）"},
    };
    // A fresh fixture per row keeps one row's fill from leaking into the next.
    for (const auto& c : cases) {
        ReceiptFixture r;
        r.fill(QString::fromLatin1(c.beforeTax), QString::fromLatin1(c.tax), QString::fromLatin1(c.withTax));
        EXPECT_EQ(revenueStampNote(r.form), QString::fromUtf8(c.note)) << c.withTax;
    }
}

TEST(RevenueStampNote, FollowsAnAmountTypedIntoTheReceipt)
{
    ReceiptFixture r;
    r.fill(QStringLiteral("40000"), QStringLiteral("4000"), QStringLiteral("44000"));
    EXPECT_EQ(revenueStampNote(r.form), QString());
    // The typed "60,000" is read, comma included, in place of the filled 40,000 before tax and
    // crosses the 50,000 step; emptying the box removes the note again.
    r.form.setText2(0, QStringLiteral("60,000"));
    EXPECT_EQ(revenueStampNote(r.form), QStringLiteral("収入印紙が必要です（¥200）"));
    r.form.setText2(0, QString());
    EXPECT_EQ(revenueStampNote(r.form), QString());
}

TEST(ReceiptCompliance, EachMissingItemIsListed)
{
    ReceiptFixture r;
    r.fill(QStringLiteral("1000"), QStringLiteral("100"), QStringLiteral("1100"));
    EXPECT_TRUE(receiptComplianceGaps(r.form).isEmpty());

    // Collects the field names in the order receiptComplianceGaps returns them, so the
    // expectations below also check that order.
    const auto fields = [&] {
        QStringList f;
        for (const ComplianceGap& gap : receiptComplianceGaps(r.form))
            f << gap.field;
        return f;
    };
    r.form.setText2(5, QString());
    EXPECT_EQ(fields(), QStringList{QStringLiteral("Text2(5)")});
    // Clearing both Text1 boxes adds two gaps: the supplier field from Text1(10) comes first,
    // ahead of Text2(5), and Text1(3) comes last.
    r.form.setText1(3, QString());
    r.form.setText1(10, QString());
    EXPECT_EQ(fields(), (QStringList{compliance::kSupplierField, QStringLiteral("Text2(5)"), QStringLiteral("Text1(3)")}));

    // A new fill restores the date and both Text1 boxes, so the only gap left is the empty tax
    // cell LabelZeikin(2).
    r.fill(QString(), QString(), QStringLiteral("1100"));  // the tax not shown
    EXPECT_EQ(fields(), QStringList{QStringLiteral("LabelZeikin(2)")});
}

TEST(ReceiptCompliance, TheArchiveNameUsesTheReceiptsOwnDateAmountAndCustomer)
{
    ReceiptFixture r;
    r.fill(QStringLiteral("50000"), QStringLiteral("5000"), QStringLiteral("55000"));
    // The 2030 date passed in is ignored. The name takes 20261201 from the receipt's own date,
    // 55000 from the total with tax and the customer from Text1(3).
    EXPECT_EQ(archiveBaseName(receiptArchiveFacts(r.form), QDate(2030, 1, 1)),
              QStringLiteral("20261201_55000_山田商店_領収証"));
}

} // namespace
