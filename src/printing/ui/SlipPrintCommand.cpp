#include "printing/ui/SlipPrintCommand.h"

#include "printing/PrintableArea.h"
#include "printing/ui/QualifiedInvoicePrint.h"
#include "slip/EntryRules.h"
#include "slipfiles/SlipFile.h"
#include "slipfiles/SlipFiles.h"

namespace ksrapo {

PrintCommandOutcome runSlipPrintCommand(CurrentPrinter& printer, SlipFiles& files, const SlipSettings& settings,
                                        const ComplianceSettings& compliance, const SlipPrintOptions& options, PrintCommandHooks hooks, Prompter* prompter)
{
    SlipDocument& slip = files.document();
    entry::settleTypedBoxes(slip);
    // いいえ to the overwrite question stops the print, and so does a shared data root whose
    // lock stays taken (the user tries again and gets print and file together). A save that
    // the file system refused was reported; the print goes on as before.
    hooks.beforePrint = [&files] {
        const SaveSlipResult::Status status = files.SaveSlip(false).status;
        return status != SaveSlipResult::Declined && status != SaveSlipResult::Busy;
    };
    addQualifiedInvoiceSteps(hooks, compliance,
                             {[&slip] { return slipComplianceGaps(slip); }, [&slip] { return slipArchiveFacts(slip); }},
                             prompter);
    hooks.offsetAdvice = slipOffsetAdvice(slip, settings);
    const PrintRenderer renderer = [&](PrintSurface& surface) { PrintSlip(surface, slip, settings, options); };
    return runPrintCommand(printer, renderer, slipFileNameLeavingSlip(slip), hooks, prompter);
}

} // namespace ksrapo
