#include "products/core/ProductRegister.h"

#include "common/DataLines.h"
#include "common/DataRootLock.h"
#include "common/Folders.h"
#include "common/FullWidth.h"
#include "common/Numeric.h"
#include "common/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <system_error>

namespace ksrapo {

namespace {

constexpr int kFileNameBytes = 255;
constexpr int kEmptyProductLineCount = 5;
constexpr int kTrailingEmptyLines = 3;

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool hasControlCharacter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

std::filesystem::path fsPath(const QString& path)
{
    const QByteArray utf8 = path.toUtf8();
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.constData()), utf8.size()));
}

// True when both paths name one existing file (a file system that ignores case).
bool sameFile(const QString& a, const QString& b)
{
    std::error_code error;
    return std::filesystem::equivalent(fsPath(a), fsPath(b), error) && !error;
}

QStringList listProductFiles(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    QStringList names;
    const QStringList all = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QString& name : all)
        if (productNumberOf(name) >= 0)
            names.append(name);
    return names;
}

// Of several files of one number (a registration or an import that was cut off between writing
// the new file and removing the old one), the file written last is the number's product: the
// newest modification time, and of equal times the name that sorts last. names is sorted.
QString survivorOf(const QString& folder, const QStringList& names)
{
    if (names.size() == 1)
        return names.constFirst();
    QString best;
    std::filesystem::file_time_type bestTime = std::filesystem::file_time_type::min();
    for (const QString& name : names) {
        std::error_code error;
        const auto time = std::filesystem::last_write_time(fsPath(joinPath(folder, name)), error);
        const auto t = error ? std::filesystem::file_time_type::min() : time;
        if (best.isEmpty() || t >= bestTime) {
            best = name;
            bestTime = t;
        }
    }
    return best;
}

QByteArray emptyProductBytes()
{
    return QByteArray("\r\n").repeated(kEmptyProductLineCount);
}

// Writes the empty products of the numbers in one batch (one sync to disk for all of them);
// returns the names written, and counts each one refused in *result.
QStringList writeEmptyProducts(const QString& folder, const QList<int>& numbers, RegisterCheckResult* result = nullptr)
{
    QList<FileToWrite> files;
    for (int n : numbers)
        files.append({joinPath(folder, productNumberText(n)), emptyProductBytes()});
    const QStringList errors = writeFilesAtomically(files);
    QStringList written;
    for (int k = 0; k < numbers.size(); ++k) {
        if (errors.value(k).isEmpty()) {
            written.append(productNumberText(numbers[k]));
        } else if (result) {
            result->failures.append(QStringLiteral("作成できません: ") + productNumberText(numbers[k]));
            if (result->notCreated++ == 0)
                result->createError = errors.value(k);
        }
    }
    return written;
}

} // namespace

QString RegisterCheckResult::failureText() const
{
    QStringList parts;
    if (!folderError.isEmpty())
        parts.append(folderError);
    if (!lockMessage.isEmpty())
        parts.append(lockMessage);
    else if (busy)
        parts.append(DataRootLock::busyText());
    if (notCreated > 0)
        parts.append(QStringLiteral("登録商品ファイルを作成できません（%1件）").arg(notCreated) + QLatin1Char('\n') + createError);
    if (notDeleted > 0)
        parts.append(QStringLiteral("重複した登録商品ファイルを削除できません（%1件）").arg(notDeleted) + QLatin1Char('\n') +
                     deleteError);
    return parts.join(QLatin1Char('\n'));
}

void RegisterCheckResult::add(const RegisterCheckResult& other)
{
    created += other.created;
    renamed += other.renamed;
    deleted += other.deleted;
    failures += other.failures;
    if (notCreated == 0)
        createError = other.createError;
    notCreated += other.notCreated;
    if (notDeleted == 0)
        deleteError = other.deleteError;
    notDeleted += other.notDeleted;
    if (folderError.isEmpty())
        folderError = other.folderError;
    busy = busy || other.busy;
    if (lockMessage.isEmpty())
        lockMessage = other.lockMessage;
}

QString productNumberText(int number)
{
    return QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}

ProductName parseProductFileName(const QString& fileName)
{
    ProductName p;
    p.number = fileName.left(3);
    QString rest = fileName.mid(3);
    if (fileName.size() > 3 && rest.endsWith(kReducedRateMark)) {
        rest.chop(1);
        p.reduced = true;
    }
    p.name = rest;
    return p;
}

QString productFileName(int number, const QString& name, bool reduced)
{
    return productNumberText(number) + name + (reduced ? QString(kReducedRateMark) : QString());
}

int productNumberOf(const QString& fileName)
{
    if (fileName.size() < 3 || !isDigit(fileName[0]) || !isDigit(fileName[1]) || !isDigit(fileName[2]))
        return -1;
    return fileName.left(3).toInt();
}

