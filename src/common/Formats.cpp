/*
 * Number texts are parsed into a sign and two digit strings, rounded half away from zero by digit
 * arithmetic, and written in one of four patterns, without floating point. A text goes through
 * parseNumber, then roundHalfAway, then a renderer, joined by formatText. A qint64 goes through
 * fromWhole, and an ExactNumber through fromExact, whose long division rounds on its own. Each
 * renderer thus gets a value that already has exactly its pattern's number of decimals. The date
 * helpers use the yyyy/MM/dd and yyMMdd forms of QDate.
 */
#include "common/Formats.h"

#include <QRegularExpression>
#include <limits>

namespace ksrapo {

namespace {

// A decimal number as digit strings: value = ±int.frac. intDigits has no leading zeros
// (empty means 0); fracDigits may end in zeros.
struct Decimal {
    bool negative = false;
    QString intDigits;
    QString fracDigits;

    // Every digit is checked, so a rounded "-0.00" counts as zero, and signOf then drops its minus
    // ("-0.4" -> "0").
    bool isZero() const
    {
        for (QChar c : intDigits)
            if (c != u'0')
                return false;
        for (QChar c : fracDigits)
            if (c != u'0')
                return false;
        return true;
    }
};

// Exponents beyond this are not formatted (the text would be thousands of digits long).
constexpr int kMaxExponent = 400;

// ASCII or full-width digit value, or -1.
int digitValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    // Full-width digits U+FF10 to U+FF19 give 0 to 9, as the ASCII ones do.
    if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
        return c.unicode() - 0xFF10;
    return -1;
}

// The ideographic blank U+3000 counts as a blank, besides the space and the tab.
bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == QChar(0x3000); }

void stripLeadingZeros(QString& digits)
{
    qsizetype n = 0;
    while (n < digits.size() && digits.at(n) == u'0')
        ++n;
    digits.remove(0, n);
}

bool parseNumber(const QString& text, Decimal* out)
{
    // Blanks are trimmed first so that trailing blanks do not stop the final i != e check from
    // passing.
    qsizetype b = 0, e = text.size();
    while (b < e && isBlank(text.at(b)))
        ++b;
    while (e > b && isBlank(text.at(e - 1)))
        --e;
    qsizetype i = b;
    Decimal d;
    // At most one sign is read, ASCII or full-width (U+FF0D minus, U+FF0B plus).
    if (i < e && (text.at(i) == u'-' || text.at(i) == u'+' || text.at(i) == QChar(0xFF0D) ||
                  text.at(i) == QChar(0xFF0B))) {
        d.negative = text.at(i) == u'-' || text.at(i) == QChar(0xFF0D);
        ++i;
    }
    QString digits;  // whole part
    bool lastWasDigit = false;
    for (; i < e; ++i) {
        const QChar c = text.at(i);
        const int v = digitValue(c);
        if (v >= 0) {
            // Full-width digits are stored as ASCII, so the later arithmetic sees only '0' to '9'.
            digits += QChar(u'0' + v);
            lastWasDigit = true;
        } else if (c == u',' && lastWasDigit && i + 1 < e && digitValue(text.at(i + 1)) >= 0) {
            lastWasDigit = false;  // a grouping comma stands between digits
        } else {
            break;
        }
    }
    QString frac;
    if (i < e && (text.at(i) == u'.' || text.at(i) == QChar(0xFF0E))) {
        ++i;
        for (; i < e && digitValue(text.at(i)) >= 0; ++i)
            frac += QChar(u'0' + digitValue(text.at(i)));
    }
    // "5." and ".5" are numbers, but "." or a bare sign is not.
    if (digits.isEmpty() && frac.isEmpty())
        return false;
    // Exponent digits may be full-width, but the exponent sign must be ASCII.
    int exponent = 0;
    if (i < e && (text.at(i) == u'e' || text.at(i) == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < e && (text.at(i) == u'-' || text.at(i) == u'+')) {
            expNegative = text.at(i) == u'-';
            ++i;
        }
        if (i >= e || digitValue(text.at(i)) < 0)
            return false;
        for (; i < e && digitValue(text.at(i)) >= 0; ++i) {
            exponent = exponent * 10 + digitValue(text.at(i));
            // The check inside the loop keeps a long run of exponent digits from overflowing int.
            if (exponent > kMaxExponent)
                return false;
        }
        if (expNegative)
            exponent = -exponent;
    }
    // Anything left over makes the whole text a non-number ("12kg").
    if (i != e)
        return false;

    // Move the decimal point by the exponent.
    QString all = digits + frac;
    // Worked cases. "1.25E1" gives all "125" and point 2, so 12.5. "5E-3" gives point -2, so "005"
    // with point 0, which is 0.005. "12E3" gives point 5, so "12000".
    qsizetype point = digits.size() + exponent;
    if (point < 0) {
        all.prepend(QString(-point, u'0'));
        point = 0;
    } else if (point > all.size()) {
        all.append(QString(point - all.size(), u'0'));
    }
    d.intDigits = all.left(point);
    d.fracDigits = all.mid(point);
    // "007.5" keeps intDigits "7", and "0.5" keeps "", both by the empty-means-zero rule.
    stripLeadingZeros(d.intDigits);
    if (out)
        *out = d;
    return true;
}

