// The slip document: field addressing, change notifications, cleaning on change, NewSlip
// and the model side of the layout switch.
#include "SlipTestSupport.h"

#include <QDate>


using namespace ksrapo;
using ksrapo::test::FieldSignals;
using ksrapo::test::SlipFixture;

namespace {

using Slip = SlipFixture;

TEST_F(Slip, StartsAsANewSlip)
{
    // Built without the fixture's prompter to see the defaults a new document starts with. The
    // date default comes from the clock, so it is compared against currentDate.
    SlipDocument fresh;
    EXPECT_EQ(fresh.text(SlipField::ComboDenpyou), QStringLiteral("納品・領収証"));
    EXPECT_EQ(fresh.text(SlipField::ComboKeisyou), QStringLiteral("様"));
    EXPECT_EQ(fresh.text(SlipField::TextDay), QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
    EXPECT_EQ(fresh.taxMode(), SlipDocument::InnerTax);
    EXPECT_EQ(fresh.layout(), SlipDocument::HalfSheet7);
    EXPECT_EQ(fresh.slipZei(0), QStringLiteral("10"));
    EXPECT_EQ(fresh.slipZei(1), QStringLiteral("8"));
    EXPECT_EQ(fresh.text(SlipField::LabelGoukei, 2), QStringLiteral("0"));
    EXPECT_EQ(fresh.text(SlipField::LabelQ, 14), QStringLiteral("10%対象"));
    EXPECT_EQ(fresh.text(SlipField::LabelQ, 16), QStringLiteral("合　 計"));
    EXPECT_EQ(fresh.text(SlipField::LabelGNo, 27), QStringLiteral("28"));
    EXPECT_TRUE(fresh.lineVisible(6));
    EXPECT_FALSE(fresh.lineVisible(7));
    EXPECT_FALSE(fresh.visible(SlipField::CommanddZei));
    // LabelQ(12) and TextSuu(28) do not exist, and text() on a missing control gives an empty
    // string rather than failing.
    EXPECT_FALSE(SlipDocument::exists(SlipField::LabelQ, 12));
    EXPECT_FALSE(SlipDocument::exists(SlipField::TextSuu, 28));
    EXPECT_EQ(fresh.text(SlipField::TextSuu, 28), QString());
}

TEST_F(Slip, NamesRoundTrip)
{
    // Walks every enumerator by value from 0 to Image1. It holds only while the values are
    // contiguous and Image1 is the last one.
    for (int k = 0; k <= int(SlipField::Image1); ++k) {
        const auto f = SlipField(k);
        EXPECT_EQ(SlipDocument::fieldFromName(SlipDocument::fieldName(f)), f);
    }
    EXPECT_FALSE(SlipDocument::fieldFromName(QStringLiteral("TextNothing")).has_value());
    EXPECT_EQ(SlipDocument::controlName(SlipField::TextSuu, 3), QStringLiteral("TextSuu(3)"));
    // Single controls carry no index suffix.
    EXPECT_EQ(SlipDocument::controlName(SlipField::TextDay, 0), QStringLiteral("TextDay"));
}

TEST_F(Slip, SettingTheSameTextRaisesNoChange)
{
    type(F::Text1, 3, QStringLiteral("山田商店"));
    // The spy is connected after the first type, so only the later calls count: repeating a text,
    // re-setting the tax mode and clearing an unset mark each raise nothing.
    FieldSignals spy(doc, &SlipDocument::changed);
    type(F::Text1, 3, QStringLiteral("山田商店"));
    doc.setTaxMode(doc.taxMode());
    doc.setReducedRate(0, false);
    EXPECT_EQ(spy.count(), 0);
    type(F::Text1, 3, QStringLiteral("山田"));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.seen.at(0), (SlipFieldRef{F::Text1, 3}));
}

TEST_F(Slip, CleaningOnChange)
{
    struct Case {
        SlipField field;
        int index;
        const char16_t* typed;
        const char16_t* held;
        bool caret;
    };
    // In this table caretToEnd fires exactly where a comma was dropped, even when line breaks went
    // too. Removing only line breaks, as in Text1 and TextBikou, moves no caret.
    const Case cases[] = {
        {F::TextSuu, 0, u"1,000", u"1000", true},
        {F::TextTanka, 1, u"12,500", u"12500", true},
        {F::TextKingaku, 2, u"1,2,3\r\n4", u"1234", true},
        {F::LabelGoukei, 2, u"9,999", u"9999", true},
        {F::Text1, 1, u"東京都\r\n千代田区\r", u"東京都千代田区", false},
        {F::Text1, 2, u"a\nb", u"ab", false},    // copied text ends its lines with a line feed alone
        {F::TextTanka, 2, u"１，０００\n", u"１０００", true},
        {F::Text1, 3, u"A,B", u"A,B", false},     // commas only leave numeric fields
        {F::TextBikou, 0, u"x\ry", u"xy", false},
        {F::TextMss, 0, u"毎度\r\nどうも", u"毎度\r\nどうも", false},
        {F::TextHinmei, 0, u"りんご\r\n", u"りんご\r\n", false},  // cleaned when it loses the focus
    };
    for (const Case& c : cases) {
        // A new spy per case, disconnected when it leaves scope at the end of the iteration, so
        // each count covers one case.
        FieldSignals caret(doc, &SlipDocument::caretToEnd);
        type(c.field, c.index, QString::fromUtf16(c.typed));
        EXPECT_EQ(doc.text(c.field, c.index), QString::fromUtf16(c.held)) << SlipDocument::controlName(c.field, c.index).toStdString();
        EXPECT_EQ(caret.count(), c.caret ? 1 : 0) << SlipDocument::controlName(c.field, c.index).toStdString();
    }
    // The quantity arrived as 1000 at once, so the line amount used it.
    type(F::TextTanka, 0, QStringLiteral("2"));
    // 1000 × 2. The cleaned quantity, not 1,000, was in place when the line amount was computed.
    EXPECT_EQ(doc.text(F::TextKingaku, 0), QStringLiteral("2000"));
}

TEST_F(Slip, CleanedBackToTheOldTextStillTellsTheWidget)
{
    type(F::TextSuu, 0, QStringLiteral("1000"));
    FieldSignals spy(doc, &SlipDocument::changed);
    // The stored text stays 1000, yet changed is still raised, because the widget shows the commas
    // and must be rewritten.
    type(F::TextSuu, 0, QStringLiteral("1,000"));  // what the widget now shows
    EXPECT_EQ(doc.text(F::TextSuu, 0), QStringLiteral("1000"));
    EXPECT_TRUE(spy.contains(F::TextSuu));
}

TEST_F(Slip, ValueKinds)
{
    doc.setReducedRate(0, true);
    // setReducedRate and CheckZei share one value, with "1" for on. Typing "2" stores "0".
    EXPECT_EQ(doc.text(F::CheckZei, 0), QStringLiteral("1"));
    type(F::CheckZei, 0, QStringLiteral("2"));
    EXPECT_EQ(doc.text(F::CheckZei, 0), QStringLiteral("0"));
    // Option buttons switch on only; the others go off.
    type(F::OptionZ, 1, QStringLiteral("0"));
    // Setting option 1 to "0" was ignored, so inner tax stays.
    EXPECT_EQ(doc.taxMode(), SlipDocument::InnerTax);
    type(F::OptionZ, 0, QStringLiteral("1"));
    EXPECT_EQ(doc.text(F::OptionZ, 1), QStringLiteral("0"));
    // The rounding mode takes a list index only.
    type(F::ComboZHashiSuu, QStringLiteral("2"));
    type(F::ComboZHashiSuu, QStringLiteral("7"));
    type(F::ComboZHashiSuu, QStringLiteral("x"));
    // "2" is taken, and "7" and "x" are refused, so the mode stays at index 2, Up.
    EXPECT_EQ(doc.roundingMode(), tax::Rounding::Up);
    // Controls without text ignore texts.
    type(F::CommanddZei, QStringLiteral("x"));
    EXPECT_EQ(doc.text(F::CommanddZei), QString());
}

TEST_F(Slip, NewSlip)
{
    // Fills every kind of state first. NewSlip must clear the lines, the marks, Text1 0 to 4 and
    // TextUserNo, and reset ComboKeisyou. It must keep Text1 5 to 10, the date, ComboDenpyou,
    // TextMss and the layout.
    doc.setLayout(SlipDocument::FullSheet28);
    type(F::TextDay, QStringLiteral("2024/01/15"));
    type(F::ComboDenpyou, QStringLiteral("請求書"));
    type(F::TextMss, QStringLiteral("毎度ありがとうございます"));
    for (int k = 0; k <= 10; ++k)
        type(F::Text1, k, QStringLiteral("v%1").arg(k));
    type(F::TextUserNo, QStringLiteral("00000012"));
    type(F::ComboKeisyou, QStringLiteral("御中"));
    type(F::TextHinmei, 0, QStringLiteral("りんご"));
    type(F::TextSuu, 0, QStringLiteral("10"));
    type(F::TextTanka, 0, QStringLiteral("100"));
    doc.setReducedRate(0, true);
    type(F::TextBikou, 0, QStringLiteral("箱"));
    // Index 27 is reachable only because the full layout is on.
    typeAmount(27, QStringLiteral("5000"));
    // Slip rates that differ from the set rates.
    type(F::SlipZei, 1, QStringLiteral("5"));
    // ApplySlipDate compares the slip rates with the set rates. SlipZei(1) = 5 differs from 8, so
    // CommanddZei shows.
    doc.ApplySlipDate();
    ASSERT_TRUE(doc.visible(F::CommanddZei));

    doc.NewSlip();
    for (int i = 0; i < SlipDocument::kLines; ++i) {
        for (F f : {F::TextHinmei, F::TextSuu, F::TextTanka, F::TextKingaku, F::TextBikou})
            EXPECT_EQ(doc.text(f, i), QString()) << SlipDocument::controlName(f, i).toStdString();
        EXPECT_FALSE(doc.reducedRate(i));
    }
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(row(r), (QStringList{"0", "0", "0"}));
    for (int k = 0; k <= 4; ++k)
        EXPECT_EQ(doc.text(F::Text1, k), QString());
    for (int k = 5; k <= 10; ++k)
        EXPECT_EQ(doc.text(F::Text1, k), QStringLiteral("v%1").arg(k));
    EXPECT_EQ(doc.text(F::TextUserNo), QString());
    EXPECT_EQ(doc.text(F::ComboKeisyou), QStringLiteral("様"));
    EXPECT_EQ(doc.text(F::TextDay), QStringLiteral("2024/01/15"));
    EXPECT_EQ(doc.text(F::ComboDenpyou), QStringLiteral("請求書"));
    EXPECT_EQ(doc.text(F::TextMss), QStringLiteral("毎度ありがとうございます"));
    EXPECT_EQ(doc.layout(), SlipDocument::FullSheet28);
    // NewSlip returns the slip rates to the set rates, hides CommanddZei, turns the red caption
    // black and asks nothing.
    EXPECT_EQ(doc.slipZei(1), QStringLiteral("8"));
    EXPECT_FALSE(doc.visible(F::CommanddZei));
    EXPECT_EQ(doc.color(F::LabelQ, 15), SlipDocument::kBlack);
    EXPECT_TRUE(prompter.prompts().isEmpty());
}

TEST_F(Slip, SevenLineLayoutEmptiesLinesEightToTwentyEight)
{
    doc.setTaxMode(SlipDocument::OuterTax);
    type(F::TextDay, QStringLiteral("2024/01/15"));
    QList<int> layouts;
    // layoutApplied reports the layout index, and FullSheet28 is 1.
    QObject::connect(&doc, &SlipDocument::layoutApplied, [&](int l) { layouts.append(l); });
    doc.setLayout(SlipDocument::FullSheet28);
    EXPECT_EQ(layouts, QList<int>{1});
    EXPECT_TRUE(doc.lineVisible(27));
    EXPECT_TRUE(doc.visible(F::CheckZei, 27));
    typeAmount(0, QStringLiteral("100"));
    type(F::TextHinmei, 9, QStringLiteral("みかん"));
    type(F::TextSuu, 9, QStringLiteral("2"));
    type(F::TextTanka, 9, QStringLiteral("150"));
    doc.setReducedRate(9, true);
    typeAmount(12, QStringLiteral("700"));  // a typed amount without quantity or price
    // Row 2 is the pre-tax sum over all lines: 100 + 2 × 150 + 700 = 1100.
    EXPECT_EQ(doc.text(F::LabelShoukei, 2), QStringLiteral("1100"));

    doc.setLayout(SlipDocument::HalfSheet7);
    for (int i = 7; i < SlipDocument::kLines; ++i) {
        EXPECT_FALSE(doc.lineVisible(i));
        EXPECT_FALSE(doc.visible(F::TextSuu, i));
        EXPECT_FALSE(doc.visible(F::CheckZei, i));
        EXPECT_EQ(doc.text(F::TextHinmei, i), QString());
        EXPECT_EQ(doc.text(F::TextKingaku, i), QString());
        EXPECT_FALSE(doc.reducedRate(i));
    }
    EXPECT_EQ(doc.text(F::TextKingaku, 0), QStringLiteral("100"));
    EXPECT_EQ(doc.text(F::LabelShoukei, 2), QStringLiteral("100"));
    EXPECT_TRUE(doc.visible(F::CheckZei, 6));
}

TEST_F(Slip, LayoutWhileLoadingHidesWithoutEmptying)
{
    doc.setLayout(SlipDocument::FullSheet28);
    type(F::TextHinmei, 9, QStringLiteral("みかん"));
    // While loading, the layout switch only hides lines and leaves their content to the reader.
    doc.setLoadingSlip(true);
    doc.setLayout(SlipDocument::ThirdSheet7);
    doc.setLoadingSlip(false);
    EXPECT_FALSE(doc.lineVisible(9));
    EXPECT_EQ(doc.text(F::TextHinmei, 9), QStringLiteral("みかん"));
}

TEST_F(Slip, FullLayoutShowsMarksOnlyInTheTwoRateEra)
{
    type(F::TextDay, QStringLiteral("2019/09/30"));
    doc.setLayout(SlipDocument::FullSheet28);
    EXPECT_TRUE(doc.lineVisible(20));
    // Before 2019/10/01 the full layout shows lines but no marks, and the date change alone brings
    // the marks in.
    EXPECT_FALSE(doc.visible(F::CheckZei, 20));
    type(F::TextDay, QStringLiteral("2019/10/01"));
    EXPECT_TRUE(doc.visible(F::CheckZei, 20));
    // With the reduced rate switched off, the layout switch shows no marks either.
    doc.setNotRTax(true);
    // With setNotRTax on, a layout switch must not bring the marks back either.
    doc.setLayout(SlipDocument::HalfSheet7);
    doc.setLayout(SlipDocument::FullSheet28);
    EXPECT_FALSE(doc.visible(F::CheckZei, 20));
}

TEST_F(Slip, LoadingSlipKeepsStoredTotals)
{
    doc.setTaxMode(SlipDocument::OuterTax);
    type(F::TextDay, QStringLiteral("2024/01/15"));
    // While loading, the line amount is still computed from TextSuu × TextTanka but the row totals
    // are not, so a stored total read from the file survives.
    doc.setLoadingSlip(true);
    type(F::TextSuu, 0, QStringLiteral("3"));
    type(F::TextTanka, 0, QStringLiteral("100"));
    EXPECT_EQ(doc.text(F::TextKingaku, 0), QStringLiteral("300"));  // written even while loading
    type(F::TextKingaku, 0, QStringLiteral("280"));
    doc.kingakuKeyReleased(0);
    doc.setReducedRate(0, true);
    type(F::LabelGoukei, 2, QStringLiteral("308"));
    doc.setLoadingSlip(false);
    EXPECT_EQ(doc.text(F::LabelGoukei, 2), QStringLiteral("308"));
    // LabelShoukei(0) stays at its initial 0, because nothing recalculated.
    EXPECT_EQ(doc.text(F::LabelShoukei, 0), QStringLiteral("0"));
    // The next recalculating change brings the totals in line.
    doc.kingakuKeyReleased(0);
    // Outer 280 at the reduced 8 % is 22.4, rounded down to 22, so 302 replaces the stored 308.
    EXPECT_EQ(doc.text(F::LabelGoukei, 2), QStringLiteral("302"));
}

} // namespace
