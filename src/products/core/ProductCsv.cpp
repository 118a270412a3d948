#include "products/core/ProductCsv.h"

#include "common/FullWidth.h"
#include "common/Numeric.h"

namespace ksrapo {

namespace {

constexpr int kReportedRows = 10;

} // namespace

QString productCsvHeader()
{
    return QStringLiteral("商品No,商品名,単価,備考");
}

QString productCsvLine(const Product& product)
{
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

ProductCsvRowKind parseProductCsvRow(const QString& line, ProductCsvRow* row)
{
    if (line.isEmpty())
        return ProductCsvRowKind::Skipped;
    const QStringList f = line.split(QLatin1Char(','));
    if (f.first() == QStringLiteral("商品No"))
        return ProductCsvRowKind::Skipped;
    const qint64 number = exactValue(f.first()).roundedHalfEven();
    if (number < 0 || number >= kProductCount)
        return ProductCsvRowKind::OutOfRange;
    row->number = int(number);
    row->name = f.value(1);
    row->reduced = row->name.endsWith(kReducedRateMark);
    if (row->reduced)
        row->name.chop(1);
    row->price = f.value(2);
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
    for (int k = 0; k < skipped.size() && k < kReportedRows; ++k)
        text += QStringLiteral("\n%1行目 %2：%3").arg(skipped[k].line).arg(skipped[k].text, skipped[k].why);
    if (skipped.size() > kReportedRows)
        text += QStringLiteral("\nほか %1 行").arg(skipped.size() - kReportedRows);
    return text;
}

} // namespace ksrapo
