#include "importtool/core/CsvImport.h"

#include "common/Folders.h"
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

QStringList importedFileLines(const QString& price)
{
    QStringList lines(kImportedFileLines, QString());
    lines[0] = price;
    return lines;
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
    const qsizetype first = line.indexOf(QLatin1Char(','));
    if (first < 0)
        return row;
    row.hasComma = true;
    row.number = line.left(first);
    const QString rest = line.mid(first + 1);
    const qsizetype second = rest.indexOf(QLatin1Char(','));
    if (second < 0) {
        row.name = rest;
        row.price = rest;
    } else {
        row.name = rest.left(second);
        row.price = rest.mid(second + 1);
    }
    return row;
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
    const CsvLines csv = readCsvLines(csvPath);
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
            skip(line.isEmpty() ? QStringLiteral("空の行です") : QStringLiteral("「,」で区切られていません"));
            continue;
        }
        if (csv.malformed[i]) {
            skip(QStringLiteral("読めない文字が含まれています"));
            continue;
        }
        const int number = importRowNumber(row.number);
        if (number < 0) {
            skip(QStringLiteral("商品番号が0から999の範囲にありません"));
            continue;
        }
        const QString name = productNumberText(number) + row.name;
        const QString problem = productFileNameProblem(name);
        if (!problem.isEmpty()) {
            skip(problem);
            continue;
        }
        QByteArray bytes;
        const TextWriteResult encoded = cp932FileBytes(importedFileLines(row.price), {}, bytes);
        if (!encoded.ok) {
            skip(encoded.error);
            continue;
        }
        rows.append(Written{i, number, name});
        files.append(FileToWrite{joinPath(folder, name), bytes});
    }

    // Every product file of the import is written in one batch (one sync to disk for all of
    // them, as the first start writes the empty register), each one still all or nothing.
    const QStringList errors = writeFilesAtomically(files);
    for (int k = 0; k < rows.size(); ++k) {
        const Written& w = rows[k];
        const QString& line = csv.lines[w.line];
        auto skip = [&](const QString& why) { result.skipped.append(ProductCsvSkip{w.line + 1, line, why}); };
        if (!errors.value(k).isEmpty()) {
            skip(errors.value(k));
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
                skip(cannotRemoveMessage(stayed));
                continue;
            }
            result.failures.append(productNumberText(number) + QStringLiteral("：") + cannotRemoveMessage(stayed));
        }
        ++result.imported;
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
