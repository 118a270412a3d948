/*
 * Writes and reads the line forms of the data files: value lines put a comma-escaped value behind
 * ">" with line breaks as "<CRLF>", title lines use "<BR>", and number lines put a sign position
 * before the digits. readMultilineValueLine undoes valueLine by unescaping commas, restoring
 * breaks and dropping the ">". The option readers go through exactValue, round half to even, then
 * range-check the whole number.
 */
#include "common/DataLines.h"

namespace ksrapo {

namespace {

// Replaces CR LF, then a lone CR, then a lone LF by the given marker.
QString replaceLineBreaks(QString text, QStringView marker)
{
    const QString m = marker.toString();
    // CR LF must go first so that a pair becomes one marker: "a\r\nb" gives "a<CRLF>b", whereas
    // replacing lone CRs first would give "a<CRLF><CRLF>b".
    text.replace(QStringLiteral("\r\n"), m);
    text.replace(QLatin1Char('\r'), m);
    text.replace(QLatin1Char('\n'), m);
    return text;
}

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

} // namespace

QString escapeCommas(const QString& value)
{
    QString out = value;
    out.replace(QLatin1Char(','), kCommaEscape.toString());
    return out;
}

QString unescapeCommas(const QString& text)
{
    // Most values hold no comma: reading them makes no copy.
    if (!text.contains(kCommaEscape))
        return text;
    QString out = text;
    out.replace(kCommaEscape.toString(), QStringLiteral(","));
    return out;
}

QString valueLine(const QString& value)
{
    return QLatin1Char('>') + replaceLineBreaks(escapeCommas(value), kValueLineBreak);
}

QString readValueLine(const QString& line)
{
    return unescapeCommas(line).mid(1);
}

QString readMultilineValueLine(const QString& line, QStringView lineBreak)
{
    QString text = unescapeCommas(line);
    text.replace(kValueLineBreak.toString(), lineBreak.toString());
    return text.mid(1);
}

QString titleListLine(const QString& titles)
{
    return replaceLineBreaks(titles, kTitleLineBreak);
}

QString readTitleListLine(const QString& line, QStringView lineBreak)
{
    QString text = line;
    text.replace(kTitleLineBreak.toString(), lineBreak.toString());
    return text;
}

QString numberLine(qint64 value)
{
    if (value < 0)
        // Built from the unsigned magnitude so that the smallest qint64 has no overflow.
        return QLatin1Char('-') + QString::number(0ULL - static_cast<quint64>(value));
    return QLatin1Char(' ') + QString::number(value);
}

QString numberLine(const QString& plainDecimal)
{
    const QString t = plainDecimal.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+')) {
        negative = t.at(i) == u'-';
        ++i;
    }
    QString intPart, fracPart;
    while (i < t.size() && isAsciiDigit(t.at(i)))
        intPart += t.at(i++);
    bool point = false;
    if (i < t.size() && t.at(i) == u'.') {
        point = true;
        ++i;
        while (i < t.size() && isAsciiDigit(t.at(i)))
            fracPart += t.at(i++);
    }
    // Trailing text, a lone sign or a lone point all end here as " 0": "-", ".", "1.2x" and ""
    // each give " 0", while "1." gives " 1" and ".5" gives " 0.5".
    if (i != t.size() || (intPart.isEmpty() && fracPart.isEmpty()))
        return QStringLiteral(" 0");

    // Leading zeros of the whole part carry nothing; keep one digit.
    qsizetype lead = 0;
    // The loop keeps the last digit: "007" becomes "7", and "000" stops at its last zero and
    // becomes "0".
    while (lead + 1 < intPart.size() && intPart.at(lead) == u'0')
        ++lead;
    intPart = intPart.mid(lead);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");

    // A negative zero loses its minus but keeps its digits: "-0.00" gives " 0.00".
    bool zero = intPart == u"0";
    for (QChar c : fracPart)
        zero = zero && c == u'0';
    QString digits = intPart;
    if (point && !fracPart.isEmpty())
        digits += QLatin1Char('.') + fracPart;
    return ((negative && !zero) ? QLatin1Char('-') : QLatin1Char(' ')) + digits;
}

QString numberLine(const ExactNumber& value)
{
    return numberLine(value.toPlainText());
}

QString rawLine(const QString& line)
{
    QString kept = line;
    kept.remove(QLatin1Char('\r'));
    kept.remove(QLatin1Char('\n'));
    return kept;
}

qint64 wholeLineValue(const QString& line)
{
    return exactValue(line).roundedHalfEven();
}

std::optional<int> flagLineValue(const QString& line)
{
    const qint64 v = wholeLineValue(line);
    if (v < 0 || v > 2)
        return std::nullopt;
    return int(v);
}

std::optional<int> indexLineValue(const QString& line, int count)
{
    // With count 3 the values -1 to 2 pass; 2.5 rounds half to even to 2 and passes, and 3 gives
    // nothing.
    const qint64 v = wholeLineValue(line);
    if (v < -1 || v >= count)
        return std::nullopt;
    return int(v);
}

} // namespace ksrapo
