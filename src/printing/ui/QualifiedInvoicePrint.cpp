/*
 * Fills two print hooks with lambdas that read the settings at the moment of each print, so
 * changing either option takes effect without rebuilding the hooks.
 */
#include "printing/ui/QualifiedInvoicePrint.h"

#include "platform/Prompter.h"
#include "printing/ComplianceSettings.h"

namespace ksrapo {

void addQualifiedInvoiceSteps(PrintCommandHooks& hooks, const ComplianceSettings& settings,
                              QualifiedInvoiceSources sources, Prompter* prompter)
{
    hooks.confirmBeforePrint = [&settings, gaps = sources.gaps, prompter] {
        // The print goes on without asking when the check is off or no gap source was given; the
        // gaps are computed only when both are present.
        return !settings.checkBeforePrint() || !gaps || confirmPrintDespiteGaps(gaps(), prompter);
    };
    hooks.afterPrinted = [&settings, facts = sources.facts, prompter](const PrintRenderer& renderer) {
        const QString folder = settings.archiveFolder();
        if (folder.isEmpty() || !facts)
            return;
        const ArchiveResult archived = archivePdf(folder, facts(), renderer);
        if (!archived.ok() && prompter)
            prompter->warn(archiveFailedText(archived.error), archiveFailedTitle());
    };
}

} // namespace ksrapo
