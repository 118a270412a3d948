/*
 * Rules for what is typed into the slip's fields: cleaning of typed or pasted text, stepping the
 * eight-digit slip number, reading and stepping dates in several spellings, settling typed boxes,
 * and the field order of the Enter key. All are free functions over strings, dates and
 * SlipFieldRef. The ones that take a SlipDocument write through its setText.
 */
#include "EntryRules.h"

#include "common/Numeric.h"

#include <QRegularExpression>

namespace ksrapo::entry {

using F = SlipField;

// ---- Cleaning -------------------------------------------------------------------------------------

bool isNumericColumn(SlipField f)
{
    // The amount columns and totals. cleanFieldText strips their line breaks and digit-grouping
    // commas.
    return f == F::TextSuu || f == F::TextTanka || f == F::TextKingaku || f == F::LabelShoukei
        || f == F::LabelZeikin || f == F::LabelGoukei;
}

QString removeLineBreaks(const QString& text)
{
    // Text without any break is returned as it is.
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    // Copied text on this platform ends its lines with a line feed alone: it is as much a
    // line break as CR LF or CR.
    QString t = text;
    // Every break is removed, not replaced: "a\r\nb" becomes "ab".
    t.remove(QStringLiteral("\r\n"));
    t.remove(QLatin1Char('\r'));
    t.remove(QLatin1Char('\n'));
    return t;
}

QString cleanFieldText(SlipField f, const QString& text, bool* commaRemoved)
{
    if (commaRemoved)
        *commaRemoved = false;
    const bool numeric = isNumericColumn(f);
    // Only numeric columns, Text1 and TextBikou are cleaned; every other field keeps its text,
    // line breaks included.
    if (!numeric && f != F::Text1 && f != F::TextBikou)
        return text;
    QString t = removeLineBreaks(text);
    // The input method types the full-width comma "，"; it groups digits just as "," does.
    if (numeric && (t.contains(QLatin1Char(',')) || t.contains(QChar(u'，')))) {
        t.remove(QLatin1Char(','));
        t.remove(QChar(u'，'));
        if (commaRemoved)
            *commaRemoved = true;
    }
    return t;
}

// ---- Slip number ------------------------------------------------------------------------------------

QString eightDigits(qint64 value)
{
    // Zero-padded to at least eight digits with the sign kept in front: 42 gives 00000042 and -5
    // gives -00000005. Longer numbers keep all their digits.
    QString digits = QString::number(value);
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative)
        digits.remove(0, 1);
    digits = digits.rightJustified(8, QLatin1Char('0'));
    return negative ? QStringLiteral("-") + digits : digits;
}

QString stepSlipNumber(const QString& current, int delta)
{
    const qint64 n = exactValue(current).roundedHalfEven();
    qint64 next = 0;
    if (__builtin_add_overflow(n, qint64(delta), &next))
        next = n;  // at the 64-bit limit the number stays
    // Any result below 1 gives 00000000, as when 00000001 steps by -1. Otherwise 00000041 stepped
    // by 1 gives 00000042.
    if (next < 1)
        return QStringLiteral("00000000");
    return eightDigits(next);
}

// ---- Dates ------------------------------------------------------------------------------------------

QString formatSlipDate(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy/MM/dd"));
}

namespace {

// Full-width digits, "／", "－", "．" and blanks as their ASCII forms; blanks removed.
QString asciiDate(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'０' && u <= u'９')
            out += QChar(u'0' + (u - u'０'));
        else if (u == u'／')
            out += QLatin1Char('/');
        else if (u == u'－')
            out += QLatin1Char('-');
        else if (u == u'．')
            out += QLatin1Char('.');
        else if (u == u' ' || u == u'\t' || u == u'\x3000')
            continue;
        else
            out += c;
    }
    return out;
}

} // namespace

