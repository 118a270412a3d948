#include "exchange/ExchangeFiles.h"

#include "common/DataLines.h"
#include "common/Formats.h"
#include "common/Numeric.h"
#include "slip/SlipDocument.h"

#include <algorithm>

namespace ksrapo::exchange {

using F = SlipDocument::Field;

namespace {

// QStringList::value gives an empty string for any index out of range, including number 0 or
// below, so callers never check the file length first.
QString lineAt(const QStringList& lines, int number)  // 1-based; missing lines are empty
{
    return lines.value(number - 1);
}

QString escapedLineAt(const QStringList& lines, int number)
{
    return unescapeCommas(lineAt(lines, number));
}

// The text without control characters (C0 and DEL); *dropped is set when one was there.
QString withoutControls(const QString& text, bool* dropped)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Every C0 code is dropped, tab, CR and LF among them. The flag is only ever set, never
        // cleared, so one record collects the drops of all its fields.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            *dropped = true;
        else
            out += c;
    }
    return out;
}

} // namespace

QString droppedCharactersText(const QString& path)
{
    return QStringLiteral("ファイルに取り込めない文字が含まれていたため、その文字を除いて取り込みました\n") + path;
}

QString addressBookVersionFile(int majorVersion)
{
    return QStringLiteral("add") + QString::number(majorVersion) + QStringLiteral("L.ini");
}

QString exchangeAmountText(const QString& numberText)
{
    return formatThousandsTwoDecimals(numberText);
}

QStringList slipExchangeBlock(const SlipDocument& slip, bool sendSlipData)
{
    QStringList block;
    block << escapeCommas(slip.text(F::Text1, 0)) << escapeCommas(slip.text(F::Text1, 1))
          << escapeCommas(slip.text(F::Text1, 2)) << QString() << escapeCommas(slip.text(F::Text1, 3)) << QString()
          << escapeCommas(slip.text(F::Text1, 4));
    for (int k = 0; k < 14; ++k)
        block << QString();
    block << exactValue(slip.text(F::LabelGoukei, 2)).toPlainText();

    const QString number = escapeCommas(slip.text(F::TextUserNo));
    const QString date = escapeCommas(slip.text(F::TextDay));
    // With sendSlipData: a number and date header, one line per slip row, a 55-dash rule, the
    // totals line and two empty lines. Without it: only the date line and then the number line.
    if (sendSlipData) {
        block << QStringLiteral("伝票No : ") + number + QStringLiteral("　　年月日 : ") + date;
        for (int i = 0; i < SlipDocument::kLines; ++i) {
            const QString hinmei = slip.text(F::TextHinmei, i);
            const QString suu = slip.text(F::TextSuu, i);
            // A row is sent only when it has both a name and a quantity; rows with either one
            // empty are left out.
            if (hinmei.isEmpty() || suu.isEmpty())
                continue;
            // Example: hinmei "茶", tanka "1200", suu "3" gives " 茶 \1,200 x 3".
            block << QStringLiteral(" ") + hinmei + QStringLiteral(" \\") + exchangeAmountText(slip.text(F::TextTanka, i)) +
                         QStringLiteral(" x ") + exchangeAmountText(suu);
        }
        block << QString(55, QLatin1Char('-'));
        block << QStringLiteral("本体:\\") + formatThousands(slip.text(F::LabelShoukei, 2)) + QStringLiteral("　消費税:\\") +
                     formatThousands(slip.text(F::LabelZeikin, 2)) + QStringLiteral("　税込:\\") +
                     formatThousands(slip.text(F::LabelGoukei, 2));
        block << QString() << QString();
    } else {
        block << QStringLiteral("年月日 : ") + date << QStringLiteral("伝票No : ") + number;
    }
    // Both branches end with the tag; readAddressBookHandOver takes the honorific from the line
    // after it.
    block << kTextEndTag;
    return block;
}

QStringList transferFormLines(const SlipDocument& slip, bool sendSlipData)
{
    return QStringList{QStringLiteral("0"), QStringLiteral("0")} + slipExchangeBlock(slip, sendSlipData);
}

QStringList addressBookLines(const SlipDocument& slip, bool sendSlipData)
{
    return QStringList{kSendDataTag} + slipExchangeBlock(slip, sendSlipData);
}

QStringList bookkeepingLines(const SlipDocument& slip)
{
    // A title containing "領収" gives code "00", any other title "08". The slip number and customer
    // name are joined behind "＃" before the comma escape.
    const bool receipt = slip.text(F::ComboDenpyou).contains(QStringLiteral("領収"));
    return {escapeCommas(slip.text(F::TextDay)), receipt ? QStringLiteral("00") : QStringLiteral("08"), QStringLiteral("40"),
            escapeCommas(QStringLiteral("＃") + slip.text(F::TextUserNo) + slip.text(F::Text1, 3)),
            escapeCommas(slip.text(F::LabelGoukei, 2))};
}

