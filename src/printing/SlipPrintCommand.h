#pragma once
// The print command of the main window (toolbar 印刷): the print dialog, the save without
// asking, the slip print and the end of the print job.
//
//   1. the print dialog (copy count box disabled); on the result "1" nothing more happens;
//   2. when the chosen printer is the PDF entry: ask where to save the PDF (proposing the
//      desktop folder and the slip's file name + ".pdf"); no answer ends the command here,
//      before anything is saved;
//   3. save the slip without asking;
//   4. PrintSlip on the current printer, then end the print job.
// Steps 3 and 4 each run even when the one before failed. A print job that cannot be
// started or finished (a PDF file that cannot be written, a printer that refuses the job)
// is reported with a message, so that no print is believed done that was not.
#include "printing/SlipPrint.h"

#include <QString>
#include <functional>

class QWidget;

namespace ksrapo {

class CurrentPrinter;
class FormPrt;
class Prompter;
class SlipFiles;

struct SlipPrintCommandHooks {
    std::function<QString()> showPrintDialog;                     // returns the print result
    std::function<QString(const QString& proposedPath)> askPdfPath;  // empty = cancelled
    std::function<void()> saveSlip;                               // SaveSlip without asking
};

enum class PrintCommandOutcome { Cancelled, Printed, Failed };

PrintCommandOutcome runSlipPrintCommand(CurrentPrinter& printer, SlipDocument& slip, const SettingsPanelState& settings,
                                        const SlipPrintOptions& options, const SlipPrintCommandHooks& hooks,
                                        Prompter* prompter);

// The proposed PDF file: the desktop folder and the slip's file name + ".pdf".
QString proposedSlipPdfPath(const SlipDocument& slip);

// The message of a print job that could not be done.
QString printFailedText(const QString& target);

// The hooks of the window: the shared print dialog (with the slip as its preview), a save
// file dialog for the PDF, and the given save step (SlipFiles::SaveSlip(false)).
SlipPrintCommandHooks windowSlipPrintHooks(FormPrt& dialog, QWidget* parent, SlipDocument& slip,
                                           const SettingsPanelState& settings, const SlipPrintOptions& options,
                                           std::function<void()> saveSlip);
// The same with the slip-file commands of the window: their slip, saved by SaveSlip(false).
SlipPrintCommandHooks windowSlipPrintHooks(FormPrt& dialog, QWidget* parent, SlipFiles& files,
                                           const SettingsPanelState& settings, const SlipPrintOptions& options);

} // namespace ksrapo
