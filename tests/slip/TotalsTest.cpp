// The totals engine: the worked examples of the rate rows, the roundings, the sums, the
// eras of the slip date and the transitional measure.
#include "SlipTestSupport.h"

#include "slip/TaxEngine.h"

using namespace ksrapo;
using ksrapo::test::SlipFixture;

namespace {

// One line of a totals case: the amount typed into TextKingaku and whether its line carries the
// reduced-rate mark.
struct Line {
    const char* amount;
    bool reduced;
};

// taxMode and rounding are raw enum values, as the results show: 0 is outer and 1 is inner; 0 is
// Down, 1 is HalfUp and 2 is Up. row0 is the rate0 row, row1 the rate1 row and row2 their sum,
// each as LabelShoukei, LabelZeikin and LabelGoukei.
struct TotalsCase {
    const char* name;
    int taxMode;
    int rounding;
    const char16_t* date;
    const char16_t* rate0;
    const char16_t* rate1;
    std::vector<Line> lines;
    QStringList row0, row1, row2;
};

// Combines the fixture's slip and helpers with a parameter so the table can drive TEST_P.
class TotalsTable : public SlipFixture, public ::testing::WithParamInterface<TotalsCase> {};

TEST_P(TotalsTable, RowsFromTheLines)
{
    const TotalsCase& c = GetParam();
    // Modes and rates come before the date, and the date before the lines, so each amount is
    // totalled under the final settings. Each mark is set before its amount so that the key
    // release sees it.
    doc.setTaxMode(SlipDocument::TaxMode(c.taxMode));
    doc.setRoundingMode(tax::Rounding(c.rounding));
    type(F::TextdZei, 0, QString::fromUtf16(c.rate0));
    type(F::TextdZei, 1, QString::fromUtf16(c.rate1));
    type(F::TextDay, QString::fromUtf16(c.date));
    for (size_t i = 0; i < c.lines.size(); ++i) {
        doc.setReducedRate(int(i), c.lines[i].reduced);
        typeAmount(int(i), QString::fromLatin1(c.lines[i].amount));
    }
    EXPECT_EQ(row(0), c.row0);
    EXPECT_EQ(row(1), c.row1);
    EXPECT_EQ(row(2), c.row2);
    // No case may raise a prompt, which also keeps every value within the digit limits.
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

// Outer tax is amount × rate / 100 and inner tax is amount × rate / (100 + rate). For example,
// 1000 inner at 8 is 74.07, giving 74 down or half up and 75 up. 1005 × 10 % = 100.5 gives 100
// down and 101 half up, and −100.5 goes to −101 under Up. Line amounts join a whole-number sum
// rounded at each step with halves to even: 0.5 gives 0, 1.5 gives 2, and 2 + 0.5 stays 2. Before
// 2019/10/01 every line lands in row 1 at 8 %, and a word rate counts as zero.
const TotalsCase kTotals[] = {
    {"OuterTwoRates", 0, 0, u"2024/01/15", u"10", u"8", {{"1000", false}, {"500", true}},
     {"1000", "100", "1100"}, {"500", "40", "540"}, {"1500", "140", "1640"}},
    {"InnerDownWholeTax", 1, 0, u"2024/01/15", u"10", u"8", {{"1100", false}},
     {"1000", "100", "1100"}, {"0", "0", "0"}, {"1000", "100", "1100"}},
    {"InnerUpWholeTaxStays", 1, 2, u"2024/01/15", u"10", u"8", {{"1100", false}},
     {"1000", "100", "1100"}, {"0", "0", "0"}, {"1000", "100", "1100"}},
    {"OuterUp30", 0, 2, u"2024/01/15", u"10", u"8", {{"30", false}},
     {"30", "3", "33"}, {"0", "0", "0"}, {"30", "3", "33"}},
    {"OuterUp31", 0, 2, u"2024/01/15", u"10", u"8", {{"31", false}},
     {"31", "4", "35"}, {"0", "0", "0"}, {"31", "4", "35"}},
    {"InnerReducedDown", 1, 0, u"2024/01/15", u"10", u"8", {{"1000", true}},
     {"0", "0", "0"}, {"926", "74", "1000"}, {"926", "74", "1000"}},
    {"InnerReducedUp", 1, 2, u"2024/01/15", u"10", u"8", {{"1000", true}},
     {"0", "0", "0"}, {"925", "75", "1000"}, {"925", "75", "1000"}},
    {"InnerReducedHalfUp", 1, 1, u"2024/01/15", u"10", u"8", {{"1000", true}},
     {"0", "0", "0"}, {"926", "74", "1000"}, {"926", "74", "1000"}},
    {"OuterHalfUp1005", 0, 1, u"2024/01/15", u"10", u"8", {{"1005", false}},
     {"1005", "101", "1106"}, {"0", "0", "0"}, {"1005", "101", "1106"}},
    {"OuterDown1005", 0, 0, u"2024/01/15", u"10", u"8", {{"1005", false}},
     {"1005", "100", "1105"}, {"0", "0", "0"}, {"1005", "100", "1105"}},
    {"OuterUpNegative", 0, 2, u"2024/01/15", u"10", u"8", {{"-1005", false}},
     {"-1005", "-101", "-1106"}, {"0", "0", "0"}, {"-1005", "-101", "-1106"}},
    {"SingleRateEra", 0, 0, u"2019/09/30", u"10", u"8", {{"1000", true}, {"500", false}},
     {"0", "0", "0"}, {"1500", "120", "1620"}, {"1500", "120", "1620"}},
    {"HalfAloneIsZero", 0, 0, u"2024/01/15", u"10", u"8", {{"0.5", false}},
     {"0", "0", "0"}, {"0", "0", "0"}, {"0", "0", "0"}},
    {"OneAndHalfIsTwo", 0, 0, u"2024/01/15", u"10", u"8", {{"1.5", false}},
     {"2", "0", "2"}, {"0", "0", "0"}, {"2", "0", "2"}},
    {"HalvesRoundEachStep", 0, 0, u"2024/01/15", u"10", u"8", {{"0.5", false}, {"0.5", false}, {"1.5", true}, {"0.5", true}},
     {"0", "0", "0"}, {"2", "0", "2"}, {"2", "0", "2"}},
    {"DecimalRate", 0, 0, u"2024/01/15", u"10.5", u"8", {{"1000", false}},
     {"1000", "105", "1105"}, {"0", "0", "0"}, {"1000", "105", "1105"}},
    {"DecimalRateInnerExact", 1, 2, u"2024/01/15", u"10.5", u"8", {{"1105", false}},
     {"1000", "105", "1105"}, {"0", "0", "0"}, {"1000", "105", "1105"}},
    {"ZeroRate", 0, 2, u"2024/01/15", u"0", u"8", {{"999", false}},
     {"999", "0", "999"}, {"0", "0", "0"}, {"999", "0", "999"}},
    {"TextRateIsZero", 1, 2, u"2024/01/15", u"10", u"非課税", {{"999", true}},
     {"0", "0", "0"}, {"999", "0", "999"}, {"999", "0", "999"}},
    {"RateEightStandard", 0, 0, u"2024/01/15", u"8", u"8", {{"1234", false}},
     {"1234", "98", "1332"}, {"0", "0", "0"}, {"1234", "98", "1332"}},
};

// Each instance is named after its name field, so a failing case shows in the test name.
INSTANTIATE_TEST_SUITE_P(Slip, TotalsTable, ::testing::ValuesIn(kTotals),
                         [](const auto& info) { return std::string(info.param.name); });

using Totals = SlipFixture;

// 3 × 33.3 = 99.9 and 0.1 × 3 = 0.3 keep their decimals in TextKingaku, and only the row sum
// rounds.
TEST_F(Totals, LineAmountFromQuantityAndPrice)
{
    doc.setTaxMode(SlipDocument::OuterTax);
    type(F::TextDay, QStringLiteral("2024/01/15"));
    type(F::TextSuu, 0, QStringLiteral("3"));
    type(F::TextTanka, 0, QStringLiteral("33.3"));
    EXPECT_EQ(doc.text(F::TextKingaku, 0), QStringLiteral("99.9"));
    type(F::TextSuu, 1, QStringLiteral("0.1"));
    type(F::TextTanka, 1, QStringLiteral("3"));
    EXPECT_EQ(doc.text(F::TextKingaku, 1), QStringLiteral("0.3"));
    // 99.9 rounds to 100 at once; 100 + 0.3 stays 100.
    EXPECT_EQ(row(0), (QStringList{"100", "10", "110"}));
    // A typed amount stands until quantity or price of its line change.
    typeAmount(0, QStringLiteral("500"));
    EXPECT_EQ(row(0), (QStringList{"500", "50", "550"}));
    // 12kg is read as its leading number, and 12 × 33.3 = 399.6 replaces the typed 500.
    type(F::TextSuu, 0, QStringLiteral("12kg"));
    EXPECT_EQ(doc.text(F::TextKingaku, 0), QStringLiteral("399.6"));
    // The input method's digits and comma read as the plain ones.
    type(F::TextSuu, 2, QStringLiteral("100"));
    type(F::TextTanka, 2, QStringLiteral("１，０００"));
    // 100 × 1000.
    EXPECT_EQ(doc.text(F::TextKingaku, 2), QStringLiteral("100000"));
    // Emptying both leaves "0" in the amount.
    type(F::TextSuu, 0, QString());
    type(F::TextTanka, 0, QString());
    EXPECT_EQ(doc.text(F::TextKingaku, 0), QStringLiteral("0"));
}

TEST_F(Totals, AmountChangeAloneRecalculatesNothingUntilKeyRelease)
{
    doc.setTaxMode(SlipDocument::OuterTax);
    type(F::TextDay, QStringLiteral("2024/01/15"));
    // Storing the text alone leaves the totals at 0, and only kingakuKeyReleased recalculates.
    type(F::TextKingaku, 0, QStringLiteral("1000"));
    EXPECT_EQ(doc.text(F::LabelGoukei, 2), QStringLiteral("0"));
    doc.kingakuKeyReleased(0);
    EXPECT_EQ(doc.text(F::LabelGoukei, 2), QStringLiteral("1100"));
}

TEST_F(Totals, RoundingModeAppliesFromTheNextRecalculation)
{
    doc.setTaxMode(SlipDocument::OuterTax);
    type(F::TextDay, QStringLiteral("2024/01/15"));
    typeAmount(0, QStringLiteral("1005"));
    // 1005 × 10 % = 100.5, rounded down to 100. Changing the mode alone does not recalculate; the
    // key release brings 101.
    EXPECT_EQ(doc.text(F::LabelZeikin, 0), QStringLiteral("100"));
    doc.setRoundingMode(tax::Rounding::Up);
    EXPECT_EQ(doc.text(F::LabelZeikin, 0), QStringLiteral("100"));
    doc.kingakuKeyReleased(0);
    EXPECT_EQ(doc.text(F::LabelZeikin, 0), QStringLiteral("101"));
}

TEST_F(Totals, TaxModeChangeRecalculates)
{
    type(F::TextDay, QStringLiteral("2024/01/15"));
    typeAmount(0, QStringLiteral("1100"));
    // The default is inner tax: 1100 × 10 / 110 = 100. Switching to outer recalculates at once,
    // giving 1100 × 10 % = 110, and selects OptionZ(0).
    EXPECT_EQ(row(0), (QStringList{"1000", "100", "1100"}));
    doc.setTaxMode(SlipDocument::OuterTax);
    EXPECT_EQ(row(0), (QStringList{"1100", "110", "1210"}));
    EXPECT_EQ(doc.text(F::OptionZ, 0), QStringLiteral("1"));
    EXPECT_EQ(doc.text(F::OptionZ, 1), QStringLiteral("0"));
}

TEST_F(Totals, EraSwitchHidesAndKeepsMarks)
{
    // Marks and amounts are set in the two-rate era, and then the date moves one day before
    // 2019/10/01.
    doc.setTaxMode(SlipDocument::OuterTax);
    type(F::TextDay, QStringLiteral("2024/01/15"));
    doc.setReducedRate(0, true);
    typeAmount(0, QStringLiteral("1000"));
    typeAmount(1, QStringLiteral("500"));
    type(F::TextDay, QStringLiteral("2019/09/30"));
    // Hidden, kept, and not in effect: nothing marks the line in a file or on paper.
    EXPECT_TRUE(doc.reducedRate(0));
    EXPECT_FALSE(doc.markInEffect(0));
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(doc.visible(F::CheckZei, i));
    for (F f : {F::LabelShoukei, F::LabelZeikin, F::LabelGoukei}) {
        EXPECT_FALSE(doc.visible(f, 0));
        EXPECT_FALSE(doc.visible(f, 1));
        EXPECT_TRUE(doc.visible(f, 2));
    }
    // The rate captions 14 and 15 and the note in LabelQ(6) hide in the single-rate era, while
    // LabelQ(16) stays.
    for (int q : {6, 14, 15})
        EXPECT_FALSE(doc.visible(F::LabelQ, q));
    EXPECT_TRUE(doc.visible(F::LabelQ, 16));
    EXPECT_EQ(doc.text(F::LabelGoukei, 2), QStringLiteral("1620"));  // 1500 at 8 %

    type(F::TextDay, QStringLiteral("2019/10/01"));
    EXPECT_TRUE(doc.visible(F::CheckZei, 0));
    EXPECT_TRUE(doc.markInEffect(0));  // the kept mark is back
    EXPECT_TRUE(doc.visible(F::LabelQ, 15));
    EXPECT_EQ(row(0), (QStringList{"500", "50", "550"}));
    EXPECT_EQ(row(1), (QStringList{"1000", "80", "1080"}));

    // A date that is not a number counts as the single-rate era on screen.
    type(F::TextDay, QStringLiteral("2024/01/1x"));
    // On a date that does not read as a number, the transitional option hides as well.
    EXPECT_FALSE(doc.visible(F::CheckZei, 0));
    EXPECT_FALSE(doc.visible(F::CheckMenzeiKeika));
}

TEST_F(Totals, RetypingTheDateKeepsTheMarks)
{
    // The date selected and typed over one character at a time passes through texts that read
    // as dates before the two-rate era, or as no date at all.
    doc.setTaxMode(SlipDocument::OuterTax);
    type(F::TextDay, QStringLiteral("2024/01/15"));
    doc.setReducedRate(0, true);
    typeAmount(0, QStringLiteral("1000"));
    typeAmount(1, QStringLiteral("500"));
    const QString typed = QStringLiteral("2026/12/20");
    // Typing one character at a time passes through 2, 20 and on to 2026/12/2, and none of these
    // may drop the mark.
    for (int n = 1; n <= typed.size(); ++n)
        type(F::TextDay, typed.left(n));
    EXPECT_TRUE(doc.markInEffect(0));
    EXPECT_TRUE(doc.visible(F::CheckZei, 0));
    EXPECT_EQ(row(1), (QStringList{"1000", "80", "1080"}));
    // 50 + 80 = 130 on 1000 + 500.
    EXPECT_EQ(row(2), (QStringList{"1500", "130", "1630"}));
}

TEST_F(Totals, LabelFileNoteSurvivesDateAndRateChanges)
{
    // The note must survive a date change, a rate change and NewSlip.
    doc.setReducedRateNote(QStringLiteral("※印は軽減税率対象"));
    EXPECT_EQ(doc.text(F::LabelQ, 6), QStringLiteral("※印は軽減税率対象"));
    type(F::TextDay, QStringLiteral("2025/04/01"));
    type(F::TextdZei, 1, QStringLiteral("8"));
    doc.NewSlip();
    EXPECT_EQ(doc.text(F::LabelQ, 6), QStringLiteral("※印は軽減税率対象"));
    // A rate that is a word names itself in the note, whatever the label file says.
    type(F::TextdZei, 1, QStringLiteral("非課税"));
    EXPECT_EQ(doc.text(F::LabelQ, 6), QStringLiteral("※非課税適用商品"));
    // Clearing the note makes LabelQ(6) fall back to defaultReducedRateNote once rate1 is numeric
    // again.
    doc.setReducedRateNote(QString());
    type(F::TextdZei, 1, QStringLiteral("8"));
    EXPECT_EQ(doc.text(F::LabelQ, 6), SlipDocument::defaultReducedRateNote());
}

TEST_F(Totals, RateCaptions)
{
    struct Case {
        const char16_t *rate0, *rate1, *q14, *q15, *q6;
    };
    // Numeric rates, zero and decimals included, gain a percent sign in LabelQ 14 and 15. A word
    // appears as it stands and also names itself in the LabelQ(6) note. An empty rate leaves only
    // the fixed parts of each caption.
    const Case cases[] = {
        {u"10", u"8", u"10%対象", u"8%対象※", u"※軽減税率適用商品"},
        {u"0", u"0", u"0%対象", u"0%対象※", u"※軽減税率適用商品"},
        {u"非課税", u"非課税", u"非課税対象", u"非課税対象※", u"※非課税適用商品"},
        {u"", u"", u"対象", u"対象※", u"※適用商品"},
        {u"10.5", u"8", u"10.5%対象", u"8%対象※", u"※軽減税率適用商品"},
    };
    // The cases run in order on one slip, so each case sets both rates again.
    for (const Case& c : cases) {
        type(F::TextdZei, 0, QString::fromUtf16(c.rate0));
        type(F::TextdZei, 1, QString::fromUtf16(c.rate1));
        EXPECT_EQ(doc.text(F::LabelQ, 14), QString::fromUtf16(c.q14));
        EXPECT_EQ(doc.text(F::LabelQ, 15), QString::fromUtf16(c.q15));
        EXPECT_EQ(doc.text(F::LabelQ, 6), QString::fromUtf16(c.q6));
    }
}

TEST_F(Totals, SetRateTypedBecomesTheSlipRate)
{
    type(F::TextDay, QStringLiteral("2024/01/15"));
    typeAmount(0, QStringLiteral("1000"));
    // Typing TextdZei(0) also moves slipZei(0), so no mismatch shows. Inner 1000 at 8 % is 1000 ×
    // 8 / 108 = 74.07, rounded down to 74.
    type(F::TextdZei, 0, QStringLiteral("8"));
    EXPECT_EQ(doc.slipZei(0), QStringLiteral("8"));
    EXPECT_FALSE(doc.visible(F::CommanddZei));
    EXPECT_EQ(doc.text(F::LabelZeikin, 0), QStringLiteral("74"));  // inner 1000 at 8 %
}

TEST_F(Totals, SlipRatesDifferingFromTheSetRates)
{
    doc.setTaxMode(SlipDocument::OuterTax);
    // What the slip file reader does: slip rates "8" and "5", then ApplySlipDate.
    doc.setLoadingSlip(true);
    type(F::SlipZei, 0, QStringLiteral("8"));
    type(F::SlipZei, 1, QStringLiteral("5"));
    type(F::TextDay, QStringLiteral("2024/01/15"));
    doc.ApplySlipDate();
    doc.setLoadingSlip(false);
    // Both slip rates differ from the set 10 and 8, so the reset button shows and both captions
    // turn red. Caption 14 shows the slip rate.
    EXPECT_TRUE(doc.visible(F::CommanddZei));
    EXPECT_EQ(doc.color(F::LabelQ, 14), SlipDocument::kRed);
    EXPECT_EQ(doc.color(F::LabelQ, 15), SlipDocument::kRed);
    EXPECT_EQ(doc.text(F::LabelQ, 14), QStringLiteral("8%対象"));

    typeAmount(0, QStringLiteral("1000"));
    doc.setReducedRate(1, true);
    typeAmount(1, QStringLiteral("1000"));
    // Outer tax uses the slip rates: 1000 × 8 % = 80 and 1000 × 5 % = 50.
    EXPECT_EQ(doc.text(F::LabelZeikin, 0), QStringLiteral("80"));
    EXPECT_EQ(doc.text(F::LabelZeikin, 1), QStringLiteral("50"));

    // No keeps everything.
    prompter.queue(PromptAnswer::No);
    // The answer is queued before the click, and commanddZeiClicked asks once through the
    // prompter.
    doc.commanddZeiClicked();
    EXPECT_EQ(doc.slipZei(0), QStringLiteral("8"));
    EXPECT_TRUE(doc.visible(F::CommanddZei));
    ASSERT_EQ(prompter.prompts().size(), 1);
    const Prompt p = prompter.prompts().first();
    EXPECT_EQ(p.text, QStringLiteral("現在、設定されている消費税率と異なる消費税率が表示されています\n"
                                     "既定の消費税率へ変更しますか？"));
    EXPECT_EQ(p.title, QStringLiteral("消費税率"));
    EXPECT_EQ(p.buttons, PromptButtons::YesNo);

    // Yes returns to 10 and 8 and recalculates.
    prompter.queue(PromptAnswer::Yes);
    doc.commanddZeiClicked();
    // Yes resets the rates to 10 and 8, so the same lines now give 100 and 80.
    EXPECT_EQ(doc.slipZei(0), QStringLiteral("10"));
    EXPECT_EQ(doc.slipZei(1), QStringLiteral("8"));
    EXPECT_FALSE(doc.visible(F::CommanddZei));
    EXPECT_EQ(doc.color(F::LabelQ, 14), SlipDocument::kBlack);
    EXPECT_EQ(doc.color(F::LabelQ, 15), SlipDocument::kBlack);
    EXPECT_EQ(doc.text(F::LabelZeikin, 0), QStringLiteral("100"));
    EXPECT_EQ(doc.text(F::LabelZeikin, 1), QStringLiteral("80"));
}

TEST_F(Totals, OnlyTheDifferingRateTurnsRed)
{
    doc.setLoadingSlip(true);
    type(F::SlipZei, 1, QStringLiteral("5"));
    doc.ApplySlipDate();
    doc.setLoadingSlip(false);
    // Only SlipZei(1) differs from its set rate, so only LabelQ(15) turns red.
    EXPECT_EQ(doc.color(F::LabelQ, 14), SlipDocument::kBlack);
    EXPECT_EQ(doc.color(F::LabelQ, 15), SlipDocument::kRed);
}

TEST_F(Totals, TransitionalMeasure)
{
    struct Case {
        const char16_t* date;
        bool offered;
        bool shown;
        const char16_t* caption;
        const char* amount;
    };
    // The total tax of 1234 is scaled and rounded down: 80 % is 987.2 → 987, 70 % is 863.8 → 863,
    // 50 % is 617 and 30 % is 370.2 → 370. Before 2023/10/01 the option is offered but nothing
    // shows, and from 2031/10/01 it is no longer offered.
    const Case cases[] = {
        {u"2023/09/30", true, false, nullptr, nullptr},
        {u"2023/10/01", true, true, u"免税事業者 経過措置(80%)による額", "987"},
        {u"2026/09/30", true, true, u"免税事業者 経過措置(80%)による額", "987"},
        {u"2026/10/01", true, true, u"免税事業者 経過措置(70%)による額", "863"},
        {u"2028/10/01", true, true, u"免税事業者 経過措置(50%)による額", "617"},
        {u"2030/10/01", true, true, u"免税事業者 経過措置(30%)による額", "370"},
        {u"2031/09/30", true, true, u"免税事業者 経過措置(30%)による額", "370"},
        {u"2031/10/01", false, false, nullptr, nullptr},
    };
    doc.setTaxMode(SlipDocument::OuterTax);
    typeAmount(0, QStringLiteral("12340"));  // total tax 1234 at 10 %
    // The option is on before the dates, so each date shows its own percentage.
    doc.setMenzeiKeika(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.date).toStdString());
        type(F::TextDay, QString::fromUtf16(c.date));
        // The tax itself never changes with the date; only the transitional line does.
        ASSERT_EQ(doc.text(F::LabelZeikin, 2), QStringLiteral("1234"));
        EXPECT_EQ(doc.visible(F::CheckMenzeiKeika), c.offered);
        // Row 0 holds the caption and row 2 the amount, while rows 1 and 3 stay hidden in every
        // case.
        EXPECT_EQ(doc.visible(F::LabelMenzeiKeika, 0), c.shown);
        EXPECT_EQ(doc.visible(F::LabelMenzeiKeika, 2), c.shown);
        EXPECT_FALSE(doc.visible(F::LabelMenzeiKeika, 1));
        EXPECT_FALSE(doc.visible(F::LabelMenzeiKeika, 3));
        if (c.shown) {
            EXPECT_EQ(doc.text(F::LabelMenzeiKeika, 0), QString::fromUtf16(c.caption));
            EXPECT_EQ(doc.text(F::LabelMenzeiKeika, 2), QString::fromLatin1(c.amount));
        }
    }
    // Switching the option off hides the line.
    type(F::TextDay, QStringLiteral("2026/09/30"));
    doc.setMenzeiKeika(false);
    EXPECT_FALSE(doc.visible(F::LabelMenzeiKeika, 0));
    // The transitional amount follows the rounding mode: 987.2 rounded up is 988.
    doc.setRoundingMode(tax::Rounding::Up);
    doc.setMenzeiKeika(true);
    EXPECT_EQ(doc.text(F::LabelMenzeiKeika, 2), QStringLiteral("988"));
}

