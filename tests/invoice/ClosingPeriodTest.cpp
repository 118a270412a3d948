// The closing period of the consolidated invoice: the candidates of one customer, the periods
// of the closing days, the totals per rate and the detail rows, with slips of every form and a
// file that cannot be read.
#include "invoice/ClosingPeriod.h"
#include "platform/Prompter.h"
#include "slip/SlipDocument.h"
#include "slipfiles/SlipFiles.h"
#include "slipfiles/SlipList.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace ksrapo;
using F = SlipField;

namespace {

TEST(ClosingDays, PeriodsAroundTheReferenceDate)
{
    const struct {
        int entry;
        QDate reference, start, end;
    } cases[] = {
        {2, {2024, 1, 15}, {2024, 1, 11}, {2024, 2, 10}},   // 10日締め
        {4, {2024, 1, 15}, {2023, 12, 21}, {2024, 1, 20}},  // 20日締め
        {6, {2024, 1, 15}, {2024, 1, 1}, {2024, 1, 31}},    // 月末締め
        {1, {2024, 3, 3}, {2024, 2, 6}, {2024, 3, 5}},      // 05日締め
        {1, {2024, 3, 5}, {2024, 2, 6}, {2024, 3, 5}},
        {1, {2024, 3, 6}, {2024, 3, 6}, {2024, 4, 5}},
        {6, {2024, 2, 10}, {2024, 2, 1}, {2024, 2, 29}},
        {5, {2024, 12, 26}, {2024, 12, 26}, {2025, 1, 25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference.toString(Qt::ISODate).toStdString() + " " + std::to_string(c.entry));
        const std::optional<Period> p = closingPeriodOf(c.entry, c.reference);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->start, c.start);
        EXPECT_EQ(p->end, c.end);
    }
    EXPECT_FALSE(closingPeriodOf(0, QDate(2024, 1, 15)));
    EXPECT_FALSE(closingPeriodOf(2, QDate()));
    EXPECT_EQ(closingDayEntries().at(1), QStringLiteral("05日締め"));
}

class ClosingPeriodTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScriptedPrompter prompter;

    // A current-form slip: lines of (name, quantity, price, reduced).
    void save(const char* day, const char* number, const char* customer,
              const QList<std::tuple<QString, QString, QString, bool>>& lines)
    {
        ScriptedPrompter quiet;
        SlipDocument doc(&quiet);
        doc.setTaxMode(SlipDocument::OuterTax);
        doc.setText(F::TextDay, QString::fromLatin1(day));
        doc.setText(F::TextUserNo, QString::fromLatin1(number));
        doc.setText(F::Text1, 3, QString::fromUtf8(customer));
        doc.setText(F::ComboKeisyou, QStringLiteral("御中"));
        for (int i = 0; i < lines.size(); ++i) {
            doc.setText(F::TextHinmei, i, std::get<0>(lines[i]));
            doc.setReducedRate(i, std::get<3>(lines[i]));
            doc.setText(F::TextSuu, i, std::get<1>(lines[i]));
            doc.setText(F::TextTanka, i, std::get<2>(lines[i]));
        }
        SlipFiles files(doc, &quiet, dir.path());
        ASSERT_TRUE(files.SaveSlip(false).saved());
    }

    void fillFolder()
    {
        save("2024/01/10", "1", "山田", {{"りんご", "10", "100", false}, {"みかん", "5", "100", true}});
        save("2024/01/11", "2", "山田商店", {{"牛乳", "2", "200", true}});
        save("2024/02/10", "3", "山田", {});
        save("2024/02/11", "4", "山田", {{"送料", "1", "1000", false}});
        save("2024/01/15", "5", "佐藤", {{"箱", "1", "10", false}});
        // The oldest form, under the name the program gives such a slip.
        QFile::copy(test::testData(QStringLiteral("slips/oldest_7lines")), dir.filePath(QStringLiteral("180510_00000012_山田")));
        // The form of 2019/10/01.
        QFile::copy(test::testData(QStringLiteral("slips/ver20191001")), dir.filePath(QStringLiteral("191201_00000007_山田商店")));
        // A file that ends after its first lines.
        ASSERT_TRUE(test::writeAll(dir.filePath(QStringLiteral("240120_00000009_山田")), "[Ver.20260301]\r\n>10\r\n"));
    }

    // The folder above, gathered from the slip of 2024/01/10; every candidate selected.
    void gatherFolder()
    {
        fillFolder();
        ASSERT_TRUE(period.gather(dir.path(), SlipList::readFolder(dir.path()), QStringLiteral("240110_00000001_山田")));
    }

    static QStringList row(const InvoiceTotals& t, int r)
    {
        return QStringList{t[r][0].toPlainText(), t[r][1].toPlainText(), t[r][2].toPlainText()};
    }

    ClosingPeriod period{&prompter};
};

