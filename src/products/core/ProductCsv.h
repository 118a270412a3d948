#pragma once
// The product CSV file: the header "商品No,商品名,単価,備考", then one line per product in
// register order: three-digit number, name with its "※", price as plain decimal text (0 for
// an empty product), remark. Code page 932, CR LF, no quoting and no escape.
#include "products/core/ProductRegister.h"

#include <QList>
#include <QString>
#include <optional>

namespace ksrapo {

QString productCsvHeader();
QString productCsvLine(const Product& product);
QStringList productCsvLines(const QList<Product>& products);

// The desktop file name: the slip date as yymmdd + " 登録商品リスト.csv".
QString productCsvFileName(const QString& slipDate);
// The export question, extended by the overwrite line when the file exists.
QString productCsvQuestion(const QString& name, bool exists);

struct ProductCsvExport {
    bool ok = false;
    int products = 0;
    QString error;  // a message for the user when not ok
};

// One row of an import.
struct ProductCsvRow {
    int number = 0;
    QString name;
    bool reduced = false;
    QString price;
    QString remark;
};
enum class ProductCsvRowKind { Skipped, Row, OutOfRange };
// Splits a line at every ","; an empty line and the header are skipped; the first field read as
// a number (to the nearest whole number, 0 when it is none) is the product number, and a number
// outside 000..999 is OutOfRange. A final "※" of the name is the reduced-rate mark.
ProductCsvRowKind parseProductCsvRow(const QString& line, ProductCsvRow* row);

struct ProductCsvSkip {
    int line = 0;  // from 1
    QString text;
    QString why;
};
struct ProductCsvImport {
    bool read = false;  // false: the file could not be read, nothing was imported
    int imported = 0;
    QList<ProductCsvSkip> skipped;
    QString error;
};

// " をインポートします" after the path and a line break.
QString productCsvImportAnnouncement(const QString& path);
// The closing report of the rows an import did not take (empty when there are none).
QString productCsvSkipReport(const QList<ProductCsvSkip>& skipped);

} // namespace ksrapo
