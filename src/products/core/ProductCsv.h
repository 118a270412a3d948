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

// The cells of one CSV line as a spreadsheet writes it: cells are separated by ","; a cell that
// begins with a quotation mark runs to the quotation mark that closes it and may hold "," (a
// doubled quotation mark inside it stands for one). A quotation mark inside a cell that does
// not begin with one is kept as it stands. A quoted cell that is not closed on its line, or text
// between its closing mark and the next ",", makes the line unreadable (ok false, why says so).
struct CsvCells {
    bool ok = true;
    QStringList cells;
    QList<bool> quoted;  // per cell: it was written in quotation marks
    QString why;
};
CsvCells splitCsvCells(const QString& line);
// True when every cell of the line is empty (a spreadsheet's empty row: "", ",,,").
bool isEmptyCsvRow(const CsvCells& cells);

// True when the text begins, after blanks, with a number that the numeric reading takes
// ("12", " 5", "-1", ".5", "１２"); false for "", "abc" or the header's "商品No".
bool beginsWithNumber(const QString& text);

// A price cell as a spreadsheet writes a formatted number: "1,200" (only possible in a quoted
// cell) stands for 1200. Anything else is returned as it is.
QString priceWithoutGrouping(const QString& cell);

// The reasons a row is not imported that both imports give.
QString csvNoNumberReason();

// One row of an import.
struct ProductCsvRow {
    int number = 0;
    QString name;
    bool reduced = false;
    QString price;
    QString remark;
};
enum class ProductCsvRowKind { Skipped, Row, OutOfRange, NoNumber, Unreadable };
// Splits a line into its cells (splitCsvCells); an empty row and the header are skipped; a line
// whose quotation marks do not close is Unreadable (the reason in *why); a first cell that
// does not begin with a number is NoNumber (no row may fall to product 000 by accident); the
// first cell read as a number (to the nearest whole number) is the product number, and a
// number outside 000..999 is OutOfRange. A final "※" of the name is the reduced-rate mark.
ProductCsvRowKind parseProductCsvRow(const QString& line, ProductCsvRow* row, QString* why = nullptr);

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
