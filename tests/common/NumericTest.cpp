/*
 * Checks reading numbers from text, exact decimal arithmetic and formatting. numericValue reads
 * the longest numeric prefix of a text into both an ExactNumber and a double. ExactNumber does the
 * arithmetic and the conversions to whole numbers, and saturates or flags overflow instead of
 * wrapping. amountText prints a double product and readsAsWholeNumber reads a strict integer.
 */
#include "common/Numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ksrapo;

namespace {

// One reading case: the input text, the exact value as toPlainText prints it, and the double;
// every case checks both readings.
struct ReadCase {
    const char16_t* text;
    const char* exact;  // plain text of the exact reading
    double value;       // the double reading
};

TEST(NumericReading, LongestNumericPrefixWithBlanksIgnored)
{
    // Blanks (space, tab, LF, full-width blank) are skipped anywhere. Then come an optional sign,
    // digits, at most one point, and an exponent only when digits follow it; the first other
    // character ends the number, and no digits read as 0. So "1 E -2" is read as 1E-2 = 0.01, and
    // "--1" has a second sign where a digit must come, giving 0.
    const ReadCase cases[] = {
        {u"", "0", 0},
        {u"abc", "0", 0},
        {u"12kg", "12", 12},
        {u"1 000", "1000", 1000},
        {u"  -12.5", "-12.5", -12.5},
        {u"\t1\n2 3", "123", 123},
        {u"+7", "7", 7},
        {u"-", "0", 0},
        {u".", "0", 0},
        {u".5", "0.5", 0.5},
        {u"-.25x", "-0.25", -0.25},
        {u"1.", "1", 1},
        {u"1.5.3", "1.5", 1.5},
        {u"--1", "0", 0},
        {u"- 1", "-1", -1},
        {u"1e3", "1000", 1000},
        {u"1 E -2", "0.01", 0.01},
        {u"2.5e", "2.5", 2.5},      // an exponent without digits is not part of the number
        {u"2e+", "2", 2},
        {u"1,000", "1", 1},         // a comma ends the number
        {u"0.1", "0.1", 0.1},
        {u"10.50", "10.5", 10.5},
        {u"000123", "123", 123},
        {u"1\r2", "1", 1},          // a carriage return is not a blank
        {u"&H10", "0", 0},
        {u"１２３", "123", 123},     // full-width digits
        {u"－１．５", "-1.5", -1.5},
        {u"１　０", "10", 10},       // full-width blank
        {u"非課税", "0", 0},
    };
    for (const ReadCase& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const NumericValue v = numericValue(text);
        // Leading zeros and trailing fractional zeros are not printed: "000123" gives "123" and
        // "10.50" gives "10.5".
        EXPECT_EQ(v.exact.toPlainText(), QString::fromLatin1(c.exact)) << text.toStdString();
        EXPECT_DOUBLE_EQ(v.value, c.value) << text.toStdString();
    }
}

TEST(NumericReading, ExactReadingHasNoBinaryError)
{
    // 0.1 + 0.2 is exactly 0.3, and 1100 × 10/110 is exactly 100.
    EXPECT_EQ(exactValue(u"0.1") + exactValue(u"0.2"), exactValue(u"0.3"));
    EXPECT_TRUE((ExactNumber(1100) * exactValue(u"10") / exactValue(u"110")).isWhole());
    // 8000 / 108 never ends; the plain text stops at 20 decimal places, the same cut that
    // fraction(2, 3) shows with its last digit rounded up.
    EXPECT_EQ((ExactNumber(1000) * exactValue(u"8") / ExactNumber(108)).toPlainText(),
              QStringLiteral("74.07407407407407407407"));
}

TEST(NumericReading, HugeAndTinyTextsStaySane)
{
    // An exponent far out of range flags overflow rather than failing, and truncation saturates at
    // the qint64 limit of the matching sign.
    const ExactNumber huge = exactValue(u"1e999999");
    EXPECT_TRUE(huge.overflowed());
    EXPECT_EQ(huge.truncated(), std::numeric_limits<qint64>::max());
    EXPECT_EQ(exactValue(u"-1e60").truncated(), std::numeric_limits<qint64>::min());
    EXPECT_TRUE(std::isinf(doubleValue(u"1e999999")));
    // A value too small to hold reads as exact zero, not as overflow.
    EXPECT_TRUE(exactValue(u"1e-60").isZero());
    EXPECT_EQ(doubleValue(u"1e-999999"), 0.0);
    // Four hundred digits overflow a double just as 1e400 does; 0.000…1 with 400 zeros does not.
    const QString longRow = QStringLiteral("1") + QString(400, QLatin1Char('0'));
    // A 401-digit integer makes doubleValue return infinity of the right sign, while a tiny
    // fraction gives 0.
    EXPECT_TRUE(std::isinf(doubleValue(longRow)));
    EXPECT_TRUE(std::isinf(doubleValue(QStringLiteral("-") + longRow)));
    EXPECT_EQ(doubleValue(QStringLiteral("0.") + QString(400, QLatin1Char('0')) + QStringLiteral("1")), 0.0);
    // Digits past the 30th significant one are dropped, the magnitude stays; beyond 36
    // digits the value is out of range.
    EXPECT_EQ(exactValue(u"123456789012345678901234567890123456").toPlainText(),
              QStringLiteral("123456789012345678901234567890000000"));
    // 36 digits keep their first 30 and zero the last six; 40 digits are out of range and flag
    // overflow.
    EXPECT_TRUE(exactValue(u"1234567890123456789012345678901234567890").overflowed());
    // Products that leave 128 bits overflow instead of wrapping round.
    const ExactNumber big = exactValue(u"1e36");
    // 1e36 squared is 1e72, far beyond what 128 bits hold; the overflowed result keeps the sign of
    // the product, and division by zero also flags overflow.
    EXPECT_TRUE((big * big).overflowed());
    EXPECT_FALSE((big * big).isNegative());
    EXPECT_TRUE((big * -big).isNegative());
    EXPECT_TRUE((ExactNumber(5) / ExactNumber(0)).overflowed());
}

TEST(NumericRounding, WholeNumberConversions)
{
    struct Case {
        const char16_t* text;
        qint64 truncated, halfAway, awayFromZero, halfEven;
    };
    // Columns: toward zero, half away from zero, any fraction away from zero, half to even. 2.5
    // gives 2, 3, 3, 2, while 2.51 is past the half, so half-even also gives 3.
    const Case cases[] = {
        {u"100.5", 100, 101, 101, 100},   {u"-100.5", -100, -101, -101, -100},
        {u"100.2", 100, 100, 101, 100},   {u"-100.2", -100, -100, -101, -100},
        {u"100", 100, 100, 100, 100},     {u"0.5", 0, 1, 1, 0},
        {u"1.5", 1, 2, 2, 2},             {u"2.5", 2, 3, 3, 2},
        {u"-2.5", -2, -3, -3, -2},        {u"2.51", 2, 3, 3, 3},
        {u"0", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const ExactNumber x = exactValue(QString::fromUtf16(c.text));
        EXPECT_EQ(x.truncated(), c.truncated) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(x.roundedHalfAway(), c.halfAway) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(x.roundedAwayFromZero(), c.awayFromZero) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(x.roundedHalfEven(), c.halfEven) << QString::fromUtf16(c.text).toStdString();
    }
    // The double version rounds ties to even, saturates at the qint64 limit and returns 0 for NaN.
    EXPECT_EQ(roundHalfEven(0.5), 0);
    EXPECT_EQ(roundHalfEven(1.5), 2);
    EXPECT_EQ(roundHalfEven(-2.5), -2);
    EXPECT_EQ(roundHalfEven(1e30), std::numeric_limits<qint64>::max());
    EXPECT_EQ(roundHalfEven(std::nan("")), 0);
}

TEST(NumericText, PlainTexts)
{
    EXPECT_EQ(plainNumberText(-1234567), QStringLiteral("-1234567"));
    EXPECT_EQ(plainNumberText(0), QStringLiteral("0"));
    // fraction(p, q) is p/q exactly; its text has at most 20 decimals, rounded, with trailing
    // zeros dropped, so 1/8 gives "0.125".
    EXPECT_EQ(ExactNumber::fraction(-3, 4).toPlainText(), QStringLiteral("-0.75"));
    EXPECT_EQ(ExactNumber::fraction(2, 3).toPlainText(), QStringLiteral("0.66666666666666666667"));
    EXPECT_EQ(ExactNumber::fraction(1, 8).toPlainText(), QStringLiteral("0.125"));
}

TEST(NumericText, LineAmountWithFifteenSignificantDigits)
{
    struct Case {
        double q, p;
        const char* text;
    };
    // Each product is computed as a double and printed with 15 significant digits. So 0.1 × 3
    // prints "0.3", 1/3 prints fifteen threes, large values print in full without an exponent, and
    // -0 prints "0".
    const Case cases[] = {
        {0.1, 3, "0.3"},
        {3, 33.3, "99.9"},
        {120, 5, "600"},
        {0, 0, "0"},
        {-0.0, 5, "0"},
        {-2, 0.25, "-0.5"},
        {1.1, 1.1, "1.21"},
        {0.001, 0.001, "0.000001"},
        {1000000, 100000, "100000000000"},
        {1e20, 1, "100000000000000000000"},
        {1.0 / 3.0, 1, "0.333333333333333"},
        {123456789.123456789, 1, "123456789.123457"},
        {12345678, 1000, "12345678000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(amountText(c.q * c.p), QString::fromLatin1(c.text)) << c.q << " x " << c.p;
    // The optional flag reports a non-finite input, for which the text is "0".
    bool finite = true;
    EXPECT_EQ(amountText(std::numeric_limits<double>::infinity(), &finite), QStringLiteral("0"));
    EXPECT_FALSE(finite);
}

TEST(NumericReading, StrictWholeNumber)
{
    qint64 v = 0;
    // Unlike numericValue, the whole text apart from surrounding blanks must be one integer: empty
    // text or a trailing letter fails.
    EXPECT_TRUE(readsAsWholeNumber(u"20240115", &v));
    EXPECT_EQ(v, 20240115);
    EXPECT_TRUE(readsAsWholeNumber(u" 12 ", &v));
    EXPECT_EQ(v, 12);
    EXPECT_FALSE(readsAsWholeNumber(u"", &v));
    EXPECT_FALSE(readsAsWholeNumber(u"2024011x", &v));
    EXPECT_FALSE(readsAsWholeNumber(u"abc", &v));
    // Both ends of 64 bits, and the full-width blank around the digits.
    const struct {
        const char16_t* text;
        bool whole;
        qint64 value;
    } edges[] = {
        {u"9223372036854775807", true, std::numeric_limits<qint64>::max()},
        {u"-9223372036854775808", true, std::numeric_limits<qint64>::min()},
        {u"　20240115　", true, 20240115},
        {u"　", false, 0},
    };
    // Blanks alone, such as a single full-width blank, have no digits and fail; the value is
    // checked only when the read succeeds.
    for (const auto& e : edges) {
        SCOPED_TRACE(QString::fromUtf16(e.text).toStdString());
        qint64 got = 0;
        EXPECT_EQ(readsAsWholeNumber(e.text, &got), e.whole);
        if (e.whole) {
            EXPECT_EQ(got, e.value);
        }
    }
}

} // namespace
