/*
 * Tests for the number and date formatters. Numeric text is read loosely, with blanks, grouping
 * commas, a plus sign, full-width digits and exponents allowed. It is rounded half away from zero,
 * and text that is not a number comes back unchanged. The qint64 and ExactNumber overloads must
 * give the same output as the text versions. expectAll runs each input and expected-output pair
 * through the function it is given.
 */
#include "common/Formats.h"
#include "support/TextTables.h"

#include <gtest/gtest.h>
#include <limits>

using namespace ksrapo;

namespace {

using test::expectAll;

TEST(Formats, ThousandsRoundsHalfAwayFromZero)
{
    // Half away from zero means 2.5 gives 3 and -2.5 gives -3. A negative value that rounds to
    // zero gives "0", never "-0". The 24-digit value goes past the 64-bit range and is still
    // grouped digit for digit.
    expectAll(formatThousands, {
        {"0", "0"}, {"100", "100"}, {"1234567", "1,234,567"}, {"-1234567", "-1,234,567"},
        {"1234.5", "1,235"}, {"-1234.5", "-1,235"}, {"2.5", "3"}, {"-2.5", "-3"},
        {"999.5", "1,000"}, {"999.49", "999"}, {"0.4", "0"}, {"-0.4", "0"},
        {"123456789012345678901234", "123,456,789,012,345,678,901,234"},
        // Forms that are still numbers.
        {" 1200 ", "1,200"}, {"1,000", "1,000"}, {"+5", "5"}, {"１２３４", "1,234"},
        {"1.5E3", "1,500"}, {"15e-1", "2"}, {".5", "1"}, {"007", "7"},
        // Texts that are not numbers pass unchanged.
        {"", ""}, {"abc", "abc"}, {"12kg", "12kg"}, {"非課税", "非課税"}, {"-", "-"},
        {"1,", "1,"}, {",1", ",1"}, {"1e", "1e"}, {"1e999", "1e999"}, {"1 2", "1 2"},
    });
}

TEST(Formats, BlankZeroGivesEmptyTextForZero)
{
    // Only a value that rounds to zero goes blank: 0.4 gives an empty text, while 0.5 rounds to 1
    // and shows.
    expectAll(formatThousandsBlankZero, {
        {"0", ""}, {"0.4", ""}, {"-0.4", ""}, {"0.5", "1"}, {"12345", "12,345"},
        {"-12345", "-12,345"}, {"", ""}, {"abc", "abc"},
    });
    EXPECT_EQ(formatThousandsBlankZero(qint64(0)), QString());
    EXPECT_EQ(formatThousandsBlankZero(qint64(12345)), QStringLiteral("12,345"));
}

TEST(Formats, TwoDecimalsDropsTrailingZerosAndThePoint)
{
    // The expected 1.01 for 1.005 means rounding works on the decimal digits, since the nearest
    // double to 1.005 lies just below it. 99.995 rounds to 100.00, and then its trailing zeros and
    // point are dropped.
    expectAll(formatThousandsTwoDecimals, {
        {"1234", "1,234"}, {"1234.5", "1,234.5"}, {"1234.50", "1,234.5"}, {"1234.567", "1,234.57"},
        {"0.125", "0.13"}, {"-0.125", "-0.13"}, {"1.005", "1.01"}, {"99.995", "100"},
        {"0.001", "0"}, {"-0.004", "0"}, {"0.5", "0.5"}, {"-1000000.1", "-1,000,000.1"},
        {"12.", "12"}, {"", ""}, {"abc", "abc"},
    });
}

TEST(Formats, ZeroPaddedNumbers)
{
    const struct {
        QString in;
        int width;
        QString out;
    } cases[] = {
        {"12", 8, "00000012"}, {"0", 8, "00000000"}, {"12.5", 8, "00000013"}, {"12.49", 8, "00000012"},
        {"-5", 8, "-00000005"}, {"123456789", 8, "123456789"}, {"7", 3, "007"}, {"999", 3, "999"},
        {"", 8, ""}, {"x1", 8, "x1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatZeroPadded(c.in, c.width), c.out) << c.in.toStdString();
    // Slip numbers are zero-padded to eight digits.
    EXPECT_EQ(formatSlipNumber(qint64(12)), QStringLiteral("00000012"));
    EXPECT_EQ(formatSlipNumber(qint64(0)), QStringLiteral("00000000"));
}

TEST(Formats, WholeAndExactValuesFormatLikeTheirText)
{
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    // The smallest qint64 has no positive counterpart, so this checks that the sign is handled
    // without overflow.
    EXPECT_EQ(formatThousands(kMin), QStringLiteral("-9,223,372,036,854,775,808"));
    EXPECT_EQ(formatThousands(qint64(-1000)), QStringLiteral("-1,000"));
    EXPECT_EQ(formatThousandsTwoDecimals(qint64(1000)), QStringLiteral("1,000"));

    const struct {
        ExactNumber value;
        QString thousands, twoDecimals, padded3;
    } cases[] = {
        {ExactNumber::fraction(5, 2), "3", "2.5", "003"},
        {ExactNumber::fraction(-5, 2), "-3", "-2.5", "-003"},
        {ExactNumber::fraction(1, 3), "0", "0.33", "000"},
        {ExactNumber::fraction(2, 3), "1", "0.67", "001"},
        {ExactNumber::fraction(1, 8), "0", "0.13", "000"},    // 0.125: half away from zero
        {ExactNumber::fraction(-1, 200), "0", "-0.01", "000"},  // -0.005
        {ExactNumber::fraction(1, 201), "0", "0", "000"},
        {ExactNumber::fraction(1234567, 1), "1,234,567", "1,234,567", "1234567"},
        {ExactNumber::overflowedValue(true), "-9,223,372,036,854,775,807",
         "-9,223,372,036,854,775,807", "-9223372036854775807"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.thousands.toStdString() + " / " + c.twoDecimals.toStdString());
        EXPECT_EQ(formatThousands(c.value), c.thousands);
        EXPECT_EQ(formatThousandsTwoDecimals(c.value), c.twoDecimals);
        EXPECT_EQ(formatZeroPadded(c.value, 3), c.padded3);
    }
    EXPECT_EQ(formatThousandsBlankZero(ExactNumber::fraction(1, 3)), QString());
    // 25/2 is 12.5, which rounds to 13 and is padded to 00000013.
    EXPECT_EQ(formatSlipNumber(ExactNumber::fraction(25, 2)), QStringLiteral("00000013"));
}

TEST(Formats, RightAlignKeepsTheLastCharacters)
{
    EXPECT_EQ(rightAlign(QStringLiteral("1,234"), 8), QStringLiteral("   1,234"));
    // When the text is longer than the width, characters are dropped from the left, so the last
    // five of 1,234,567 remain; width 0 gives an empty text.
    EXPECT_EQ(rightAlign(QStringLiteral("1,234,567"), 5), QStringLiteral("4,567"));
    EXPECT_EQ(rightAlign(QString(), 3), QStringLiteral("   "));
    EXPECT_EQ(rightAlign(QStringLiteral("abc"), 0), QString());
}

TEST(Formats, DateTexts)
{
    const struct {
        QString text;
        QDate date;
    } parse[] = {
        {"2024/01/15", QDate(2024, 1, 15)}, {"2024/1/5", QDate(2024, 1, 5)},
        {" 2024-12-31 ", QDate(2024, 12, 31)}, {"24/1/5", QDate(2024, 1, 5)},
        {"99/12/31", QDate(1999, 12, 31)}, {"2024/02/29", QDate(2024, 2, 29)},
        {"2023/02/29", QDate()}, {"2024/13/01", QDate()}, {"2024/01-15", QDate()},
        {"２０２４/1/5", QDate()}, {"202/1/5", QDate()}, {"", QDate()}, {"abc", QDate()},
    };
    for (const auto& c : parse)
        EXPECT_EQ(parseDateText(c.text), c.date) << c.text.toStdString();

    EXPECT_EQ(formatSlashDate(QDate(2024, 1, 5)), QStringLiteral("2024/01/05"));
    EXPECT_EQ(formatYymmdd(QDate(2024, 1, 15)), QStringLiteral("240115"));
    EXPECT_EQ(formatYymmdd(QDate(2009, 11, 3)), QStringLiteral("091103"));
    EXPECT_EQ(formatSlashDate(QDate()), QString());

    // Text that does not parse as a date passes through unchanged, and empty stays empty.
    EXPECT_EQ(dateTextToYymmdd(QStringLiteral("2024/01/15")), QStringLiteral("240115"));
    EXPECT_EQ(dateTextToYymmdd(QString()), QString());
    EXPECT_EQ(dateTextToYymmdd(QStringLiteral("abc")), QStringLiteral("abc"));
}

} // namespace
