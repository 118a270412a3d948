#pragma once
// The qualified-invoice steps of a print command, shared by the slip, the invoice and the
// receipt: with 印刷前に適格請求書の記載事項を確認する on, the print first lists what the
// document lacks and asks whether to print anyway (いいえ goes back); with a folder in
// PDFを保存するフォルダ, a print that was done is also written into that folder as a PDF
// (PdfArchive), and a PDF that cannot be written is reported while the print still counts.
// Both options are read at the moment of the print; with both off the print runs as before.
#include "printing/PdfArchive.h"
#include "printing/ui/PrintPipeline.h"
#include "slip/QualifiedInvoice.h"

#include <QList>
#include <functional>

namespace ksrapo {

class ComplianceSettings;
class Prompter;

struct QualifiedInvoiceSources {
    std::function<QList<ComplianceGap>()> gaps;  // what the document lacks now
    std::function<ArchiveFacts()> facts;         // what names its archived PDF
};

// Fills confirmBeforePrint and afterPrinted of the hooks. settings must outlive the hooks.
void addQualifiedInvoiceSteps(PrintCommandHooks& hooks, const ComplianceSettings& settings,
                              QualifiedInvoiceSources sources, Prompter* prompter);

} // namespace ksrapo
