#pragma once
// Numeric reading of field texts and the number texts the slip writes.
//
// Every numeric field of the program is a text. Its value is found by a simple numeric
// scan: blanks, tabs and line feeds are ignored wherever they stand, then the longest
// prefix that forms a number (optional sign, digits, at most one decimal point, optional
// exponent "e"/"E" with optional sign and digits) is taken; a text without such a prefix
// reads as 0 ("12kg" → 12, "1 000" → 1000, "" → 0, "abc" → 0).
// Besides the ASCII forms the scan accepts the full-width digits ０-９, "．", "＋", "－"
// and the full-width blank, because a Japanese input method easily leaves them in a box.
// Hexadecimal and octal prefixes are not numbers here ("&H10" reads as 0).
//
// Each reading gives two values: an exact rational (used for everything that touches money
// after the line amount: sums, rates, tax) and a double (used only for the line amount,
// quantity × unit price, whose text is written with 15 significant digits).
#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace ksrapo {

// An exact rational number: numerator / denominator, denominator > 0, reduced.
// Arithmetic is checked: a result that does not fit 128 bits becomes an "overflowed" value
// that keeps only its sign; converting it to a whole number gives the largest 64-bit value
// of that sign. Nothing here ever uses floating point.
class ExactNumber {
public:
    using Int = __int128;

    ExactNumber() = default;
    ExactNumber(qint64 whole) : m_num(whole) {}  // NOLINT: a whole number is exact
    // num / den; den 0 gives an overflowed value of the sign of num.
    static ExactNumber fraction(Int num, Int den);
    static ExactNumber overflowedValue(bool negative);

    Int numerator() const { return m_num; }
    Int denominator() const { return m_den; }
    bool overflowed() const { return m_overflow; }
    bool isZero() const { return !m_overflow && m_num == 0; }
    bool isNegative() const { return m_num < 0; }
    bool isWhole() const { return !m_overflow && m_den == 1; }

    ExactNumber operator+(const ExactNumber& o) const;
    ExactNumber operator-(const ExactNumber& o) const;
    ExactNumber operator*(const ExactNumber& o) const;
    ExactNumber operator/(const ExactNumber& o) const;  // division by 0 gives an overflowed value
    ExactNumber operator-() const;
    bool operator==(const ExactNumber& o) const;
    bool operator<(const ExactNumber& o) const;

    // Whole numbers (64 bits, saturating):
    qint64 truncated() const;          // fraction dropped, toward zero: 100.5 → 100, −100.5 → −100
    qint64 roundedHalfAway() const;    // nearest, a half away from zero: 100.5 → 101, −100.5 → −101
    qint64 roundedAwayFromZero() const;  // any fraction to the next whole away from zero: 100.2 → 101
    qint64 roundedHalfEven() const;    // nearest, a half to the even neighbour: 0.5 → 0, 1.5 → 2

    // Plain decimal text: no grouping, no trailing zeros, "-" for negatives, "0." before a
    // fraction. A fraction that has no finite decimal form is written to 20 decimals
    // (rounded half to even, trailing zeros dropped).
    QString toPlainText() const;

private:
    Int m_num = 0;
    Int m_den = 1;
    bool m_overflow = false;
};

struct NumericValue {
    ExactNumber exact;
    double value = 0.0;
};

// The numeric reading of a text, both forms.
NumericValue numericValue(QStringView text);
// Only the exact form / only the double form.
ExactNumber exactValue(QStringView text);
double doubleValue(QStringView text);

// True when the text, with blanks, tabs and line feeds ignored, is one number and nothing
// else (non-empty, no trailing characters). *out receives its value rounded half to even.
// This is the strict whole-number conversion used for the slip date number.
bool readsAsWholeNumber(QStringView text, qint64* out);

// Whole-number conversions of a double (saturating; NaN gives 0).
qint64 roundHalfEven(double x);

// Plain decimal text of a whole number ("-" for negatives, no grouping).
QString plainNumberText(qint64 value);

// The text of a line amount (double product of quantity and unit price): at most 15
// significant digits, no grouping, no exponent, no trailing zeros after the point, "0."
// before a fraction below 1, "-" for negatives, and "0" for zero (also for −0).
// 0.1 × 3 → "0.3", 3 × 33.3 → "99.9", 120 × 5 → "600".
// A value that is not finite (an overflow of the product) is written as "0"; *finite (when
// given) tells the caller so that it can report it.
QString amountText(double value, bool* finite = nullptr);

} // namespace ksrapo
