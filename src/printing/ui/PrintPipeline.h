#pragma once
// The one print command of every document (slip, invoice, receipt, product list): the print
// dialog, the PDF file, the document's own step before printing, the print and the end of
// the print job.
//
//   0. when the caller asks for it, a confirmation; going back ends the command here;
//   1. the print dialog, offered the document as its preview; on the result "1" nothing more
//      happens; for a printer queue whose printable area cuts what the document draws, the
//      warning (where, how far, which setting moves it) asks whether to print all the same;
//      いいえ (the default) ends the command here, so that the offset can be changed first;
//   2. when the chosen printer is the PDF entry: ask where to save the PDF (proposing the
//      document's name + ".pdf" in the folder of the PDF file chosen last in this run, or on
//      the desktop at first or when that folder is gone); no answer ends the command here,
//      before anything else happens;
//   3. the document's step before printing (the slip is saved without asking);
//   4. the renderer into the document's PDF (made in memory, positions from the paper corner);
//      for the PDF entry it is written through the atomic writer, so that a full disk is
//      reported and an older file of that name stays whole; for a printer queue it is handed
//      to the print system as a job named after the document, and what the print system
//      answers decides: a missing, refusing or stopped queue or an aborted job is reported
//      with its reason ("印刷できませんでした"), and the print is not done. The printer's own
//      options chosen in the dialog last for this print only.
//   5. when the print was done and the caller asks for it, the document once more (the PDF
//      archive), which reports its own failure; the print still counts as done.
// Steps 3 and 4 each run even when the one before failed. A print job that cannot be
// started or finished (a PDF file that cannot be written, a printer that refuses the job)
// is reported with a message, so that no print is believed done that was not.
#include "printing/PrintSpooler.h"
#include "printing/QtPrintSurface.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace ksrapo {

class CurrentPrinter;
class FileDialogs;
class FormPrt;
class PrintSpooler;
class Prompter;

// Draws one document, all its pages, on a surface.
using PrintRenderer = std::function<void(PrintSurface&)>;

struct PrintCommandHooks {
    // Shows the print dialog with the renderer as its preview; returns the print result.
    std::function<QString(const PrintRenderer& preview)> showPrintDialog;
    std::function<QString(const QString& proposedPath)> askPdfPath;  // empty = cancelled
    // Right before printing, e.g. the slip's save: false stops the print (nothing printed).
    std::function<bool()> beforePrint;
    // Before the print dialog: false goes back without printing (the qualified-invoice check).
    std::function<bool()> confirmBeforePrint;
    // After a print that was done: the document once more (the PDF archive).
    std::function<void(const PrintRenderer&)> afterPrinted;
    // Which setting moves the document by dx, dy millimetres on paper (the slip's print
    // offsets), for the printable-area warning; empty when no setting does.
    std::function<QString(double dx, double dy)> offsetAdvice;
};

enum class PrintCommandOutcome { Cancelled, Printed, Failed };

// proposedPdfName is the document's name: the proposed PDF file's and the print job's.
PrintCommandOutcome runPrintCommand(CurrentPrinter& printer, const PrintRenderer& renderer,
                                    const QString& proposedPdfName, const PrintCommandHooks& hooks,
                                    Prompter* prompter);

// A print of a document to a printer queue: its PDF handed to the queue as a job named
// jobName. The message when it is not printed.
struct QueuePrintResult {
    SpoolResult spool;
    int pages = 0;
    QString failure;  // "印刷できませんでした" and the reason; "" when printed
    bool printed() const { return failure.isEmpty(); }
};
QueuePrintResult printToQueue(PrintSpooler& spooler, const QString& queue, const QString& jobName,
                              const PrintRenderer& renderer, const PrintJobOptions& options);

// The printable-area warning for the document on the queue ("" when everything is inside).
QString printableAreaQuestion(PrintSpooler& spooler, const QString& queue, const PrintJobOptions& options,
                              const PrintRenderer& renderer, const std::function<QString(double, double)>& advice);

// The proposed PDF file: the document's name + ".pdf" in `lastFolder` when that folder
// exists, else on the desktop.
QString proposedPdfPath(const QString& documentName, const QString& lastFolder = QString());

// The hooks of the window: the shared print dialog with the document as its preview, and a
// save dialog for the PDF. The step before printing is the caller's.
PrintCommandHooks windowPrintHooks(FormPrt& dialog, FileDialogs& fileDialogs);

// What the 印刷 of a form window (the invoice, the receipt) prints with: the application's
// printer and the window hooks over the shared print dialog and the window's own save dialog,
// or the printer and the hooks a test put in their place.
class FormWindowPrinting {
public:
    explicit FormWindowPrinting(QWidget* window);
    ~FormWindowPrinting();

    void setPrinter(CurrentPrinter* printer) { m_printer = printer; }
    void setHooks(std::function<PrintCommandHooks()> hooks) { m_hooks = std::move(hooks); }

    CurrentPrinter& printer() const;
    PrintCommandHooks hooks();

private:
    QWidget* m_window;
    CurrentPrinter* m_printer = nullptr;
    std::function<PrintCommandHooks()> m_hooks;
    std::unique_ptr<FileDialogs> m_fileDialogs;  // made on first use
};

} // namespace ksrapo