std::optional<QDate> parseSlipDate(const QString& text, const QDate& today)
{
    const QString t = asciiDate(text);
    // Three spellings are read: year, month and day with one separator (/, . or -) used both
    // times; eight digits as yyyyMMdd; and M/d in today's year.
    static const QRegularExpression full(QStringLiteral("^(\\d{1,4})([/.-])(\\d{1,2})\\2(\\d{1,2})$"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    static const QRegularExpression monthDay(QStringLiteral("^(\\d{1,2})/(\\d{1,2})$"));
    int y = 0, m = 0, d = 0;
    QRegularExpressionMatch match;
    if ((match = full.match(t)).hasMatch()) {
        y = match.captured(1).toInt();
        // A one- or two-digit year yy is read as 20yy, a three-digit year is refused, and a
        // four-digit year stands as written.
        if (match.captured(1).size() <= 2)
            y += 2000;
        else if (match.captured(1).size() == 3)
            return std::nullopt;
        m = match.captured(3).toInt();
        d = match.captured(4).toInt();
    } else if ((match = compact.match(t)).hasMatch()) {
        y = match.captured(1).toInt();
        m = match.captured(2).toInt();
        d = match.captured(3).toInt();
    } else if ((match = monthDay.match(t)).hasMatch()) {
        y = today.year();
        m = match.captured(1).toInt();
        d = match.captured(2).toInt();
    } else {
        return std::nullopt;
    }
    // Year 0 and impossible days, such as the 31st of a 30-day month, give nullopt.
    if (y < 1 || !QDate::isValid(y, m, d))
        return std::nullopt;
    return QDate(y, m, d);
}

std::optional<QString> stepDay(const QString& textDay, int days)
{
    // Returns nullopt when the text is not a readable date. Otherwise the stepped date is written
    // as yyyy/MM/dd.
    const std::optional<QDate> d = parseSlipDate(textDay);
    if (!d)
        return std::nullopt;
    return formatSlipDate(d->addDays(days));
}

std::optional<QString> stepMonth(const QString& textDay, int months)
{
    const std::optional<QDate> d = parseSlipDate(textDay);
    if (!d)
        return std::nullopt;
    // QDate::addMonths keeps the day or takes the last day of a shorter month.
    return formatSlipDate(d->addMonths(months));
}

QString normaliseDateOnLeave(const QString& textDay, const QDate& today)
{
    const std::optional<QDate> d = parseSlipDate(textDay, today);
    // An unreadable or empty text becomes today's date, and a readable one is rewritten as
    // yyyy/MM/dd.
    return formatSlipDate(d ? *d : today);
}

void settleSlipDate(SlipDocument& doc, const QDate& today)
{
    doc.setText(SlipField::TextDay, normaliseDateOnLeave(doc.text(SlipField::TextDay), today));
}

void settleTypedBoxes(SlipDocument& doc, const QDate& today)
{
    // Product names lose their line breaks and are written back only when that changed them.
    settleSlipDate(doc, today);
    for (int i = 0; i < SlipDocument::kLines; ++i) {
        const QString name = doc.text(SlipField::TextHinmei, i);
        const QString settled = removeLineBreaks(name);
        if (settled != name)
            doc.setText(SlipField::TextHinmei, i, settled);
    }
}

// ---- Enter chain ------------------------------------------------------------------------------------

std::optional<SlipFieldRef> nextOnEnter(const SlipFieldRef& from, int layout)
{
    const int i = from.index;
    // The index of the layout's last line.
    const int lastLine = SlipDocument::linesOf(layout) - 1;
    switch (from.field) {
    case F::ComboDenpyou: return SlipFieldRef{F::TextUserNo, 0};
    case F::TextUserNo: return SlipFieldRef{F::Text1, 0};
    case F::Text1:
        // Text1 runs 0..10 in order with two detours. After 3 comes the honorific box, which leads
        // back to 4. After 4 and after 10 comes the first product name. Any index outside 0..10
        // ends the chain.
        if (i < 0 || i > 10)
            return std::nullopt;
        if (i == 3)
            return SlipFieldRef{F::ComboKeisyou, 0};
        if (i == 4 || i == 10)
            return SlipFieldRef{F::TextHinmei, 0};
        return SlipFieldRef{F::Text1, i + 1};
    case F::ComboKeisyou: return SlipFieldRef{F::Text1, 4};
    // After the date comes the slip title, so the header fields form a loop.
    case F::TextDay: return SlipFieldRef{F::ComboDenpyou, 0};
    default: break;
    }
    // Line fields need an index below kLines. Any field not listed above ends the chain with
    // nullopt.
    if (i < 0 || i >= SlipDocument::kLines)
        return std::nullopt;
    switch (from.field) {
    case F::TextHinmei: return SlipFieldRef{F::TextSuu, i};
    case F::TextSuu: return SlipFieldRef{F::TextTanka, i};
    case F::TextTanka: return SlipFieldRef{F::TextKingaku, i};
    case F::TextKingaku: return SlipFieldRef{F::TextBikou, i};
    case F::TextBikou:
        // TextBikou at or past the layout's last line leads to the date; earlier lines go on to
        // the next product name.
        if (i >= lastLine)
            return SlipFieldRef{F::TextDay, 0};
        return SlipFieldRef{F::TextHinmei, i + 1};
    default: return std::nullopt;
    }
}

} // namespace ksrapo::entry
