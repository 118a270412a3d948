#pragma once
// The line forms of the program's own data files (slip files, settings file, product files,
// exchange files).
//
//   comma escape   every "," of a value is stored as "#$%&", so that no value ever holds a
//                  comma on disk; reading turns every "#$%&" back into ",".
//   value line     ">" + the value with the comma escape applied. A value line is never
//                  empty: an empty value is the line ">". Line breaks inside a value are
//                  stored as "<CRLF>".
//   title list     the extra slip titles of the settings file: the raw text with its line
//                  breaks stored as "<BR>", no ">" and no comma escape.
//   number line    a sign position (a blank for zero and positive numbers, "-" for negative
//                  ones) followed by the digits, e.g. " 0", " 1", "-2", " 1200", "-0.5".
//                  It is read back by the numeric reading, which skips leading blanks.
#include <QString>
#include <QStringView>
#include <optional>

#include "common/Numeric.h"

namespace ksrapo {

inline constexpr QStringView kCommaEscape = u"#$%&";
inline constexpr QStringView kValueLineBreak = u"<CRLF>";
inline constexpr QStringView kTitleLineBreak = u"<BR>";

// "," -> "#$%&"
QString escapeCommas(const QString& value);
// "#$%&" -> ","
QString unescapeCommas(const QString& text);

// ">" + escaped value. Every line break of the value (CR LF, and also a lone LF or CR, which is
// how the editor widgets hold them) is stored as "<CRLF>", so that a value can never split the
// file into extra lines.
QString valueLine(const QString& value);

// Reads a value line: undoes the comma escape and drops the first character (the ">").
// "<CRLF>" stays as it is; an empty line gives an empty value.
QString readValueLine(const QString& line);

// Reads a value line that may hold line breaks (a message): undoes the comma escape, turns
// every "<CRLF>" into lineBreak, then drops the first character.
QString readMultilineValueLine(const QString& line, QStringView lineBreak = u"\r\n");

// The extra slip titles: raw text with every line break (CR LF, LF or CR) as "<BR>".
QString titleListLine(const QString& titles);
// Turns every "<BR>" of the line into lineBreak; nothing else is changed.
QString readTitleListLine(const QString& line, QStringView lineBreak = u"\r\n");

// A line written as it stands (no value-line form), without its CR and LF: a reader keeps a
// lone CR in its line, but the writer would end the line there, and every line after it
// would move down by one.
QString rawLine(const QString& line);

// The option lines of the settings file. A whole-number line is read by the numeric reading
// and rounded half to even; a check box line takes 0 (unchecked), 1 (checked) or 2 (greyed);
// a list position runs from -1 (nothing selected) to count - 1. Anything else gives nothing.
qint64 wholeLineValue(const QString& line);
std::optional<int> flagLineValue(const QString& line);
std::optional<int> indexLineValue(const QString& line, int count);

// Number line of a whole number: " 0", " 12", "-3".
QString numberLine(qint64 value);

// Number line of a plain decimal text ("-12.5", "0.25", "1200"): the sign position followed by
// the digits. A "-" in front of a zero (e.g. "-0", "-0.00") gives " 0"-style output without the
// minus. Leading "+" is dropped. A leading point gets a "0" in front, so " 0.5" and never " .5".
// A text that is not a plain decimal number (empty, blanks, letters) is written as " 0", which
// is also how every reader would take it.
//
// No blank follows the digits. Older writers put one there; every reader takes the line by its
// numeric reading, which stops at the blank, so both forms read the same, and lines such as
// " 1" for the tax mode compare exactly as the file layouts show them.
QString numberLine(const QString& plainDecimal);

// Number line of an exact value, through its plain decimal text: 1200 -> " 1200",
// -0.5 -> "-0.5".
QString numberLine(const ExactNumber& value);

} // namespace ksrapo
