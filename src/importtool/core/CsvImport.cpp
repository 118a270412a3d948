#include "importtool/core/CsvImport.h"

#include "common/Cp932Forms.h"
#include "common/Folders.h"
#include "common/FullWidth.h"
#include "common/Numeric.h"
#include "common/TextFile.h"

#include <QFile>
#include <algorithm>
#include <filesystem>
#include <system_error>

namespace ksrapo {

namespace {

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

// True when both paths name one existing file (a file system that ignores case).
bool sameFile(const QString& a, const QString& b)
{
    std::error_code error;
    return std::filesystem::equivalent(fsPath(a), fsPath(b), error) && !error;
}

QStringList importedFileLines(const QString& price, const QString& remark)
{
    QStringList lines(kImportedFileLines, QString());
    lines[0] = price;
    lines[1] = remark;
    return lines;
}

// A name or remark with a "," or a quotation mark (which a quoted cell brings) would split
// or quote the lines of the main program's CSV: it is widened as the main program's 登録
// widens it.
QString withoutCsvMarks(const QString& text)
{
    return text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ? makeNameFileSafe(text) : text;
}

QString cannotRemoveMessage(const QStringList& names)
{
    return QStringLiteral("前の商品ファイル %1 を削除できませんでした").arg(names.join(QStringLiteral("、")));
}

} // namespace

RegisterListing RegisterListing::read(const QString& folder)
{
    RegisterListing listing;
    const ProductRegister reg(folder);
    for (const QString& name : reg.listing())
        listing.m_byNumber[productNumberOf(name)].append(name);
    return listing;
}

void RegisterListing::added(int number, const QString& fileName)
{
    if (!m_byNumber[number].contains(fileName))
        m_byNumber[number].append(fileName);
}

void RegisterListing::removed(int number, const QString& fileName)
{
    m_byNumber[number].removeAll(fileName);
}

ImportRow splitImportRow(const QString& line)
{
    ImportRow row;
    const CsvCells cells = splitCsvCells(line);
    if (!cells.ok) {
        row.hasComma = line.contains(QLatin1Char(','));
        row.readable = false;
        row.why = cells.why;
        return row;
    }
    if (cells.cells.size() < 2)
        return row;
    row.hasComma = true;
    row.empty = isEmptyCsvRow(cells);
    row.number = cells.cells[0];
    row.name = cells.cells[1];
    if (cells.cells.size() == 2) {
        row.price = row.name;
        return row;
    }
    row.price = priceWithoutGrouping(cells.cells[2]);
    row.remark = cells.cells.mid(3).join(QLatin1Char(','));
    return row;
}

QString emptyRowReason()
{
    return QStringLiteral("空の行です");
}

QString headerRowReason()
{
    return QStringLiteral("見出しの行です");
}

int importRowNumber(const QString& numberText)
{
    const ExactNumber value = exactValue(numberText);
    if (value.overflowed())
        return -1;
    const qint64 n = value.roundedHalfAway();
    return n >= 0 && n < kProductCount ? int(n) : -1;
}

CsvLines readCsvLines(const QString& path, int limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        CsvLines result;
        result.error = QStringLiteral("CSVファイルを読み込めません: ") + path;
        return result;
    }
    return readCsvLines(file, path, limit);
}

