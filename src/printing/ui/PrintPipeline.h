#pragma once
// The one print command of every document (slip, invoice, receipt, product list): the print
// dialog, the PDF file, the document's own step before printing, the print and the end of
// the print job.
//
//   0. when the caller asks for it, a confirmation; going back ends the command here;
//   1. the print dialog, offered the document as its preview; on the result "1" nothing more
//      happens;
//   2. when the chosen printer is the PDF entry: ask where to save the PDF (proposing the
//      document's name + ".pdf" in the folder of the PDF file chosen last in this run, or on
//      the desktop at first or when that folder is gone); no answer ends the command here,
//      before anything else happens;
//   3. the document's step before printing (the slip is saved without asking);
//   4. the renderer on the current printer, then the end of the print job; for the PDF entry
//      the PDF is made in memory and written through the atomic writer, so that a full disk
//      is reported and an older file of that name stays whole.
//   5. when the print was done and the caller asks for it, the document once more (the PDF
//      archive), which reports its own failure; the print still counts as done.
// Steps 3 and 4 each run even when the one before failed. A print job that cannot be
// started or finished (a PDF file that cannot be written, a printer that refuses the job)
// is reported with a message, so that no print is believed done that was not.
#include "printing/QtPrintSurface.h"

#include <QString>
#include <functional>

namespace ksrapo {

class CurrentPrinter;
class FileDialogs;
class FormPrt;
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
};

enum class PrintCommandOutcome { Cancelled, Printed, Failed };

PrintCommandOutcome runPrintCommand(CurrentPrinter& printer, const PrintRenderer& renderer,
                                    const QString& proposedPdfName, const PrintCommandHooks& hooks,
                                    Prompter* prompter);

// The proposed PDF file: the document's name + ".pdf" in `lastFolder` when that folder
// exists, else on the desktop.
QString proposedPdfPath(const QString& documentName, const QString& lastFolder = QString());

// The hooks of the window: the shared print dialog with the document as its preview, and a
// save dialog for the PDF. The step before printing is the caller's.
PrintCommandHooks windowPrintHooks(FormPrt& dialog, FileDialogs& fileDialogs);

} // namespace ksrapo
