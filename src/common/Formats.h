#pragma once
// The number and date formats the forms use, as pure functions.
//
// Number patterns (named after the format strings of the forms):
//   "#,##0"     formatThousands             1234.5 -> "1,235"   0 -> "0"
//   "#,###"     formatThousandsBlankZero    1234.5 -> "1,235"   0 -> ""
//   "#,##0.##"  formatThousandsTwoDecimals  1234.5 -> "1,234.5" 1234 -> "1,234" (the point
//                                           that the pattern leaves behind is removed)
//   "00000000"  formatZeroPadded(x, 8) / formatSlipNumber   12 -> "00000012"
//
// Rounding: to the pattern's last place, a half away from zero (1234.5 -> 1,235,
// -1234.5 -> -1,235, 0.125 -> 0.13), as the classic Format function rounds. This differs on
// purpose from the halves-to-even rule of whole-number conversions in the engine. A value
// that rounds to zero is written without a minus sign ("-0.4" -> "0", not "-0").
//
// Text input is a number text: blanks (also the full-width blank) around it, an optional
// sign, digits (ASCII or full-width) with optional grouping commas in the whole part, an
// optional decimal point with digits, an optional exponent ("1.5E3"). An empty text gives
// an empty result; any other text that is not such a number passes unchanged ("12kg",
// "非課税"), as the forms show a field they cannot format as it stands. The arithmetic is
// exact on the digits; no floating point is involved.
#include <QDate>
#include <QString>

#include "common/Numeric.h"

namespace ksrapo {

// True when the text is a number text as described above (an empty text is not).
bool isNumberText(const QString& text);

QString formatThousands(const QString& numberText);
QString formatThousands(qint64 value);
QString formatThousands(const ExactNumber& value);

QString formatThousandsBlankZero(const QString& numberText);
QString formatThousandsBlankZero(qint64 value);
QString formatThousandsBlankZero(const ExactNumber& value);

QString formatThousandsTwoDecimals(const QString& numberText);
QString formatThousandsTwoDecimals(qint64 value);
QString formatThousandsTwoDecimals(const ExactNumber& value);

// At least `width` digits with leading zeros, no grouping, no decimals (rounded half away
// from zero); a negative value keeps its "-" in front: -5 -> "-00000005". More digits than
// the width are all kept.
QString formatZeroPadded(const QString& numberText, int width);
QString formatZeroPadded(qint64 value, int width);
QString formatZeroPadded(const ExactNumber& value, int width);

// The eight-digit slip number ("00000000" pattern).
inline QString formatSlipNumber(qint64 value) { return formatZeroPadded(value, 8); }
inline QString formatSlipNumber(const ExactNumber& value) { return formatZeroPadded(value, 8); }

// Right alignment in n characters: blanks in front up to n characters, then the last n
// characters are kept (a longer text loses its leftmost characters).
QString rightAlign(const QString& text, int width);

// Dates.
QString formatSlashDate(const QDate& date);  // yyyy/MM/dd: 2024/01/05
QString formatYymmdd(const QDate& date);     // yymmdd:     240105
// Reads a date text of year, month and day joined by "/" or "-" (2024/1/5, 2024-01-05,
// blanks around it allowed). A year of one or two digits is taken as 2000-2029 for 0-29 and
// 1930-1999 for 30-99. Anything else, or a day that does not exist, gives an invalid QDate.
QDate parseDateText(const QString& text);
// The yymmdd form of a date text: a text that reads as a date gives its yymmdd form; any
// other text is returned unchanged (an empty text stays empty).
QString dateTextToYymmdd(const QString& dateText);

} // namespace ksrapo