AddressRecord addressRecordFrom(const QStringList& lines, int first, int fieldChoice)
{
    // Record line n is file line first + n - 1.
    AddressRecord r;
    const auto at = [&](int n) { return withoutControls(escapedLineAt(lines, first + n - 1), &r.droppedCharacters); };
    r.postalCode = at(1);
    r.address1 = at(2);
    r.address2 = at(3);
    r.name = at(5);
    if (fieldChoice == 1)
        r.bottomLine = at(7);
    else if (fieldChoice >= 2 && fieldChoice <= 11)
        r.bottomLine = at(9 + fieldChoice);
    return r;
}

AddressBookHandOver readAddressBookHandOver(const QStringList& lines, int fieldChoice)
{
    AddressBookHandOver h;
    // Rounding is half to even, so both "1.5" and "2.5" give mode 2. An overflow or a value
    // outside 0…255 marks the mode invalid and stores 0.
    const ExactNumber mode = exactValue(lineAt(lines, 1));
    const qint64 m = mode.roundedHalfEven();
    h.modeValid = !mode.overflowed() && m >= 0 && m <= 255;
    h.mode = h.modeValid ? int(m) : 0;
    // The group folder is named by the number's plain decimal text; only a whole number that
    // is not negative names one.
    const ExactNumber group = exactValue(lineAt(lines, 2));
    // "12" names group "12"; "1.5" and "-3" name none and leave groupNumber empty.
    if (group.isWhole() && !group.isNegative())
        h.groupNumber = group.toPlainText();
    h.record = addressRecordFrom(lines, 3, fieldChoice);

    const int end = lines.indexOf(kTextEndTag, 22);
    const QString honorific =
        end >= 0 ? withoutControls(lines.value(end + 1), &h.record.droppedCharacters) : QString();
    if (honorific.isEmpty())
        h.honorific = QStringLiteral("様");
    else if (honorific == QLatin1String("-"))
        h.honorific = QString();
    else
        h.honorific = honorific;
    return h;
}

QStringList addressFieldNames(const QStringList& lines)
{
    QStringList names;
    for (int n = 13; n <= 22 && n <= lines.size(); ++n)
        names << lineAt(lines, n).mid(1);
    return names;
}

QStringList addressOrderNames(const QStringList& lines, int count)
{
    // A negative count gives an empty list; a count beyond the file gives only the lines the file
    // has.
    return lines.mid(0, std::max(0, count));
}

PostalResult readPostalResult(const QStringList& lines)
{
    PostalResult r;
    r.postalCode = withoutControls(lineAt(lines, 1), &r.droppedCharacters);
    r.address = withoutControls(lineAt(lines, 2), &r.droppedCharacters);
    return r;
}

GiftSlip readGiftSlip(const QStringList& lines)
{
    GiftSlip g;
    for (int k = 0; k < 2; ++k) {
        const int b = 1 + 5 * k;
        g.lines[k] = {escapedLineAt(lines, b), escapedLineAt(lines, b + 1), escapedLineAt(lines, b + 2),
                      escapedLineAt(lines, b + 3), escapedLineAt(lines, b + 4)};
    }
    g.date = lineAt(lines, 11);
    for (int k = 0; k < 5; ++k)
        g.customer[k] = escapedLineAt(lines, 17 + k);
    return g;
}

bool readGiftOrder(const QStringList& lines, GiftOrder& order)
{
    // On a short file the order is left untouched.
    if (lines.size() < kGiftOrderLines)
        return false;
    for (int k = 0; k < 6; ++k) {
        // Each item uses the first four of its five lines; the fifth is not read, so bikou stays
        // empty.
        const int b = 1 + 5 * k;
        order.items[k] = {escapedLineAt(lines, b), escapedLineAt(lines, b + 1), escapedLineAt(lines, b + 2),
                          escapedLineAt(lines, b + 3), QString()};
    }
    const QString taxMode = escapedLineAt(lines, 32);
    // An empty tax-mode line or "0" means inner tax; any other text means outer tax.
    order.outerTax = !taxMode.isEmpty() && taxMode != QLatin1String("0");
    order.shippingFee = escapedLineAt(lines, 33);
    order.expectedTotal = exactValue(escapedLineAt(lines, 34)).roundedHalfEven();
    return true;
}

qint64 netShippingFee(const QString& feeText, const QString& ratePercentText)
{
    // Example: fee "1100" at rate "10" divides by 1.1 and gives 1000. A rate of "-100" makes the
    // divisor zero and gives 0 instead of dividing.
    const ExactNumber divisor = ExactNumber(1) + exactValue(ratePercentText) / ExactNumber(100);
    if (divisor.isZero())
        return 0;
    return (exactValue(feeText) / divisor).roundedHalfEven();
}

} // namespace ksrapo::exchange