QString productFileNameProblem(const QString& fileName)
{
    if (!isSafeFileNameComponent(fileName) || hasControlCharacter(fileName))
        return QStringLiteral("商品名に使えない文字が含まれています");
    if (fileName.endsWith(QLatin1Char('.')) || fileName.endsWith(QLatin1Char(' ')))
        return QStringLiteral("商品名の最後に「.」や半角の空白は使えません");
    const QString bad = firstUnencodableCp932(fileName);
    if (!bad.isEmpty())
        return QStringLiteral("商品名に登録できない文字 %1 が含まれています").arg(describeCharacter(bad));
    if (fileName.size() > kFileNameBytes || QFile::encodeName(fileName).size() > kFileNameBytes)
        return QStringLiteral("商品名が長すぎてファイル名にできません");
    return {};
}

QStringList productFileLines(const QString& priceText, const QString& remark)
{
    QStringList lines{numberLine(exactValue(priceText)), remark};
    for (int k = 0; k < kTrailingEmptyLines; ++k)
        lines.append(QString());
    return lines;
}

QStringList emptyProductLines()
{
    return QStringList(kEmptyProductLineCount, QString());
}

QString Product::price() const
{
    return exactValue(priceText).toPlainText();
}

QString productListPrice(const Product& product)
{
    if (!product.readable || product.fileName.isEmpty())
        return {};
    const ExactNumber value = exactValue(product.priceText);
    if (product.name.isEmpty() && value.isZero())
        return {};
    QString text = value.toPlainText();
    const qsizetype digitsStart = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = text.size();
    for (qsizetype at = point - 3; at > digitsStart; at -= 3)
        text.insert(at, QLatin1Char(','));
    return text + QStringLiteral("円");
}

// ---- The register ----------------------------------------------------------------------------

ProductRegister::ProductRegister(const QString& folder)
{
    setFolder(folder);
}

void ProductRegister::setFolder(const QString& folder)
{
    m_folder = folder;
    reload();
}

void ProductRegister::reload()
{
    setListing(listProductFiles(m_folder));
}

void ProductRegister::setListing(QStringList names)
{
    std::sort(names.begin(), names.end());
    m_listing = std::move(names);
    m_byNumber = QVector<QString>(kProductCount);
    // The file written last of a number is its product (the one the check keeps).
    for (qsizetype i = 0; i < m_listing.size();) {
        const int number = productNumberOf(m_listing[i]);
        qsizetype end = i + 1;
        while (end < m_listing.size() && productNumberOf(m_listing[end]) == number)
            ++end;
        m_byNumber[number] = survivorOf(m_folder, m_listing.mid(i, end - i));
        i = end;
    }
}

QStringList ProductRegister::entries() const
{
    if (m_listing.isEmpty())
        return {};
    QStringList names;
    names.reserve(kProductCount);
    for (int n = 0; n < kProductCount; ++n)
        names.append(m_byNumber[n].isEmpty() ? productNumberText(n) : m_byNumber[n]);
    return names;
}

QString ProductRegister::fileNameOf(int number) const
{
    return number >= 0 && number < kProductCount ? m_byNumber[number] : QString();
}

QString ProductRegister::pathOf(int number) const
{
    const QString name = fileNameOf(number);
    return name.isEmpty() ? QString() : joinPath(m_folder, name);
}

Product ProductRegister::product(int number) const
{
    const QString fileName = fileNameOf(number);
    if (fileName.isEmpty()) {
        Product p;
        p.number = number;
        return p;
    }
    return productFromFile(number, fileName, readCp932Lines(joinPath(m_folder, fileName)));
}

Product productFromFile(int number, const QString& fileName, const TextReadResult& read)
{
    Product p;
    p.number = number;
    p.fileName = fileName;
    const ProductName parts = parseProductFileName(fileName);
    p.name = parts.name;
    p.reduced = parts.reduced;
    p.readable = read.ok;
    p.priceText = read.lines.value(0);
    p.remark = read.lines.value(1);
    return p;
}

QList<Product> ProductRegister::products() const
{
    QList<Product> all;
    all.reserve(kProductCount);
    for (int n = 0; n < kProductCount; ++n)
        all.append(product(n));
    return all;
}