TEST_F(ClosingPeriodTest, GathersTheCustomersSlipsInNameOrder)
{
    gatherFolder();
    EXPECT_EQ(period.customerPart(), QStringLiteral("山田"));
    EXPECT_EQ(period.referenceDate(), QDate(2024, 1, 10));
    QStringList candidates;
    for (const SlipSummary& s : period.candidates())
        candidates << s.name;
    // 山田 also gathers 山田商店; 佐藤 stays out; sorted by name, hence by date.
    EXPECT_EQ(candidates, (QStringList{"180510_00000012_山田", "191201_00000007_山田商店", "240110_00000001_山田",
                                       "240111_00000002_山田商店", "240120_00000009_山田", "240210_00000003_山田",
                                       "240211_00000004_山田"}));
}

TEST_F(ClosingPeriodTest, ACandidateIsANameWithTwoUnderscoresHoldingTheCustomerPartAnywhere)
{
    const struct {
        const char* name;
        bool candidate;
    } cases[] = {
        {"240110_00000001_山田", true},        // the chosen slip
        {"240111_00000002_小山田商店", true},  // in the middle of another name
        {"240112_00000003_山山田", true},      // after its first character once more
        {"240113_00000004_田山", false},
        {"240114_00000005_山", false},         // its first character only, at the end
        {"240115_00000006_山_田", false},
        {"山田_商店_1", true},                 // before the underscores
        {"山田_00000007", false},              // one underscore
    };
    QStringList names, expected;
    for (const auto& c : cases) {
        names << QString::fromUtf8(c.name);
        if (c.candidate)
            expected << QString::fromUtf8(c.name);
    }
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    // No file exists: each candidate is unreadable, which leaves it a candidate.
    ASSERT_TRUE(period.gather(dir.path(), names, QStringLiteral("240110_00000001_山田")));
    QStringList candidates;
    for (const SlipSummary& s : period.candidates())
        candidates << s.name;
    EXPECT_EQ(candidates, expected);
}

TEST_F(ClosingPeriodTest, ABrokenSlipIsNamedOnceAndCountsAsNothing)
{
    gatherFolder();
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_TRUE(prompter.prompts()[0].text.contains(QStringLiteral("240120_00000009_山田")));
    period.selectClosingDay(6);  // 月末締め of January: the broken slip is read no second time
    EXPECT_EQ(prompter.prompts().size(), 2);
    for (int i = 0; i < period.candidates().size(); ++i)
        period.setSelected(i, i == 4);
    EXPECT_EQ(row(period.totals(), 2), (QStringList{"0", "0", "0"}));
    EXPECT_EQ(period.detailRows(false), (QList<DetailRow>{DetailRow{"", "", "", "", "", "", "", "0"}}));
}

TEST_F(ClosingPeriodTest, TotalsAddEverySelectedSlipPerRate)
{
    gatherFolder();
    // All selected: outer tax 1000 + 1000 (standard), 500 + 400 (reduced), oldest 1900/152/2052 in
    // row 1 only; the 2019 form's stored rows 1364/136/1500 and 2223/177/2400 as they stand.
    const InvoiceTotals t = period.totals();
    EXPECT_EQ(row(t, 0), (QStringList{"3364", "336", "3700"}));
    EXPECT_EQ(row(t, 1), (QStringList{"5023", "401", "5424"}));  // 500/40/540 + 400/32/432 + 1900/152/2052 + 2223/177/2400
    EXPECT_EQ(row(t, 2), (QStringList{"8387", "737", "9124"}));
}

TEST_F(ClosingPeriodTest, AClosingDaySelectsItsPeriodBothEndsIncluded)
{
    gatherFolder();
    // 10日締め around 2024/01/10: 2023/12/11 … 2024/01/10.
    prompter.clear();
    period.selectClosingDay(2);
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts()[0].text, QStringLiteral("2023/12/11 ～ 2024/01/10\nを選択します"));
    EXPECT_EQ(prompter.prompts()[0].title, QStringLiteral("選択"));
    EXPECT_EQ(period.selection(), QList<int>{2});  // the end day itself is in
    period.selectClosingDay(6);                   // 月末締め: January
    EXPECT_EQ(period.selection(), (QList<int>{2, 3, 4}));
}

TEST_F(ClosingPeriodTest, DetailRowsListEachLineWithTheSlipsDateNumberAndTotal)
{
    gatherFolder();
    period.selectClosingDay(6);  // January: slips 1, 2 and the broken one
    // A line each, the date and number first, the total last; a broken slip one row. The
    // number is copied as the file stores it (typed "1", not shown as 00000001).
    const QList<DetailRow> rows = period.detailRows(false);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], (DetailRow{"2024/01/10", "1", "りんご", "　", "10", "100", "1000", ""}));
    EXPECT_EQ(rows[1], (DetailRow{"", "", "みかん", "※", "5", "100", "500", "1640"}));
    EXPECT_EQ(rows[2], (DetailRow{"2024/01/11", "2", "牛乳", "※", "2", "200", "400", "432"}));
    EXPECT_EQ(rows[3], (DetailRow{"", "", "", "", "", "", "", "0"}));
    EXPECT_EQ(period.lastSelected()->name, QStringLiteral("240120_00000009_山田"));
}

