/*
 * Runs a document's single print command and provides its building blocks. runPrintCommand goes
 * through the hooks in a fixed order: confirmation, dialog, printable-area question, PDF path, the
 * document's step before printing, then output. It returns Cancelled at the first refusal, and
 * clears the printer's one-print options once output was tried. printToQueue renders the document
 * to PDF in memory and hands it to the spooler, and printableAreaQuestion compares what the
 * document draws with the queue's margins. FormWindowPrinting supplies the application printer and
 * the window hooks unless a test set its own.
 */
#include "printing/ui/PrintPipeline.h"

#include "common/Folders.h"
#include "platform/FileDialogs.h"
#include "platform/Prompter.h"
#include "platform/ui/QtFileDialogs.h"
#include "printing/ui/FormPrt.h"
#include "printing/ui/PrintDialog.h"
#include "printing/PrintableArea.h"
#include "printing/QtPrintSurface.h"

#include <QFileInfo>
#include <QPrinter>

namespace ksrapo {

QString proposedPdfPath(const QString& documentName, const QString& lastFolder)
{
    // An empty or vanished last folder falls back to the desktop: "請求書" with no last folder
    // becomes 請求書.pdf on the desktop.
    const bool useLast = !lastFolder.isEmpty() && QFileInfo(lastFolder).isDir();
    return joinPath(useLast ? lastFolder : desktopFolder(), documentName + QStringLiteral(".pdf"));
}

QueuePrintResult printToQueue(PrintSpooler& spooler, const QString& queue, const QString& jobName,
                              const PrintRenderer& renderer, const PrintJobOptions& options)
{
    QueuePrintResult result;
    const RenderedDocument document = renderPdfDocument(jobName, renderer);
    if (!document.ok()) {
        // A failed render is never submitted. Its error becomes the spool reason for the failure
        // text, and pages stay 0.
        result.spool.reason = document.error;
        result.failure = spoolFailedText(queue, result.spool);
        return result;
    }
    result.pages = document.pages;
    result.spool = spooler.submit(queue, jobName, document.pdf, options);
    // printed() is derived from failure, so only a non-empty failure text marks the job as not
    // done.
    if (!result.spool.printed())
        result.failure = spoolFailedText(queue, result.spool);
    return result;
}

QString printableAreaQuestion(PrintSpooler& spooler, const QString& queue, const PrintJobOptions& options,
                              const PrintRenderer& renderer, const std::function<QString(double, double)>& advice)
{
    const PrinterMargins margins = spooler.margins(queue, options);
    // Unknown margins give no warning, so the print goes on without asking.
    if (!margins.known)
        return {};
    const AreaCut cut = checkPrintableArea(documentContent(renderer), margins);
    if (!cut.cuts())
        return {};
    return printableAreaWarning(cut, margins, advice ? advice(cut.dx, cut.dy) : QString());
}

PrintCommandOutcome runPrintCommand(CurrentPrinter& printer, const PrintRenderer& renderer,
                                    const QString& proposedPdfName, const PrintCommandHooks& hooks,
                                    Prompter* prompter)
{
    if (hooks.confirmBeforePrint && !hooks.confirmBeforePrint())
        return PrintCommandOutcome::Cancelled;
    // Without a dialog hook the result is "1", which counts as a cancel.
    const QString result = hooks.showPrintDialog ? hooks.showPrintDialog(renderer) : QStringLiteral("1");
    if (PrintDialogModel::isCancel(result))
        return PrintCommandOutcome::Cancelled;
    // The area check needs a prompter to ask the question; without one it is skipped.
    if (!printer.isPdf() && prompter) {
        // What the printer cannot reach is said before the print; いいえ prints nothing, so that
        // the offset can be changed first.
        const QString question = printableAreaQuestion(systemSpooler(), printer.deviceName(), printer.jobOptions(),
                                                       renderer, hooks.offsetAdvice);
        if (!question.isEmpty() &&
            !prompter->askYesNo(question, PrintDialogModel::dialogTitle(), PromptIcon::Exclamation, PromptAnswer::No)) {
            printer.clearPrintOptions();
            return PrintCommandOutcome::Cancelled;
        }
    }

    QString pdfPath;
    if (printer.isPdf()) {
        pdfPath = hooks.askPdfPath ? hooks.askPdfPath(proposedPdfPath(proposedPdfName, printer.pdfFolder())) : QString();
        if (pdfPath.isEmpty())
            return PrintCommandOutcome::Cancelled;
        // The folder is remembered before the step before printing, so it is kept even if that
        // step stops the print.
        printer.setPdfFolder(QFileInfo(pdfPath).absolutePath());
    }

    if (hooks.beforePrint && !hooks.beforePrint())
        return PrintCommandOutcome::Cancelled;

    bool printed = false;
    QString failure;
    if (printer.isPdf()) {
        // The PDF goes through the atomic writer: a full disk keeps an older file of that name.
        const PdfFileResult pdf = writePdfFile(pdfPath, proposedPdfName, renderer);
        printed = pdf.ok;
        failure = pdfFailedText(pdfPath, pdf.error);
    } else {
        const QueuePrintResult job =
            printToQueue(systemSpooler(), printer.deviceName(), proposedPdfName, renderer, printer.jobOptions());
        printed = job.printed();
        failure = job.failure;
    }
    printer.clearPrintOptions();  // the printer's own options were for this print
    if (printed) {
        if (hooks.afterPrinted)
            hooks.afterPrinted(renderer);
        return PrintCommandOutcome::Printed;
    }
    // Without a prompter the failure is not shown, but Failed is still returned.
    if (prompter)
        prompter->warn(failure, PrintDialogModel::dialogTitle());
    return PrintCommandOutcome::Failed;
}

PrintCommandHooks windowPrintHooks(FormPrt& dialog, FileDialogs& fileDialogs)
{
    PrintCommandHooks hooks;
    // These lambdas hold references to dialog and fileDialogs, so both must outlive the returned
    // hooks.
    hooks.showPrintDialog = [&dialog](const PrintRenderer& preview) {
        dialog.setPreviewRenderer(preview);
        const QString result = dialog.run();
        dialog.setPreviewRenderer({});  // no stale preview for the next print
        return result;
    };
    hooks.askPdfPath = [&fileDialogs](const QString& proposed) {
        return fileDialogs.saveFileName(QStringLiteral("PDFファイルの保存先"), proposed, QStringLiteral("PDF (*.pdf)"));
    };
    return hooks;
}

FormWindowPrinting::FormWindowPrinting(QWidget* window) : m_window(window) {}

FormWindowPrinting::~FormWindowPrinting() = default;

CurrentPrinter& FormWindowPrinting::printer() const
{
    // A printer set by a test wins; otherwise the application-wide one is used.
    return m_printer ? *m_printer : applicationPrinter();
}

PrintCommandHooks FormWindowPrinting::hooks()
{
    if (m_hooks)
        return m_hooks();
    // The file dialogs are made once, on first use, with the window as parent, and owned here. The
    // returned hooks refer to them, so the hooks must not outlive this object.
    if (!m_fileDialogs)
        m_fileDialogs = std::make_unique<QtFileDialogs>(m_window);
    return windowPrintHooks(FormPrt::shared(), *m_fileDialogs);
}

} // namespace ksrapo
