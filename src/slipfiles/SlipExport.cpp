/*
 * Builds the slip's text and CSV exports as lists of lines, each paired with the display name of
 * the field it shows. It also names the export file, phrases its question and title, and fills the
 * slip's lines from rows of text. textExport and csvExport walk the same order: heading, date,
 * customer block, lines that have an amount, totals in one of two layouts chosen by twoRateEra,
 * the tax-mode line and the message. The field names travel with the lines so the writer can name
 * the field of a character it cannot encode. fillLinesFromRows serves both the clipboard paste and
 * loadLinesFile, starting a new slip before filling and recalculating totals after.
 */
#include "slipfiles/SlipExport.h"

#include "common/Formats.h"
#include "common/FullWidth.h"
#include "common/Numeric.h"
#include "common/TextFile.h"
#include "slip/EntryRules.h"
#include "slip/SlipGlossary.h"

#include <QFileInfo>

namespace ksrapo {

namespace {

using F = SlipField;

// Forty hyphens frame the item lines and the totals block of the text export.
const QString kRule40 = QString(40, QLatin1Char('-'));

// "〒" + the postal code, a doubled mark read as one.
QString postalLine(const SlipDocument& doc)
{
    // A field that already starts with the mark gives it twice, e.g. "〒123" becomes "〒〒123" and
    // then "〒123" again.
    QString line = QStringLiteral("〒") + doc.text(F::Text1, 0);
    line.replace(QStringLiteral("〒〒"), QStringLiteral("〒"));
    return line;
}

// The numeric reading of a totals field, written as a plain number ("" reads 0).
QString value(const SlipDocument& doc, F f, int r)
{
    return exactValue(doc.text(f, r)).toPlainText();
}

QString mark(const SlipDocument& doc, int i)
{
    // Both conditions must hold: the line's reduced-rate check box is visible and the document
    // reports the mark in effect for line i.
    return doc.visible(F::CheckZei, i) && doc.markInEffect(i) ? QStringLiteral("※") : QString();
}

QString caption(const SlipDocument& doc, int q)
{
    // The exports carry whatever headings the slip's LabelQ fields show at index q, not fixed
    // words.
    return doc.text(F::LabelQ, q);
}

QString taxModeLine(const SlipDocument& doc)
{
    // Any tax mode other than OuterTax writes the inner-tax line.
    return doc.taxMode() == SlipDocument::OuterTax ? QStringLiteral("外税表示です") : QStringLiteral("内税表示です");
}

bool twoRateEra(const SlipDocument& doc)
{
    // True only when the date yields a number above 20191000; a slip with no readable date takes
    // the single-total layout.
    const std::optional<qint64> date = doc.slipDateNumber();
    return date && *date > 20191000;
}

// Lines and field names are appended together, so t.lines and t.fields stay the same length and
// fields[i] names lines[i]; a line showing no field gets an empty name.
struct Lines {
    SlipFileText t;
    void add(const QString& line, const QString& field = {})
    {
        t.lines << line;
        t.fields << field;
    }
};

// The customer's name as the exports write it: every "，" read as ",", as in saving.
QString exportedCustomerName(const SlipDocument& doc)
{
    // Only this copy changes; exportSlip rewrites the field itself before the export is built.
    QString customer = doc.text(F::Text1, 3);
    customer.replace(QChar(u'，'), QLatin1Char(','));
    return customer;
}

// Each item line becomes one labelled line, e.g. name "りんご", quantity 3 with its mark, unit price
// 100, amount 300 and no note give "りんご (数量)3※ (単価)100 (金額)300 (備考)".
SlipFileText textExport(const SlipDocument& doc)
{
    Lines out;
    out.add(doc.text(F::ComboDenpyou) + QStringLiteral("   No.") + doc.text(F::TextUserNo),
            slipFieldDisplayName(F::ComboDenpyou, 0));
    out.add(doc.text(F::TextDay), slipFieldDisplayName(F::TextDay, 0));
    out.add({});
    out.add(postalLine(doc), slipFieldDisplayName(F::Text1, 0));
    out.add(doc.text(F::Text1, 1), slipFieldDisplayName(F::Text1, 1));
    out.add(doc.text(F::Text1, 2), slipFieldDisplayName(F::Text1, 2));
    out.add(exportedCustomerName(doc) + QLatin1Char(' ') + doc.text(F::ComboKeisyou),
            slipFieldDisplayName(F::Text1, 3));
    out.add(doc.text(F::Text1, 4), slipFieldDisplayName(F::Text1, 4));
    out.add({});
    out.add(QStringLiteral("(品名) (数量) (単価) (金額) (備考)"));
    out.add(kRule40);
    for (int i = 0; i < SlipDocument::kLines; ++i) {
        // A line with an empty amount is skipped whatever else it holds, yet the field name keeps
        // the slip's numbering: the third slip line is "3行目" even when lines one and two were
        // skipped.
        if (doc.text(F::TextKingaku, i).isEmpty())
            continue;
        out.add(doc.text(F::TextHinmei, i) + QStringLiteral(" (数量)") + doc.text(F::TextSuu, i) + mark(doc, i) +
                    QStringLiteral(" (単価)") + doc.text(F::TextTanka, i) + QStringLiteral(" (金額)") +
                    doc.text(F::TextKingaku, i) + QStringLiteral(" (備考)") + doc.text(F::TextBikou, i),
                QString::number(i + 1) + QStringLiteral("行目"));
    }
    out.add({});
    const QString shoukei = caption(doc, caption::ShoukeiHead) + QLatin1Char(' ');
    const QString zeikin = caption(doc, caption::ZeikinHead) + QLatin1Char(' ');
    // The grand total is written between a blank and backslash and a closing "-", e.g. a total of
    // 1100 reads as the caption, " \1100" and "-".
    const QString goukei = caption(doc, caption::GoukeiHead) + QStringLiteral(" \\");
    // Two-rate slips give the standard and reduced rows each a subtotal, tax and total, then the
    // overall subtotal and tax. Other slips write only the overall subtotal and tax. Both layouts
    // then share the overall total written after the branch.
    if (twoRateEra(doc)) {
        out.add(caption(doc, caption::ReducedRateNote));
        out.add({});
        for (int r : {rate_row::Standard, rate_row::Reduced}) {
            out.add(QLatin1Char('(') + caption(doc, caption::ofRateRow(r)) + QLatin1Char(')'));
            out.add(shoukei + value(doc, F::LabelShoukei, r));
            out.add(zeikin + value(doc, F::LabelZeikin, r));
            out.add(goukei + value(doc, F::LabelGoukei, r) + QLatin1Char('-'));
        }
        out.add(QLatin1Char('(') + caption(doc, caption::TotalRow) + QLatin1Char(')'));
        out.add(shoukei + value(doc, F::LabelShoukei, rate_row::Total));
        out.add(zeikin + value(doc, F::LabelZeikin, rate_row::Total));
    } else {
        out.add(shoukei + value(doc, F::LabelShoukei, rate_row::Total));
        out.add(zeikin + value(doc, F::LabelZeikin, rate_row::Total) + QStringLiteral(" (税率8%)"));
    }
    out.add(goukei + value(doc, F::LabelGoukei, rate_row::Total) + QLatin1Char('-'));
    out.add(kRule40);
    out.add(taxModeLine(doc));
    out.add({});
    out.add(doc.text(F::TextMss), slipFieldDisplayName(F::TextMss, 0));
    return out.t;
}

// Follows textExport but as cells: the heading splits into three cells, the name and honorific
// into two, and the mark follows the name instead of the quantity. The two-rate totals become a
// table whose total row, unlike the text export, holds its own total. The single-rate totals are
// label and value rows shifted two cells right.
SlipFileText csvExport(const SlipDocument& doc)
{
    Lines out;
    out.add(csvRow({doc.text(F::ComboDenpyou), QStringLiteral("   No."), doc.text(F::TextUserNo)}),
            slipFieldDisplayName(F::ComboDenpyou, 0));
    out.add(csvField(doc.text(F::TextDay)), slipFieldDisplayName(F::TextDay, 0));
    out.add({});
    out.add(csvField(postalLine(doc)), slipFieldDisplayName(F::Text1, 0));
    out.add(csvField(doc.text(F::Text1, 1)), slipFieldDisplayName(F::Text1, 1));
    out.add(csvField(doc.text(F::Text1, 2)), slipFieldDisplayName(F::Text1, 2));
    out.add(csvRow({exportedCustomerName(doc), QLatin1Char(' ') + doc.text(F::ComboKeisyou)}),
            slipFieldDisplayName(F::Text1, 3));
    out.add(csvField(doc.text(F::Text1, 4)), slipFieldDisplayName(F::Text1, 4));
    out.add({});
    QStringList heads;
    // Takes every caption index from HinmeiHead through BikouHead, so the column heads follow the
    // order of those indices.
    for (int q = caption::HinmeiHead; q <= caption::BikouHead; ++q)
        heads << QLatin1Char('(') + caption(doc, q) + QLatin1Char(')');
    out.add(csvRow(heads));
    out.add({});
    for (int i = 0; i < SlipDocument::kLines; ++i) {
        if (doc.text(F::TextKingaku, i).isEmpty())
            continue;
        out.add(csvRow({doc.text(F::TextHinmei, i) + mark(doc, i), doc.text(F::TextSuu, i), doc.text(F::TextTanka, i),
                        doc.text(F::TextKingaku, i), doc.text(F::TextBikou, i)}),
                QString::number(i + 1) + QStringLiteral("行目"));
    }
    out.add({});
    if (twoRateEra(doc)) {
        out.add(csvField(caption(doc, caption::ReducedRateNote)));
        out.add({});
        out.add(csvRow({QString(), caption(doc, caption::ShoukeiHead), caption(doc, caption::ZeikinHead),
                        caption(doc, caption::GoukeiHead)}));
        for (int r : {rate_row::Standard, rate_row::Reduced, rate_row::Total})
            out.add(csvRow({QLatin1Char('(') + caption(doc, caption::ofRateRow(r)) + QLatin1Char(')'),
                            value(doc, F::LabelShoukei, r), value(doc, F::LabelZeikin, r),
                            value(doc, F::LabelGoukei, r)}));
    } else {
        out.add(csvRow({QString(), QString(), caption(doc, caption::ShoukeiHead),
                        value(doc, F::LabelShoukei, rate_row::Total)}));
        out.add(csvRow({QString(), QString(), caption(doc, caption::ZeikinHead),
                        value(doc, F::LabelZeikin, rate_row::Total), QStringLiteral(" (税率8%)")}));
        out.add(csvRow({QString(), QString(), caption(doc, caption::GoukeiHead),
                        value(doc, F::LabelGoukei, rate_row::Total)}));
    }
    out.add({});
    out.add(taxModeLine(doc));
    out.add({});
    out.add(csvField(doc.text(F::TextMss)), slipFieldDisplayName(F::TextMss, 0));
    return out.t;
}

} // namespace

// Only a comma or a double quote brings quoting, e.g. 1,000 becomes "1,000" and a"b becomes
// "a""b"; anything else, empty text included, is returned unchanged.
QString csvField(const QString& value)
{
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')))
        return value;
    QString quoted = value;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// An empty list gives an empty line.
QString csvRow(const QStringList& fields)
{
    QStringList quoted;
    for (const QString& f : fields)
        quoted << csvField(f);
    return quoted.join(QLatin1Char(','));
}

QString slipExportFileName(const SlipDocument& doc, SlipExportKind kind)
{
    const QString day = doc.text(F::TextDay);
    // slipFileDatePart is called only on a non-empty date; an empty one leaves the name starting
    // with a blank.
    const QString datePart = day.isEmpty() ? QString() : slipFileDatePart(day);
    // The number is formatted from its numeric reading rather than the text as typed. The
    // customer's name reaches safeCustomerName only after every "，" has become ",".
    return datePart + QLatin1Char(' ') + formatSlipNumber(exactValue(doc.text(F::TextUserNo))) + QLatin1Char(' ') +
           safeCustomerName(exportedCustomerName(doc)) +
           (kind == SlipExportKind::Text ? QStringLiteral(".txt") : QStringLiteral(".csv"));
}

SlipFileText slipExportText(const SlipDocument& doc, SlipExportKind kind)
{
    // Any kind other than Text gives the CSV export.
    return kind == SlipExportKind::Text ? textExport(doc) : csvExport(doc);
}

QString slipExportQuestion(const QString& name, bool exists)
{
    QString p = QStringLiteral("デスクトップにファイル名を ") + name + QStringLiteral(" として出力します");
    if (exists)
        p += QLatin1Char('\n') + QStringLiteral("すでに ") + name + QStringLiteral(" は出力されています。上書きしますか？");
    return p;
}

QString slipExportTitle(SlipExportKind kind)
{
    return kind == SlipExportKind::Text ? QStringLiteral("テキスト出力") : QStringLiteral("CSV出力");
}

// ---- Filling lines -------------------------------------------------------------------------------

void fillLinesFromRows(SlipDocument& doc, const QStringList& rows, QChar separator)
{
    // NewSlip comes first, even for an empty list, so the rows fill a new slip rather than mixing
    // with the one shown.
    doc.NewSlip();
    // Extra rows are dropped without notice, e.g. 30 rows fill kLines lines and the rest are
    // ignored.
    const int count = int(std::min<qsizetype>(rows.size(), SlipDocument::kLines));
    for (int i = 0; i < count; ++i) {
        // split keeps empty parts, so "りんご\t\t100" gives an empty quantity and 100 as unit price;
        // fields past the row's end read as empty text through the lambda.
        const QStringList f = rows.at(i).split(separator);
        auto field = [&f](int k) { return k < f.size() ? f.at(k) : QString(); };
        // A line break inside the name (a bare CR: CR LF and LF end the row) is cleaned away
        // as the field cleans it when it loses the focus; the slip file could not keep it.
        doc.setText(F::TextHinmei, i, entry::removeLineBreaks(field(0)));
        // The mark is tested on the raw field and stays in the name as text.
        if (field(0).endsWith(QStringLiteral("※")))
            doc.setReducedRate(i, true);
        doc.setText(F::TextSuu, i, field(1));
        doc.setText(F::TextTanka, i, field(2));
        // An empty cell is not written, so it does not overwrite what setting quantity and unit
        // price left in the amount.
        if (!field(3).isEmpty())
            doc.setText(F::TextKingaku, i, field(3));
        doc.setText(F::TextBikou, i, field(4));
        // Reaching index 7, the eighth row, switches to 28 lines; fewer rows keep the layout
        // NewSlip left.
        if (i == 7)
            doc.setLayout(SlipDocument::FullSheet28);
    }
    // Totals are recalculated once, after every line is in place.
    doc.RecalcTotals();
}

QStringList clipboardRows(const QString& text)
{
    QString t = text;
    // CR LF becomes LF first so both endings split alike; a lone CR stays inside its row until
    // fillLinesFromRows strips it from the name.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList rows = t.split(QLatin1Char('\n'));
    // A final line break ends the last row and starts none; text typed or copied from a
    // single cell lacks it, and its last row counts all the same.
    if (rows.last().isEmpty())
        rows.removeLast();
    // Empty text yields an empty list: split gives one empty row, which the check above removes.
    return rows;
}

bool rowsHoldText(const QStringList& rows)
{
    for (const QString& row : rows)
        for (QChar c : row)
            if (!c.isSpace())
                return true;
    return false;
}

LinesFileResult loadLinesFile(SlipDocument& doc, const QString& path, const std::function<bool()>& mayStart)
{
    LinesFileResult result;
    const QString name = QFileInfo(path).fileName();
    // Spreadsheets on Windows write code page 932, those on Linux UTF-8: both are taken.
    const TextReadResult read = readUserTextLines(path);
    // A failed read leaves the slip untouched; the reader's own message follows the file name.
    if (!read.ok) {
        result.error = QStringLiteral("ファイル ") + name + QStringLiteral(" を読み込めませんでした。\n") + read.error;
        return result;
    }
    // The file counts as text only when the reader found no malformed bytes and no line holds a
    // NUL.
    bool text = !read.malformed;
    for (const QString& line : read.lines)
        if (line.contains(QChar(u'\0')))
            text = false;
    if (!text) {
        result.error = QStringLiteral("ファイル ") + name +
                       QStringLiteral(" はテキストファイルではないため読み込めません。\n"
                                      "品名,数量,単価,金額,備考 の並んだCSVファイルを使ってください。");
        return result;
    }
    // mayStart is asked only once the file has proved to be text, so no question precedes a
    // refusal; an empty function counts as yes.
    if (mayStart && !mayStart()) {
        result.declined = true;
        return result;
    }
    fillLinesFromRows(doc, read.lines, QLatin1Char(','));
    result.ok = true;
    return result;
}

} // namespace ksrapo
