/*
 * Reads numbers out of field texts and writes numbers back as text. scanNumber splits a text into
 * sign, mantissa digits, point position, exponent and the count of characters used. exactFromScan
 * turns that split into an ExactNumber, and doubleFromScan turns it into a double, so a text is
 * scanned once for both forms. ExactNumber is a reduced fraction of 128-bit integers whose
 * arithmetic checks every product and sum; a result that does not fit becomes an overflowed value
 * that keeps only its sign. The rounding methods, toPlainText and amountText turn values back into
 * 64-bit whole numbers or plain decimal text.
 */
#include "Numeric.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace ksrapo {

namespace {

using Int = ExactNumber::Int;

// Significant digits kept from a typed mantissa; more can never matter for yen amounts and
// this keeps every reading far inside 128 bits.
constexpr int kMaxDigits = 30;
// Largest power of ten used for scaling (10^36 < 2^127).
constexpr int kMaxPow10 = 36;

// Plain repeated multiplication with no overflow check; callers keep n at or below kMaxPow10, so
// the result always fits.
Int pow10(int n)
{
    Int r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

Int absInt(Int v) { return v < 0 ? -v : v; }

// Euclid's algorithm on absolute values; gcd(12, 18) runs through (18, 12), (12, 6), (6, 0) and
// gives 6. A zero argument gives the other one's magnitude, and gcd(0, 0) is 0.
Int gcdInt(Int a, Int b)
{
    a = absInt(a);
    b = absInt(b);
    while (b != 0) {
        Int t = a % b;
        a = b;
        b = t;
    }
    return a;
}

qint64 saturate(Int v)
{
    if (v > Int(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    if (v < Int(std::numeric_limits<qint64>::min()))
        return std::numeric_limits<qint64>::min();
    return qint64(v);
}

// The compiler builtins report overflow instead of wrapping; true means r holds the exact result.
bool mulOk(Int a, Int b, Int& r) { return !__builtin_mul_overflow(a, b, &r); }
bool addOk(Int a, Int b, Int& r) { return !__builtin_add_overflow(a, b, &r); }

// Blanks that the scan ignores wherever they stand.
bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\x3000';
}

// ASCII equivalent of a character the scan understands, or 0.
char asciiOf(QChar c)
{
    // Every code below 0x80 passes through unchanged, letters included; callers only compare the
    // result with digits, signs, the point and e/E.
    const char16_t u = c.unicode();
    if (u < 0x80)
        return char(u);
    if (u >= u'０' && u <= u'９')
        return char('0' + (u - u'０'));
    switch (u) {
    case u'．': return '.';
    case u'＋': return '+';
    case u'－': return '-';
    case u'ｅ': return 'e';
    case u'Ｅ': return 'E';
    default: return 0;
    }
}

// The scanned number in parts.
struct Scan {
    bool found = false;       // at least one mantissa digit
    bool negative = false;
    std::string digits;       // mantissa digits, point removed
    int pointPos = -1;        // digits before the point (-1: no point)
    long exponent = 0;        // value of the exponent part
    qsizetype consumed = 0;   // characters consumed, blanks included
};

Scan scanNumber(QStringView text)
{
    Scan s;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Shares i with the loop, which calls it after each accepted character, so "1 000" reads as
    // the digits 1000.
    auto skip = [&] {
        while (i < n && isBlank(text[i]))
            ++i;
    };
    // Returns 0 past the end, and 0 matches no accepted character, so the scan stops there.
    auto peek = [&]() -> char { return i < n ? asciiOf(text[i]) : 0; };

    skip();
    char c = peek();
    // Blanks may stand between the sign and the digits: "- 5" reads as −5.
    if (c == '+' || c == '-') {
        s.negative = c == '-';
        ++i;
        skip();
    }
    bool point = false;
    int intDigits = 0;
    // Takes only the first point; a second one ends the number, so "1.2.3" gives digits "12" with
    // pointPos 1.
    for (;;) {
        c = peek();
        if (c >= '0' && c <= '9') {
            s.digits.push_back(c);
            if (!point)
                ++intDigits;
            ++i;
        } else if (c == '.' && !point) {
            point = true;
            ++i;
        } else {
            break;
        }
        skip();
    }
    // Nothing but a sign or a point, such as "-" or ".", gives an empty Scan: found is false and
    // consumed is 0.
    if (s.digits.empty())
        return Scan{};
    s.found = true;
    // Also set when there is no point: "12" gets pointPos 2, the digit count, so a found scan
    // never keeps −1.
    s.pointPos = intDigits;
    s.consumed = i;

    // Optional exponent: e/E, optional sign, at least one digit; otherwise not part of it.
    c = peek();
    // j scans ahead on its own, so a trailing "e" without digits ("12e", "12ex") leaves consumed
    // just after the mantissa.
    if (c == 'e' || c == 'E') {
        qsizetype j = i + 1;
        auto skipAt = [&](qsizetype& k) {
            while (k < n && isBlank(text[k]))
                ++k;
        };
        skipAt(j);
        bool negExp = false;
        if (j < n && (asciiOf(text[j]) == '+' || asciiOf(text[j]) == '-')) {
            negExp = asciiOf(text[j]) == '-';
            ++j;
            skipAt(j);
        }
        long exp = 0;
        bool any = false;
        while (j < n) {
            const char d = asciiOf(text[j]);
            if (d < '0' || d > '9')
                break;
            any = true;
            // Further digits are dropped once the exponent reaches 1000000, which keeps the long
            // from overflowing; such an exponent is far beyond kMaxPow10 either way.
            if (exp < 1000000)
                exp = exp * 10 + (d - '0');
            ++j;
            skipAt(j);
        }
        if (any) {
            s.exponent = negExp ? -exp : exp;
            s.consumed = j;
        }
    }
    // Trailing blanks belong to the consumed part as well.
    while (s.consumed < n && isBlank(text[s.consumed]))
        ++s.consumed;
    return s;
}

// Example "12.50e1": digits "1250", pointPos 2, exponent 1 give e = 1 − 2 = −1; the trailing zero
// is dropped (d "125", e 0), so the result is 125/1.
ExactNumber exactFromScan(const Scan& s)
{
    if (!s.found)
        return ExactNumber();
    // value = 0.<digits> scaled: mantissa M (digits without leading zeros) × 10^E.
    std::string d = s.digits;
    long e = s.exponent - long(d.size() - size_t(s.pointPos));
    size_t first = d.find_first_not_of('0');
    // An all-zero mantissa gives the default zero, which drops the sign, so "-0" reads as 0.
    if (first == std::string::npos)
        return ExactNumber();
    d.erase(0, first);
    // Digits past the 30th are cut off, not rounded; e grows by their count so the magnitude stays
    // the same.
    if (int(d.size()) > kMaxDigits) {
        e += long(d.size()) - kMaxDigits;
        d.resize(kMaxDigits);
    }
    while (!d.empty() && d.back() == '0') {
        d.pop_back();
        ++e;
    }
    Int m = 0;
    for (char c : d)
        m = m * 10 + (c - '0');
    if (e >= 0) {
        // d.size() + e is the digit count of the whole number: "1e35" needs 36 digits and fits,
        // while "1e37" needs 38 and overflows.
        if (long(d.size()) + e > kMaxPow10)
            return ExactNumber::overflowedValue(s.negative);
        m *= pow10(int(e));
        return ExactNumber::fraction(s.negative ? -m : m, 1);
    }
    // Too many decimals: drop the least significant digits (the value only loses digits
    // beyond the 36th decimal place).
    while (-e > kMaxPow10 && m != 0) {
        m /= 10;
        ++e;
    }
    if (m == 0)
        return ExactNumber();
    return ExactNumber::fraction(s.negative ? -m : m, pow10(int(-e)));
}

// Rebuilds a plain ASCII text from the scan, with full-width characters and blanks gone, and
// parses it with from_chars, which does not depend on the locale: "１２．５" becomes "12.5".
double doubleFromScan(const Scan& s)
{
    if (!s.found)
        return 0.0;
    std::string text;
    if (s.negative)
        text.push_back('-');
    text += s.digits.substr(0, size_t(s.pointPos));
    if (size_t(s.pointPos) < s.digits.size()) {
        text.push_back('.');
        text += s.digits.substr(size_t(s.pointPos));
    }
    if (s.exponent != 0)
        text += "e" + std::to_string(s.exponent);
    double v = 0.0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (res.ec == std::errc::result_out_of_range) {
        // from_chars leaves v untouched: decide by the magnitude, the power of ten of the
        // first significant digit (a long row of digits overflows without any exponent).
        const size_t first = s.digits.find_first_not_of('0');
        // The power of ten of the first significant digit: digits "00123" with pointPos 3 mean
        // 1.23, magnitude 3 − 2 − 1 = 0.
        const long magnitude = long(s.pointPos) - long(first) - 1 + s.exponent;
        const bool big = first != std::string::npos && magnitude >= 0;
        v = big ? std::numeric_limits<double>::infinity() : 0.0;
        if (s.negative)
            v = -v;
    }
    return v;
}

} // namespace

// ---- ExactNumber ---------------------------------------------------------------------------

ExactNumber ExactNumber::overflowedValue(bool negative)
{
    // The sign is stored as ±1 over 1, so isNegative and operator- work on an overflowed value as
    // on any other.
    ExactNumber r;
    r.m_overflow = true;
    r.m_num = negative ? -1 : 1;
    r.m_den = 1;
    return r;
}

// Makes the denominator positive and reduces by the gcd: fraction(6, −4) becomes −6/4 and then
// −3/2.
ExactNumber ExactNumber::fraction(Int num, Int den)
{
    if (den == 0)
        return overflowedValue(num < 0);
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const Int g = gcdInt(num, den);
    ExactNumber r;
    if (g > 1) {
        num /= g;
        den /= g;
    }
    r.m_num = num;
    // Zero is always kept as 0/1, so operator== finds every zero equal.
    r.m_den = num == 0 ? 1 : den;
    return r;
}

ExactNumber ExactNumber::operator-() const
{
    ExactNumber r = *this;
    r.m_num = -r.m_num;
    return r;
}

ExactNumber ExactNumber::operator+(const ExactNumber& o) const
{
    // Two overflows of opposite sign give zero; otherwise the sign of the overflowed operand is
    // kept.
    if (m_overflow || o.m_overflow) {
        if (m_overflow && o.m_overflow && isNegative() != o.isNegative())
            return ExactNumber();  // undefined; an honest "nothing" rather than a side
        return overflowedValue(m_overflow ? isNegative() : o.isNegative());
    }
    // Adds over the least common denominator: 1/6 + 1/4 has g 2, ld 3 and rd 2, so a 2, b 3 and
    // den 12 give 5/12.
    const Int g = gcdInt(m_den, o.m_den);
    const Int ld = m_den / g, rd = o.m_den / g;
    Int a, b, sum, den;
    if (!mulOk(m_num, rd, a) || !mulOk(o.m_num, ld, b) || !mulOk(m_den, rd, den))
        return overflowedValue((m_num < 0) && (o.m_num <= 0));
    if (!addOk(a, b, sum))
        return overflowedValue(a < 0);
    return fraction(sum, den);
}

ExactNumber ExactNumber::operator-(const ExactNumber& o) const { return *this + (-o); }

ExactNumber ExactNumber::operator*(const ExactNumber& o) const
{
    // Zero is checked before overflow, so 0 times an overflowed value is 0.
    const bool neg = isNegative() != o.isNegative();
    if (isZero() || o.isZero())
        return ExactNumber();
    if (m_overflow || o.m_overflow)
        return overflowedValue(neg);
    // Cross-reduce first to keep the products small.
    const Int g1 = gcdInt(m_num, o.m_den), g2 = gcdInt(o.m_num, m_den);
    Int num, den;
    if (!mulOk(m_num / g1, o.m_num / g2, num) || !mulOk(m_den / g2, o.m_den / g1, den))
        return overflowedValue(neg);
    return fraction(num, den);
}

ExactNumber ExactNumber::operator/(const ExactNumber& o) const
{
    // Division by zero overflows with the sign of the dividend; 0/0 counts as positive.
    if (o.isZero())
        return overflowedValue(isNegative());
    if (o.m_overflow) {
        // A finite value divided by an overflowed one gives 0; two overflowed values give an
        // overflowed value with the combined sign.
        return m_overflow ? overflowedValue(isNegative() != o.isNegative()) : ExactNumber();
    }
    ExactNumber inv;
    // The reciprocal is made directly, with the sign moved to the numerator so the denominator
    // stays positive. Because o is already reduced, the result stays reduced.
    inv.m_num = o.m_num < 0 ? -o.m_den : o.m_den;
    inv.m_den = absInt(o.m_num);
    return *this * inv;
}

bool ExactNumber::operator==(const ExactNumber& o) const
{
    // Relies on the reduced form that fraction keeps, so equal values have equal fields;
    // overflowed values compare only by sign.
    return m_overflow == o.m_overflow && m_num == o.m_num && m_den == o.m_den;
}

bool ExactNumber::operator<(const ExactNumber& o) const
{
    // Uses the sign of the difference, so overflow follows operator+: two positive overflows
    // differ by zero and neither is less.
    const ExactNumber d = *this - o;
    return d.isNegative();
}

qint64 ExactNumber::truncated() const
{
    if (m_overflow)
        return isNegative() ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    // Integer division truncates toward zero, which gives the truncation itself.
    return saturate(m_num / m_den);
}

qint64 ExactNumber::roundedHalfAway() const
{
    if (m_overflow)
        return truncated();
    // q is truncated and r is the remainder's size; −7/2 has q −3 and r 1, and 2r ≥ 2 moves it to
    // −4.
    const Int q = m_num / m_den, r = absInt(m_num % m_den);
    return saturate(2 * r >= m_den ? q + (m_num < 0 ? -1 : 1) : q);
}

qint64 ExactNumber::roundedAwayFromZero() const
{
    if (m_overflow)
        return truncated();
    const Int q = m_num / m_den, r = m_num % m_den;
    // Any remainder moves one step away from zero: 501/5 (100.2) gives 101.
    return saturate(r != 0 ? q + (m_num < 0 ? -1 : 1) : q);
}

qint64 ExactNumber::roundedHalfEven() const
{
    if (m_overflow)
        return truncated();
    const Int q = m_num / m_den, r = absInt(m_num % m_den);
    const Int step = m_num < 0 ? -1 : 1;
    // A tie steps only from an odd q: 5/2 stays 2, 3/2 becomes 2, and −5/2 stays −2.
    if (2 * r > m_den || (2 * r == m_den && (q % 2) != 0))
        return saturate(q + step);
    return saturate(q);
}

static QString int128Text(Int v)
{
    if (v == 0)
        return QStringLiteral("0");
    const bool neg = v < 0;
    std::string s;
    // Work on the negative side so that the smallest value has no overflow.
    Int n = neg ? v : -v;
    while (n != 0) {
        s.insert(s.begin(), char('0' - int(n % 10)));
        n /= 10;
    }
    if (neg)
        s.insert(s.begin(), '-');
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

QString ExactNumber::toPlainText() const
{
    // An overflowed value is written as its saturated 64-bit bound.
    if (m_overflow)
        return plainNumberText(truncated());
    if (m_den == 1)
        return int128Text(m_num);
    // Find k with den | 10^k (den made only of 2s and 5s), else write 20 decimals.
    Int d = m_den;
    int twos = 0, fives = 0;
    while (d % 2 == 0) {
        d /= 2;
        ++twos;
    }
    while (d % 5 == 0) {
        d /= 5;
        ++fives;
    }
    int k = std::max(twos, fives);
    Int scaled;
    bool exact = d == 1 && k <= kMaxPow10;
    if (exact) {
        if (!mulOk(m_num, pow10(k) / m_den, scaled))
            exact = false;
    }
    if (!exact) {
        // Example 1/3: prod 10^20 gives q 33333333333333333333 with remainder 1, so
        // "0.33333333333333333333".
        k = 20;
        // round(num × 10^20 / den) half to even, computed without overflow where possible
        Int scale = pow10(k), prod;
        if (!mulOk(m_num, scale, prod)) {
            // Too large for 20 decimals: integral part and fewer decimals.
            for (k = 19; k > 0; --k) {
                scale = pow10(k);
                if (mulOk(m_num, scale, prod))
                    break;
            }
            if (k == 0)
                return int128Text(m_num / m_den);
        }
        Int q = prod / m_den, r = absInt(prod % m_den);
        if (2 * r > m_den || (2 * r == m_den && q % 2 != 0))
            q += prod < 0 ? -1 : 1;
        scaled = q;
    }
    const bool neg = scaled < 0;
    QString digits = int128Text(neg ? -scaled : scaled);
    // Pads so at least one whole digit remains: scaled 5 with k 2 becomes "005", giving "0.05".
    while (digits.size() <= k)
        digits.prepend(QLatin1Char('0'));
    QString intPart = digits.left(digits.size() - k);
    QString frac = digits.mid(digits.size() - k);
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    QString out = neg ? QStringLiteral("-") : QString();
    out += intPart;
    if (!frac.isEmpty())
        out += QLatin1Char('.') + frac;
    // Rounding a tiny negative value can leave "-0", which is written as "0".
    if (out == QLatin1String("-0"))
        out = QStringLiteral("0");
    return out;
}

// ---- Readings --------------------------------------------------------------------------------

NumericValue numericValue(QStringView text)
{
    const Scan s = scanNumber(text);
    return NumericValue{exactFromScan(s), doubleFromScan(s)};
}

ExactNumber exactValue(QStringView text) { return exactFromScan(scanNumber(text)); }

double doubleValue(QStringView text) { return doubleFromScan(scanNumber(text)); }

bool readsAsWholeNumber(QStringView text, qint64* out)
{
    const Scan s = scanNumber(text);
    // Trailing blanks count as consumed, so "12 " passes while "12kg" does not; "2.5" passes and
    // gives 2.
    if (!s.found || s.consumed != text.size())
        return false;
    const ExactNumber v = exactFromScan(s);
    if (v.overflowed())
        return false;
    if (out)
        *out = v.roundedHalfEven();
    return true;
}

qint64 roundHalfEven(double x)
{
    if (std::isnan(x))
        return 0;
    // 9.2233720368547758e18 is 2^63, the first double that qint64 cannot hold.
    if (x >= 9.2233720368547758e18)
        return std::numeric_limits<qint64>::max();
    if (x <= -9.2233720368547758e18)
        return std::numeric_limits<qint64>::min();
    return qint64(std::nearbyint(x));  // the default rounding mode is to nearest, ties to even
}

QString plainNumberText(qint64 value) { return QString::number(value); }

QString amountText(double value, bool* finite)
{
    if (finite)
        *finite = std::isfinite(value);
    if (!std::isfinite(value) || value == 0.0)
        return QStringLiteral("0");
    // 15 significant digits in scientific form, then laid out positionally.
    char buf[64];
    // %.14e gives one digit before the point and 14 after, 15 significant digits: 3 × 33.3 prints
    // as "9.99000000000000e+01".
    std::snprintf(buf, sizeof buf, "%.14e", value);
    std::string s(buf);
    bool neg = false;
    if (s[0] == '-') {
        neg = true;
        s.erase(0, 1);
    }
    const size_t ePos = s.find('e');
    const int exp = std::stoi(s.substr(ePos + 1));
    std::string mant = s.substr(0, ePos);
    // That mantissa becomes "999" once the trailing zeros go; exponent 1 means two whole digits,
    // so "99.9".
    mant.erase(1, 1);  // drop the point: 15 digits d.dddd → dddd
    while (mant.size() > 1 && mant.back() == '0')
        mant.pop_back();
    std::string out;
    const int intDigits = exp + 1;  // digits before the point
    // Example 0.05: exponent −2 gives intDigits −1, so "0." + "0" + "5".
    if (intDigits <= 0) {
        out = "0." + std::string(size_t(-intDigits), '0') + mant;
    } else if (size_t(intDigits) >= mant.size()) {
        // Example 600: mantissa "6" with intDigits 3 is padded to "600".
        out = mant + std::string(size_t(intDigits) - mant.size(), '0');
    } else {
        out = mant.substr(0, size_t(intDigits)) + "." + mant.substr(size_t(intDigits));
    }
    if (neg)
        out.insert(out.begin(), '-');
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

} // namespace ksrapo
