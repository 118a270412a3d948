// The invoice window's contents: the summary amounts, the reduced-rate note, the hand-over
// from the closing-period panel and the CSV file.
#include "invoice/InvoiceForm.h"
#include "platform/Prompter.h"
#include "invoice/InvoiceSettings.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFiles.h"
#include "slipfiles/SlipList.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ksrapo;
using F = SlipField;

namespace {

// setText2 recomputes text2[3] as carried over plus sales. The tax in text2[2] is already inside
// the sales and is not added: 12000 + 33000 = 45000 before and after the 3000 of tax. Non-numeric
// "abc" counts as nothing and leaves 33000.
TEST(InvoiceForm, TheAmountBilledFollowsTheCarriedOverAndTheSales)
{
    InvoiceForm form;
    form.setText2(0, QStringLiteral("12000"));
    form.setText2(1, QStringLiteral("33000"));
    EXPECT_EQ(form.text2[3], QStringLiteral("45000"));
    form.setText2(2, QStringLiteral("3000"));
    EXPECT_EQ(form.text2[3], QStringLiteral("45000"));
    form.setText2(0, QStringLiteral("abc"));
    EXPECT_EQ(form.text2[3], QStringLiteral("33000"));
}

TEST(InvoiceForm, TheReducedRateNoteBefore2020)
{
    // In 2019 the note shows only from 10月 on, and 締め, which is not a month, hides it. From 2020
    // on it shows for any month, even an empty one. Each case passes the year in QDate(year, 12,
    // 1).
    const struct {
        int year;
        const char16_t* month;
        bool shown;
    } cases[] = {
        {2019, u"9月", false}, {2019, u"10月", true}, {2019, u"締め", false}, {2020, u"1月", true}, {2024, u"", true},
    };
    for (const auto& c : cases) {
        InvoiceForm form;
        form.month = QString::fromUtf16(c.month);
        form.updateReducedRateNote(QStringLiteral("※軽減税率適用商品"), QDate(c.year, 12, 1));
        EXPECT_EQ(form.captions[10].isEmpty(), !c.shown) << c.year << " " << form.month.toStdString();
    }
}

TEST(InvoiceForm, TheCsvWritesAFullWidthCommaOfTheCustomerHalfWidth)
{
    InvoiceForm form;
    form.text1[3] = QStringLiteral("山田，商店");
    EXPECT_EQ(form.csvText(QDate(2024, 1, 15)).lines.at(6), QStringLiteral("\"山田,商店\", 様"));
    form.csvFileName(QDate(2024, 1, 15));
    // csvFileName rewrites text1[3] itself, so the half-width comma stays in the form after the
    // name is made.
    EXPECT_EQ(form.text1[3], QStringLiteral("山田,商店"));  // the field keeps the change
}

// Two slips of 山田商店 (りんご,大 at 10 %, 牛乳 at 8 %, outer tax) handed over to the invoice
// window on 2024/03/01 with 2000 carried over; the slip page's supplier is 小林商会.
class InvoiceHandOver : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both slips are saved before the supplier is typed, so 小林商会 reaches the invoice only from
        // the slip page. gather then reads the folder's list, starting from the slip of 01/15.
        save("2024/01/15", "12", QStringLiteral("りんご,大"), "1000", false);
        save("2024/01/20", "13", QStringLiteral("牛乳"), "500", true);
        slip.setText(F::Text1, 8, QStringLiteral("小林商会"));
        ASSERT_TRUE(period.gather(dir.path(), SlipList::readFolder(dir.path()), QStringLiteral("240115_00000012_山田商店")));
        ASSERT_TRUE(form.handOver(period, false, QStringLiteral("2000"), slip, settings, QDate(2024, 3, 1)));
    }
    void save(const char* day, const char* number, const QString& name, const char* amount, bool reduced)
    {
        // NewSlip clears the page, so each saved slip holds just its own single line: quantity 1
        // at the given unit price, marked reduced-rate when asked.
        slip.NewSlip();
        slip.setTaxMode(SlipDocument::OuterTax);
        slip.setText(F::TextDay, QString::fromLatin1(day));
        slip.setText(F::TextUserNo, QString::fromLatin1(number));
        slip.setText(F::Text1, 0, QStringLiteral("100-0001"));
        slip.setText(F::Text1, 3, QStringLiteral("山田商店"));
        slip.setText(F::ComboKeisyou, QStringLiteral("御中"));
        slip.setText(F::TextHinmei, 0, name);
        slip.setReducedRate(0, reduced);
        slip.setText(F::TextSuu, 0, QStringLiteral("1"));
        slip.setText(F::TextTanka, 0, QString::fromLatin1(amount));
        // A SlipFiles on the temporary folder for each save, so both files land where gather
        // reads.
        SlipFiles files(slip, &prompter, dir.path());
        ASSERT_TRUE(files.SaveSlip(false).saved());
    }

    QTemporaryDir dir;
    ScriptedPrompter prompter;
    SlipDocument slip{&prompter};
    ClosingPeriod period{&prompter};
    InvoiceSettings settings;
    InvoiceForm form;
};