TEST_F(Totals, NoTaxColumns)
{
    doc.setTaxMode(SlipDocument::OuterTax);
    type(F::TextDay, QStringLiteral("2024/01/15"));
    doc.setReducedRate(0, true);
    typeAmount(0, QStringLiteral("1000"));
    typeAmount(1, QStringLiteral("500"));
    int layouts = 0;
    QObject::connect(&doc, &SlipDocument::layoutApplied, [&](int) { ++layouts; });
    // setNotZei switches to inner tax, clears the marks and reapplies the layout. The layout hides
    // the tax columns, the marks, the tax options and two Image1 buttons.
    doc.setNotZei(true);
    EXPECT_EQ(doc.taxMode(), SlipDocument::InnerTax);
    EXPECT_FALSE(doc.reducedRate(0));
    EXPECT_GE(layouts, 1);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(doc.text(F::LabelShoukei, r), QString());
        EXPECT_EQ(doc.text(F::LabelZeikin, r), QString());
        EXPECT_FALSE(doc.visible(F::LabelShoukei, r));
        EXPECT_FALSE(doc.visible(F::LabelZeikin, r));
    }
    EXPECT_EQ(doc.text(F::LabelGoukei, 0), QString());
    EXPECT_EQ(doc.text(F::LabelGoukei, 1), QString());
    // Only the grand total stays, with no tax: 1000 + 500 = 1500.
    EXPECT_EQ(doc.text(F::LabelGoukei, 2), QStringLiteral("1500"));
    EXPECT_TRUE(doc.visible(F::LabelGoukei, 2));
    for (int q : {6, 7, 8, 9, 14, 15})
        EXPECT_FALSE(doc.visible(F::LabelQ, q)) << q;
    EXPECT_FALSE(doc.visible(F::CheckZei, 0));
    EXPECT_FALSE(doc.visible(F::OptionZ, 0));
    EXPECT_FALSE(doc.visible(F::Image1, SlipDocument::kReceiptButton));
    EXPECT_FALSE(doc.visible(F::Image1, SlipDocument::kOpenPanelCalcButton));

    // Later edits keep the columns blank and the grand total right.
    typeAmount(2, QStringLiteral("250"));
    EXPECT_EQ(doc.text(F::LabelGoukei, 2), QStringLiteral("1750"));
    EXPECT_EQ(doc.text(F::LabelZeikin, 2), QString());

    doc.setNotZei(false);
    // Back on, all lines are standard because the marks were cleared. Inner 1750 × 10 / 110 =
    // 159.09, down to 159, leaves 1591.
    EXPECT_EQ(row(0), (QStringList{"1591", "159", "1750"}));
    EXPECT_TRUE(doc.visible(F::CheckZei, 0));
    EXPECT_TRUE(doc.visible(F::LabelQ, 15));
    EXPECT_TRUE(doc.visible(F::Image1, SlipDocument::kReceiptButton));
}

