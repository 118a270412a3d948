/*
 * Splits CSV lines into cells, turns one line into a product row for the import, and builds the
 * export lines and the import and export messages. splitCsvCells handles quoting, and
 * parseProductCsvRow decides a row's kind from its cells. Product numbers are checked against
 * kProductCount after rounding. Grouped prices lose their commas before they reach the register.
 * The skip report is capped at a fixed number of listed lines.
 */
#include "products/core/ProductCsv.h"

#include "common/FullWidth.h"
#include "common/Numeric.h"

#include <QRegularExpression>
#include <algorithm>

namespace ksrapo {

namespace {

// At most ten skipped lines are listed; the rest are only counted.
constexpr int kReportedRows = 10;
const QChar kQuote = QLatin1Char('"');

bool isNumberBlank(QChar c)
{
    // The blanks allowed before a number include the full-width space U+3000.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QChar(0x3000);
}

bool isNumberDigit(QChar c)
{
    // Accepts ASCII digits and the full-width digits U+FF10..U+FF19.
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19);
}

} // namespace

// A quoted cell keeps commas, and a doubled quote becomes one quote. For example, "a""b",c, gives
// three cells: a"b, c and an empty one. An empty line gives one empty cell.
CsvCells splitCsvCells(const QString& line)
{
    CsvCells result;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (true) {
        QString cell;
        bool quoted = false;
        if (i < n && line[i] == kQuote) {
            quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                if (line[i] == kQuote) {
                    if (i + 1 < n && line[i + 1] == kQuote) {
                        cell += kQuote;
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                cell += line[i++];
            }
            if (!closed) {
                result.ok = false;
                result.why = QStringLiteral("「\"」で始まるセルが閉じていません");
                return result;
            }
            // After the closing quote only a comma or the end of the line may follow.
            if (i < n && line[i] != QLatin1Char(',')) {
                result.ok = false;
                result.why = QStringLiteral("「\"」で閉じたセルの後ろに文字があります");
                return result;
            }
        } else {
            // An unquoted cell runs to the next comma and keeps blanks and stray quotes as they
            // are.
            const qsizetype comma = line.indexOf(QLatin1Char(','), i);
            const qsizetype end = comma < 0 ? n : comma;
            cell = line.mid(i, end - i);
            i = end;
        }
        result.cells.append(cell);
        result.quoted.append(quoted);
        if (i >= n)
            break;
        ++i;  // the ","
        // For example, 1,2, gives the cells 1, 2 and an empty third, so a trailing empty column is
        // not lost.
        if (i == n) {  // a final "," ends with an empty cell
            result.cells.append(QString());
            result.quoted.append(false);
            break;
        }
    }
    return result;
}

bool isEmptyCsvRow(const CsvCells& cells)
{
    // A row that failed to split is never counted as empty.
    return cells.ok && std::all_of(cells.cells.begin(), cells.cells.end(), [](const QString& c) { return c.isEmpty(); });
}

bool beginsWithNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && isNumberBlank(text[i]))
        ++i;
    // Takes an optional ASCII or full-width sign and then an optional point, so " -.5" and "＋３"
    // pass while "+x" and "a1" fail.
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-') || text[i] == QChar(0xFF0B)
                            || text[i] == QChar(0xFF0D)))
        ++i;
    if (i < text.size() && (text[i] == QLatin1Char('.') || text[i] == QChar(0xFF0E)))
        ++i;
    return i < text.size() && isNumberDigit(text[i]);
}

QString priceWithoutGrouping(const QString& cell)
{
    // An unquoted cell is split at its commas, so only a quoted cell can reach here with grouping.
    // "1,200" becomes 1200; "12,00" does not match the pattern and stays as it is.
    static const QRegularExpression grouped(QStringLiteral("^\\s*[-+]?\\d{1,3}(,\\d{3})+(\\.\\d*)?\\s*$"));
    if (!grouped.match(cell).hasMatch())
        return cell;
    QString plain = cell;
    plain.remove(QLatin1Char(','));
    return plain;
}

QString csvNoNumberReason()
{
    return QStringLiteral("商品Noがありません");
}

QString productCsvHeader()
{
    return QStringLiteral("商品No,商品名,単価,備考");
}

QString productCsvLine(const Product& product)
{
    // Drops the first three characters of the file name. The import reads a name ending in
    // kReducedRateMark as a reduced product.
    const QString name = product.fileName.isEmpty() ? QString() : product.fileName.mid(3);
    return productNumberText(product.number) + QLatin1Char(',') + name + QLatin1Char(',') + product.price()
           + QLatin1Char(',') + product.remark;
}

QStringList productCsvLines(const QList<Product>& products)
{
    QStringList lines{productCsvHeader()};
    lines.reserve(products.size() + 1);
    for (const Product& p : products)
        lines.append(productCsvLine(p));
    return lines;
}

QString productCsvFileName(const QString& slipDate)
{
    return slipFileDatePart(slipDate) + QStringLiteral(" 登録商品リスト.csv");
}

QString productCsvQuestion(const QString& name, bool exists)
{
    QString text = QStringLiteral("デスクトップにファイル名を ") + name + QStringLiteral(" として出力します");
    if (exists)
        text += QStringLiteral("\nすでに ") + name + QStringLiteral(" は出力されています。上書きしますか？");
    return text;
}

ProductCsvRowKind parseProductCsvRow(const QString& line, ProductCsvRow* row, QString* why)
{
    const CsvCells cells = splitCsvCells(line);
    if (!cells.ok) {
        if (why)
            *why = cells.why;
        return ProductCsvRowKind::Unreadable;
    }
    if (isEmptyCsvRow(cells))
        return ProductCsvRowKind::Skipped;
    const QStringList& f = cells.cells;
    // A row whose first cell is exactly the header's first cell is skipped, so an exported file
    // imports without an error for its header.
    if (f.first() == QStringLiteral("商品No"))
        return ProductCsvRowKind::Skipped;
    if (!beginsWithNumber(f.first())) {
        if (why)
            *why = csvNoNumberReason();
        return ProductCsvRowKind::NoNumber;
    }
    // Rounds half to even: 2.5 gives 2, 3.5 gives 4, and -0.4 gives 0, which is accepted.
    const qint64 number = exactValue(f.first()).roundedHalfEven();
    if (number < 0 || number >= kProductCount)
        return ProductCsvRowKind::OutOfRange;
    row->number = int(number);
    // value() returns an empty text for a missing cell, so a row holding only 5 registers product
    // 5 with an empty name, price and remark.
    row->name = f.value(1);
    row->reduced = row->name.endsWith(kReducedRateMark);
    if (row->reduced)
        row->name.chop(1);
    row->price = priceWithoutGrouping(f.value(2));
    row->remark = f.value(3);
    return ProductCsvRowKind::Row;
}

QString productCsvImportAnnouncement(const QString& path)
{
    return path + QStringLiteral("\n をインポートします");
}

QString productCsvSkipReport(const QList<ProductCsvSkip>& skipped)
{
    if (skipped.isEmpty())
        return {};
    QString text = QStringLiteral("次の行は登録しませんでした");
    // With 13 skipped lines, ten are listed and the report ends with the count of the other 3.
    for (int k = 0; k < skipped.size() && k < kReportedRows; ++k)
        text += QStringLiteral("\n%1行目 %2：%3").arg(skipped[k].line).arg(skipped[k].text, skipped[k].why);
    if (skipped.size() > kReportedRows)
        text += QStringLiteral("\nほか %1 行").arg(skipped.size() - kReportedRows);
    return text;
}

} // namespace ksrapo
