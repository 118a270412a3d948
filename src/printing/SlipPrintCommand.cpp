/*
 * Runs the window's print command: the slip date is settled first, then the caller's hooks show
 * the dialog, ask for a PDF path and save, and PrintSlip renders onto a QtPrintSurface over the
 * current printer. Each hook may be empty: no dialog yields "1", no path asker cancels a PDF
 * print, no save step skips saving. windowSlipPrintHooks builds these hooks from the shared dialog
 * and a file dialog.
 */
#include "printing/SlipPrintCommand.h"

#include "common/Folders.h"
#include "platform/Prompter.h"
#include "printing/FormPrt.h"
#include "printing/PrintDialog.h"
#include "printing/QtPrintSurface.h"
#include "slip/EntryRules.h"
#include "slipfiles/SlipFile.h"
#include "slipfiles/SlipFiles.h"

#include <QFileDialog>
#include <QPrinter>

namespace ksrapo {

QString proposedSlipPdfPath(const SlipDocument& slip)
{
    return joinPath(desktopFolder(), slipFileNameOf(slip) + QStringLiteral(".pdf"));
}

QString printFailedText(const QString& target)
{
    return QStringLiteral("印刷できませんでした") + QLatin1Char('\n') + target;
}

PrintCommandOutcome runSlipPrintCommand(CurrentPrinter& printer, SlipDocument& slip, const SettingsPanelState& settings,
                                        const SlipPrintOptions& options, const SlipPrintCommandHooks& hooks,
                                        Prompter* prompter)
{
    entry::settleSlipDate(slip);
    const QString result = hooks.showPrintDialog ? hooks.showPrintDialog() : QStringLiteral("1");
    if (PrintDialogModel::isCancel(result))
        return PrintCommandOutcome::Cancelled;

    QString pdfPath;
    if (printer.isPdf()) {
        // An empty path, including a missing hook, returns before the save step, so a cancelled
        // PDF print leaves the slip unsaved.
        pdfPath = hooks.askPdfPath ? hooks.askPdfPath(proposedSlipPdfPath(slip)) : QString();
        if (pdfPath.isEmpty())
            return PrintCommandOutcome::Cancelled;
    }

    // Saving happens before printing, so the slip is saved even when the print then fails.
    if (hooks.saveSlip)
        hooks.saveSlip();

    QPrinter* device = printer.printer();
    if (printer.isPdf())
        device->setOutputFileName(pdfPath);
    QtPrintSurface surface(device);
    PrintSlip(surface, slip, settings, options);
    // The outcome rests only on finish(); the warning names the PDF path or the device and appears
    // only when a prompter is given.
    if (surface.finish())
        return PrintCommandOutcome::Printed;
    if (prompter)
        prompter->warn(printFailedText(printer.isPdf() ? pdfPath : printer.deviceName()),
                       PrintDialogModel::dialogTitle());
    return PrintCommandOutcome::Failed;
}

SlipPrintCommandHooks windowSlipPrintHooks(FormPrt& dialog, QWidget* parent, SlipDocument& slip,
                                           const SettingsPanelState& settings, const SlipPrintOptions& options,
                                           std::function<void()> saveSlip)
{
    SlipPrintCommandHooks hooks;
    // The hooks hold the dialog, slip and settings by reference, so they must not outlive them.
    // The preview renderer is cleared after run() so the dialog keeps no reference to the slip.
    hooks.showPrintDialog = [&dialog, &slip, &settings, options] {
        dialog.setPreviewRenderer(
            [&slip, &settings, options](PrintSurface& surface) { PrintSlip(surface, slip, settings, options); });
        const QString result = dialog.run();
        dialog.setPreviewRenderer({});
        return result;
    };
    hooks.askPdfPath = [parent](const QString& proposed) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("PDFファイルの保存先"), proposed,
                                            QStringLiteral("PDF (*.pdf)"));
    };
    hooks.saveSlip = std::move(saveSlip);
    return hooks;
}

SlipPrintCommandHooks windowSlipPrintHooks(FormPrt& dialog, QWidget* parent, SlipFiles& files,
                                           const SettingsPanelState& settings, const SlipPrintOptions& options)
{
    return windowSlipPrintHooks(dialog, parent, files.document(), settings, options, [&files] { files.SaveSlip(false); });
}

} // namespace ksrapo