CsvLines readCsvLines(QIODevice& file, const QString& path, int limit)
{
    CsvLines result;
    result.opened = true;
    QList<QByteArray> raw;
    while (raw.size() < limit && !file.atEnd()) {
        // One line at a time, each of bounded length: a file of any size gives its first lines.
        QByteArray bytes = file.readLine(kMaxTextLineBytes + 2);
        if (const auto* onDisk = qobject_cast<const QFileDevice*>(&file); onDisk && onDisk->error() != QFileDevice::NoError) {
            result.error = QStringLiteral("CSVファイルの読み込みが途中で止まりました: ") + path;
            break;
        }
        if (!bytes.endsWith('\n') && !file.atEnd()) {
            result.error = QStringLiteral("CSVファイルの %1 行目が長すぎるため、読み込みをそこで止めました")
                               .arg(raw.size() + 1);
            break;
        }
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        raw.append(bytes);
    }
    // The encoding is decided on the lines read as a whole (UTF-8 from a spreadsheet on
    // Linux, code page 932 from one on Windows); a byte-order mark starts the first line.
    QByteArray all;
    for (const QByteArray& bytes : raw)
        all += bytes + '\n';
    result.encoding = userTextEncoding(all);
    for (const QByteArray& bytes : raw) {
        bool malformed = false;
        result.lines.append(decodeText(bytes, result.encoding, &malformed));
        result.malformed.append(malformed);
    }
    return result;
}

bool removeFile(const QString& path)
{
    return QFile::remove(path);
}