RegisterCheckResult ProductRegister::check()
{
    RegisterCheckResult result;
    if (m_folder.isEmpty() || !QFileInfo(m_folder).isDir()) {
        result.folderError = QStringLiteral("登録商品フォルダがありません: ") + m_folder;
        result.failures.append(result.folderError);
        return result;
    }
    const DataRootLock lock(m_folder);
    if (lock.busy()) {
        result.busy = true;
        result.lockMessage = lock.message();
        result.failures.append(result.lockMessage);
        return result;
    }
    // Where no lock can be made the register is only read: a complete register serves as it
    // is, and the steps that would write are refused with the lock's message.
    const bool mayWrite = lock.held();
    bool refused = false;
    QStringList names = listProductFiles(m_folder);
    std::sort(names.begin(), names.end());
    QStringList kept;
    kept.reserve(kProductCount);
    QList<int> missing;
    int i = 0;
    for (int n = 0; n < kProductCount; ++n) {
        int end = i;
        while (end < names.size() && productNumberOf(names[end]) == n)
            ++end;
        if (end == i)
            missing.append(n);
        // Every file of the number but the one written last gives way; one that cannot be
        // removed stays.
        const QString survivor = end > i ? survivorOf(m_folder, names.mid(i, end - i)) : QString();
        for (int k = i; k < end; ++k) {
            if (names[k] != survivor && !mayWrite) {
                refused = true;
            } else if (names[k] != survivor) {
                QFile duplicate(joinPath(m_folder, names[k]));
                if (duplicate.remove()) {
                    ++result.deleted;
                    continue;
                }
                result.failures.append(QStringLiteral("削除できません: ") + names[k]);
                if (result.notDeleted++ == 0)
                    result.deleteError = duplicate.fileName() + QStringLiteral(" (") + duplicate.errorString() + QLatin1Char(')');
            }
            kept.append(names[k]);
        }
        i = end;
    }
    if (!mayWrite && (refused || !missing.isEmpty())) {
        result.lockMessage = lock.message();
        result.failures.append(result.lockMessage);
        missing.clear();
    }
    const QStringList created = writeEmptyProducts(m_folder, missing, &result);
    result.created = int(created.size());
    setListing(kept + created);
    return result;
}

RegisterCheckResult ProductRegister::adoptLegacy(const QString& legacyFolder, const QString& adoptedFolder)
{
    int adopted = 0;
    QStringList failures;
    const QStringList files = QDir(legacyFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& old : files) {
        const QString name = QLatin1Char('0') + old;
        // Only names that become a product of this register (two digits in front) are taken.
        if (productNumberOf(name) < 0)
            continue;
        const QString target = joinPath(m_folder, name);
        if (QFileInfo::exists(target))
            continue;
        // The bounded reader opens only a regular file of a text file's size (a FIFO or a
        // device in the folder would hang the start); once it has, the bytes are copied as
        // they are.
        const QString source = joinPath(legacyFolder, old);
        QFile in(source);
        if (!readCp932Lines(source).ok || !in.open(QIODevice::ReadOnly) || in.isSequential()) {
            failures.append(QStringLiteral("読み込めません: ") + old);
            continue;
        }
        const QByteArray bytes = in.read(kMaxTextFileBytes + 1);
        in.close();
        if (bytes.size() > kMaxTextFileBytes) {
            failures.append(QStringLiteral("読み込めません: ") + old);
            continue;
        }
        if (writeFileAtomically(target, bytes).isEmpty())
            ++adopted;
        else
            failures.append(QStringLiteral("コピーできません: ") + old);
    }
    if (!QDir().rename(legacyFolder, adoptedFolder))
        failures.append(QStringLiteral("フォルダ名を変更できません: ") + legacyFolder);
    RegisterCheckResult result;
    result.renamed = adopted;
    result.failures = failures;
    result.add(check());
    return result;
}

int ProductRegister::createEmptyProducts()
{
    QList<int> numbers;
    for (int n = 0; n < kProductCount; ++n)
        numbers.append(n);
    const int written = writeEmptyProducts(m_folder, numbers).size();
    reload();
    return written;
}

ProductRegister::WriteResult ProductRegister::write(int number, const QString& name, bool reduced,
                                                    const QString& priceText, const QString& remark)
{
    return writeMany({ProductToWrite{number, name, reduced, priceText, remark}}).constFirst();
}