TEST_F(InvoiceHandOver, TheAmountsAreTheCarriedOverTheSalesAndTheirSum)
{
    // 1000 at 10 % gives 100 tax and 1100; 500 at 8 % gives 40 tax and 540. Sales are 1100 + 540 =
    // 1640 with 140 tax, and billed is 2000 + 1640 = 3640.
    EXPECT_EQ(form.text2, (std::array<QString, 4>{"2000", "1640", "140", "3640"}));
}

TEST_F(InvoiceHandOver, TheCustomerOfTheLastSlipAndTheSupplierOfTheSlipPage)
{
    EXPECT_EQ(form.text1[0], QStringLiteral("100-0001"));
    EXPECT_EQ(form.text1[3], QStringLiteral("山田商店"));
    EXPECT_EQ(form.text1[8], QStringLiteral("小林商会"));
    EXPECT_EQ(form.honorific, QStringLiteral("御中"));
}

// Made on 2024/03/01, the invoice is that of the month its period ends in: the closing
// day's period, or without one the newest slip chosen; the period shows beside 締分 only
// when a closing day chose it.
TEST_F(InvoiceHandOver, TheMonthIsTheMonthThePeriodEndsIn)
{
    // With no closing day both slips stay chosen, and the newest, 2024/01/20, gives 1月. No period
    // text shows.
    EXPECT_EQ(form.month, QStringLiteral("1月"));  // both slips, chosen without a closing day
    EXPECT_EQ(form.periodText(), QString());
    const struct {
        int entry;
        const char16_t* month;
        const char16_t* period;
    } cases[] = {
        {6, u"1月", u"2024/01/01～2024/01/31"},  // 月末締め
        {2, u"2月", u"2024/01/11～2024/02/10"},  // 10日締め after the 10th: the period ends in February
        {4, u"1月", u"2023/12/21～2024/01/20"},  // 20日締め
    };
    for (const auto& c : cases) {
        // The entry is the closing-day list's index. Each hand-over is checked against its own
        // entry's period and month.
        period.selectClosingDay(c.entry);
        ASSERT_TRUE(form.handOver(period, false, QStringLiteral("0"), slip, settings, QDate(2024, 3, 1)));
        EXPECT_EQ(form.month, QString::fromUtf16(c.month)) << c.entry;
        EXPECT_EQ(form.periodText(), QString::fromUtf16(c.period)) << c.entry;
    }
    // By hand, the second slip alone.
    period.setSelected(0, false);
    ASSERT_TRUE(form.handOver(period, false, QStringLiteral("0"), slip, settings, QDate(2024, 3, 1)));
    EXPECT_EQ(form.month, QStringLiteral("1月"));
    EXPECT_EQ(form.periodText(), QString());
}

TEST_F(InvoiceHandOver, TheReducedRateNoteIsTheSlipPages)
{
    EXPECT_EQ(form.captions[10], QStringLiteral("※軽減税率適用商品"));
}

TEST_F(InvoiceHandOver, TheHeadingRowTakesTheSlipPagesCaptionsAndALineARow)
{
    // One heading row plus one row for each slip line. The heading leaves the mark cell and the
    // tax-inclusive eighth cell empty.
    ASSERT_EQ(form.rows.size(), 3);
    EXPECT_EQ(form.rows[0], (DetailRow{"日付", "伝票No", "品名", "", "数量", "単価", "金額", ""}));
    // A standard-rate line gets a full-width space as its mark and 1100 as its tax-inclusive
    // amount.
    EXPECT_EQ(form.rows[1], (DetailRow{"2024/01/15", "12", "りんご,大", "　", "1", "1000", "1000", "1100"}));
}

TEST_F(InvoiceHandOver, TheCsvFileNameCarriesTitleMonthAndCustomer)
{
    // Made on 2024-01-15, the name joins the day as yyMMdd, the title, the month with 締分 and the
    // customer, with spaces between them.
    EXPECT_EQ(form.csvFileName(QDate(2024, 1, 15)), QStringLiteral("240115 ご請求書 1月締分 山田商店.csv"));
}

TEST_F(InvoiceHandOver, TheCsvFileLineForLine)
{
    const QStringList csv = form.csvText(QDate(2024, 1, 15)).lines;
    const QStringList expected = {
        "ご請求書,1月,締分", "240115", "", "〒100-0001", "", "", "山田商店, 御中", "", "",
        "繰越額,今回お買上額(税込),(うち消費税),今回ご請求額", "2000,1640,140,3640,", "",
        ",本　 体,消費税額,税　 込", "(10%対象),1000,100,1100", "(8%対象※),500,40,540", "(合　 計),1500,140,1640", "",
        ",,※軽減税率適用商品", "(日付),(伝票No),(品名),(),(数量),(単価),(金額)",
        "2024/01/15,12,\"りんご,大\",　,1,1000,1000", "2024/01/20,13,牛乳,※,1,500,500", "", "",
    };
    // Detail lines drop the eighth, tax-inclusive column. Headings are put in parentheses, the
    // name holding a comma is quoted, the 8 % line carries ※ and the amounts line ends with a
    // comma.
    EXPECT_EQ(csv, expected);
}

} // namespace