TEST_F(Totals, NoReducedRateSurvivesNewSlipAndDateChange)
{
    type(F::TextDay, QStringLiteral("2024/01/15"));
    doc.setReducedRate(0, true);
    typeAmount(0, QStringLiteral("1000"));
    doc.setNotRTax(true);
    EXPECT_FALSE(doc.reducedRate(0));
    EXPECT_EQ(doc.text(F::LabelGoukei, 0), QStringLiteral("1000"));
    auto hidden = [&] {
        for (int i = 0; i < 7; ++i)
            EXPECT_FALSE(doc.visible(F::CheckZei, i));
        EXPECT_FALSE(doc.visible(F::LabelShoukei, 1));
        EXPECT_FALSE(doc.visible(F::LabelGoukei, 1));
        EXPECT_FALSE(doc.visible(F::LabelQ, 15));
        EXPECT_FALSE(doc.visible(F::LabelQ, 6));
        EXPECT_TRUE(doc.visible(F::LabelShoukei, 0));
    };
    hidden();
    // NewSlip and a later date change must both keep the option in force.
    doc.NewSlip();
    hidden();
    type(F::TextDay, QStringLiteral("2024/02/01"));
    hidden();
    // Switching it off in the single-rate era does not bring the marks back.
    type(F::TextDay, QStringLiteral("2019/09/30"));
    // In the single-rate era the marks stay hidden whatever setNotRTax says.
    doc.setNotRTax(false);
    EXPECT_FALSE(doc.visible(F::CheckZei, 0));
    EXPECT_FALSE(doc.visible(F::LabelQ, 15));
}

