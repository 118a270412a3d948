/*
 * Turns a print into an archived PDF file. slipArchiveFacts reads a slip's date, total, customer
 * and title; archiveBaseName builds the file name from them; renderArchivePdf draws the print into
 * memory through a QtPrintSurface on a QPdfWriter. writeArchivePdfs then hands all the rendered
 * files to writeNewFilesAtomically at once, with a numbered name for each collision. Each input
 * gets one result, at the same index, holding either a path or an error. archivePdf runs both
 * steps for a single print.
 */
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
// Past this attempt the name function returns an empty name; a result that comes back with neither
// path nor error is then reported as too many PDFs of the same name.
constexpr int kMaxCollisions = 9999;

// Keeps every character from U+0020 up except DEL, so "A\tB" becomes "AB".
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
    // A character outside the BMP is two QChars, and chopping one of them would leave a lone high
    // surrogate in the name.
    const bool pair = text.size() >= 2 && text.back().isLowSurrogate() && text.at(text.size() - 2).isHighSurrogate();
    text.chop(pair ? 2 : 1);
}

QString amountDigits(const QString& amount)
{
    QString plain = amount;
    // Both ASCII and full-width grouping commas go, so "1,640" and "1，640" give the same digits.
    plain.remove(QLatin1Char(',')).remove(QChar(u'，'));
    return plainNumberText(exactValue(plain).roundedHalfAway());
}

} // namespace

ArchiveFacts slipArchiveFacts(const SlipDocument& slip)
{
    using F = SlipField;
    // In ArchiveFacts order: date, amount, customer, title.
    return ArchiveFacts{slip.text(F::TextDay), slip.text(F::LabelGoukei, rate_row::Total), slip.text(F::Text1, 3),
                        slip.text(F::ComboDenpyou)};
}

QString archiveBaseName(const ArchiveFacts& facts, const QDate& today)
{
    const QDate parsed = parseDateText(facts.date);
    // A date text that does not parse falls back to today.
    const QString date = (parsed.isValid() ? parsed : today).toString(QStringLiteral("yyyyMMdd"));
    QString customer = removeFileNameForbidden(withoutControls(safeCustomerName(facts.customer.trimmed())));
    QString title = removeFileNameForbidden(withoutControls(makeNameFileSafe(facts.title.trimmed())));
    // A part left empty after the removals becomes "-", so the name keeps all four
    // underscore-separated fields.
    if (customer.isEmpty())
        customer = QStringLiteral("-");
    if (title.isEmpty())
        title = QStringLiteral("-");
    // The lambda reads customer and title at each call, so the loops below measure the name as it
    // is being shortened.
    const auto compose = [&] {
        return date + QLatin1Char('_') + amountDigits(facts.amount) + QLatin1Char('_') + customer + QLatin1Char('_') + title;
    };
    // Customer is shortened first, then title, one code point at a time. Each keeps at least one
    // QChar, so the 200-byte limit holds only as far as shortening those two parts can reach it.
    while (compose().toUtf8().size() > kMaxNameBytes && customer.size() > 1)
        chopCodePoint(customer);
    while (compose().toUtf8().size() > kMaxNameBytes && title.size() > 1)
        chopCodePoint(title);
    return compose();
}

RenderedPdf renderArchivePdf(const ArchiveFacts& facts, const std::function<void(PrintSurface&)>& render,
                             const QDate& today)
{
    RenderedPdf pdf;
    pdf.baseName = archiveBaseName(facts, today);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    bool rendered = false;
    {
        const std::unique_ptr<QPdfWriter> writer = makePdfWriter(&buffer, pdf.baseName);
        QtPrintSurface surface(writer.get());
        render(surface);
        rendered = surface.finish();
    }
    // Whether finish() returns false or the buffer is empty, bytes stay empty and the error is
    // set.
    if (rendered && !buffer.data().isEmpty())
        pdf.bytes = buffer.data();
    else
        pdf.error = QStringLiteral("PDFを作成できませんでした");
    return pdf;
}

QList<ArchiveResult> writeArchivePdfs(const QString& folder, const QList<RenderedPdf>& pdfs)
{
    QList<ArchiveResult> results(pdfs.size());
    const bool folderExists = !folder.isEmpty() && QFileInfo(folder).isDir();
    QList<NewFileToWrite> files;
    QList<qsizetype> written;  // the index of each file to write
    for (qsizetype i = 0; i < pdfs.size(); ++i) {
        const RenderedPdf& pdf = pdfs.at(i);
        // A missing folder fails every item, and that message wins over an item's own render
        // error.
        if (!folderExists)
            results[i].error = QStringLiteral("フォルダがありません: ") + folder;
        else if (!pdf.error.isEmpty())
            results[i].error = pdf.error;
        if (!results[i].error.isEmpty())
            continue;
        const QString base = joinPath(folder, pdf.baseName);
        // Attempt 1 gives "base.pdf", attempt 2 gives "base_2.pdf", and so on.
        files.append(NewFileToWrite{[base](int attempt) {
                                        if (attempt > kMaxCollisions)
                                            return QString();
                                        return base + (attempt == 1 ? QString() : QStringLiteral("_%1").arg(attempt)) +
                                               QStringLiteral(".pdf");
                                    },
                                    pdf.bytes});
        written.append(i);
    }
    // done is indexed like files, and written[k] maps each entry back to its input index.
    const QList<NewFileWritten> done = writeNewFilesAtomically(files);
    for (qsizetype k = 0; k < done.size(); ++k) {
        ArchiveResult& r = results[written.at(k)];
        r.path = done.at(k).path;
        r.error = done.at(k).error;
        if (r.path.isEmpty() && r.error.isEmpty())
            r.error = QStringLiteral("同じ名前のPDFが多すぎます: ") +
                      joinPath(folder, pdfs.at(written.at(k)).baseName + QStringLiteral(".pdf"));
    }
    return results;
}

ArchiveResult archivePdf(const QString& folder, const ArchiveFacts& facts,
                         const std::function<void(PrintSurface&)>& render, const QDate& today)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return writeArchivePdfs(folder, {RenderedPdf{}}).constFirst();  // nothing rendered for no folder
    return writeArchivePdfs(folder, {renderArchivePdf(facts, render, today)}).constFirst();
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
