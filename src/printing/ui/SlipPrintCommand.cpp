#include "printing/ui/SlipPrintCommand.h"

#include "printing/ui/QualifiedInvoicePrint.h"
#include "slip/EntryRules.h"
#include "slipfiles/SlipFile.h"
#include "slipfiles/SlipFiles.h"

namespace ksrapo {

PrintCommandOutcome runSlipPrintCommand(CurrentPrinter& printer, SlipFiles& files, const SettingsPanelState& settings,
                                        const SlipPrintOptions& options, PrintCommandHooks hooks, Prompter* prompter)
{
    SlipDocument& slip = files.document();
    entry::settleTypedBoxes(slip);
    hooks.beforePrint = [&files] { files.SaveSlip(false); };
    addQualifiedInvoiceSteps(hooks, settings.compliance(),
                             {[&slip] { return slipComplianceGaps(slip); }, [&slip] { return slipArchiveFacts(slip); }},
                             prompter);
    const PrintRenderer renderer = [&](PrintSurface& surface) { PrintSlip(surface, slip, settings, options); };
    return runPrintCommand(printer, renderer, slipFileNameLeavingSlip(slip), hooks, prompter);
}

} // namespace ksrapo