QList<ProductRegister::WriteResult> ProductRegister::writeMany(const QList<ProductToWrite>& products)
{
    QList<WriteResult> results(products.size());
    QList<FileToWrite> files;
    QList<int> fileOf(products.size(), -1);  // index into files, -1 when refused
    for (int k = 0; k < products.size(); ++k) {
        const ProductToWrite& p = products[k];
        WriteResult& result = results[k];
        if (p.number < 0 || p.number >= kProductCount) {
            result.message = QStringLiteral("商品Noは000から999までです");
            continue;
        }
        result.fileName = productFileName(p.number, p.name, p.reduced);
        result.message = productFileNameProblem(result.fileName);
        if (!result.message.isEmpty())
            continue;
        // The remark is line 2 of the file: a line break inside it (CR LF, a bare CR or LF)
        // would cut it there, so the breaks are cleaned away.
        QString oneLine = p.remark;
        oneLine.remove(QStringLiteral("\r\n")).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        QByteArray bytes;
        const TextWriteResult encoded = cp932FileBytes(productFileLines(p.priceText, oneLine), {}, bytes);
        if (!encoded.ok) {
            result.message = encoded.character.isEmpty()
                                 ? QStringLiteral("ファイルを書き込めませんでした") + QLatin1Char('\n') + encoded.error
                                 : QStringLiteral("備考に登録できない文字 %1 が含まれています").arg(describeCharacter(encoded.character));
            continue;
        }
        fileOf[k] = int(files.size());
        files.append(FileToWrite{joinPath(m_folder, result.fileName), bytes});
    }
    // A number that comes more than once ends with its last product, as if the products were
    // written one after the other. Only that one is written: writing the earlier ones too would
    // put two new files of one number into the folder, and each would then remove the other
    // as the number's old file. The earlier ones share the outcome of the one that replaces them.
    QList<int> replacedBy(products.size(), -1);
    {
        QVector<int> last(kProductCount, -1);
        for (int k = 0; k < products.size(); ++k)
            if (fileOf[k] >= 0)
                last[products[k].number] = k;
        QList<FileToWrite> kept;
        for (int k = 0; k < products.size(); ++k) {
            if (fileOf[k] < 0)
                continue;
            const int winner = last[products[k].number];
            if (winner != k) {
                replacedBy[k] = winner;
                fileOf[k] = -1;
                continue;
            }
            kept.append(files[fileOf[k]]);
            fileOf[k] = int(kept.size()) - 1;
        }
        files = kept;
    }
    const auto shareOutcome = [&] {
        for (int k = 0; k < products.size(); ++k) {
            if (replacedBy[k] < 0)
                continue;
            const WriteResult& winner = results[replacedBy[k]];
            results[k].ok = winner.ok;
            results[k].message = winner.ok ? QString() : winner.message;
        }
    };
    if (files.isEmpty())
        return results;

    const DataRootLock lock(m_folder);
    if (!lock.held()) {
        for (int k = 0; k < products.size(); ++k)
            if (fileOf[k] >= 0)
                results[k].message = lock.message();
        shareOutcome();
        return results;
    }
    // The folder as it is now: another PC may have registered one of the numbers meanwhile.
    reload();
    const QStringList errors = writeFilesAtomically(files);
    if (m_betweenWriteSteps)
        m_betweenWriteSteps();
    QStringList names = m_listing;
    for (int k = 0; k < products.size(); ++k) {
        if (fileOf[k] < 0)
            continue;
        WriteResult& result = results[k];
        const int number = products[k].number;
        const QString& newPath = files[fileOf[k]].path;
        if (!errors.value(fileOf[k]).isEmpty()) {
            result.message = QStringLiteral("ファイルを書き込めませんでした") + QLatin1Char('\n') + errors.value(fileOf[k]);
            continue;
        }
        // The old file gives way only now that the new one is complete.
        const QString old = m_byNumber[number];
        if (!old.isEmpty() && old != result.fileName) {
            const QString oldPath = joinPath(m_folder, old);
            if (sameFile(oldPath, newPath) || QFile::remove(oldPath))
                names.removeOne(old);
            else
                result.message = QStringLiteral("前のファイル %1 を削除できませんでした").arg(old);
        }
        if (!names.contains(result.fileName))
            names.append(result.fileName);
        // The product just written is the number's product, even beside an old file that stayed.
        m_byNumber[number] = result.fileName;
        result.ok = true;
    }
    const QVector<QString> byNumber = m_byNumber;
    setListing(names);
    for (int k = 0; k < products.size(); ++k)
        if (results[k].ok)
            m_byNumber[products[k].number] = byNumber[products[k].number];
    shareOutcome();
    return results;
}

RegisterCheckResult prepareProductRegister(const QString& dataRoot, bool alwaysCheck)
{
    QDir dir;
    dir.mkpath(slipFilesFolder(dataRoot));
    const QString folder = productRegisterFolder(dataRoot);
    RegisterCheckResult result;
    if (!QFileInfo::exists(folder)) {
        // The new register appears as one piece with its 1000 empty products.
        QList<FileToWrite> files;
        for (int n = 0; n < kProductCount; ++n)
            files.append({productNumberText(n), emptyProductBytes()});
        const NewFolderResult made = createFolderWithFiles(folder, files);
        if (made.error.isEmpty())
            result.created = int(std::count(made.fileErrors.begin(), made.fileErrors.end(), QString()));
        else
            dir.mkpath(folder);
    }
    ProductRegister reg(folder);
    const QString legacy = legacyProductFolder(dataRoot);
    bool checked = false;
    if (QFileInfo(legacy).isDir()) {
        result.add(reg.adoptLegacy(legacy, adoptedLegacyProductFolder(dataRoot)));
        checked = true;
    }
    const int files = int(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size());
    if (alwaysCheck ? !checked : files != kProductCount) {
        result.add(reg.check());
    }
    return result;
}

} // namespace ksrapo
