/*
 * Checks the entry rules as pure functions on strings: slip-number arrows, day and month steps of
 * a date, the date kept when its box loses focus, per-field text cleaning, and the field that
 * Enter moves to. Each test runs a table of cases and tags every failure with its input. The
 * Enter-chain test walks nextOnEnter from ComboDenpyou through a whole layout and compares the
 * names SlipDocument::controlName gives each stop, so it depends on those names as well.
 */
#include "slip/EntryRules.h"

#include <gtest/gtest.h>

using namespace ksrapo;
using namespace ksrapo::entry;

namespace {

TEST(EntryRules, SlipNumberArrows)
{
    struct Case {
        const char* current;
        int delta;
        const char* next;
    };
    // Results are padded to eight digits and never go below 00000000, while 99999999 + 1 grows to
    // nine digits instead of wrapping. Empty and non-numeric text both step from zero to 00000001.
    // -5 + 1 = -4 is clamped to zero. 7.5 + 1 gives 00000009, so the fraction is rounded up to 8
    // before the step.
    const Case cases[] = {
        {"00000001", -1, "00000000"}, {"00000000", -1, "00000000"}, {"", +1, "00000001"},
        {"00000012", +1, "00000013"}, {"12", -1, "00000011"},       {"99999999", +1, "100000000"},
        {"abc", +1, "00000001"},      {"-5", +1, "00000000"},       {"7.5", +1, "00000009"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stepSlipNumber(QString::fromLatin1(c.current), c.delta), QString::fromLatin1(c.next)) << c.current;
}

TEST(EntryRules, DateSteps)
{
    struct Case {
        const char* from;
        int days, months;
        const char* to;  // nullptr: the key does nothing
    };
    // Month steps keep the day unless the target month is shorter, and then take its last day: 31
    // January plus one month is 29 February in 2024 and 28 February in 2023. Day steps cross month
    // and year ends, and unpadded input comes back padded. Empty text, an impossible date such as
    // 30 February, and non-date text yield no value.
    const Case cases[] = {
        {"2024/01/31", 0, +1, "2024/02/29"}, {"2023/01/31", 0, +1, "2023/02/28"},
        {"2024/03/31", 0, -1, "2024/02/29"}, {"2024/12/31", +1, 0, "2025/01/01"},
        {"2024/03/01", -1, 0, "2024/02/29"}, {"2024/01/15", 0, -1, "2023/12/15"},
        {"2024/1/5", +1, 0, "2024/01/06"},   {"", +1, 0, nullptr},
        {"2024/02/30", +1, 0, nullptr},      {"abc", 0, +1, nullptr},
    };
    for (const Case& c : cases) {
        const QString from = QString::fromLatin1(c.from);
        // In every case only one of months and days is non-zero, so the months field alone chooses
        // between stepMonth and stepDay.
        const std::optional<QString> got = c.months ? stepMonth(from, c.months) : stepDay(from, c.days);
        if (c.to) {
            ASSERT_TRUE(got.has_value()) << c.from;
            EXPECT_EQ(*got, QString::fromLatin1(c.to)) << c.from;
        } else {
            EXPECT_FALSE(got.has_value()) << c.from;
        }
    }
}

TEST(EntryRules, DateOnLeavingTheDateBox)
{
    // A fixed today keeps the fallback cases deterministic.
    const QDate today(2025, 6, 7);
    struct Case {
        const char16_t* typed;
        const char* held;
    };
    // Accepted forms are slash, hyphen or dot separators used consistently, eight compact digits,
    // two-digit years read as 2000 plus the number, month and day alone taking today's year, and
    // full-width digits and blanks. Every rejected form leaves today's date, 2025/06/07, not the
    // typed text: impossible dates, mixed separators, a three-digit year, seven digits and words.
    const Case cases[] = {
        {u"2024/1/5", "2024/01/05"},   {u"2024/01/05", "2024/01/05"}, {u"2024-1-5", "2024/01/05"},
        {u"2024.01.05", "2024/01/05"}, {u"20240105", "2024/01/05"},   {u"24/1/5", "2024/01/05"},
        {u"１/５", "2025/01/05"},       {u" 2024 / 1 / 5 ", "2024/01/05"}, {u"２０２４／１／５", "2024/01/05"},
        {u"", "2025/06/07"},           {u"2024/2/30", "2025/06/07"},  {u"2024/13/01", "2025/06/07"},
        {u"あした", "2025/06/07"},      {u"2024/1-5", "2025/06/07"},   {u"202/1/5", "2025/06/07"},
        // Two-digit years on both ends, the three-digit gap, the full-width blank, leap days.
        {u"00/1/1", "2000/01/01"},     {u"99/12/31", "2099/12/31"},   {u"0024/1/5", "0024/01/05"},
        {u"2024　/　1/5", "2024/01/05"}, {u"　", "2025/06/07"},      {u"2024/02/29", "2024/02/29"},
        {u"2023/02/29", "2025/06/07"}, {u"20240229", "2024/02/29"},   {u"2024011", "2025/06/07"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normaliseDateOnLeave(QString::fromUtf16(c.typed), today), QString::fromLatin1(c.held))
            << QString::fromUtf16(c.typed).toStdString();
}

TEST(EntryRules, CleaningTable)
{
    struct Case {
        SlipField field;
        const char16_t* typed;
        const char16_t* cleaned;
        bool commaRemoved;
    };
    // Commas are dropped from TextTanka and TextSuu, and the flag says so, while Text1 keeps them.
    // Line breaks go from TextSuu, LabelZeikin, Text1 and TextBikou but stay in TextMss and
    // TextHinmei. LabelZeikin loses its breaks yet reports no comma, because it had none.
    const Case cases[] = {
        {SlipField::TextTanka, u"12,500", u"12500", true},
        {SlipField::TextTanka, u"１，０００", u"１０００", true},  // the input method's comma
        {SlipField::TextSuu, u"1,000\n", u"1000", true},          // a spreadsheet cell
        {SlipField::LabelZeikin, u"1\r\n0\r0", u"100", false},
        {SlipField::Text1, u"a\r\nb\n", u"ab", false},
        {SlipField::Text1, u"東京都\n千代田区", u"東京都千代田区", false},
        {SlipField::TextBikou, u"\n\r\r\n", u"", false},
        {SlipField::Text1, u"1,000，", u"1,000，", false},           // commas stay outside numbers
        {SlipField::TextMss, u"a\r\nb\nc", u"a\r\nb\nc", false},    // the message keeps its breaks
        {SlipField::TextHinmei, u"りんご\n", u"りんご\n", false},     // cleaned when it loses the focus
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.typed).toStdString());
        // The flag starts at the opposite of the expected result, so each case proves that
        // cleanFieldText writes it both ways rather than leaving it alone.
        bool comma = !c.commaRemoved;
        EXPECT_EQ(cleanFieldText(c.field, QString::fromUtf16(c.typed), &comma), QString::fromUtf16(c.cleaned));
        EXPECT_EQ(comma, c.commaRemoved);
    }
    // Runs of CR and LF, blank lines included, vanish without a separator.
    EXPECT_EQ(removeLineBreaks(QStringLiteral("りんご\r\n\r\nみかん")), QStringLiteral("りんごみかん"));
}

// Walks the Enter chain from ComboDenpyou until it comes back.
QStringList walk(int layout)
{
    QStringList visited;
    SlipFieldRef at{SlipField::ComboDenpyou, 0};
    // The guard caps the walk at 400 stops, so a chain that never returns to ComboDenpyou ends the
    // test instead of hanging. ComboDenpyou is recorded only at the start, because the loop breaks
    // before appending it again.
    for (int guard = 0; guard < 400; ++guard) {
        visited << SlipDocument::controlName(at.field, at.index);
        const std::optional<SlipFieldRef> next = nextOnEnter(at, layout);
        if (!next)
            break;
        at = *next;
        if (at.field == SlipField::ComboDenpyou)
            break;
    }
    return visited;
}

TEST(EntryRules, EnterChain)
{
    const QStringList seven = walk(SlipDocument::HalfSheet7);
    const QStringList head = {"ComboDenpyou", "TextUserNo", "Text1(0)", "Text1(1)", "Text1(2)", "Text1(3)",
                              "ComboKeisyou", "Text1(4)", "TextHinmei(0)", "TextSuu(0)", "TextTanka(0)",
                              "TextKingaku(0)", "TextBikou(0)", "TextHinmei(1)"};
    EXPECT_EQ(seven.mid(0, head.size()), head);
    // Eight heading stops (ComboDenpyou, TextUserNo, Text1 0 to 3, ComboKeisyou, Text1 4), plus
    // five stops per line over seven lines, plus TextDay: 8 + 35 + 1 = 44.
    EXPECT_EQ(seven.size(), 8 + 7 * 5 + 1);
    EXPECT_EQ(seven.mid(seven.size() - 2), (QStringList{"TextBikou(6)", "TextDay"}));

    const QStringList full = walk(SlipDocument::FullSheet28);
    // 8 + 28 × 5 + 1 = 149 stops.
    EXPECT_EQ(full.size(), 8 + 28 * 5 + 1);
    EXPECT_TRUE(full.contains(QStringLiteral("TextHinmei(7)")));
    EXPECT_EQ(full.mid(full.size() - 2), (QStringList{"TextBikou(27)", "TextDay"}));
    // ThirdSheet7 must walk exactly as HalfSheet7.
    EXPECT_EQ(walk(SlipDocument::ThirdSheet7), seven);

    // The supplier block runs to its end and then to the first line.
    EXPECT_EQ(nextOnEnter({SlipField::Text1, 5}, 0), (SlipFieldRef{SlipField::Text1, 6}));
    EXPECT_EQ(nextOnEnter({SlipField::Text1, 10}, 0), (SlipFieldRef{SlipField::TextHinmei, 0}));
    // TextMss is outside the chain, and TextBikou(28) lies past the last line index, 27, so
    // neither has a next field.
    EXPECT_FALSE(nextOnEnter({SlipField::TextMss, 0}, 0).has_value());
    EXPECT_FALSE(nextOnEnter({SlipField::TextBikou, 28}, 1).has_value());
}

} // namespace