TEST_F(ClosingPeriodTest, SimplifiedDetailGivesOneRowASlip)
{
    gatherFolder();
    period.selectClosingDay(6);
    const QList<DetailRow> simple = period.detailRows(true);
    ASSERT_EQ(simple.size(), 4);  // one row a slip with content; two for the slip without
    EXPECT_EQ(simple[0], (DetailRow{"2024/01/10", "1", "", "", "", "", "1640", ""}));
    EXPECT_EQ(simple[1], (DetailRow{"2024/01/11", "2", "", "", "", "", "432", ""}));
}

TEST_F(ClosingPeriodTest, ASlipWithoutLinesGivesOneRowAndTheOldestFormNoMark)
{
    gatherFolder();
    for (int i = 0; i < period.candidates().size(); ++i)
        period.setSelected(i, i == 0 || i == 5);
    const QList<DetailRow> others = period.detailRows(false);
    ASSERT_EQ(others.size(), 4);  // three lines of the oldest slip, one of the empty slip
    EXPECT_EQ(others[0][3], QString());
    EXPECT_EQ(others[3], (DetailRow{"2024/02/10", "3", "", "", "", "", "", "0"}));
    EXPECT_EQ(period.lastSelected()->honorific, QStringLiteral("御中"));
}

TEST_F(ClosingPeriodTest, TheFormOf2019KeepsItsMarks)
{
    gatherFolder();
    for (int i = 0; i < period.candidates().size(); ++i)
        period.setSelected(i, i == 1);
    const QList<DetailRow> of2019 = period.detailRows(false);
    ASSERT_EQ(of2019.size(), 2);
    EXPECT_EQ((QStringList{of2019[0][0], of2019[0][2], of2019[0][3], of2019[1][3], of2019[1][7]}),
              (QStringList{"2019/12/01", "コーヒー豆", "※", "　", "3900"}));
}

TEST_F(ClosingPeriodTest, NothingSelectedLeavesEveryTotalAtZero)
{
    gatherFolder();
    for (int i = 0; i < period.candidates().size(); ++i)
        period.setSelected(i, false);
    const InvoiceTotals t = period.totals();
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(row(t, r), (QStringList{"0", "0", "0"})) << r;
    EXPECT_EQ(period.detailRows(false), QList<DetailRow>());
    EXPECT_EQ(period.lastSelected(), nullptr);
}

TEST_F(ClosingPeriodTest, DetailRowsAddUpToTheTotals)
{
    // A line holding only a typed amount (no name, quantity or price) is a line with content.
    ScriptedPrompter quiet;
    SlipDocument doc(&quiet);
    doc.setTaxMode(SlipDocument::OuterTax);
    doc.setText(F::TextDay, QStringLiteral("2024/01/10"));
    doc.setText(F::TextUserNo, QStringLiteral("1"));
    doc.setText(F::Text1, 3, QStringLiteral("山田"));
    doc.setText(F::TextHinmei, 0, QStringLiteral("りんご"));
    doc.setText(F::TextSuu, 0, QStringLiteral("10"));
    doc.setText(F::TextTanka, 0, QStringLiteral("100"));
    doc.setText(F::TextKingaku, 1, QStringLiteral("500"));
    doc.kingakuKeyReleased(1);
    doc.setText(F::TextHinmei, 2, QStringLiteral("送料"));
    doc.setText(F::TextKingaku, 2, QStringLiteral("300"));
    doc.kingakuKeyReleased(2);
    SlipFiles files(doc, &quiet, dir.path());
    ASSERT_TRUE(files.SaveSlip(false).saved());
    save("2024/01/11", "2", "山田", {{"牛乳", "2", "200", true}});

    ASSERT_TRUE(period.gather(dir.path(), SlipList::readFolder(dir.path()), QStringLiteral("240110_00000001_山田")));
    const QList<DetailRow> rows = period.detailRows(false);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[1], (DetailRow{"", "", "", "　", "", "", "500", ""}));
    ExactNumber amounts, totals;
    for (const DetailRow& row : rows) {
        amounts = amounts + exactValue(row[6]);
        totals = totals + exactValue(row[7]);
    }
    const InvoiceTotals t = period.totals();
    EXPECT_EQ(amounts.toPlainText(), t[2][0].toPlainText());  // 1000 + 500 + 300 + 400
    EXPECT_EQ(totals.toPlainText(), t[2][2].toPlainText());
}

TEST_F(ClosingPeriodTest, ASlipOfAnOlderVersionCannotBeTheStart)
{
    EXPECT_FALSE(period.gather(dir.path(), {}, QStringLiteral("山田商店")));
    ASSERT_EQ(prompter.prompts().size(), 1);
    EXPECT_EQ(prompter.prompts()[0].text, QStringLiteral("以前のバージョンで作成されたデータからは計算できません"));
    EXPECT_EQ(prompter.prompts()[0].title, QStringLiteral("計算"));
    EXPECT_EQ(prompter.prompts()[0].icon, PromptIcon::Information);
}

} // namespace