// Adds one unit in the last place of intDigits+fracDigits (carrying to the left).
void incrementMagnitude(Decimal& d)
{
    // The fraction length is kept, so a carry only widens the whole part. int "9" with frac "99"
    // turns into "999", then "000" with "1" put in front, which is int "10" and frac "00".
    QString all = d.intDigits + d.fracDigits;
    qsizetype i = all.size() - 1;
    for (; i >= 0; --i) {
        if (all.at(i) == u'9') {
            all[i] = u'0';
        } else {
            all[i] = QChar(all.at(i).unicode() + 1);
            break;
        }
    }
    if (i < 0)
        all.prepend(u'1');
    const qsizetype fracLen = d.fracDigits.size();
    d.intDigits = all.left(all.size() - fracLen);
    d.fracDigits = all.right(fracLen);
}

// Rounds to `places` decimals, a half away from zero.
Decimal roundHalfAway(Decimal d, int places)
{
    // The fraction is padded to exactly `places` digits, so the renderers can rely on its length.
    if (d.fracDigits.size() <= places) {
        d.fracDigits += QString(places - d.fracDigits.size(), u'0');
        return d;
    }
    // Only the first dropped digit decides, and the increment works on the magnitude. 0.125 at two
    // places becomes 0.13, and -1234.5 at none becomes -1235.
    const bool up = d.fracDigits.at(places) >= u'5';
    d.fracDigits.truncate(places);
    if (up)
        incrementMagnitude(d);
    return d;
}

QString uint128Digits(unsigned __int128 v)
{
    // Zero gives an empty string, matching Decimal's empty-means-zero rule.
    if (v == 0)
        return {};
    QString s;
    while (v) {
        s.prepend(QChar(u'0' + static_cast<int>(v % 10)));
        v /= 10;
    }
    return s;
}

// The exact value rounded to `places` decimals, a half away from zero.
Decimal fromExact(const ExactNumber& x, int places)
{
    Decimal d;
    if (x.overflowed()) {
        // An overflowed value keeps only its sign; it shows as the largest whole number of
        // that sign, as its whole-number conversion does.
        d.negative = x.isNegative();
        d.intDigits = QString::number(std::numeric_limits<qint64>::max());
        d.fracDigits = QString(places, u'0');
        return d;
    }
    using U = unsigned __int128;
    const ExactNumber::Int num = x.numerator();
    d.negative = num < 0;
    // The negation is done in unsigned arithmetic, so the most negative numerator has a magnitude
    // without signed overflow.
    const U mag = num < 0 ? U(0) - static_cast<U>(num) : static_cast<U>(num);
    const U den = static_cast<U>(x.denominator());
    d.intDigits = uint128Digits(mag / den);
    U rem = mag % den;
    // rem stays below den, so when den is at most limit, rem * 10 cannot wrap.
    const U limit = ~U(0) / 10;
    for (int k = 0; k < places; ++k) {
        if (den > limit) {
            // A denominator this large cannot come out of field texts; its decimals are
            // beyond any shown place, so only the rounding below uses the remainder.
            d.fracDigits += u'0';
            continue;
        }
        rem *= 10;
        d.fracDigits += QChar(u'0' + static_cast<int>(rem / den));
        rem %= den;
    }
    // rem >= den - rem means rem/den >= 1/2, tested without doubling rem. For 1/8 at two places,
    // the digits are "12" with rem 4 of 8, so the value rounds up to 0.13.
    if (rem != 0 && rem >= den - rem)
        incrementMagnitude(d);
    return d;
}

Decimal fromWhole(qint64 v)
{
    Decimal d;
    d.negative = v < 0;
    // The unsigned negation also covers the minimum qint64. Stripping then turns "0" into "".
    d.intDigits = QString::number(v < 0 ? 0ULL - static_cast<quint64>(v) : static_cast<quint64>(v));
    stripLeadingZeros(d.intDigits);
    return d;
}

