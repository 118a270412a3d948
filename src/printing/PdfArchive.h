#pragma once
// The PDF archive: every print of a slip, an invoice or a receipt can also be kept as a PDF
// file in a folder of the user's choice, named so that it can be found by date, amount and
// counterparty:
//
//   yyyyMMdd_金額_取引先_種類.pdf      20240115_1640_山田商店_納品書.pdf
//
// the document's date (today's when it has none that reads as a date), the grand total with
// tax as plain digits, the customer's name made file-safe as slip-file names make it ("-"
// when empty) and the title. A name that is taken gets "_2", "_3" … before ".pdf"; an
// archived file is never overwritten, not even by a second print racing for the same name.
#include "printing/PrintSurface.h"

#include <QDate>
#include <QString>
#include <functional>

namespace ksrapo {

// What names an archived print.
struct ArchiveFacts {
    QString date;      // a date text (2024/01/15 …)
    QString amount;    // the grand total with tax, a number text (grouping commas allowed)
    QString customer;  // the customer's name as typed
    QString title;     // the document's title (納品書, ご請求書, 領収証 …)
};

class SlipDocument;

// The slip's: TextDay, LabelGoukei(2), Text1(3), ComboDenpyou.
ArchiveFacts slipArchiveFacts(const SlipDocument& slip);

// The name without ".pdf" and without the collision suffix. Characters that may not stand in
// a file name and control characters are left out; a name too long for the file system has
// its customer part (then its title) shortened.
QString archiveBaseName(const ArchiveFacts& facts, const QDate& today);

struct ArchiveResult {
    QString path;   // the file written
    QString error;  // why nothing was written
    bool ok() const { return error.isEmpty(); }
};

// Renders the print into a PDF and writes it into folder under the archive name, with the
// first free collision suffix. The folder must exist; it is not created.
ArchiveResult archivePdf(const QString& folder, const ArchiveFacts& facts,
                         const std::function<void(PrintSurface&)>& render, const QDate& today = QDate::currentDate());

// The same in two steps, for many prints at once: each rendered into memory, then all written
// together with one sync to disk (writeNewFilesAtomically), in the order given.
struct RenderedPdf {
    QString baseName;  // archiveBaseName
    QByteArray bytes;
    QString error;     // the PDF could not be made
};
RenderedPdf renderArchivePdf(const ArchiveFacts& facts, const std::function<void(PrintSurface&)>& render,
                             const QDate& today = QDate::currentDate());
QList<ArchiveResult> writeArchivePdfs(const QString& folder, const QList<RenderedPdf>& pdfs);

// The message of an archive that could not be written (the print itself is done).
QString archiveFailedText(const QString& error);
QString archiveFailedTitle();  // "PDF保存"

} // namespace ksrapo