TEST_F(Totals, NoMarkWhileTheReducedRateIsNotInUse)
{
    // Before 2019/10/01, with CheckNotRTax and with CheckNotZei the marks are hidden; a mark
    // set then stays off, so no line is taxed in a row that is not shown.
    struct Case {
        const char16_t* date;
        bool noR, noTax;
        QStringList row2;
    };
    // In each case the mark is refused. In 2019 the single-rate era taxes 1000 at 8 %. With noR,
    // 10 % gives 1100. With noTax, only the sum of 1000 remains.
    const Case cases[] = {
        {u"2019/09/30", false, false, {"1000", "80", "1080"}},
        {u"2024/01/15", true, false, {"1000", "100", "1100"}},
        {u"2024/01/15", false, true, {"", "", "1000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.date).toStdString() + (c.noR ? " noR" : "") + (c.noTax ? " noTax" : ""));
        // A separate document per case shares the fixture's prompter, and the fixture's doc stays
        // untouched until the last block.
        SlipDocument d(&prompter);
        d.setTaxMode(SlipDocument::OuterTax);
        d.setText(F::TextDay, QString::fromUtf16(c.date));
        d.setNotRTax(c.noR);
        d.setNotZei(c.noTax);
        d.setReducedRate(0, true);
        d.setText(F::TextKingaku, 0, QStringLiteral("1000"));
        d.kingakuKeyReleased(0);
        EXPECT_FALSE(d.reducedRate(0));
        EXPECT_EQ((QStringList{d.text(F::LabelShoukei, 2), d.text(F::LabelZeikin, 2), d.text(F::LabelGoukei, 2)}),
                  c.row2);
        // Lifting the condition does not bring a mark back.
        d.setNotRTax(false);
        d.setNotZei(false);
        d.setText(F::TextDay, QStringLiteral("2024/01/15"));
        EXPECT_FALSE(d.reducedRate(0));
        // Row 1 stays 0, because nothing was taxed at the reduced rate.
        EXPECT_EQ(d.text(F::LabelGoukei, 1), QStringLiteral("0"));
    }
    // The slip file reader sets the stored marks before the date that allows them.
    type(F::TextDay, QStringLiteral("2019/09/30"));
    // While loading, a mark is accepted even though the current date does not allow it, and it is
    // kept once a later date does.
    doc.setLoadingSlip(true);
    doc.setReducedRate(0, true);
    type(F::TextDay, QStringLiteral("2024/01/15"));
    doc.setLoadingSlip(false);
    EXPECT_TRUE(doc.reducedRate(0));
}

TEST_F(Totals, DigitWarnings)
{
    doc.setTaxMode(SlipDocument::OuterTax);
    type(F::TextDay, QStringLiteral("2024/01/15"));
    // Quantity one million × price one hundred thousand: twelve digits on line 3.
    type(F::TextSuu, 2, QStringLiteral("1000000"));
    // The quantity alone, with no price yet, gives no warning.
    EXPECT_TRUE(prompter.prompts().isEmpty());
    type(F::TextTanka, 2, QStringLiteral("100000"));
    EXPECT_EQ(doc.text(F::TextKingaku, 2), QStringLiteral("100000000000"));
    ASSERT_EQ(prompter.prompts().size(), 1);
    const Prompt p = prompter.prompts().first();
    EXPECT_EQ(p.text, QStringLiteral("3行目の金額欄が桁数オーバーです\n正しく印刷できません"));
    EXPECT_EQ(p.title, mainCaption());
    EXPECT_EQ(p.icon, PromptIcon::Exclamation);
    EXPECT_EQ(p.buttons, PromptButtons::Ok);
    // The amount stays and counts.
    EXPECT_EQ(doc.text(F::LabelShoukei, 0), QStringLiteral("100000000000"));

    // Eleven characters are fine; a negative sign counts.
    prompter.clear();
    // −1000000 × 10000 = −10000000000: eleven digits plus the sign make twelve characters, so
    // index 3 warns.
    type(F::TextSuu, 3, QStringLiteral("-1000000"));
    type(F::TextTanka, 3, QStringLiteral("10000"));
    EXPECT_EQ(doc.text(F::TextKingaku, 3), QStringLiteral("-10000000000"));
    EXPECT_EQ(promptTexts(), QStringList{SlipDocument::lineOverflowText(3)});

    // Typing twelve digits into the amount warns of nothing.
    prompter.clear();
    // Only a computed line amount is checked, not a typed one.
    typeAmount(4, QStringLiteral("123456789012"));
    EXPECT_TRUE(prompter.prompts().isEmpty());

    // A per-rate sum of fifteen characters: the totals warning, and totals still computed.
    typeAmount(5, QStringLiteral("999999999999999"));
    ASSERT_FALSE(prompter.prompts().isEmpty());
    EXPECT_EQ(prompter.prompts().last().text, QStringLiteral("合計欄が桁数オーバーです\n正しく印刷できません"));
    EXPECT_EQ(prompter.prompts().last().icon, PromptIcon::Exclamation);
    // 100000000000 − 10000000000 + 123456789012 + 999999999999999 = 1000213456789011 in row 0.
    EXPECT_EQ(doc.text(F::LabelShoukei, 0), QStringLiteral("1000213456789011"));
}

TEST_F(Totals, DigitLimitsOnBothSides)
{
    // The line amount warns from twelve characters, the per-rate sum from fifteen; a sign and a
    // decimal point count as characters.
    struct Case {
        const char *suu, *tanka, *amount;
        bool warned;
    };
    // The whole computed text is counted. 123456789 × 0.5 = 61728394.5 has ten characters and
    // passes, while 12345678901 × 0.5 = 6172839450.5 has twelve and warns.
    const Case lines[] = {
        {"10000000", "1000", "10000000000", false},    // 11
        {"10000000", "10000", "100000000000", true},   // 12
        {"-1000000", "1000", "-1000000000", false},    // 11 with the sign
        {"-1000000", "10000", "-10000000000", true},   // 12 with the sign
        {"123456789", "0.5", "61728394.5", false},
        {"1234567890", "0.25", "308641972.5", false},
        {"12345678901", "0.5", "6172839450.5", true},  // 12 with the point
    };
    doc.setTaxMode(SlipDocument::OuterTax);
    type(F::TextDay, QStringLiteral("2024/01/15"));
    for (const Case& c : lines) {
        SCOPED_TRACE(c.amount);
        // Clearing after the TextSuu change discards any warning raised with the previous case's
        // price, so only the new amount is judged.
        prompter.clear();
        type(F::TextSuu, 0, QString::fromLatin1(c.suu));
        prompter.clear();
        type(F::TextTanka, 0, QString::fromLatin1(c.tanka));
        EXPECT_EQ(doc.text(F::TextKingaku, 0), QString::fromLatin1(c.amount));
        EXPECT_EQ(promptTexts().contains(SlipDocument::lineOverflowText(0)), c.warned);
    }

    struct SumCase {
        const char* amount;
        bool warned;
    };
    // The sum limit is tried on both the standard and the reduced row.
    const SumCase sums[] = {
        {"99999999999999", false},   // 14
        {"100000000000000", true},   // 15
        {"-9999999999999", false},   // 14 with the sign
        {"-10000000000000", true},   // 15 with the sign
    };
    for (const SumCase& c : sums)
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(std::string(c.amount) + (reduced ? " reduced" : " standard"));
        // A fresh document per case, so earlier amounts do not add up.
        SlipDocument d(&prompter);
        prompter.clear();
        d.setText(F::TextDay, QStringLiteral("2024/01/15"));
        d.setReducedRate(1, reduced);
        d.setText(F::TextKingaku, 1, QString::fromLatin1(c.amount));
        d.kingakuKeyReleased(1);
        EXPECT_EQ(promptTexts().contains(SlipDocument::totalsOverflowText()), c.warned);
        EXPECT_EQ(d.text(F::LabelGoukei, 2), QString::fromLatin1(c.amount));  // inner tax: 税込 is the sum
    }
}

TEST(TaxEngine, RoundTaxModes)
{
    struct Case {
        const char* x;
        qint64 down, halfUp, up;
    };
    // Down goes toward zero, Up goes away from zero, and HalfUp takes halves away from zero. Whole
    // values are unchanged.
    const Case cases[] = {{"100.5", 100, 101, 101}, {"-100.5", -100, -101, -101}, {"100.2", 100, 100, 101},
                          {"-100.2", -100, -100, -101}, {"100", 100, 100, 100}, {"0", 0, 0, 0}};
    for (const Case& c : cases) {
        const ExactNumber x = exactValue(QString::fromLatin1(c.x));
        EXPECT_EQ(tax::roundTax(x, tax::Rounding::Down), c.down) << c.x;
        EXPECT_EQ(tax::roundTax(x, tax::Rounding::HalfUp), c.halfUp) << c.x;
        EXPECT_EQ(tax::roundTax(x, tax::Rounding::Up), c.up) << c.x;
    }
}

TEST(TaxEngine, SumsSaturateAtBothEndsOf64Bits)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    // addToSum clamps at the 64-bit limits rather than overflowing. rowTotals keeps a saturated
    // sum saturated even though adding tax would pass the limit.
    EXPECT_EQ(tax::addToSum(max - 1, ExactNumber(1)), max);
    EXPECT_EQ(tax::addToSum(max, ExactNumber(1)), max);
    EXPECT_EQ(tax::addToSum(min + 1, ExactNumber(-1)), min);
    EXPECT_EQ(tax::addToSum(min, ExactNumber(-1)), min);
    EXPECT_EQ(tax::rowTotals(max, exactValue(u"10"), tax::TaxMode::Outer, tax::Rounding::Down).goukei, max);
    EXPECT_EQ(tax::rowTotals(min, exactValue(u"10"), tax::TaxMode::Outer, tax::Rounding::Down).goukei, min);
}