QString grouped(const QString& intDigits)
{
    if (intDigits.isEmpty())
        return QStringLiteral("0");
    QString out;
    const qsizetype n = intDigits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A comma goes before each digit that has a multiple of three digits after it. For
        // "1234567" that is at index 1 and index 4, giving "1,234,567".
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += intDigits.at(i);
    }
    return out;
}

QString signOf(const Decimal& d) { return (d.negative && !d.isZero()) ? QStringLiteral("-") : QString(); }

// The three grouped patterns on an already rounded value.
QString renderThousands(const Decimal& r) { return signOf(r) + grouped(r.intDigits); }

QString renderBlankZero(const Decimal& r) { return r.isZero() ? QString() : renderThousands(r); }

QString renderTwoDecimals(const Decimal& r)
{
    QString frac = r.fracDigits;
    // Trailing zeros are dropped, with the point when none remain: "1234.50" -> "1,234.5",
    // "1234.00" -> "1,234".
    while (frac.endsWith(u'0'))
        frac.chop(1);
    QString out = signOf(r) + grouped(r.intDigits);
    if (!frac.isEmpty())
        out += u'.' + frac;
    return out;
}

QString renderZeroPadded(const Decimal& r, int width)
{
    // The width counts digits only, and the sign goes in front of the padding.
    QString digits = r.intDigits.isEmpty() ? QStringLiteral("0") : r.intDigits;
    if (digits.size() < width)
        digits.prepend(QString(width - digits.size(), u'0'));
    return signOf(r) + digits;
}

template <typename Render>
QString formatText(const QString& text, int places, Render render)
{
    Decimal d;
    if (!parseNumber(text, &d))
        return text;  // empty stays empty; a text that is not a number passes unchanged
    return render(roundHalfAway(d, places));
}

} // namespace

bool isNumberText(const QString& text) { return parseNumber(text, nullptr); }

QString formatThousands(const QString& numberText) { return formatText(numberText, 0, renderThousands); }
QString formatThousands(qint64 value) { return renderThousands(fromWhole(value)); }
QString formatThousands(const ExactNumber& value) { return renderThousands(fromExact(value, 0)); }

QString formatThousandsBlankZero(const QString& numberText)
{
    return formatText(numberText, 0, renderBlankZero);
}
QString formatThousandsBlankZero(qint64 value) { return renderBlankZero(fromWhole(value)); }
QString formatThousandsBlankZero(const ExactNumber& value) { return renderBlankZero(fromExact(value, 0)); }

QString formatThousandsTwoDecimals(const QString& numberText)
{
    return formatText(numberText, 2, renderTwoDecimals);
}
QString formatThousandsTwoDecimals(qint64 value) { return renderTwoDecimals(fromWhole(value)); }
QString formatThousandsTwoDecimals(const ExactNumber& value)
{
    return renderTwoDecimals(fromExact(value, 2));
}

QString formatZeroPadded(const QString& numberText, int width)
{
    return formatText(numberText, 0, [width](const Decimal& r) { return renderZeroPadded(r, width); });
}
QString formatZeroPadded(qint64 value, int width) { return renderZeroPadded(fromWhole(value), width); }
QString formatZeroPadded(const ExactNumber& value, int width)
{
    return renderZeroPadded(fromExact(value, 0), width);
}

QString rightAlign(const QString& text, int width)
{
    if (width <= 0)
        return {};
    if (text.size() >= width)
        return text.right(width);
    return QString(width - text.size(), u' ') + text;
}

QString formatSlashDate(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

QString formatYymmdd(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyMMdd")) : QString();
}

QDate parseDateText(const QString& text)
{
    // The backreference \2 requires both separators to be the same, so "2024/01-05" is rejected.
    static const QRegularExpression re(QStringLiteral("^\\s*([0-9]{1,4})([/-])([0-9]{1,2})\\2([0-9]{1,2})\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return {};
    const QString yearText = m.captured(1);
    int year = yearText.toInt();
    // A one- or two-digit year is windowed, and a three-digit year is rejected. For example, "5"
    // gives 2005 and "99" gives 1999.
    if (yearText.size() <= 2)
        year += year < 30 ? 2000 : 1900;
    else if (yearText.size() == 3)
        return {};
    // QDate checks the month and day ranges, so a month 13 also gives an invalid date.
    return QDate(year, m.captured(3).toInt(), m.captured(4).toInt());  // invalid for 2024/2/30
}

QString dateTextToYymmdd(const QString& dateText)
{
    const QDate d = parseDateText(dateText);
    return d.isValid() ? formatYymmdd(d) : dateText;
}

} // namespace ksrapo
