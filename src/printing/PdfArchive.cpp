#include "printing/PdfArchive.h"

#include "common/Folders.h"
#include "common/Formats.h"
#include "common/FullWidth.h"
#include "common/Numeric.h"
#include "common/TextFile.h"
#include "printing/QtPrintSurface.h"
#include "slip/SlipDocument.h"
#include "slip/SlipGlossary.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPdfWriter>

namespace ksrapo {

namespace {

// File names are limited to 255 bytes on the usual file systems; the suffix "_9999.pdf"
// and a margin stay free.
constexpr qsizetype kMaxNameBytes = 200;
constexpr int kMaxCollisions = 9999;

QString withoutControls(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
            out += c;
    return out;
}

// Drops the last character (a whole code point).
void chopCodePoint(QString& text)
{
    const bool pair = text.size() >= 2 && text.back().isLowSurrogate() && text.at(text.size() - 2).isHighSurrogate();
    text.chop(pair ? 2 : 1);
}

QString amountDigits(const QString& amount)
{
    QString plain = amount;
    plain.remove(QLatin1Char(',')).remove(QChar(u'，'));
    return plainNumberText(exactValue(plain).roundedHalfAway());
}

} // namespace

ArchiveFacts slipArchiveFacts(const SlipDocument& slip)
{
    using F = SlipField;
    return ArchiveFacts{slip.text(F::TextDay), slip.text(F::LabelGoukei, rate_row::Total), slip.text(F::Text1, 3),
                        slip.text(F::ComboDenpyou)};
}

QString archiveBaseName(const ArchiveFacts& facts, const QDate& today)
{
    const QDate parsed = parseDateText(facts.date);
    const QString date = (parsed.isValid() ? parsed : today).toString(QStringLiteral("yyyyMMdd"));
    QString customer = removeFileNameForbidden(withoutControls(safeCustomerName(facts.customer.trimmed())));
    QString title = removeFileNameForbidden(withoutControls(makeNameFileSafe(facts.title.trimmed())));
    if (customer.isEmpty())
        customer = QStringLiteral("-");
    if (title.isEmpty())
        title = QStringLiteral("-");
    const auto compose = [&] {
        return date + QLatin1Char('_') + amountDigits(facts.amount) + QLatin1Char('_') + customer + QLatin1Char('_') + title;
    };
    while (compose().toUtf8().size() > kMaxNameBytes && customer.size() > 1)
        chopCodePoint(customer);
    while (compose().toUtf8().size() > kMaxNameBytes && title.size() > 1)
        chopCodePoint(title);
    return compose();
}

ArchiveResult archivePdf(const QString& folder, const ArchiveFacts& facts,
                         const std::function<void(PrintSurface&)>& render, const QDate& today)
{
    ArchiveResult result;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        result.error = QStringLiteral("フォルダがありません: ") + folder;
        return result;
    }
    const QString base = archiveBaseName(facts, today);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    bool rendered = false;
    {
        const std::unique_ptr<QPdfWriter> writer = makePdfWriter(&buffer, base);
        QtPrintSurface surface(writer.get());
        render(surface);
        rendered = surface.finish();
    }
    if (!rendered || buffer.data().isEmpty()) {
        result.error = QStringLiteral("PDFを作成できませんでした");
        return result;
    }

    for (int n = 1; n <= kMaxCollisions; ++n) {
        const QString name = base + (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) + QStringLiteral(".pdf");
        const QString path = joinPath(folder, name);
        const NewFileResult written = writeNewFileAtomically(path, buffer.data());
        if (written.ok) {
            result.path = path;
            return result;
        }
        if (!written.exists) {
            result.error = written.error;
            return result;
        }
    }
    result.error = QStringLiteral("同じ名前のPDFが多すぎます: ") + joinPath(folder, base + QStringLiteral(".pdf"));
    return result;
}

QString archiveFailedText(const QString& error)
{
    return QStringLiteral("印刷はできましたが、保存用のPDFを書き込めませんでした。\n") + error;
}

QString archiveFailedTitle()
{
    return QStringLiteral("PDF保存");
}

} // namespace ksrapo