TEST(TaxEngine, DateThresholdsOnBothSides)
{
    // Dates are yyyymmdd integers compared by value, so the impossible 20310931 simply falls past
    // the last threshold. Two rates start at 20191001. The percentage is 80 from 20231001, 70 from
    // 20261001, 50 from 20281001 and 30 from 20301001, and the option is offered up to 20310930.
    const struct {
        qint64 date;
        bool twoRates, offersMenzei;
        int pct;
    } cases[] = {
        {20190930, false, true, 0},  {20191001, true, true, 0},   {20230930, true, true, 0},
        {20231001, true, true, 80},  {20260930, true, true, 80},  {20261001, true, true, 70},
        {20280930, true, true, 70},  {20281001, true, true, 50},  {20300930, true, true, 50},
        {20301001, true, true, 30},  {20310930, true, true, 30},  {20310931, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(tax::isTwoRateEra(c.date), c.twoRates);
        EXPECT_EQ(tax::offersMenzeiKeika(c.date), c.offersMenzei);
        EXPECT_EQ(tax::transitionalPercent(c.date), c.pct);
    }
    // No date means neither two rates nor the option.
    EXPECT_FALSE(tax::isTwoRateEra(std::nullopt));
    EXPECT_FALSE(tax::offersMenzeiKeika(std::nullopt));
}

TEST_F(Totals, RoundingModeIndexesOutsideTheListAreRefused)
{
    // The cases run in order on one document, so a refused index shows the previous one: 3 and −1
    // keep 0, the empty text keeps 1, and 02 reads as 2.
    const struct {
        const char* typed;
        const char* held;
    } cases[] = {{"2", "2"}, {"0", "0"}, {"3", "0"}, {"-1", "0"}, {"1", "1"}, {"", "1"}, {"02", "2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        type(F::ComboZHashiSuu, QString::fromLatin1(c.typed));
        EXPECT_EQ(doc.text(F::ComboZHashiSuu), QString::fromLatin1(c.held));
    }
}

TEST(TaxEngine, AbsurdRatesStayWithinRange)
{
    // 100 + rate = 0 in inner tax: no tax rather than a division fault.
    const tax::RowTotals t = tax::rowTotals(1000, exactValue(u"-100"), tax::TaxMode::Inner, tax::Rounding::Down);
    EXPECT_EQ(t.zeikin, 0);
    EXPECT_EQ(t.goukei, 1000);
    // An enormous rate saturates instead of wrapping round.
    const tax::RowTotals big = tax::rowTotals(1000, exactValue(u"1e30"), tax::TaxMode::Outer, tax::Rounding::Down);
    EXPECT_EQ(big.zeikin, std::numeric_limits<qint64>::max());
    EXPECT_EQ(big.goukei, std::numeric_limits<qint64>::max());
}

} // namespace
