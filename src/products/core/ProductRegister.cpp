#include "products/core/ProductRegister.h"

#include "common/DataLines.h"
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

QByteArray emptyProductBytes()
{
    return QByteArray("\r\n").repeated(kEmptyProductLineCount);
}

// Writes the empty products of the numbers in one batch (one sync to disk for all of them);
// returns the names written, and adds a line to *failures for each one refused.
QStringList writeEmptyProducts(const QString& folder, const QList<int>& numbers, QStringList* failures = nullptr)
{
    QList<FileToWrite> files;
    for (int n : numbers)
        files.append({joinPath(folder, productNumberText(n)), emptyProductBytes()});
    const QStringList errors = writeFilesAtomically(files);
    QStringList written;
    for (int k = 0; k < numbers.size(); ++k) {
        if (errors.value(k).isEmpty())
            written.append(productNumberText(numbers[k]));
        else if (failures)
            failures->append(QStringLiteral("作成できません: ") + productNumberText(numbers[k]));
    }
    return written;
}

} // namespace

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
    // The last file of a number in name order is its product (the one the check keeps).
    for (const QString& name : std::as_const(m_listing))
        m_byNumber[productNumberOf(name)] = name;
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
        result.failures.append(QStringLiteral("登録商品フォルダがありません: ") + m_folder);
        return result;
    }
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
        // Every file of the number but the last gives way; one that cannot be removed stays.
        for (int k = i; k < end; ++k) {
            if (k + 1 < end) {
                if (QFile::remove(joinPath(m_folder, names[k]))) {
                    ++result.deleted;
                    continue;
                }
                result.failures.append(QStringLiteral("削除できません: ") + names[k]);
            }
            kept.append(names[k]);
        }
        i = end;
    }
    const QStringList created = writeEmptyProducts(m_folder, missing, &result.failures);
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
        QFile in(joinPath(legacyFolder, old));
        if (!in.open(QIODevice::ReadOnly)) {
            failures.append(QStringLiteral("読み込めません: ") + old);
            continue;
        }
        const QByteArray bytes = in.readAll();
        in.close();
        if (writeFileAtomically(target, bytes).isEmpty())
            ++adopted;
        else
            failures.append(QStringLiteral("コピーできません: ") + old);
    }
    if (!QDir().rename(legacyFolder, adoptedFolder))
        failures.append(QStringLiteral("フォルダ名を変更できません: ") + legacyFolder);
    RegisterCheckResult result = check();
    result.renamed = adopted;
    result.failures = failures + result.failures;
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
    WriteResult result;
    if (number < 0 || number >= kProductCount) {
        result.message = QStringLiteral("商品Noは000から999までです");
        return result;
    }
    result.fileName = productFileName(number, name, reduced);
    result.message = productFileNameProblem(result.fileName);
    if (!result.message.isEmpty())
        return result;
    const QString newPath = joinPath(m_folder, result.fileName);
    const TextWriteResult written = writeCp932Lines(newPath, productFileLines(priceText, remark));
    if (!written.ok) {
        result.message = written.character.isEmpty()
                             ? QStringLiteral("ファイルを書き込めませんでした") + QLatin1Char('\n') + written.error
                             : QStringLiteral("備考に登録できない文字 %1 が含まれています").arg(describeCharacter(written.character));
        return result;
    }
    // The old file gives way only now that the new one is complete.
    const QString old = fileNameOf(number);
    QStringList names = m_listing;
    if (!old.isEmpty() && old != result.fileName) {
        const QString oldPath = joinPath(m_folder, old);
        if (sameFile(oldPath, newPath) || QFile::remove(oldPath))
            names.removeOne(old);
        else
            result.message = QStringLiteral("前のファイル %1 を削除できませんでした").arg(old);
    }
    if (!names.contains(result.fileName))
        names.append(result.fileName);
    setListing(names);
    // The product just written is the number's product, even beside an old file that stayed.
    m_byNumber[number] = result.fileName;
    result.ok = true;
    return result;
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
        const RegisterCheckResult adopted = reg.adoptLegacy(legacy, adoptedLegacyProductFolder(dataRoot));
        result.created += adopted.created;
        result.renamed += adopted.renamed;
        result.deleted += adopted.deleted;
        result.failures += adopted.failures;
        checked = true;
    }
    const int files = int(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size());
    if (alwaysCheck ? !checked : files != kProductCount) {
        const RegisterCheckResult c = reg.check();
        result.created += c.created;
        result.deleted += c.deleted;
        result.failures += c.failures;
    }
    return result;
}

} // namespace ksrapo
