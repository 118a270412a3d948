/*
 * Finds a seal picture on disk and holds it in a SealState, whose every change emits changed().
 * LoadSeal tries the supplier's own bitmap, then the first bitmap of the data folder, and
 * otherwise empties the state. PlaceSeal turns the picture's natural size into a box position
 * beside the five supplier lines and narrows the lines the box overlaps; the slip-page helpers
 * feed it fixed lines. The seal menu clears the state or deletes the file named by its tag, and
 * writeBackDefaultSeal re-saves the picture when that tag is the default seal.
 */
#include "printing/Seal.h"

#include "common/Folders.h"
#include "common/FullWidth.h"
#include "common/TextFile.h"
#include "platform/Prompter.h"
#include "printing/SlipPrint.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>

namespace ksrapo {

namespace {

const QString kDefaultSealName = QStringLiteral("!.bmp");

// A picture from a file, or a null image when the file is missing or no picture.
QImage readPicture(const QString& path)
{
    // A missing path gives a null image here too; LoadSeal tells missing from unreadable by
    // checking isFile again.
    if (!QFileInfo(path).isFile())
        return {};
    QImageReader reader(path);
    // The format is taken from the content, so a .bmp file holding another format Qt can read
    // still loads.
    reader.setDecideFormatFromContent(true);
    QImage picture = reader.read();
    return picture;
}

// The first *.bmp of a folder by name (letters without case, ties by code point).
QString firstBitmapIn(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return {};
    // QDir matches name filters without regard to case unless told otherwise.
    QStringList names = dir.entryList({QStringLiteral("*.bmp")}, QDir::Files, QDir::Unsorted);
    if (names.isEmpty())
        return {};
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        // The exact code-point tie-break keeps the order total: "A.bmp" and "a.bmp" are equal
        // without case, and "A.bmp" comes first because 'A' is below 'a'.
        return c != 0 ? c < 0 : a < b;
    });
    return dir.filePath(names.first());
}

bool namesSealFile(const QString& supplierName)
{
    return isSafeFileNameComponent(supplierName) && !containsFileNameForbidden(supplierName);
}

// True when `path` names a file directly inside one of the data root's seal folders.
bool inSealFolder(const QString& path, const QString& dataRoot)
{
    // Both sides are canonical, so links and ".." are resolved before comparing; a missing folder
    // gives an empty path and no match. Only the file's own folder is compared, so subfolders do
    // not count.
    const QString folder = QFileInfo(path).absoluteDir().canonicalPath();
    if (folder.isEmpty())
        return false;
    for (const QString& sealFolder : {supplierSealFolder(dataRoot), rapoDataFolder(dataRoot)}) {
        const QString canonical = QFileInfo(sealFolder).canonicalFilePath();
        if (!canonical.isEmpty() && canonical == folder)
            return true;
    }
    return false;
}

bool isDefaultSealPath(const QString& tag, const QString& dataRoot)
{
    if (tag.isEmpty())
        return false;
    const QFileInfo t(tag);
    const QFileInfo d(defaultSealPath(dataRoot));
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    // The paths are made absolute and cleaned without touching the file system; case counts except
    // on Windows.
    return QDir::cleanPath(t.absoluteFilePath()).compare(QDir::cleanPath(d.absoluteFilePath()), cs) == 0;
}

} // namespace

MmSize sealNaturalSize(const QImage& picture)
{
    if (picture.isNull())
        return {Mm(0), Mm(0)};
    // Example: 96 pixels wide gives 96 × 25.4 / 96 = 25.4 mm.
    return {Mm(picture.width() * kSealMmPerPixel), Mm(picture.height() * kSealMmPerPixel)};
}

// ---- SealState ---------------------------------------------------------------------------------

SealState::SealState(QObject* parent) : QObject(parent) {}

void SealState::setSeal(const QImage& picture, const QString& tag)
{
    // Sending a null picture to clear keeps a state without a picture from ever being shown;
    // copyFrom keeps the same rule.
    if (picture.isNull()) {
        clear();
        return;
    }
    m_picture = picture;
    m_tag = tag;
    m_shown = true;
    emit changed();
}

void SealState::clear()
{
    m_picture = QImage();
    m_tag.clear();
    m_shown = false;
    emit changed();
}

void SealState::copyFrom(const SealState& other)
{
    m_picture = other.m_picture;
    m_tag = other.m_tag;
    m_shown = other.m_shown && !m_picture.isNull();
    emit changed();
}

// ---- LoadSeal ----------------------------------------------------------------------------------

QString supplierSealPath(const QString& dataRoot, const QString& supplierName)
{
    if (!namesSealFile(supplierName))
        return {};
    return joinPath(supplierSealFolder(dataRoot), supplierName + QStringLiteral(".bmp"));
}

QString defaultSealPath(const QString& dataRoot)
{
    return joinPath(rapoDataFolder(dataRoot), kDefaultSealName);
}

