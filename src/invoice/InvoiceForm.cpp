/*
 * Holds the invoice window's texts and fills them from a closing period. handOver copies in
 * several things: the period's totals, the last selected slip's customer, the edited slip's
 * supplier lines and captions, and the detail rows. It then derives the month and the reduced-rate
 * note. setText2 keeps 今回ご請求額 equal to 繰越額 plus 今回お買上額 while the amounts are typed. receiptSource
 * and csvText only read the fields back out; csvFileName also rewrites "，" in the stored customer
 * name. periodText and updateReducedRateNote both compare month with monthEntries, so a typed
 * month matching no entry hides the period.
 */
#include "invoice/InvoiceForm.h"

#include "common/FullWidth.h"
#include "common/Numeric.h"
#include "invoice/InvoiceSettings.h"
#include "slip/SlipDocument.h"
#include "slip/SlipGlossary.h"
#include "slipfiles/SlipExport.h"

namespace ksrapo {

namespace {

using F = SlipField;

// Strips both the ASCII space and the ideographic space, so a slip caption padded to width with
// either kind becomes one run of characters in the grid heading.
QString withoutBlanks(QString text)
{
    text.remove(QLatin1Char(' '));
    text.remove(QChar(u'　'));
    return text;
}

} // namespace

// Slots 4 and 10 to 13 start empty. Row 0 is an empty heading row, so rows.value(0) and the detail
// printing have a heading before any hand-over.
InvoiceForm::InvoiceForm()
{
    const char16_t* fixed[17] = {u"繰越額", u"今回お買上額(税込)", u"(うち消費税)", u"今回ご請求額", u"", u"締分", u"〒",
                                 u"消費税額", u"本　 体", u"税　 込", u"", u"", u"", u"", u"10%対象", u"8%対象※",
                                 u"合　 計"};
    for (int i = 0; i < 17; ++i)
        captions[size_t(i)] = QString::fromUtf16(fixed[i]);
    rows.append(DetailRow{});
}

// Indexes outside 0..3 are ignored. Writing slot 3 stores it as typed. Writing 0, 1 or 2
// recomputes slot 3 from slots 0 and 1 only, so a change of slot 2 rewrites slot 3 with the same
// sum as before.
void InvoiceForm::setText2(int i, const QString& value)
{
    if (i < 0 || i > 3)
        return;
    text2[size_t(i)] = value;
    if (i <= 2)
        text2[3] = (exactValue(text2[0]) + exactValue(text2[1])).toPlainText();
}

QStringList InvoiceForm::monthEntries()
{
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QString::number(m) + QStringLiteral("月");
    return months;
}

// The period is printed only while month equals the entry of the period's end month. A period
// ending in November needs "11月"; the result is start and end in yyyy/MM/dd joined by "～".
QString InvoiceForm::periodText() const
{
    // A month typed over the hand-over's names another period than the one selected.
    if (!billedPeriod || month != monthEntries().at(billedPeriod->end.month() - 1))
        return {};
    const QString format = QStringLiteral("yyyy/MM/dd");
    return billedPeriod->start.toString(format) + QStringLiteral("～") + billedPeriod->end.toString(format);
}

void InvoiceForm::updateReducedRateNote(const QString& slipNote, const QDate& today)
{
    // indexOf gives 0 for "1月" up to 8 for "9月", and -1 for a month matching no entry. Since -1 <
    // 9, an unknown month also clears the note in a year before the one tested.
    const int entry = int(monthEntries().indexOf(month));
    const bool beforeTheReducedRate = today.year() < 2020 && entry < 9;
    captions[10] = beforeTheReducedRate ? QString() : slipNote;
}

// Returns false and leaves every field as it was when the period has no candidates. Totals row 2
// feeds the summary: its tax-included value becomes 今回お買上額 and its tax value (うち消費税).
bool InvoiceForm::handOver(const ClosingPeriod& period, bool simplified, const QString& carriedOver,
                           const SlipDocument& slip, const InvoiceSettings& settings, const QDate& today)
{
    if (period.candidates().isEmpty())
        return false;
    totals = period.totals();
    text2[0] = carriedOver;
    text2[1] = totals[2][2].toPlainText();
    text2[2] = totals[2][1].toPlainText();
    text2[3] = (exactValue(text2[0]) + exactValue(text2[1])).toPlainText();
    // The settings' column heads replace the constructor's texts in caption slots 0..3.
    for (int c = 0; c < 4; ++c)
        captions[size_t(c)] = settings.columnHead(c);
    captions[14] = slip.text(F::LabelQ, caption::StandardRow);
    captions[15] = slip.text(F::LabelQ, caption::ReducedRow);
    // Without a selected slip, the customer block, honorific, closing date, period and month keep
    // their earlier values.
    if (const SlipSummary* last = period.lastSelected()) {
        for (int k = 0; k < 5; ++k)
            text1[size_t(k)] = last->customer[k];
        honorific = last->honorific.isEmpty() ? QStringLiteral("様") : last->honorific;
        // The invoice bills the period that ends on closesOn: a 月末締め invoice for November
        // made on 12/13 is November's.
        closesOn = period.closingDate().value_or(today);
        billedPeriod = period.selectedPeriod();
        month = monthEntries().at(closesOn.month() - 1);
    }
    for (int k = 5; k <= 10; ++k)
        text1[size_t(k)] = slip.text(F::Text1, k);
    // The rebuilt heading row leaves slots 3 and 7 empty; the period's rows follow from index 1.
    rows.clear();
    rows.append(DetailRow{QStringLiteral("日付"), withoutBlanks(slip.text(F::LabelQ, caption::SlipNoHead)),
                          withoutBlanks(slip.text(F::LabelQ, caption::HinmeiHead)), QString(),
                          withoutBlanks(slip.text(F::LabelQ, caption::SuuHead)),
                          withoutBlanks(slip.text(F::LabelQ, caption::TankaHead)),
                          withoutBlanks(slip.text(F::LabelQ, caption::KingakuHead)), QString()});
    rows.append(period.detailRows(simplified));
    // Runs last because it reads the month set just above.
    updateReducedRateNote(slip.text(F::LabelQ, caption::ReducedRateNote), today);
    return true;
}

InvoiceReceiptSource InvoiceForm::receiptSource() const
{
    InvoiceReceiptSource source;
    source.text1 = text1;
    source.keisyou = honorific;
    // The grand total is row 2's tax-included value, the same text handOver put into 今回お買上額.
    source.grandTotal = totals[2][2].toPlainText();
    source.closingPeriod = month;
    source.closingCaption = captions[5];
    for (int r = 0; r < 3; ++r) {
        source.shoukei[size_t(r)] = totals[r][0].toPlainText();
        source.zeikin[size_t(r)] = totals[r][1].toPlainText();
        source.goukei[size_t(r)] = totals[r][2].toPlainText();
    }
    source.rateRowCaptions = {captions[14], captions[15]};
    return source;
}

// Not const, because the full-width comma rewrite is stored back into text1[3]. For title "ご請求書",
// month "3月", caption "締分" and a customer name, the result is the yyMMdd date, a space, then "ご請求書
// 3月締分 name" after safeCustomerName, then ".csv".
QString InvoiceForm::csvFileName(const QDate& today)
{
    text1[3].replace(QChar(u'，'), QLatin1Char(','));
    const QString rest = title + QLatin1Char(' ') + month + captions[5] + QLatin1Char(' ') + text1[3];
    return today.toString(QStringLiteral("yyMMdd")) + QLatin1Char(' ') + safeCustomerName(rest) + QStringLiteral(".csv");
}

SlipFileText InvoiceForm::csvText(const QDate& today) const
{
    SlipFileText t;
    // Lines and fields are kept as two parallel lists, so index i of each describes the same line.
    // Lines without a label get an empty field.
    auto add = [&t](const QString& line, const QString& field = {}) {
        t.lines << line;
        t.fields << field;
    };
    add(csvRow({title, month, captions[5]}), QStringLiteral("請求書の題名"));
    add(today.toString(QStringLiteral("yyMMdd")));
    add({});
    QString postal = QStringLiteral("〒") + text1[0];
    // A postal code typed with its own 〒 would otherwise print the mark twice.
    postal.replace(QStringLiteral("〒〒"), QStringLiteral("〒"));
    add(csvField(postal), QStringLiteral("請求先 郵便番号"));
    add(csvField(text1[1]), QStringLiteral("請求先 住所1行目"));
    add(csvField(text1[2]), QStringLiteral("請求先 住所2行目"));
    // Every "，" of the name is written as "," (the name of the file reads it so too).
    QString customer = text1[3];
    customer.replace(QChar(u'，'), QLatin1Char(','));
    add(csvRow({customer, QLatin1Char(' ') + honorific}), QStringLiteral("請求先 名前"));
    add(csvField(text1[4]), QStringLiteral("請求先 最下行"));
    add({});
    add(csvRow({captions[0], captions[1], captions[2], captions[3]}));
    // The four amounts end with one extra trailing comma.
    add(csvRow({text2[0], text2[1], text2[2], text2[3]}) + QLatin1Char(','));
    add({});
    add(csvRow({QString(), captions[8], captions[7], captions[9]}));
    // Rows 0..2 are captioned by caption slots 14, 15 and 16 in brackets, then 本体, tax and
    // tax-included.
    for (int r = 0; r < 3; ++r)
        add(csvRow({QLatin1Char('(') + captions[size_t(14 + r)] + QLatin1Char(')'), totals[r][0].toPlainText(),
                    totals[r][1].toPlainText(), totals[r][2].toPlainText()}));
    add({});
    add(csvRow({QString(), QString(), captions[10]}));
    QStringList heads;
    // Only columns 0..6 are written for the heading and every row, so column 7 never reaches the
    // CSV. rows.value(0) yields an empty row when rows is empty.
    for (int c = 0; c < 7; ++c)
        heads << QLatin1Char('(') + rows.value(0)[size_t(c)] + QLatin1Char(')');
    add(csvRow(heads));
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const DetailRow& row = rows.at(r);
        // Rows are labelled from 1, matching r, because the heading at index 0 is skipped.
        add(csvRow({row[0], row[1], row[2], row[3], row[4], row[5], row[6]}),
            QStringLiteral("明細%1行目").arg(r));
    }
    add({});
    add(csvField(message), QStringLiteral("メッセージ"));
    return t;
}

} // namespace ksrapo