CsvImportResult ImportCsvIntoRegister(const QString& csvPath, const QString& folder, RegisterListing& listing,
                                      const RemoveFile& remove)
{
    CsvImportResult result;
    // The header line of the main program's CSV is no row and does not count toward the lines
    // read: the CSV the main program writes (the header and 1000 products) is read whole.
    CsvLines csv = readCsvLines(csvPath, kImportLineLimit + 1);
    const bool header = !csv.lines.isEmpty() && splitCsvCells(csv.lines.first()).cells.value(0) == QStringLiteral("商品No");
    if (!header && csv.lines.size() >= kImportLineLimit) {
        // What stopped the reading after the last line that counts is no matter.
        csv.lines.resize(kImportLineLimit);
        csv.malformed.resize(kImportLineLimit);
        csv.error.clear();
    }
    result.opened = csv.opened;
    result.readError = csv.error;
    // The rows that can be written, in CSV order, and their files.
    struct Written {
        int line;
        int number;
        QString name;
    };
    QList<Written> rows;
    QList<FileToWrite> files;
    for (int i = 0; i < csv.lines.size(); ++i) {
        const QString& line = csv.lines[i];
        auto skip = [&](const QString& why) { result.skipped.append(ProductCsvSkip{i + 1, line, why}); };
        const ImportRow row = splitImportRow(line);
        if (!row.hasComma) {
            skip(line.isEmpty() ? emptyRowReason() : QStringLiteral("「,」で区切られていません"));
            continue;
        }
        if (csv.malformed[i]) {
            skip(QStringLiteral("読めない文字が含まれています"));
            continue;
        }
        if (!row.readable) {
            skip(row.why);
            continue;
        }
        if (row.empty) {
            skip(emptyRowReason());
            continue;
        }
        if (row.number == QStringLiteral("商品No")) {
            skip(headerRowReason());
            continue;
        }
        if (!beginsWithNumber(row.number)) {
            skip(csvNoNumberReason());
            continue;
        }
        const int number = importRowNumber(row.number);
        if (number < 0) {
            skip(QStringLiteral("商品番号が0から999の範囲にありません"));
            continue;
        }
        const QString name = productNumberText(number) + toCp932Forms(withoutCsvMarks(row.name));
        const QString problem = productFileNameProblem(name);
        if (!problem.isEmpty()) {
            skip(problem);
            continue;
        }
        QString remark = withoutCsvMarks(row.remark);
        remark.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        QByteArray bytes;
        const TextWriteResult encoded = cp932FileBytes(importedFileLines(row.price, remark), {}, bytes);
        if (!encoded.ok) {
            skip(encoded.error.isEmpty() && !encoded.character.isEmpty()
                     ? QStringLiteral("登録できない文字 %1 が含まれています").arg(describeCharacter(encoded.character))
                     : encoded.error);
            continue;
        }
        rows.append(Written{i, number, name});
        files.append(FileToWrite{joinPath(folder, name), bytes});
    }

    // Of several rows of one number only the last is written, as if the rows were written one
    // after the other: two new files of one number would each remove the other as the
    // number's old file. An earlier row shares the outcome of the row that replaces it.
    QList<int> replacedBy(rows.size(), -1);
    {
        QVector<int> last(kProductCount, -1);
        for (int k = 0; k < rows.size(); ++k)
            last[rows[k].number] = k;
        for (int k = 0; k < rows.size(); ++k)
            if (last[rows[k].number] != k)
                replacedBy[k] = last[rows[k].number];
    }
    QList<FileToWrite> batch;
    QList<int> batchIndex(rows.size(), -1);
    for (int k = 0; k < rows.size(); ++k) {
        if (replacedBy[k] >= 0)
            continue;
        batchIndex[k] = int(batch.size());
        batch.append(files[k]);
    }

    // Every product file of the import is written in one batch (one sync to disk for all of
    // them, as the first start writes the empty register), each one still all or nothing.
    const QStringList errors = writeFilesAtomically(batch);
    QList<QString> refusal(rows.size());  // why a written row did not count; empty when it did
    for (int k = 0; k < rows.size(); ++k) {
        if (batchIndex[k] < 0)
            continue;
        const Written& w = rows[k];
        auto refuse = [&](const QString& why) { refusal[k] = why; };
        const QString error = errors.value(batchIndex[k]);
        if (!error.isEmpty()) {
            refuse(error);
            continue;
        }
        const int number = w.number;
        const QString& name = w.name;
        const QString& path = files[k].path;
        const bool replacedItself = listing.filesOf(number).contains(name);
        listing.added(number, name);
        // The other files of the number give way only now that the new one is complete.
        QStringList stayed;
        for (const QString& old : QStringList(listing.filesOf(number))) {
            if (old == name)
                continue;
            const QString oldPath = joinPath(folder, old);
            if (sameFile(oldPath, path) || remove(oldPath))
                listing.removed(number, old);
            else
                stayed.append(old);
        }
        if (!stayed.isEmpty()) {
            if (!replacedItself) {
                // The row does not count: the number keeps the old product it could not lose.
                if (remove(path))
                    listing.removed(number, name);
                refuse(cannotRemoveMessage(stayed));
                continue;
            }
            result.failures.append(productNumberText(number) + QStringLiteral("：") + cannotRemoveMessage(stayed));
        }
    }
    for (int k = 0; k < rows.size(); ++k) {
        const QString& why = refusal[replacedBy[k] >= 0 ? replacedBy[k] : k];
        if (why.isEmpty())
            ++result.imported;
        else
            result.skipped.append(ProductCsvSkip{rows[k].line + 1, csv.lines[rows[k].line], why});
    }
    std::stable_sort(result.skipped.begin(), result.skipped.end(),
              [](const ProductCsvSkip& x, const ProductCsvSkip& y) { return x.line < y.line; });
    return result;
}

FillResult FillMissingProducts(const QString& folder, RegisterListing& listing)
{
    FillResult result;
    QList<int> missing;
    QList<FileToWrite> files;
    const QByteArray empty = QByteArray("\r\n").repeated(kImportedFileLines);
    for (int n = 0; n < kProductCount; ++n) {
        if (!listing.filesOf(n).isEmpty())
            continue;
        missing.append(n);
        files.append({joinPath(folder, productNumberText(n)), empty});
    }
    if (files.isEmpty())
        return result;
    const QStringList errors = writeFilesAtomically(files);
    for (int k = 0; k < missing.size(); ++k) {
        if (errors.value(k).isEmpty()) {
            listing.added(missing[k], productNumberText(missing[k]));
            ++result.created;
        } else {
            result.failures.append(QStringLiteral("作成できません: ") + productNumberText(missing[k]));
        }
    }
    return result;
}

FillResult FillMissingProducts(const QString& folder)
{
    RegisterListing listing = RegisterListing::read(folder);
    return FillMissingProducts(folder, listing);
}

} // namespace ksrapo
