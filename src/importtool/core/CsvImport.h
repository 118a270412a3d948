#pragma once
// Filling the product register from a CSV file prepared in a spreadsheet.
//
// Each line of the CSV is "number,name,price[,remark]", its cells as a spreadsheet writes them
// (a cell in quotation marks may hold ","): the first cell is the product number (read as a
// number, 0 to 999; a row whose first cell holds no number, the header of the main program's
// CSV among them, is not written), the second the product name (a final "※" marks a
// reduced-rate product and stays in the file name), the third the price line, written
// unchanged, and a fourth cell (the main program's CSV has it) the remark. A line with one ","
// only uses the rest as name and price alike. At most the first kImportLineLimit lines are read
// (after the header line, when the file begins with the main program's header).
//
// The product file of a row is written completely before the other files of its number are
// removed, so a write that fails leaves the number with its old product. Of several rows of
// one number only the last is written (a later row replaces an earlier one).
#include "common/TextFile.h"
#include "products/core/ProductCsv.h"

#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace ksrapo {

inline constexpr int kImportLineLimit = 1000;
// Line 1 the price, then five empty lines; an empty product is six empty lines.
inline constexpr int kImportedFileLines = 6;

// The product files of the register folder by number, read once and kept up to date by the
// operations that write and remove files, so that no operation reads the folder per row.
class RegisterListing {
public:
    static RegisterListing read(const QString& folder);

    const QStringList& filesOf(int number) const { return m_byNumber.at(number); }
    void added(int number, const QString& fileName);
    void removed(int number, const QString& fileName);

private:
    QVector<QStringList> m_byNumber = QVector<QStringList>(kProductCount);
};

// The pieces of one CSV line.
struct ImportRow {
    bool hasComma = false;
    bool readable = true;  // false: a quoted cell that does not close (why says so)
    QString why;
    bool empty = false;    // every cell is empty (",,", a spreadsheet's empty row)
    QString number;  // column A
    QString name;    // column B
    QString price;   // column C (column B when there is none)
    QString remark;  // column D and anything after it
};
ImportRow splitImportRow(const QString& line);

// The reasons given for rows that are not worth telling the user about: an empty row, which a
// spreadsheet leaves at the end, and the header line of the main program's CSV.
QString emptyRowReason();
QString headerRowReason();

// The product number a column-A text stands for: its numeric value to the nearest whole
// number (a half away from zero); -1 when that lies outside 0..999.
int importRowNumber(const QString& numberText);

// The first lines of a CSV file, decoded from code page 932 or UTF-8 (userTextEncoding of
// the lines read).
struct CsvLines {
    bool opened = false;
    QStringList lines;
    QList<bool> malformed;  // per line: bytes that are not valid in the file's encoding
    TextEncoding encoding = TextEncoding::Cp932;
    QString error;          // why reading could not start or ended early
};
CsvLines readCsvLines(const QString& path, int limit = kImportLineLimit);
// The same from a device open for reading (path only names it in messages).
CsvLines readCsvLines(QIODevice& file, const QString& path, int limit = kImportLineLimit);

struct CsvImportResult {
    bool opened = false;             // false: the CSV could not be opened, nothing was written
    int imported = 0;                // rows written
    QList<ProductCsvSkip> skipped;   // rows not written, with the reason
    QStringList failures;            // other steps the file system refused
    QString readError;               // the reading ended before the end of the file
};

using RemoveFile = std::function<bool(const QString& path)>;
bool removeFile(const QString& path);

CsvImportResult ImportCsvIntoRegister(const QString& csvPath, const QString& folder, RegisterListing& listing,
                                      const RemoveFile& remove = removeFile);

struct FillResult {
    int created = 0;
    QStringList failures;
};
// Writes an empty product for every number 000..999 without a file, all in one batch.
FillResult FillMissingProducts(const QString& folder, RegisterListing& listing);
FillResult FillMissingProducts(const QString& folder);

} // namespace ksrapo
