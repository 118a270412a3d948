#pragma once
// The slip's print command (toolbar 印刷) on the one print pipeline: the date is settled as
// leaving its box does, the PDF is proposed under the slip's file name, and once the print is
// decided the slip is saved without asking.
#include "printing/ui/PrintPipeline.h"
#include "printing/SlipPrint.h"

namespace ksrapo {

class ComplianceSettings;
class SlipFiles;

PrintCommandOutcome runSlipPrintCommand(CurrentPrinter& printer, SlipFiles& files, const SlipSettings& settings,
                                        const ComplianceSettings& compliance, const SlipPrintOptions& options, PrintCommandHooks hooks, Prompter* prompter);

} // namespace ksrapo