SealSource LoadSeal(SealState& seal, const QString& dataRoot, const QString& supplierName,
                    QString* unreadablePath)
{
    if (unreadablePath)
        unreadablePath->clear();
    // Records only the first unreadable file, and only one that exists, since readPicture also
    // returns null for a missing path.
    auto noteUnreadable = [unreadablePath](const QString& path) {
        if (unreadablePath && unreadablePath->isEmpty() && QFileInfo(path).isFile())
            *unreadablePath = path;
    };
    const QString own = supplierSealPath(dataRoot, supplierName);
    if (!own.isEmpty()) {
        const QImage picture = readPicture(own);
        if (!picture.isNull()) {
            seal.setSeal(picture, own);
            return SealSource::SupplierSeal;
        }
        noteUnreadable(own);
    }
    const QString fallback = firstBitmapIn(rapoDataFolder(dataRoot));
    if (!fallback.isEmpty()) {
        const QImage picture = readPicture(fallback);
        if (!picture.isNull()) {
            seal.setSeal(picture, fallback);
            return SealSource::FallbackSeal;
        }
        noteUnreadable(fallback);
    }
    // Reached when neither place gave a picture; unreadablePath may still name a file found on the
    // way.
    seal.clear();
    return SealSource::None;
}

// ---- PlaceSeal ---------------------------------------------------------------------------------

SealPlacement PlaceSeal(const SupplierLines& lines, std::optional<MmSize> sealSize, Mm lineWidth)
{
    SealPlacement p;
    p.lineWidth.fill(lineWidth);
    if (!sealSize)
        return p;
    const Mm half = lineWidth / 2.0;
    const Mm w = sealSize->width;
    const Mm h = sealSize->height;
    // Example with W = 51.065 and a 100-pixel square seal (26.458 mm) on the slip-page lines: left
    // = 99.483 + 51.065 − 26.458 = 124.090 and top = 28.575 + 4.763 − 26.458 = 6.880.
    const Mm left = w > lineWidth ? lines.left + half : lines.left + lineWidth - w;
    const Mm top = lines.top[4] + lines.height[4] - h;
    for (int k = 0; k < 5; ++k) {
        const Mm bottom = lines.top[k] + lines.height[k];
        // In that example every bottom, from 14.816 to 33.338, lies below 6.880, so all five lines
        // become 51.065 − 26.458 = 24.607 wide; a seal exactly W wide gives W/2.
        if (bottom > top)
            p.lineWidth[k] = w < lineWidth ? lineWidth - w : half;
    }
    p.shown = true;
    p.topLeft = {left, top};
    return p;
}

SupplierLines slipPageSupplierLines()
{
    SupplierLines lines;
    lines.left = kSlipPageSupplierLeft;
    // Only the first five entries are copied; the sixth, Text1(10), takes no part.
    for (int k = 0; k < 5; ++k) {
        lines.top[k] = kSlipPageSupplierTops[k];
        lines.height[k] = kSlipPageSupplierHeights[k];
    }
    return lines;
}

SealPlacement placeSlipPageSeal(const SealState& seal)
{
    std::optional<MmSize> size;
    // A hidden seal or one without a picture passes no size, so PlaceSeal keeps every line at full
    // width and reports shown as false.
    if (seal.shown() && seal.hasPicture())
        size = seal.naturalSize();
    return PlaceSeal(slipPageSupplierLines(), size);
}

std::optional<SealStamp> slipSealStamp(const SealState& seal)
{
    const SealPlacement placement = placeSlipPageSeal(seal);
    if (!placement.shown)
        return std::nullopt;
    return SealStamp{seal.picture(), placement.topLeft, seal.naturalSize()};
}

// ---- Seal menu ---------------------------------------------------------------------------------

QString hankoMenuTitle()
{
    return QStringLiteral("はんこメニュー");
}

QString hankoOpCaption(int index)
{
    return index == 0 ? QStringLiteral("今回はこの判子を印刷しない") : QStringLiteral("この判子を削除する");
}

QString hankoDeleteQuestion(const QString& sealPath)
{
    return QDir::toNativeSeparators(sealPath) + QStringLiteral("\nこの判子を本当に削除しますか？");
}

bool hankoOp(int index, SealState& seal, const QString& dataRoot, Prompter* prompter)
{
    // Any index other than 1 only empties the seal below, without asking.
    if (index == 1) {
        const Prompt question{hankoDeleteQuestion(seal.tag()), mainCaption(), PromptButtons::YesNo,
                              PromptIcon::None, PromptAnswer::No};
        // Without a prompter nobody can confirm, and the default is No.
        if (!prompter || prompter->ask(question) != PromptAnswer::Yes)
            return false;
        const QString path = seal.tag();
        if (!path.isEmpty() && QFileInfo::exists(path)) {
            // The tag only ever names a file LoadSeal found; anything else is left alone.
            const bool removed = inSealFolder(path, dataRoot) && QFile::remove(path);
            if (!removed)
                prompter->warn(QDir::toNativeSeparators(path) + QStringLiteral("\nこの判子のファイルを削除できませんでした"));
        }
    }
    seal.clear();
    return true;
}

// ---- Default-seal write-back -------------------------------------------------------------------

SealWriteBack writeBackDefaultSeal(const SealState& seal, const QString& dataRoot)
{
    SealWriteBack result;
    if (!seal.shown() || !seal.hasPicture() || !isDefaultSealPath(seal.tag(), dataRoot))
        return result;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    // The picture is encoded in memory first, so an encoding failure returns before the file on
    // disk is touched.
    if (!writer.write(seal.picture())) {
        result.error = QStringLiteral("判子 ") + QDir::toNativeSeparators(seal.tag()) +
                       QStringLiteral(" を保存できませんでした (") + writer.errorString() + QLatin1Char(')');
        return result;
    }
    buffer.close();
    // writeFileAtomically reports a failure as a non-empty message, which is passed on unchanged.
    const QString error = writeFileAtomically(seal.tag(), bytes);
    if (!error.isEmpty()) {
        result.error = error;
        return result;
    }
    result.written = true;
    return result;
}

} // namespace ksrapo
